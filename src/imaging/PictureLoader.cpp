#include "imaging/PictureLoader.h"

#include "imaging/DisplayCopy.h"
#include "imaging/PlainPixels.h"
#include "common/Paths.h"
#include "platform/AtomicFile.h"
#include "platform/AtomicWrite.h"

#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QWaitCondition>
#include <QtEndian>

#include <algorithm>
#include <deque>
#include <fcntl.h>
#include <map>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TJob {
    TPictureTicket Ticket = 0;
    TPictureRequest Request;
    QObject* Owner = nullptr;
    std::function<void(const TPicture&)> Deliver;
};

struct TCached {
    QImage Image;
    QSize FullSize;
    bool IsJpeg = false;
};

QString MemoryKey(const QFileInfo& info, TThumbnailSize size)
{
    return info.absoluteFilePath() + u'|' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|'
        + QString::number(info.size()) + u'|' + QString::number(int(size));
}

// The largest reduction of the JPEG decoder that still covers the picture fitted into an
// Edge x Edge square.
int ScaleDenomFor(QSize full, int edge)
{
    if (full.isEmpty())
        return 1;
    const QSize fitted = full.scaled(edge, edge, Qt::KeepAspectRatio);
    return Plain::ReductionCovering(full.width(), full.height(), fitted.width(), fitted.height());
}

QImage FitInto(const QImage& image, int edge, bool keepColours)
{
    if (image.width() <= edge && image.height() <= edge)
        return image;
    // Bitmaps keep their exact colours: the card leaves their key colour out.
    return image.scaled(
        edge, edge, Qt::KeepAspectRatio, keepColours ? Qt::FastTransformation : Qt::SmoothTransformation);
}

bool AboveLimit(QSize full, qint64 maxPixels)
{
    return Plain::AbovePixelLimit(full.width(), full.height(), maxPixels);
}

// The editor's project files (document/ComicProject.h) begin with their preview, a JPEG in the
// first record at a fixed place ("GLIMPRJ" 0x01, "PREV", its length in 8 little-endian bytes),
// so a thumbnail reads those bytes and nothing else of the file. Empty for any other file.
constexpr qint64 MaxProjectPreviewBytes = 4 << 20; // a preview is at most 512 pixels a side
QByteArray ProjectPreview(const QString& file)
{
    // Never a pipe or a device (it would hold the worker): opened without blocking and read
    // only when it is a regular file.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    const QByteArray head = f.read(20);
    if (head.size() != 20 || !head.startsWith(QByteArray("GLIMPRJ\x01", 8)) || head.mid(8, 4) != "PREV")
        return {};
    const quint64 length = qFromLittleEndian<quint64>(head.constData() + 12);
    if (length == 0 || length > quint64(MaxProjectPreviewBytes) || length > quint64(f.size() - 20))
        return {};
    return f.read(qint64(length));
}

// A show's picture: decoded whole from its file or its bytes, with the copy of the size it is
// drawn at.
TPicture DecodeShown(const TPictureRequest& request)
{
    TPicture picture;
    picture.FileName = request.FileName;
    picture.Size = request.Size;
    TDecodeOptions options;
    options.MaxPixels = request.MaxPixels;
    TDecodeResult decoded;
    if (request.Bytes) {
        const QByteArray data = request.Bytes();
        picture.IsJpeg = data.size() >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8;
        if (picture.IsJpeg) {
            decoded = DecodeJpegData(data, options);
        } else if (!request.Scratch.isEmpty()) {
            // A bitmap, PNG, WebP, TIFF or HEIF picture is read from a file (its content says
            // which): one of its own that never gets a name (a scratch copy, not flushed, dropped
            // after the decode), so no file of the folder is touched and a kill leaves nothing.
            TAtomicFile scratch(AtomicWrite::NativePath(JoinPath(request.Scratch, QStringLiteral(".decoding"))),
                {.Sync = TAtomicFile::TSync::Never, .ThroughLink = false});
            if (scratch.Open() && scratch.Write(data.constData(), size_t(data.size())))
                decoded = DecodeImageFile(QFile::decodeName(scratch.ReadPath().c_str()), options);
            else
                decoded.Error = QStringLiteral("no scratch copy to decode from");
        } else {
            decoded.Error = QStringLiteral("no folder for a scratch copy");
        }
    } else {
        picture.IsJpeg = ImageKindOf(request.FileName) == TImageKind::Jpeg;
        decoded = DecodeImageFile(request.FileName, options);
    }
    picture.FullSize = decoded.FullSize;
    picture.Status = decoded.Status;
    picture.Error = decoded.Error;
    if (decoded.Ok()) {
        picture.Damaged = decoded.CorruptData;
        picture.Image = std::move(decoded.Image);
        if (picture.FullSize.isEmpty())
            picture.FullSize = picture.Image.size();
        const QSize size = request.DisplaySize(picture.Image.size());
        picture.Display = (size == picture.Image.size() ? picture.Image : TDisplayCopy::Make(picture.Image, size))
                              .convertToFormat(QImage::Format_RGB32);
    }
    return picture;
}

} // namespace

struct TPictureLoader::TState : std::enable_shared_from_this<TState> {
    explicit TState(const QString& root)
        : Disk(root)
    {
    }

    QMutex Mutex; // the queue and the live tickets
    std::map<quint64, std::deque<TJob>> Queue; // by batch; the highest batch is served first
    int Queued = 0;
    QHash<TPictureTicket, QObject*> Live; // waiting, decoding or on the way to the owner
    QSet<TPictureTicket> Unfinished; // waiting or decoding, cancelled or not
    QWaitCondition Finished; // one of Unfinished left it
    quint64 Batch = 0;
    TPictureTicket NextTicket = 0;
    int Workers = 0; // started and not yet ended
    int Busy = 0; // of those, inside a request; the others are about to take one
    int MaxWorkers = 1;
    bool Stopping = false;

    TThumbnailCache Disk;

    QMutex CacheMutex;
    QCache<QString, TCached> Memory { 64 * 1024 }; // cost in KiB

    TPicture Load(const TPictureRequest& request);
    TPicture LoadCatching(const TPictureRequest& request);
    bool TakeNext(TJob& job);
    void Run();
};

TPicture TPictureLoader::TState::Load(const TPictureRequest& request)
{
    TPicture picture;
    picture.FileName = request.FileName;
    picture.Size = request.Size;
    if (request.DisplaySize && request.Bytes)
        return Decode(request);
    const QFileInfo info(request.FileName);
    if (request.FileName.isEmpty() || !info.exists() || info.isDir()) {
        picture.Missing = true;
        picture.Error = QStringLiteral("no such file");
        return picture;
    }
    if (request.DisplaySize || request.Full || !request.Cover.isEmpty())
        return Decode(request);
    const int edge = ThumbnailEdge(request.Size);
    const QString key = MemoryKey(info, request.Size);
    const auto finish = [&](const TCached& cached) {
        picture.FullSize = cached.FullSize;
        picture.IsJpeg = cached.IsJpeg;
        if (AboveLimit(cached.FullSize, request.MaxPixels)) {
            picture.Status = TDecodeStatus::TooLarge;
            picture.Error = QStringLiteral("too large");
        } else {
            picture.Status = TDecodeStatus::Ok;
            picture.Image = cached.Image;
        }
        return picture;
    };
    {
        QMutexLocker lock(&CacheMutex);
        if (const TCached* cached = Memory.object(key)) {
            picture.FromMemoryCache = true;
            return finish(*cached);
        }
    }
    const auto remember = [&](const TCached& cached) {
        QMutexLocker lock(&CacheMutex);
        Memory.insert(key, new TCached(cached), std::max<qsizetype>(1, cached.Image.sizeInBytes() / 1024));
    };

    const TImageKind kind = ImageKindOf(request.FileName);
    if (request.UseDiskCache) {
        if (Disk.HasFailed(info)) {
            picture.FromDiskCache = true;
            picture.Error = QStringLiteral("cannot be read");
            return picture;
        }
        if (auto entry = Disk.Read(info, request.Size)) {
            TCached cached { entry->Image, entry->FullSize, kind == TImageKind::Jpeg };
            if (cached.FullSize.isEmpty())
                ReadImageSize(request.FileName, cached.FullSize);
            // An entry of another program may be in any format; ours hand out 24-bit pictures.
            if (cached.Image.format() != QImage::Format_RGB888 && !cached.Image.hasAlphaChannel())
                cached.Image.convertTo(QImage::Format_RGB888);
            if (!cached.FullSize.isEmpty()) {
                remember(cached);
                picture.FromDiskCache = true;
                return finish(cached);
            }
        }
    }

    const auto failed = [&](const QString& why) {
        picture.Status = TDecodeStatus::Error;
        picture.Error = why;
        if (request.UseDiskCache)
            Disk.WriteFailed(info);
        return picture;
    };
    if (kind == TImageKind::Unknown) {
        // A project shows its preview (its own size is the preview's: the photo is inside).
        const QByteArray preview = ProjectPreview(request.FileName);
        if (preview.isEmpty())
            return failed(QStringLiteral("not a picture file this program reads"));
        TDecodeOptions options;
        options.Fast = true;
        options.MaxPixels = request.MaxPixels;
        const TDecodeResult decoded = DecodeJpegData(preview, options);
        if (!decoded.Ok())
            return failed(decoded.Error);
        picture.Status = TDecodeStatus::Ok;
        picture.FullSize = decoded.Image.size();
        picture.Image = FitInto(decoded.Image, edge, false);
        remember({picture.Image, picture.FullSize, false});
        return picture;
    }
    QSize full;
    if (!ReadImageSize(request.FileName, full))
        return failed(QStringLiteral("unreadable picture header"));
    picture.FullSize = full;
    picture.IsJpeg = kind == TImageKind::Jpeg;
    // Refused by its size alone: the file is fine, so nothing is recorded as failed.
    if (AboveLimit(full, request.MaxPixels)) {
        picture.Status = TDecodeStatus::TooLarge;
        picture.Error = QStringLiteral("too large");
        return picture;
    }
    TDecodeOptions options;
    options.Fast = true;
    if (kind == TImageKind::Jpeg)
        options.ScaleDenom = ScaleDenomFor(full, edge);
    TDecodeResult decoded = DecodeImageFile(request.FileName, options);
    if (decoded.Status == TDecodeStatus::TooLarge) {
        picture.Status = TDecodeStatus::TooLarge;
        picture.Error = decoded.Error;
        return picture;
    }
    if (!decoded.Ok())
        return failed(decoded.Error);
    if (!decoded.FullSize.isEmpty())
        picture.FullSize = decoded.FullSize;
    picture.Status = TDecodeStatus::Ok;
    picture.Image = FitInto(decoded.Image, edge, kind == TImageKind::Bmp);
    picture.Damaged = decoded.CorruptData;
    // A damaged file is often one still being copied: it shows what there is, but the next
    // visit must look again.
    if (!picture.Damaged) {
        const TCached cached { picture.Image, picture.FullSize, picture.IsJpeg };
        remember(cached);
        if (request.UseDiskCache)
            Disk.Write(info, request.Size, picture.Image, picture.FullSize);
    }
    return picture;
}

TPicture TPictureLoader::Decode(const TPictureRequest& request)
{
    if (request.DisplaySize)
        return DecodeShown(request);
    TPicture picture;
    picture.FileName = request.FileName;
    picture.Size = request.Size;
    const TImageKind kind = ImageKindOf(request.FileName);
    picture.IsJpeg = kind == TImageKind::Jpeg;
    if (request.Full) {
        auto decoded = std::make_shared<TDecodeResult>(DecodeForEditing(request.FileName, request.Screen, request.Ratio));
        picture.FullSize = decoded->FullSize;
        picture.Status = decoded->Status;
        picture.Error = decoded->Error;
        if (decoded->Ok()) {
            picture.Image = decoded->Image;
            picture.Damaged = decoded->CorruptData;
        }
        picture.Decoded = std::move(decoded);
        return picture;
    }
    TDecodeOptions options;
    options.MaxPixels = request.MaxPixels;
    QSize full;
    if (ReadImageSize(request.FileName, full) && !full.isEmpty()) {
        picture.FullSize = full;
        options.ScaleDenom = Plain::ReductionCovering(full.width(), full.height(), request.Cover.width(), request.Cover.height());
    }
    TDecodeResult decoded = DecodeImageFile(request.FileName, options);
    if (!decoded.FullSize.isEmpty())
        picture.FullSize = decoded.FullSize;
    picture.Status = decoded.Status;
    picture.Error = decoded.Error;
    if (decoded.Ok()) {
        picture.Image = std::move(decoded.Image);
        picture.Damaged = decoded.CorruptData;
    }
    return picture;
}

// No exception may leave a worker (it would end the program): a picture that cannot be had,
// whatever the reason, is an error result like any other.
TPicture TPictureLoader::TState::LoadCatching(const TPictureRequest& request)
{
    const auto failed = [&](const char* why) {
        TPicture picture;
        picture.FileName = request.FileName;
        picture.Size = request.Size;
        picture.Error = QString::fromLatin1(why);
        return picture;
    };
    try {
        return Load(request);
    } catch (const std::bad_alloc&) {
        return failed("out of memory");
    } catch (...) {
        return failed("cannot be read");
    }
}

bool TPictureLoader::TState::TakeNext(TJob& job)
{
    while (!Queue.empty()) {
        auto newest = std::prev(Queue.end());
        if (newest->second.empty()) {
            Queue.erase(newest);
            continue;
        }
        job = std::move(newest->second.front());
        newest->second.pop_front();
        --Queued;
        ++Busy;
        return true;
    }
    return false;
}

void TPictureLoader::TState::Run()
{
    for (;;) {
        TJob job;
        {
            QMutexLocker lock(&Mutex);
            if (Stopping || !TakeNext(job)) {
                --Workers;
                return;
            }
        }
        TPicture picture = LoadCatching(job.Request);
        // Posting under the lock: a request cancelled (or an owner destroyed, which cancels)
        // either happens before and nothing is posted, or after, and the posted call is
        // checked again on arrival or discarded with its owner.
        QMutexLocker lock(&Mutex);
        --Busy;
        Unfinished.remove(job.Ticket);
        Finished.wakeAll();
        if (!Live.contains(job.Ticket))
            continue;
        QMetaObject::invokeMethod(
            job.Owner,
            [weak = weak_from_this(), ticket = job.Ticket, deliver = std::move(job.Deliver),
                picture = std::move(picture)] {
                const std::shared_ptr<TState> state = weak.lock();
                if (!state)
                    return;
                {
                    QMutexLocker lock(&state->Mutex);
                    if (!state->Live.remove(ticket))
                        return;
                }
                deliver(picture);
            },
            Qt::QueuedConnection);
    }
}

TPictureLoader::TPictureLoader(int threads, const QString& cacheRoot, QObject* parent)
    : QObject(parent)
    , FState(std::make_shared<TState>(cacheRoot))
{
    const int n = threads > 0 ? threads : std::max(1, QThread::idealThreadCount());
    FPool.setMaxThreadCount(n);
    FState->MaxWorkers = n;
}

TPictureLoader::~TPictureLoader()
{
    {
        QMutexLocker lock(&FState->Mutex);
        FState->Stopping = true;
        for (const auto& [batch, jobs] : FState->Queue)
            for (const TJob& job : jobs)
                FState->Unfinished.remove(job.Ticket);
        FState->Queue.clear();
        FState->Queued = 0;
        FState->Live.clear();
        FState->Finished.wakeAll();
    }
    FPool.waitForDone();
    for (const auto& connection : std::as_const(FOwners))
        disconnect(connection);
}

TPictureLoader& TPictureLoader::Shared()
{
    static TPictureLoader* loader = new TPictureLoader(); // outlives every window
    return *loader;
}

void TPictureLoader::BeginBatch()
{
    QMutexLocker lock(&FState->Mutex);
    ++FState->Batch;
}

TPictureTicket TPictureLoader::Request(
    const TPictureRequest& request, QObject* owner, std::function<void(const TPicture&)> deliver)
{
    if (!owner || !deliver)
        return 0;
    if (!FOwners.contains(owner))
        FOwners.insert(owner,
            connect(
                owner, &QObject::destroyed, this, [this, owner] { CancelOwner(owner); }, Qt::DirectConnection));
    TPictureTicket ticket;
    {
        QMutexLocker lock(&FState->Mutex);
        ticket = ++FState->NextTicket;
        FState->Queue[FState->Batch].push_back(TJob { ticket, request, owner, std::move(deliver) });
        ++FState->Queued;
        FState->Live.insert(ticket, owner);
        FState->Unfinished.insert(ticket);
    }
    StartWorkers();
    return ticket;
}

void TPictureLoader::StartWorkers()
{
    QMutexLocker lock(&FState->Mutex);
    // A worker that is not inside a request takes the next one; more are started while the
    // waiting requests outnumber those.
    while (FState->Workers < FState->MaxWorkers && FState->Queued > FState->Workers - FState->Busy) {
        ++FState->Workers;
        std::shared_ptr<TState> state = FState;
        FPool.start([state] { state->Run(); });
    }
}

void TPictureLoader::Promote(TPictureTicket ticket)
{
    QMutexLocker lock(&FState->Mutex);
    for (auto& [batch, jobs] : FState->Queue) {
        if (batch == FState->Batch)
            continue;
        auto it = std::find_if(jobs.begin(), jobs.end(), [ticket](const TJob& j) { return j.Ticket == ticket; });
        if (it != jobs.end()) {
            TJob job = std::move(*it);
            jobs.erase(it);
            FState->Queue[FState->Batch].push_back(std::move(job));
            return;
        }
    }
}

void TPictureLoader::Cancel(TPictureTicket ticket)
{
    QMutexLocker lock(&FState->Mutex);
    if (!FState->Live.remove(ticket))
        return;
    for (auto& [batch, jobs] : FState->Queue) {
        auto it = std::find_if(jobs.begin(), jobs.end(), [ticket](const TJob& j) { return j.Ticket == ticket; });
        if (it != jobs.end()) {
            jobs.erase(it);
            --FState->Queued;
            FState->Unfinished.remove(ticket);
            FState->Finished.wakeAll();
            return;
        }
    }
}

void TPictureLoader::CancelOwner(QObject* owner)
{
    {
        QMutexLocker lock(&FState->Mutex);
        for (auto it = FState->Live.begin(); it != FState->Live.end();)
            it = it.value() == owner ? FState->Live.erase(it) : std::next(it);
        for (auto& [batch, jobs] : FState->Queue) {
            const auto before = jobs.size();
            std::erase_if(jobs, [owner, this](const TJob& j) {
                if (j.Owner != owner)
                    return false;
                FState->Unfinished.remove(j.Ticket);
                return true;
            });
            FState->Queued -= int(before - jobs.size());
        }
        FState->Finished.wakeAll();
    }
    auto connection = FOwners.find(owner);
    if (connection != FOwners.end()) {
        disconnect(connection.value());
        FOwners.erase(connection);
    }
}

void TPictureLoader::CancelAll()
{
    QMutexLocker lock(&FState->Mutex);
    for (const auto& [batch, jobs] : FState->Queue)
        for (const TJob& job : jobs)
            FState->Unfinished.remove(job.Ticket);
    FState->Finished.wakeAll();
    FState->Queue.clear();
    FState->Queued = 0;
    FState->Live.clear();
}

void TPictureLoader::Wait(TPictureTicket ticket)
{
    QMutexLocker lock(&FState->Mutex);
    while (FState->Unfinished.contains(ticket))
        FState->Finished.wait(&FState->Mutex);
}

int TPictureLoader::Pending() const
{
    QMutexLocker lock(&FState->Mutex);
    return int(FState->Live.size());
}

void TPictureLoader::Forget(const QString& fileName)
{
    const QString path = QFileInfo(fileName).absoluteFilePath() + u'|';
    {
        QMutexLocker lock(&FState->CacheMutex);
        const QList<QString> keys = FState->Memory.keys();
        for (const QString& key : keys)
            if (key.startsWith(path))
                FState->Memory.remove(key);
    }
    FState->Disk.Forget(fileName);
}

TThumbnailCache TPictureLoader::DiskCache() const
{
    return FState->Disk;
}

void TPictureLoader::SetMemoryCacheLimit(qint64 bytes)
{
    QMutexLocker lock(&FState->CacheMutex);
    FState->Memory.setMaxCost(std::max<qint64>(1, bytes / 1024));
}

int TPictureLoader::Working() const
{
    QMutexLocker lock(&FState->Mutex);
    return FState->Queued + FState->Busy;
}

TPicture TPictureLoader::Load(const TPictureRequest& request)
{
    return FState->LoadCatching(request);
}

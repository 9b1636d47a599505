#include "slideshow/PictureList.h"

#include "albums/StoredNames.h"
#include "common/Paths.h"
#include "platform/AtomicWrite.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TInOutError::TInOutError(TResult failure)
    : std::runtime_error(failure.Text().toStdString())
    , FFailure(std::move(failure))
{
}

TInOutError::TInOutError(const char* textId, QStringList args)
    : TInOutError(TResult::Failure(QString::fromLatin1(textId), std::move(args)))
{
}

namespace {

constexpr qint64 CopyChunk = 64 * 1024;

// The directory as read from the file: as much of the 60 800 bytes as there are.
struct TDirectory {
    QByteArray Bytes;
    qint64 FileSize = 0;
    QString Path;

    TSlideEntry Record(int r) const
    {
        if (r < 1 || r > Slide::MaxRecord)
            throw TInOutError("ShowNoRecord", {Path, QString::number(r)});
        if (qint64(r + 1) * Slide::RecordSize > Bytes.size())
            throw TInOutError("ShowReadBeyondEnd", {Path});
        return DecodeSlideEntry(Bytes.constData() + qsizetype(r) * Slide::RecordSize);
    }
    // Where the entry's bytes lie; throws when they are not all inside the file, or are more
    // than any photo or sound (Slide::MaxEntrySize: a sparse file may claim gigabytes).
    qint64 DataOffset(const TSlideEntry& entry) const
    {
        const qint64 offset = qint64(entry.StartBlock) * Slide::BlockSize;
        if (entry.StartBlock <= 0 || entry.Size < 0 || entry.Size > Slide::MaxEntrySize || offset + entry.Size > FileSize)
            throw TInOutError("ShowDamaged", {Path});
        return offset;
    }
};

// Nothing when there is no container; throws when one exists but cannot be read.
std::optional<TDirectory> ReadDirectory(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw TInOutError("FileProblem", {path, file.errorString()});
    TDirectory dir;
    dir.Path = path;
    dir.FileSize = file.size();
    dir.Bytes = file.read(Slide::DirectorySize);
    if (file.error() != QFileDevice::NoError)
        throw TInOutError("FileProblem", {path, file.errorString()});
    return dir;
}

// As ReadDirectory, but a container that cannot be opened at all counts as missing too.
std::optional<TDirectory> ReadDirectoryIfOpens(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    file.close();
    return ReadDirectory(path);
}

// Path is the container's own file, not merely a link to it (a link is replaced, not followed).
bool SameFile(const QString& path, const QString& container)
{
    struct stat a, b;
    return ::lstat(QFile::encodeName(path).constData(), &a) == 0
        && ::stat(QFile::encodeName(container).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

TDirectory RequireDirectory(const QString& path)
{
    std::optional<TDirectory> dir = ReadDirectory(path);
    if (!dir)
        throw TInOutError("ShowFileNotFound", {path});
    return std::move(*dir);
}

// Copies exactly Count bytes from In's current position to Out.
bool CopyBytes(QIODevice& in, QIODevice& out, qint64 count)
{
    QByteArray buffer(int(qMin(count, CopyChunk)), Qt::Uninitialized);
    while (count > 0) {
        const qint64 want = qMin(count, qint64(buffer.size()));
        const qint64 got = in.read(buffer.data(), want);
        if (got <= 0)
            return false;
        if (out.write(buffer.constData(), got) != got)
            return false;
        count -= got;
    }
    return true;
}

// Replaced with a check's own through SetContainerSync.
TContainerSync ContainerSync = ::fdatasync;

QString ErrnoText(int error)
{
    return qt_error_string(error);
}

// Writes all of Size bytes at Offset; false with errno set otherwise.
bool WriteAllAt(int fd, const char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// A new container, written as every file of the suite is (TAtomicFile): without a name until
// it is whole, so a failure, a cancel or a kill leaves the name as it was. Replacing an older
// container of the name, the data is flushed to the disk before the name moves, so a power
// loss right after cannot leave a damaged file where the complete old one was; a new name is
// given without that wait (a power loss can then only leave no file or a short one, which
// readers refuse, and nothing older is lost). Only the replacement starts the writing out to
// the disk as the file grows, leaving that flush little to wait for.
class TContainerOut {
public:
    explicit TContainerOut(const QString& path)
        : FFile(AtomicWrite::NativePath(path),
              {.Sync = TAtomicFile::TSync::WhenReplacing, .SyncCall = ContainerSync})
    {
    }

    // Empty when opened, or why not.
    QString Open() { return FFile.Open() ? QString() : ErrnoText(FFile.Error()); }
    int Handle() const { return FFile.Handle(); }
    bool Replacing() const { return FFile.Replacing(); }
    // Starts writing out what lies before End once a few megabytes have gathered.
    void Written(qint64 end) { FFile.Written(off_t(end)); }
    // Gives the file its name; empty when done, or why not (the name then as it was).
    QString Commit() { return FFile.Commit() ? QString() : ErrnoText(FFile.Error()); }
    // Drops the file: nothing of it stays.
    void Discard() { FFile.Discard(); }

private:
    TAtomicFile FFile;
};

// The name as it reads back from a record, so a lookup finds names that were cut.
QString StoredForm(const QString& name)
{
    return DecodeStoredName(EncodeStoredName(name, Slide::NameMax));
}

} // namespace

TResult CheckContainerName(const QString& path)
{
    if (path.isEmpty())
        return TResult::Failure(QStringLiteral("ShowNoFileName"));
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return TResult::Failure(QStringLiteral("ShowNotAFileName"), {path});
    // A backslash separates folders everywhere else in the suite; control characters break
    // every list the name will appear in.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'\\')
            return TResult::Failure(QStringLiteral("ShowNotAFileName"), {name});
    }
    if (QFile::encodeName(name).size() > 255)
        return TResult::Failure(QStringLiteral("ShowFileNameTooLong"));
    if (!QFileInfo(info.absolutePath()).isDir())
        return TResult::Failure(QStringLiteral("ShowNoFolder"), {info.absolutePath()});
    if (info.isDir())
        return TResult::Failure(QStringLiteral("ShowIsAFolder"), {path});
    return {};
}

bool CreateSlideshow(const QString& path, const QList<TSlideSource>& sources, const TSlideProgress& progress,
    const std::atomic_bool* cancel)
{
    if (TResult name = CheckContainerName(path); !name)
        throw TInOutError(std::move(name));

    // The whole directory is known before a byte is written: each file's size, its block.
    struct TPlanned {
        QString Source;
        TSlideEntry Entry;
    };
    QList<TPlanned> planned;
    for (const TSlideSource& s : sources) {
        planned.append({s.Picture, {}});
        // Entry i is record i + 1: the sound names the record of the photo just planned.
        const qint32 pictureRecord = qint32(planned.size());
        if (!s.Sound.isEmpty()) {
            TPlanned sound {s.Sound, {}};
            sound.Entry.SoundOf = pictureRecord;
            planned.append(sound);
        }
    }
    if (planned.size() > Slide::MaxRecord)
        throw TInOutError("ShowTooManyFiles", {path, QString::number(Slide::MaxRecord), QString::number(planned.size())});

    QByteArray directory(Slide::DirectorySize, '\0');
    qint64 end = Slide::DirectorySize;
    qint64 total = 0;
    for (int i = 0; i < planned.size(); ++i) {
        TPlanned& p = planned[i];
        const QFileInfo info(p.Source);
        if (!info.isFile())
            throw TInOutError(info.exists() ? "ShowNotAFile" : "ShowFileNotFound", {p.Source});
        const qint64 size = info.size();
        // An entry of size 0 would end the list every reader sees: the files after it would be lost.
        if (size == 0)
            throw TInOutError("ShowSourceEmpty", {p.Source});
        // Readers refuse an entry larger than any photo or sound as damage: never write one.
        if (size > Slide::MaxEntrySize)
            throw TInOutError("ShowSourceTooLarge", {p.Source});
        const qint64 startBlock = (end + Slide::BlockSize - 1) / Slide::BlockSize;
        if (startBlock > std::numeric_limits<qint32>::max())
            throw TInOutError("ShowWouldBeTooLarge", {path});
        p.Entry.StartBlock = qint32(startBlock);
        p.Entry.Size = qint32(size);
        p.Entry.FileName = FileNameOfPath(p.Source);
        EncodeSlideEntry(p.Entry, directory.data() + qsizetype(i + 1) * Slide::RecordSize);
        end = startBlock * Slide::BlockSize + size;
        total += size;
    }

    // Written beside the target and given its name only when complete; returning or throwing
    // before that leaves no trace of it.
    TContainerOut out(path);
    if (const QString why = out.Open(); !why.isEmpty())
        throw TInOutError("FileProblem", {path, why});
    const int to = out.Handle();
    const auto failed = [&](const QString& who, int error) {
        out.Discard();
        return TInOutError("FileProblem", {who, ErrnoText(error)});
    };
    if (!WriteAllAt(to, directory.constData(), directory.size(), 0))
        throw failed(path, errno);

    constexpr qint64 Chunk = 8 * 1024 * 1024;
    QByteArray buffer;
    // The kernel copies between the files where it can, without the bytes passing through here
    // (as fast as the plainest file copy); otherwise they are read and written in pieces.
    bool kernelCopy = true;
    qint64 done = 0;
    qint64 at = directory.size(); // where the container ends so far

    if (progress)
        progress(0, total);
    for (const TPlanned& p : planned) {
        const qint64 start = qint64(p.Entry.StartBlock) * Slide::BlockSize;
        if (start > at) {
            const QByteArray padding(start - at, Slide::PadByte);
            if (!WriteAllAt(to, padding.constData(), padding.size(), at))
                throw failed(path, errno);
            at = start;
        }
        QFile in(p.Source);
        if (!in.open(QIODevice::ReadOnly)) {
            out.Discard();
            throw TInOutError("FileProblem", {p.Source, in.errorString()});
        }
        const int from = in.handle();
        qint64 read = 0;
        qint64 left = p.Entry.Size;
        while (left > 0) {
            if (cancel && cancel->load()) {
                out.Discard();
                return false;
            }
            const qint64 piece = qMin(left, Chunk);
            ssize_t got = -1;
            if (kernelCopy) {
                off64_t inAt = read, outAt = at;
                got = ::copy_file_range(from, &inAt, to, &outAt, size_t(piece), 0);
                if (got < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                    kernelCopy = false;
                else if (got < 0 && errno == EINTR)
                    continue;
                else if (got < 0)
                    throw failed(path, errno);
            }
            if (!kernelCopy) {
                if (buffer.isEmpty())
                    buffer.resize(Chunk);
                do
                    got = ::pread(from, buffer.data(), size_t(piece), off_t(read));
                while (got < 0 && errno == EINTR);
                if (got < 0)
                    throw failed(p.Source, errno);
                if (got > 0 && !WriteAllAt(to, buffer.constData(), got, at))
                    throw failed(path, errno);
            }
            if (got == 0) {
                out.Discard();
                throw TInOutError("ShowSourceShrank", {p.Source});
            }
            left -= got;
            read += got;
            at += got;
            done += got;
            out.Written(at);
            if (progress)
                progress(done, total);
        }
    }
    if (cancel && cancel->load()) {
        out.Discard();
        return false;
    }
    if (const QString why = out.Commit(); !why.isEmpty())
        throw TInOutError("FileProblem", {path, why});
    return true;
}

TContainerSync SetContainerSync(TContainerSync sync)
{
    const TContainerSync was = ContainerSync;
    ContainerSync = sync ? sync : ::fdatasync;
    return was;
}

TPictureList::TPictureList(const QString& containerPath)
    : FContainerPath(containerPath)
{
}

TPictureList::~TPictureList() = default;

QString TPictureList::TempFolder() const
{
    return FTempFolder.isEmpty() ? SystemLocations::TempDir() : FTempFolder;
}

int TPictureList::AppendPicture(const QString& sourcePath)
{
    return AppendFiles(sourcePath, {});
}

int TPictureList::AppendFiles(const QString& firstPath, const QString& soundPath)
{
    struct TAdded {
        QString Path;
        std::unique_ptr<QFile> Source;
        TSlideEntry Entry;
    };
    QList<TAdded*> added;
    TAdded first {firstPath, std::make_unique<QFile>(firstPath), {}};
    TAdded sound {soundPath, std::make_unique<QFile>(soundPath), {}};
    added << &first;
    if (!soundPath.isEmpty())
        added << &sound;
    for (TAdded* a : added) {
        if (!a->Source->open(QIODevice::ReadOnly))
            throw TInOutError("FileProblem", {a->Path, a->Source->errorString()});
        if (a->Source->size() > Slide::MaxEntrySize)
            throw TInOutError("ShowSourceTooLarge", {a->Path});
    }

    // A new container is written whole, without a name until complete.
    const bool fresh = !QFileInfo::exists(FContainerPath);
    QFile container(FContainerPath);
    QByteArray directory(Slide::DirectorySize, '\0');
    qint64 oldSize = Slide::DirectorySize;
    if (!fresh) {
        if (!container.open(QIODevice::ReadWrite))
            throw TInOutError("FileProblem", {FContainerPath, container.errorString()});
        directory = container.read(Slide::DirectorySize);
        if (directory.size() != Slide::DirectorySize)
            throw TInOutError("ShowReadBeyondEnd", {FContainerPath});
        oldSize = container.size();
    }

    // The free record is found before anything is written: a full container stays as it was.
    // Readers stop at the first free record, so the ones after it are free as well.
    int record = 0;
    for (int r = 1; r <= Slide::MaxRecord && record == 0; ++r) {
        if (DecodeSlideEntry(directory.constData() + r * Slide::RecordSize).StartBlock == 0)
            record = r;
    }
    if (record == 0 || record + added.size() - 1 > Slide::MaxRecord)
        throw TInOutError("ShowFull", {FContainerPath});

    // Where each file goes: after the container's end, each from a block of its own.
    qint64 end = oldSize;
    QByteArray records(Slide::RecordSize * added.size(), '\0');
    for (int i = 0; i < added.size(); ++i) {
        TAdded& a = *added[i];
        const qint64 startBlock = (end + Slide::BlockSize - 1) / Slide::BlockSize;
        if (startBlock > std::numeric_limits<qint32>::max())
            throw TInOutError("ShowTooLarge", {FContainerPath});
        a.Entry.StartBlock = qint32(startBlock);
        a.Entry.Size = qint32(a.Source->size());
        a.Entry.FileName = FileNameOfPath(a.Path);
        // The sound is bound to the record of its picture, also when an earlier entry has the
        // same name.
        a.Entry.SoundOf = i == 0 ? -1 : record;
        char* bytes = records.data() + i * Slide::RecordSize;
        std::copy_n(directory.constData() + (record + i) * Slide::RecordSize, Slide::RecordSize, bytes);
        EncodeSlideEntry(a.Entry, bytes);
        end = startBlock * Slide::BlockSize + a.Entry.Size;
    }

    if (fresh) {
        TAtomicFile out(AtomicWrite::NativePath(FContainerPath),
            {.Sync = TAtomicFile::TSync::WhenReplacing, .SyncCall = ContainerSync});
        directory.replace(record * Slide::RecordSize, records.size(), records);
        bool written = out.Open() && out.Write(directory.constData(), size_t(directory.size()));
        for (TAdded* a : added) {
            const QByteArray padding(qint64(a->Entry.StartBlock) * Slide::BlockSize - out.Size(), Slide::PadByte);
            written = written && out.Write(padding.constData(), size_t(padding.size()));
            QByteArray buffer(int(qMin<qint64>(qMax<qint64>(a->Entry.Size, 1), CopyChunk)), Qt::Uninitialized);
            for (qint64 left = a->Entry.Size; written && left > 0;) {
                const qint64 got = a->Source->read(buffer.data(), qMin<qint64>(left, buffer.size()));
                if (got <= 0) {
                    out.Fail(EIO);
                    if (a->Source->errorString().isEmpty())
                        throw TInOutError("ShowSourceShrank", {a->Path});
                    throw TInOutError("FileProblem", {a->Path, a->Source->errorString()});
                }
                written = out.Write(buffer.constData(), size_t(got));
                left -= got;
            }
        }
        if (!written || !out.Commit())
            throw TInOutError("FileWriteProblem", {AtomicWrite::ErrorText(FContainerPath, out)});
        return record;
    }

    // Data first, records last: a record never points at bytes that are not there. Of the
    // records, the picture's comes last: readers stop at the first free record, so its sound
    // becomes visible with it and never before. Any failure cuts the file back to where it was.
    bool written = container.seek(oldSize);
    for (TAdded* a : added) {
        const qint64 padding = qint64(a->Entry.StartBlock) * Slide::BlockSize - container.pos();
        written = written && container.write(QByteArray(padding, Slide::PadByte)) == padding
            && CopyBytes(*a->Source, container, a->Entry.Size);
    }
    written = written && container.flush();
    for (int i = int(added.size()) - 1; written && i >= 0; --i)
        written = container.seek(qint64(record + i) * Slide::RecordSize)
            && container.write(records.constData() + i * Slide::RecordSize, Slide::RecordSize) == Slide::RecordSize
            && container.flush();
    if (!written) {
        QString reason = container.errorString();
        for (TAdded* a : added)
            if (reason.isEmpty())
                reason = a->Source->errorString();
        container.seek(qint64(record) * Slide::RecordSize);
        container.write(directory.constData() + record * Slide::RecordSize, Slide::RecordSize * added.size());
        container.flush();
        container.resize(oldSize);
        throw TInOutError("FileProblem", {FContainerPath, reason});
    }
    return record;
}

int TPictureList::FindEntryByName(const QString& path) const
{
    const std::optional<TDirectory> dir = ReadDirectoryIfOpens(FContainerPath);
    if (!dir)
        return -1;
    const QString wanted = StoredForm(FileNameOfPath(path));
    for (int r = 1; r <= Slide::MaxRecord; ++r) {
        const TSlideEntry entry = dir->Record(r);
        if (entry.StartBlock == 0)
            break;
        if (entry.FileName == wanted)
            return r - 1;
    }
    return -1;
}

QList<TSlideEntry> TPictureList::ReadEntries() const
{
    const std::optional<TDirectory> dir = ReadDirectory(FContainerPath);
    QList<TSlideEntry> entries;
    if (!dir)
        return entries;
    for (int r = 1; r <= Slide::MaxRecord; ++r) {
        const TSlideEntry entry = dir->Record(r);
        if (entry.Size == 0)
            break;
        entries.append(entry);
    }
    return entries;
}

QStringList TPictureList::ListEntryNames()
{
    FNames.clear();
    for (const TSlideEntry& entry : ReadEntries())
        FNames.append(entry.FileName);
    return FNames;
}

int TPictureList::CountPictures() const
{
    const TDirectory dir = RequireDirectory(FContainerPath);
    int count = 0;
    for (int r = 1; r <= Slide::MaxRecord; ++r) {
        const TSlideEntry entry = dir.Record(r);
        if (entry.Size == 0)
            break;
        if (entry.IsPicture())
            ++count;
    }
    return count;
}

void TPictureList::SelectPicture(int k)
{
    if (k < 0) {
        FCurrentEntry = 0;
        return;
    }
    const TDirectory dir = RequireDirectory(FContainerPath);
    int picture = 0;
    for (int r = 1; r <= Slide::MaxRecord; ++r) {
        const TSlideEntry entry = dir.Record(r);
        if (entry.Size == 0)
            break;
        if (entry.IsPicture() && picture++ == k) {
            FCurrentEntry = r;
            return;
        }
    }
    throw TInOutError("ShowNoPicture", {FContainerPath, QString::number(k)});
}

QString TPictureList::CurrentEntryName()
{
    if (FCurrentEntry == 0)
        FCurrentEntry = 1;
    return ListEntryNames().value(FCurrentEntry - 1);
}

QByteArray TPictureList::ReadEntryData(int record) const
{
    const TDirectory dir = RequireDirectory(FContainerPath);
    const TSlideEntry entry = dir.Record(record);
    QFile file(FContainerPath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(dir.DataOffset(entry)))
        throw TInOutError("FileProblem", {FContainerPath, file.errorString()});
    QByteArray data = file.read(entry.Size);
    if (data.size() != entry.Size)
        throw TInOutError("ShowReadBeyondEnd", {FContainerPath});
    return data;
}

void TPictureList::ExtractEntry(int record)
{
    const std::optional<TDirectory> dir = ReadDirectory(FContainerPath);
    if (!dir)
        return;
    const TSlideEntry entry = dir->Record(record);
    if (entry.StartBlock == 0)
        throw TInOutError("ShowRecordEmpty", {FContainerPath, QString::number(record)});
    const qint64 offset = dir->DataOffset(entry);
    // The name comes from the file: it may only ever name a file inside the temporary folder.
    QString name = PlainFileName(entry.FileName);
    if (name.isEmpty())
        name = QStringLiteral("entry%1").arg(record);
    QString folder = FTempFolder;
    QString refused;
    if (folder.isEmpty())
        folder = SystemLocations::TempDir(&refused);
    if (folder.isEmpty())
        throw TInOutError("ShowNoTempFolder", {refused});
    const QString target = JoinPath(folder, name);
    // An entry named like the container, extracted beside it, would replace the whole slideshow.
    if (SameFile(target, FContainerPath))
        throw TInOutError("ShowEntryReplacesShow", {target});
    FExtractedFile = target;

    QFile in(FContainerPath);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(offset))
        throw TInOutError("FileProblem", {FContainerPath, in.errorString()});
    // Whatever was there (a link, too) is replaced, never written through, or kept when the
    // caller says so; until the file is whole it has no name, so a kill leaves nothing.
    TAtomicFile out(AtomicWrite::NativePath(FExtractedFile),
        {.Sync = FExtractOptions.Flush ? TAtomicFile::TSync::Always : TAtomicFile::TSync::Never,
            .ThroughLink = false,
            .Replace = FExtractOptions.ReplaceExisting});
    if (!out.Open()) {
        if (out.Error() == EEXIST)
            throw TInOutError("FileExistsAlready", {FExtractedFile});
        throw TInOutError("FileWriteProblem", {AtomicWrite::ErrorText(FExtractedFile, out)});
    }
    QByteArray buffer(int(qMin<qint64>(qMax<qint64>(entry.Size, 1), CopyChunk)), Qt::Uninitialized);
    for (qint64 left = entry.Size; left > 0;) {
        const qint64 got = in.read(buffer.data(), qMin<qint64>(left, buffer.size()));
        if (got <= 0)
            throw TInOutError("FileProblem", {FContainerPath, in.errorString()});
        if (!out.Write(buffer.constData(), size_t(got)))
            throw TInOutError("FileWriteProblem", {AtomicWrite::ErrorText(FExtractedFile, out)});
        left -= got;
    }
    if (!out.Commit()) {
        if (out.Error() == EEXIST)
            throw TInOutError("FileExistsAlready", {FExtractedFile});
        throw TInOutError("FileWriteProblem", {AtomicWrite::ErrorText(FExtractedFile, out)});
    }
}

int TPictureList::FindSoundOf(int record) const
{
    const std::optional<TDirectory> dir = ReadDirectoryIfOpens(FContainerPath);
    if (!dir)
        return -1;
    for (int r = 1; r <= Slide::MaxRecord; ++r) {
        const TSlideEntry entry = dir->Record(r);
        if (entry.StartBlock == 0)
            break;
        if (entry.SoundOf == record)
            return r - 1;
    }
    return -1;
}

TSoundPictureList::TSoundPictureList(const QString& containerPath)
    : TPictureList(containerPath)
{
}

TSoundPictureList::~TSoundPictureList()
{
    if (FSoundOutput)
        FSoundOutput->Stop();
}

void TSoundPictureList::SetSoundOutput(std::unique_ptr<TSoundOutput> output)
{
    if (FSoundOutput)
        FSoundOutput->Stop();
    FSoundOutput = std::move(output);
}

void TSoundPictureList::AppendPictureWithSound(const QString& picturePath, const QString& soundPath)
{
    // One append: the picture and its sound appear in the container together or not at all.
    AppendFiles(picturePath, soundPath);
}

void TSoundPictureList::ExtractEntry(int record)
{
    if (!QFileInfo::exists(ContainerPath()))
        return;
    // A failed extraction must not leave the previous picture's sound to be played.
    FSoundData.clear();
    TPictureList::ExtractEntry(record);
    const int sound = FindSoundOf(record);
    // Read straight into memory: no file of the sound is ever written.
    FSoundData = sound >= 0 ? ReadEntryData(sound + 1) : QByteArray();
}

void TSoundPictureList::PlayCurrentSound()
{
    if (FSoundData.isEmpty() || !FSoundOutput)
        return;
    FSoundOutput->Play(FSoundData);
}

bool TSoundPictureList::IsSoundPlaying() const
{
    return FSoundOutput && FSoundOutput->IsPlaying();
}

void TSoundPictureList::PauseSound()
{
    if (FSoundOutput)
        FSoundOutput->Pause();
}

void TSoundPictureList::ResumeSound()
{
    if (FSoundOutput)
        FSoundOutput->Resume();
}

void TSoundPictureList::StopSound()
{
    if (FSoundOutput)
        FSoundOutput->Stop();
}

bool TSoundPictureList::IsSoundPaused() const
{
    return FSoundOutput && FSoundOutput->IsPaused();
}

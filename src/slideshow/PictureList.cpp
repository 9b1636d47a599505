#include "slideshow/PictureList.h"

#include "albums/StoredNames.h"
#include "common/SysOrvan.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <limits>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TInOutError::TInOutError(const QString& message)
    : std::runtime_error(message.toStdString())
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
            throw TInOutError(QStringLiteral("%1: no record %2").arg(Path).arg(r));
        if (qint64(r + 1) * Slide::RecordSize > Bytes.size())
            throw TInOutError(QStringLiteral("%1: read beyond end of file").arg(Path));
        return DecodeSlideEntry(Bytes.constData() + qsizetype(r) * Slide::RecordSize);
    }
    // Where the entry's bytes lie; throws when they are not all inside the file.
    qint64 DataOffset(const TSlideEntry& entry) const
    {
        const qint64 offset = qint64(entry.StartBlock) * Slide::BlockSize;
        if (entry.StartBlock <= 0 || entry.Size < 0 || offset + entry.Size > FileSize)
            throw TInOutError(QStringLiteral("%1: damaged slideshow").arg(Path));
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
        throw TInOutError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    TDirectory dir;
    dir.Path = path;
    dir.FileSize = file.size();
    dir.Bytes = file.read(Slide::DirectorySize);
    if (file.error() != QFileDevice::NoError)
        throw TInOutError(QStringLiteral("%1: %2").arg(path, file.errorString()));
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
        throw TInOutError(QStringLiteral("%1: file not found").arg(path));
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

// A hidden name in Folder nobody uses yet (probed by Make, which answers false with errno
// EEXIST when the name is taken).
template <typename F>
bool WithHiddenName(const QString& folder, QByteArray& chosen, F make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        chosen = QFile::encodeName(folder) + "/.shw-"
            + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        if (make(chosen))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// A new container written beside its name and given the name only when whole. Until Commit
// it is a file without a name (or, where the file system has no such files, under a hidden
// name in the same folder that every failure removes): a failure or a cancel leaves the name
// as it was. Replacing an older container of the name, the data is flushed to the disk before
// the name moves, so a power loss right after cannot leave a damaged file where the complete
// old one was; a new name is given without that wait (a power loss can then only leave no file
// or a short one, which readers refuse, and nothing older is lost). Only the replacement starts
// the writing out to the disk as the file grows, leaving that flush little to wait for.
class TContainerOut {
public:
    explicit TContainerOut(const QString& path)
        : FPath(path)
    {
    }
    ~TContainerOut() { Discard(); }
    TContainerOut(const TContainerOut&) = delete;
    TContainerOut& operator=(const TContainerOut&) = delete;

    // Empty when opened, or why not.
    QString Open()
    {
        // A link to a container is written through, as the file it names.
        const QFileInfo info(FPath);
        if (info.isSymLink())
            FPath = info.symLinkTarget();
        FFolder = QFileInfo(FPath).absolutePath();
        struct stat old;
        const QByteArray target = QFile::encodeName(FPath);
        FReplacing = ::stat(target.constData(), &old) == 0;
        if (FReplacing && ::access(target.constData(), W_OK) != 0)
            return QStringLiteral("Existing file %1 is not writable").arg(FPath);
        FFd = ::open(QFile::encodeName(FFolder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (FFd < 0) {
            // File systems without unnamed files: a hidden name beside the target.
            const bool made = WithHiddenName(FFolder, FTempName, [&](const QByteArray& name) {
                FFd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
                return FFd >= 0;
            });
            if (!made) {
                FTempName.clear();
                return ErrnoText(errno);
            }
        }
        // The replacement keeps the access rights of the container it replaces.
        if (FReplacing)
            ::fchmod(FFd, old.st_mode & 07777);
        return {};
    }
    int Handle() const { return FFd; }
    bool Replacing() const { return FReplacing; }

    // Starts writing out what lies before End once a few megabytes have gathered (replacing
    // only; without waiting).
    void Written(qint64 end)
    {
        constexpr qint64 Step = 4 * 1024 * 1024;
        if (!FReplacing || end - FStarted < Step)
            return;
        // Only a hint: a file system that cannot do it still gets the flush before the rename.
        ::sync_file_range(FFd, FStarted, end - FStarted, SYNC_FILE_RANGE_WRITE);
        FStarted = end;
    }

    // Gives the file its name; empty when done, or why not (the name then as it was).
    QString Commit()
    {
        const QByteArray target = QFile::encodeName(FPath);
        if (FTempName.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(FFd);
            // A new name: the unnamed file simply gets it, which fails when the name is taken.
            if (!Exists(target)) {
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
                    return Close();
                if (errno != EEXIST)
                    return Fail(errno);
            }
            if (!Flush())
                return Fail(errno);
            // A name of its own first, moved over the old container in one step.
            if (!WithHiddenName(FFolder, FTempName, [&](const QByteArray& name) {
                    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
                })) {
                const int error = errno;
                FTempName.clear();
                return Fail(error);
            }
        } else {
            if (!Exists(target)) {
                if (::renameat2(AT_FDCWD, FTempName.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
                    FTempName.clear();
                    return Close();
                }
                // Taken after all, or a file system that cannot refuse: done as a replacement.
                if (errno != EEXIST && errno != EINVAL)
                    return Fail(errno);
            }
            if (!Flush())
                return Fail(errno);
        }
        if (::rename(FTempName.constData(), target.constData()) != 0)
            return Fail(errno);
        FTempName.clear();
        return Close();
    }

    // Drops the file: nothing of it stays.
    void Discard()
    {
        if (!FTempName.isEmpty())
            ::unlink(FTempName.constData());
        FTempName.clear();
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    static bool Exists(const QByteArray& path)
    {
        struct stat st;
        return ::lstat(path.constData(), &st) == 0;
    }
    bool Flush()
    {
        int r;
        do
            r = ContainerSync(FFd);
        while (r != 0 && errno == EINTR);
        return r == 0;
    }
    QString Fail(int error)
    {
        Discard();
        return ErrnoText(error);
    }
    // Named now: nothing is left to undo.
    QString Close()
    {
        ::close(FFd);
        FFd = -1;
        return {};
    }

    QString FPath;
    QString FFolder;
    QByteArray FTempName;
    int FFd = -1;
    bool FReplacing = false;
    qint64 FStarted = 0;
};

// The name as it reads back from a record, so a lookup finds names that were cut.
QString StoredForm(const QString& name)
{
    return DecodeStoredName(EncodeStoredName(name, Slide::NameMax));
}

} // namespace

QString ContainerNameProblem(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("no file name given");
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("\"%1\" is not a file name").arg(path);
    // A backslash separates folders everywhere else in the suite; control characters break
    // every list the name will appear in.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'\\')
            return QStringLiteral("\"%1\" is not a file name").arg(name);
    }
    if (QFile::encodeName(name).size() > 255)
        return QStringLiteral("the file name is too long");
    if (!QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("no folder %1").arg(info.absolutePath());
    if (info.isDir())
        return QStringLiteral("%1 is a folder").arg(path);
    return {};
}

bool CreateSlideshow(const QString& path, const QList<TSlideSource>& sources, const TSlideProgress& progress,
    const std::atomic_bool* cancel)
{
    const QString problem = ContainerNameProblem(path);
    if (!problem.isEmpty())
        throw TInOutError(problem);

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
        throw TInOutError(QStringLiteral("%1: a slideshow holds at most %2 files, not %3")
                              .arg(path)
                              .arg(Slide::MaxRecord)
                              .arg(planned.size()));

    QByteArray directory(Slide::DirectorySize, '\0');
    qint64 end = Slide::DirectorySize;
    qint64 total = 0;
    for (int i = 0; i < planned.size(); ++i) {
        TPlanned& p = planned[i];
        const QFileInfo info(p.Source);
        if (!info.isFile())
            throw TInOutError(QStringLiteral("%1: %2").arg(p.Source, info.exists() ? "not a file" : "file not found"));
        const qint64 size = info.size();
        // An entry of size 0 would end the list every reader sees: the files after it would be lost.
        if (size == 0)
            throw TInOutError(QStringLiteral("%1: the file is empty").arg(p.Source));
        if (size > std::numeric_limits<qint32>::max())
            throw TInOutError(QStringLiteral("%1: file too large for a slideshow").arg(p.Source));
        const qint64 startBlock = (end + Slide::BlockSize - 1) / Slide::BlockSize;
        if (startBlock > std::numeric_limits<qint32>::max())
            throw TInOutError(QStringLiteral("%1: the slideshow would be too large").arg(path));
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
        throw TInOutError(QStringLiteral("%1: %2").arg(path, why));
    const int to = out.Handle();
    const auto failed = [&](const QString& who, int error) {
        out.Discard();
        return TInOutError(QStringLiteral("%1: %2").arg(who, ErrnoText(error)));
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
            throw TInOutError(QStringLiteral("%1: %2").arg(p.Source, in.errorString()));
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
                throw TInOutError(QStringLiteral("%1: the file became shorter while it was stored").arg(p.Source));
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
        throw TInOutError(QStringLiteral("%1: %2").arg(path, why));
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
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw TInOutError(QStringLiteral("%1: %2").arg(sourcePath, source.errorString()));
    const qint64 size = source.size();
    if (size > std::numeric_limits<qint32>::max())
        throw TInOutError(QStringLiteral("%1: file too large for a slideshow").arg(sourcePath));

    if (!QFileInfo::exists(FContainerPath)) {
        // A new container appears whole or not at all.
        QSaveFile fresh(FContainerPath);
        if (!fresh.open(QIODevice::WriteOnly)
            || fresh.write(QByteArray(Slide::DirectorySize, '\0')) != Slide::DirectorySize || !fresh.commit())
            throw TInOutError(QStringLiteral("%1: %2").arg(FContainerPath, fresh.errorString()));
    }

    QFile container(FContainerPath);
    if (!container.open(QIODevice::ReadWrite))
        throw TInOutError(QStringLiteral("%1: %2").arg(FContainerPath, container.errorString()));
    const QByteArray directory = container.read(Slide::DirectorySize);
    if (directory.size() != Slide::DirectorySize)
        throw TInOutError(QStringLiteral("%1: read beyond end of file").arg(FContainerPath));

    // The free record is found before anything is written: a full container stays as it was.
    int record = 0;
    for (int r = 1; r <= Slide::MaxRecord && record == 0; ++r) {
        if (DecodeSlideEntry(directory.constData() + r * Slide::RecordSize).StartBlock == 0)
            record = r;
    }
    if (record == 0)
        throw TInOutError(QStringLiteral("%1: the slideshow is full").arg(FContainerPath));

    const qint64 oldSize = container.size();
    const qint64 padding = (Slide::BlockSize - oldSize % Slide::BlockSize) % Slide::BlockSize;
    const qint64 startBlock = (oldSize + padding) / Slide::BlockSize;
    if (startBlock > std::numeric_limits<qint32>::max())
        throw TInOutError(QStringLiteral("%1: the slideshow is too large").arg(FContainerPath));

    QByteArray recordBytes = directory.mid(record * Slide::RecordSize, Slide::RecordSize);
    TSlideEntry entry;
    entry.StartBlock = qint32(startBlock);
    entry.Size = qint32(size);
    entry.FileName = FileNameOfPath(sourcePath);
    entry.SoundOf = FSoundLink;
    EncodeSlideEntry(entry, recordBytes.data());

    // Data first, record last: the record never points at bytes that are not there. Any
    // failure cuts the file back to where it was.
    const bool written = container.seek(oldSize) && container.write(QByteArray(padding, Slide::PadByte)) == padding
        && CopyBytes(source, container, size) && container.flush() && container.seek(qint64(record) * Slide::RecordSize)
        && container.write(recordBytes) == Slide::RecordSize && container.flush();
    if (!written) {
        const QString reason = container.errorString().isEmpty() ? source.errorString() : container.errorString();
        container.seek(qint64(record) * Slide::RecordSize);
        container.write(directory.constData() + record * Slide::RecordSize, Slide::RecordSize);
        container.flush();
        container.resize(oldSize);
        throw TInOutError(QStringLiteral("%1: %2").arg(FContainerPath, reason));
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
    throw TInOutError(QStringLiteral("%1: no picture %2").arg(FContainerPath).arg(k));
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
        throw TInOutError(QStringLiteral("%1: %2").arg(FContainerPath, file.errorString()));
    QByteArray data = file.read(entry.Size);
    if (data.size() != entry.Size)
        throw TInOutError(QStringLiteral("%1: read beyond end of file").arg(FContainerPath));
    return data;
}

void TPictureList::ExtractEntry(int record)
{
    const std::optional<TDirectory> dir = ReadDirectory(FContainerPath);
    if (!dir)
        return;
    const TSlideEntry entry = dir->Record(record);
    if (entry.StartBlock == 0)
        throw TInOutError(QStringLiteral("%1: record %2 holds no entry").arg(FContainerPath).arg(record));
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
        throw TInOutError(QStringLiteral("No temporary folder to extract to: %1").arg(refused));
    const QString target = JoinPath(folder, name);
    // An entry named like the container, extracted beside it, would replace the whole slideshow.
    if (SameFile(target, FContainerPath))
        throw TInOutError(QStringLiteral("%1: the entry would replace its own slideshow").arg(target));
    FExtractedFile = target;

    QFile in(FContainerPath);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(offset))
        throw TInOutError(QStringLiteral("%1: %2").arg(FContainerPath, in.errorString()));
    // Whatever was there (a link, too) is replaced, never written through.
    QFile::remove(FExtractedFile);
    QFile out(FExtractedFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw TInOutError(QStringLiteral("%1: %2").arg(FExtractedFile, out.errorString()));
    if (!CopyBytes(in, out, entry.Size) || !out.flush()) {
        const QString reason = out.errorString();
        out.remove();
        throw TInOutError(QStringLiteral("%1: %2").arg(FExtractedFile, reason));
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
    const int picture = AppendPicture(picturePath);
    if (soundPath.isEmpty())
        return;
    // Bound to the record just written, also when an earlier entry has the same name.
    FSoundLink = picture;
    try {
        AppendPicture(soundPath);
    } catch (...) {
        FSoundLink = -1;
        throw;
    }
    FSoundLink = -1;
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

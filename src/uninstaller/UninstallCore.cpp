#include "uninstaller/UninstallCore.h"

#include "common/UninstallSettings.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/SystemSettings.h"
#include "platform/AtomicWrite.h"
#include "platform/ScreensaverHosts.h"
#include "platform/DesktopTools.h"
#include "platform/MimeTypes.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SystemLocations.h"
#include "platform/UserDirs.h"
#include "uninstaller/InstallList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// The medium's list of names is a resource of this library; outside any namespace, as Qt's
// macro declares the function it calls where it stands.
static void InitUninstallerCoreResources() { Q_INIT_RESOURCE(uninstaller); }

namespace Uninstall {

namespace {

QString WithoutTrailingDelims(QString path)
{
    while (path.size() > 1 && path.endsWith(PathDelim))
        path.chop(1);
    return path;
}

QString WithoutExtension(const QString& name)
{
    const QString file = FileNameOfPath(name);
    const int dot = file.lastIndexOf('.');
    return dot > 0 ? file.left(dot) : file;
}

bool LStat(const QString& path, struct stat& st)
{
    return ::lstat(QFile::encodeName(WithoutTrailingDelims(path)).constData(), &st) == 0;
}

bool IsRealFolder(const QString& path)
{
    struct stat st;
    return LStat(path, st) && S_ISDIR(st.st_mode);
}

bool IsRealFile(const QString& path)
{
    struct stat st;
    return LStat(path, st) && S_ISREG(st.st_mode);
}

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The names in the folder open at Fd, without "." and "..".
QList<QByteArray> Names(int fd)
{
    QList<QByteArray> names;
    const int copy = ::dup(fd);
    if (copy < 0)
        return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    // The copy shares its position with Fd: an earlier listing left it at the end.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

int OpenFolderAt(int parent, const char* name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int OpenFolder(const QString& path)
{
    return ::open(QFile::encodeName(WithoutTrailingDelims(path)).constData(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Copies Source to Target with exactly Mode; an older file or a link of that name is replaced,
// never written through, and a failed copy leaves it as it was.
bool CopyReplacing(const QString& source, const QString& target, mode_t mode, QString* error)
{
    return CopyFileAtomically(source, target, error, {.Mode = int(mode), .ThroughLink = false});
}

} // namespace

QString ProductKeyNameIn(const QString& folder)
{
    const QString ini = UninstallSettings::FileIn(folder);
    if (!IsRealFile(ini))
        return {};
    return WithoutExtension(UninstallSettings::Program(ini));
}

QString SecondStageFolder(QString* error)
{
    QString reason;
    if (SystemLocations::TempDir(&reason).isEmpty()) {
        if (error)
            *error = reason;
        return {};
    }
    const QString folder = SystemLocations::UninstallTempDir();
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(folder, ErrnoText());
        return {};
    }
    // Checked through the opened folder itself, so what is checked is what is used.
    const int fd = OpenFolder(folder);
    if (fd < 0) {
        if (error)
            *error = errno == ELOOP || errno == ENOTDIR
                         ? QStringLiteral("%1: a link or a file, not a folder of its own; refused").arg(folder)
                         : QStringLiteral("%1: %2").arg(folder, ErrnoText());
        return {};
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_uid != ::geteuid()) {
        ok = false;
        if (error)
            *error = QStringLiteral("%1: belongs to another user; refused").arg(folder);
    } else if (ok && (st.st_mode & 0077) != 0 && ::fchmod(fd, 0700) != 0) {
        ok = false;
        if (error)
            *error = QStringLiteral("%1: cannot be made private: %2").arg(folder, ErrnoText());
    }
    ::close(fd);
    return ok ? folder : QString();
}

bool IsSecondStage(const QString& executable)
{
    const QString folder = SystemLocations::UninstallTempDir();
    if (folder.isEmpty())
        return false;
    const QString own = QFileInfo(QFileInfo(executable).absolutePath()).canonicalFilePath();
    const QString second = QFileInfo(folder).canonicalFilePath();
    return !own.isEmpty() && own == second;
}

QString PrepareSecondStage(const QString& executable, const QString& currentFolder, QString* error)
{
    const QString folder = SecondStageFolder(error);
    if (folder.isEmpty())
        return {};
    const QString program = folder + QStringLiteral("/Uninstall");
    if (!CopyReplacing(executable, program, 0700, error))
        return {};
    // The second stage does not read it; a missing file is skipped.
    const QString ini = UninstallSettings::FileIn(currentFolder);
    if (IsRealFile(ini))
        CopyReplacing(ini, folder + QStringLiteral("/UnInstall.ini"), 0600, nullptr);
    return program;
}

QString RefusedFolderReason(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("no folder is registered");
    if (!trimmed.startsWith(PathDelim))
        return QStringLiteral("\"%1\" is not an absolute path").arg(path);
    QStringList candidates{QDir::cleanPath(trimmed)};
    const QString canonical = QFileInfo(trimmed).canonicalFilePath();
    if (!canonical.isEmpty() && canonical != candidates.first())
        candidates << canonical;
    QStringList homes{QDir::cleanPath(QDir::homePath())};
    const QString canonicalHome = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (!canonicalHome.isEmpty() && canonicalHome != homes.first())
        homes << canonicalHome;
    // Folders whose direct sub-folders belong to the system or to other users.
    static const QStringList systemTops{"bin", "boot", "dev", "etc", "home", "lib", "lib32", "lib64", "libx32",
                                        "media", "mnt", "proc", "root", "run", "sbin", "srv", "sys", "tmp",
                                        "usr", "var", "snap"};
    static const QStringList systemDeeper{"/usr/local", "/usr/share", "/usr/lib", "/var/lib", "/var/cache"};
    for (const QString& c : candidates) {
        if (c == QStringLiteral("/"))
            return QStringLiteral("the root folder");
        for (const QString& home : homes) {
            if (c == home)
                return QStringLiteral("%1 is the home folder").arg(c);
            if (home.startsWith(c + PathDelim))
                return QStringLiteral("%1 holds the home folder").arg(c);
        }
        const QStringList parts = c.split(PathDelim, Qt::SkipEmptyParts);
        if (parts.size() == 1)
            return QStringLiteral("%1 is a system folder").arg(c);
        if (parts.size() == 2 && systemTops.contains(parts.first()))
            return QStringLiteral("%1 is a system folder").arg(c);
        if (parts.size() == 3 && systemDeeper.contains(FolderOfPath(c).chopped(1)))
            return QStringLiteral("%1 is a system folder").arg(c);
    }
    return {};
}

bool IsProductInstallation(const QString& folder, const QString& keyName, QString* reason)
{
    QString name = keyName.trimmed();
    if (name.endsWith('!'))
        name.chop(1);
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (name.isEmpty())
        return fail(QStringLiteral("no product name"));
    if (!IsRealFolder(folder))
        return fail(QStringLiteral("%1 is not a folder (or is a link)").arg(folder));
    const QString ini = UninstallSettings::FileIn(folder);
    if (!IsRealFile(ini))
        return fail(QStringLiteral("%1 holds no Uninstall.ini").arg(folder));
    const QString program = UninstallSettings::Program(ini);
    if (program.isEmpty() || program.contains(PathDelim) || WithoutExtension(program).compare(name, Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("the Uninstall.ini of %1 does not name %2").arg(folder, name));
    // The program file, with or without the extension the settings file gives it.
    const QString withName = SystemLocations::ResolveCase(folder, program);
    const QString withBase = SystemLocations::ResolveCase(folder, WithoutExtension(program));
    if (!IsRealFile(withName) && !IsRealFile(withBase))
        return fail(QStringLiteral("%1 does not hold the program %2").arg(folder, program));
    return true;
}

TUninstaller::TUninstaller(const QString& keyName, const QString& startedFrom)
    : FReceived(keyName)
    , FKeyName(keyName)
    , FStartedFrom(startedFrom)
{
    FInstallPath = ReadInstallPath(FKeyName);
    if (FInstallPath.trimmed().isEmpty()) {
        FKeyName += '!';
        FInstallPath = ReadInstallPath(FKeyName);
    }
}

bool TUninstaller::IsPlayer() const { return FKeyName.toUpper().contains(QStringLiteral("REELVANE")); }

bool TUninstaller::CanRemove(QString* reason) const
{
    if (FInstallPath.trimmed().isEmpty()) {
        if (reason)
            *reason = QStringLiteral("no install path is registered for %1").arg(FReceived);
        return false;
    }
    const QString refused = RefusedFolderReason(FInstallPath);
    if (!refused.isEmpty()) {
        if (reason)
            *reason = refused;
        return false;
    }
    if (!IsProductInstallation(FInstallPath, FKeyName, reason))
        return false;
    // Only the installation the user started the removal from: a copy of it elsewhere that the
    // product key was pointed at, or a folder made to look like one, is not touched.
    struct stat registered, origin;
    const QString from = FStartedFrom.trimmed();
    if (from.isEmpty() || !from.startsWith(PathDelim) ||
        ::stat(QFile::encodeName(WithoutTrailingDelims(from)).constData(), &origin) != 0) {
        if (reason)
            *reason = QStringLiteral("the folder the uninstaller was started from is not known");
        return false;
    }
    if (!LStat(FInstallPath.trimmed(), registered) || registered.st_dev != origin.st_dev ||
        registered.st_ino != origin.st_ino) {
        if (reason)
            *reason = QStringLiteral("the registered folder %1 is not the folder %2 the uninstaller was started from")
                          .arg(FInstallPath.trimmed(), from);
        return false;
    }
    return true;
}

QStringList MediumFileNames(const QString& product)
{
    InitUninstallerCoreResources();
    QStringList names;
    QFile file(QStringLiteral(":/uninstaller/MediumFiles.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const int space = line.indexOf(' ');
        if (line.startsWith('#') || space <= 0)
            continue;
        if (line.left(space).compare(product, Qt::CaseInsensitive) == 0)
            names << line.mid(space + 1);
    }
    return names;
}

namespace {

// What the programs write into their own folder as they run: settings files, found in any
// letter case as the programs find them, and working files under their exact names (the
// preview, the desktop background, the photo operations' intermediate pictures).
const QStringList SettingsFiles{QStringLiteral("Vimo.ini"), QStringLiteral("DiaVimo.ini")};
const QStringList WorkingFiles{QStringLiteral("PRVTMP.JPG"), QStringLiteral("Desktop.BMP"),
                               QStringLiteral("SAVETMP.BMP"), QStringLiteral("$$tmp.bmp"),
                               QStringLiteral("$$tmp.jpg")};
const QString SlideshowFolderName = QStringLiteral("SlideShow");
const QString AlbumsFolderName = QStringLiteral("Albums");
const QString AlbumIndexName = QStringLiteral("Album.avq");

constexpr qsizetype AlbumEntrySize = 102;
constexpr qsizetype AlbumFolderLengthAt = 51;
constexpr int AlbumFieldSize = 50;
// Far above any album index (about ten thousand albums).
constexpr qint64 MaxAlbumIndexBytes = 1 << 20;

// An open folder, closed with the object.
class TFolder {
public:
    TFolder() = default;
    explicit TFolder(int fd)
        : FFd(fd)
    {
    }
    TFolder(TFolder&& other) noexcept
        : FFd(std::exchange(other.FFd, -1))
    {
    }
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;
    TFolder& operator=(TFolder&&) = delete;
    ~TFolder()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    bool IsOpen() const { return FFd >= 0; }
    int Fd() const { return FFd; }

private:
    int FFd = -1;
};

// The folder Levels below the folder open at Root. Every level must be a folder of its own on
// Device: a link on the way is never followed, another file system never entered.
TFolder OpenBelow(int root, dev_t device, const QStringList& levels)
{
    int current = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    for (const QString& level : levels) {
        if (current < 0)
            return {};
        const int next = OpenFolderAt(current, QFile::encodeName(level).constData());
        ::close(current);
        struct stat st;
        if (next >= 0 && (::fstat(next, &st) != 0 || st.st_dev != device)) {
            ::close(next);
            return {};
        }
        current = next;
    }
    return TFolder(current);
}

QStringList DecodedNames(int fd)
{
    QStringList names;
    for (const QByteArray& name : Names(fd))
        names << QFile::decodeName(name);
    return names;
}

mode_t ModeAt(int fd, const QString& name)
{
    struct stat st;
    if (::fstatat(fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    return st.st_mode;
}

bool IsRegularAt(int fd, const QString& name) { return S_ISREG(ModeAt(fd, name)); }
bool IsFolderAt(int fd, const QString& name) { return S_ISDIR(ModeAt(fd, name)); }

// The entry of Names the programs mean by Name: Name itself when present, otherwise the first
// spelled alike but for letter case (as SystemLocations::ResolveCase finds it); empty when none.
QString ResolveIn(const QStringList& names, const QString& name)
{
    if (names.contains(name))
        return name;
    for (const QString& entry : names)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

bool IsAlbumsLevel(const QString& level) { return level.compare(AlbumsFolderName, Qt::CaseInsensitive) == 0; }

// The folder names of the live albums in the album index Name of the folder open at Root:
// entries of 102 bytes (name length and 50 name bytes, folder length and 50 folder bytes; a
// folder length of 0 marks a deleted album), a torn last entry being no entry. Each is reduced
// as the editor reduces it to the folder it uses (the part after the last "/" or "\", without
// control characters). Names stored in the old single-byte code page that are not UTF-8 are
// left out: their folders are not recognised and stay.
QStringList AlbumFolders(int root, const QString& name)
{
    QStringList folders;
    const int fd = ::openat(root, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return folders;
    QByteArray bytes;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxAlbumIndexBytes) {
        bytes.resize(st.st_size);
        qsizetype have = 0;
        while (have < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            have += got;
        }
        bytes.truncate(have);
    }
    ::close(fd);
    for (qsizetype k = 0; k < bytes.size() / AlbumEntrySize; ++k) {
        const char* base = bytes.constData() + k * AlbumEntrySize + AlbumFolderLengthAt;
        const int length = qMin(int(uchar(base[0])), AlbumFieldSize);
        if (length == 0)
            continue;
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString folder = utf8.decode(QByteArray(base + 1, length));
        if (utf8.hasError())
            continue;
        folder = folder.mid(qMax(folder.lastIndexOf('/'), folder.lastIndexOf('\\')) + 1);
        folder.removeIf([](QChar c) { return c.unicode() < 0x20; });
        if (!folder.isEmpty() && folder != QLatin1String(".") && folder != QLatin1String(".."))
            folders << folder;
    }
    return folders;
}

QStringList Levels(const QString& path) { return path.split('/', Qt::SkipEmptyParts); }

QString ParentOf(const QString& path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QString() : path.left(slash);
}

// What the removal takes out of an installation folder, relative to it.
struct TRemovalPlan {
    QStringList Files;   // deleted when they are regular files (a link or a folder of that name stays)
    QStringList Folders; // removed when empty afterwards, deepest first
    bool HasList = false; // the installation's own list, removed after everything else
};

// Root: the installation folder Folder, open. Product: the product's name.
TRemovalPlan PlanRemoval(int root, dev_t device, const QString& folder, const QString& product, bool deleteAlbums)
{
    TRemovalPlan plan;
    const QStringList top = DecodedNames(root);
    const auto addTop = [&](const QString& name, bool anyCase) {
        const QString found = anyCase ? ResolveIn(top, name) : (top.contains(name) ? name : QString());
        if (!found.isEmpty())
            plan.Files << found;
    };

    if (const std::optional<QStringList> listed = ReadInstallListAt(root)) {
        // What the installer copied, as it wrote it down.
        plan.HasList = true;
        for (const QString& entry : *listed) {
            if (entry.endsWith('/'))
                plan.Folders << entry.chopped(1);
            else
                plan.Files << entry;
        }
    } else {
        // Installed before the installer kept its list: the names a medium puts there, and the
        // program the Uninstall.ini names.
        for (const QString& name : MediumFileNames(product))
            addTop(name, true);
        const QString ini = ResolveIn(top, QString::fromLatin1(UninstallSettings::FileName));
        if (!ini.isEmpty() && IsRegularAt(root, ini)) {
            const QString program = UninstallSettings::Program(JoinPath(folder, ini));
            if (!program.isEmpty() && !program.contains(PathDelim)) {
                addTop(program, true);
                addTop(WithoutExtension(program), true);
            }
        }
    }

    // What the programs made as they ran.
    for (const QString& name : SettingsFiles)
        addTop(name, true);
    for (const QString& name : WorkingFiles)
        addTop(name, false);
    if (const QString shows = ResolveIn(top, SlideshowFolderName); !shows.isEmpty()) {
        const TFolder slideshows = OpenBelow(root, device, {shows});
        if (slideshows.IsOpen()) {
            for (const QString& name : DecodedNames(slideshows.Fd()))
                if (name.endsWith(QStringLiteral(".SHW"), Qt::CaseInsensitive) && IsRegularAt(slideshows.Fd(), name))
                    plan.Files << shows + '/' + name;
            plan.Folders << shows;
        }
    }

    const QString albums = ResolveIn(top, AlbumsFolderName);
    const QString index = ResolveIn(top, AlbumIndexName);
    if (deleteAlbums) {
        // The albums the index names, with their photos; a folder in Albums that no album uses
        // is not the editor's.
        if (!index.isEmpty()) {
            plan.Files << index;
            const TFolder albumsFolder = albums.isEmpty() ? TFolder() : OpenBelow(root, device, {albums});
            if (albumsFolder.IsOpen()) {
                const QStringList inAlbums = DecodedNames(albumsFolder.Fd());
                for (const QString& wanted : AlbumFolders(root, index)) {
                    const QString album = ResolveIn(inAlbums, wanted);
                    const TFolder photos = album.isEmpty() ? TFolder() : OpenBelow(albumsFolder.Fd(), device, {album});
                    if (!photos.IsOpen())
                        continue;
                    for (const QString& name : DecodedNames(photos.Fd()))
                        if (IsRegularAt(photos.Fd(), name))
                            plan.Files << albums + '/' + album + '/' + name;
                    plan.Folders << albums + '/' + album;
                }
            }
        }
        if (!albums.isEmpty())
            plan.Folders << albums;
    } else {
        // Every folder named Albums stays, at any depth, and the album index beside one names
        // its albums.
        const auto underAlbums = [](const QString& path) {
            const QStringList levels = Levels(path);
            return std::any_of(levels.cbegin(), levels.cend(), IsAlbumsLevel);
        };
        plan.Files.removeIf(underAlbums);
        plan.Folders.removeIf(underAlbums);
        plan.Files.removeIf([&](const QString& path) {
            if (FileNameOfPath(path).compare(AlbumIndexName, Qt::CaseInsensitive) != 0)
                return false;
            const TFolder beside = OpenBelow(root, device, Levels(ParentOf(path)));
            if (!beside.IsOpen())
                return false;
            const QStringList names = DecodedNames(beside.Fd());
            return std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
                return IsAlbumsLevel(name) && IsFolderAt(beside.Fd(), name);
            });
        });
    }

    plan.Files.removeDuplicates();
    plan.Files.removeAll(InstallListName);
    plan.Files.sort();
    // A folder goes only when it is empty once its files are gone: every folder on the way to
    // a file is tried, the deepest first.
    for (const QString& file : plan.Files)
        for (QString parent = ParentOf(file); !parent.isEmpty(); parent = ParentOf(parent))
            plan.Folders << parent;
    plan.Folders.removeDuplicates();
    std::sort(plan.Folders.begin(), plan.Folders.end(), [](const QString& a, const QString& b) {
        const qsizetype da = a.count('/'), db = b.count('/');
        return da != db ? da > db : a < b;
    });
    return plan;
}

// Lets the owner delete entries of the folder open at Fd (Linux keeps the entries of a folder
// without write permission, whatever the files' own permissions).
void MakeWritable(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && (st.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
        ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
}

bool DeleteFileAt(int fd, const QString& name)
{
    if (!IsRegularAt(fd, name))
        return false;
    MakeWritable(fd);
    return ::unlinkat(fd, QFile::encodeName(name).constData(), 0) == 0;
}

void Remove(int root, dev_t device, const TRemovalPlan& plan, const std::function<void()>& onStep)
{
    for (const QString& file : plan.Files) {
        const QStringList levels = Levels(file);
        const TFolder parent = OpenBelow(root, device, levels.mid(0, levels.size() - 1));
        if (parent.IsOpen())
            DeleteFileAt(parent.Fd(), levels.last());
        if (onStep)
            onStep(); // also when the deletion failed
    }
    for (const QString& folder : plan.Folders) {
        const QStringList levels = Levels(folder);
        const TFolder parent = OpenBelow(root, device, levels.mid(0, levels.size() - 1));
        if (!parent.IsOpen() || !IsFolderAt(parent.Fd(), levels.last()))
            continue;
        MakeWritable(parent.Fd());
        // Succeeds only when empty: a folder holding anything else stays with it.
        ::unlinkat(parent.Fd(), QFile::encodeName(levels.last()).constData(), AT_REMOVEDIR);
    }
    if (plan.HasList) {
        DeleteFileAt(root, InstallListName);
        if (onStep)
            onStep();
    }
}

// Whether Program lies in Folder or below it.
bool IsInFolder(const QString& program, const QString& folder)
{
    const QString base = WithoutTrailingDelims(QDir::cleanPath(folder));
    return !program.isEmpty() && QDir::cleanPath(program).startsWith(base + PathDelim);
}

// The program a registered command or a desktop entry's Exec starts.
QString CommandProgram(const QString& command)
{
    return Shell::SplitCommand(command.trimmed(), QString()).value(0);
}

QString EntryExec(const QString& entryFile)
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.read(1 << 20).split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return {};
}

} // namespace

void RemoveFileTypesOf(const QString& folder)
{
    const QString extension = QStringLiteral(".SHW");
    const THive root = THive::ClassesRoot;
    const QString progId = Registry::ReadString(root, extension, QString()).value_or(QString()).trimmed();
    const QString command =
        progId.isEmpty() || !Registry::IsValidKeyPath(progId)
            ? QString()
            : Registry::ReadString(root, progId + QStringLiteral("\\Shell\\Open\\Command"), QString()).value_or(QString());
    const QString registered = CommandProgram(command);
    bool removed = false;
    if (IsInFolder(registered, folder)) {
        Registry::DeleteKey(root, extension);
        Registry::DeleteKey(root, progId);
        removed = true;
    }
    // The desktop's mirror: the program's entry, when it starts a program of Folder, and with it
    // the type's definition.
    QStringList programs{registered};
    const QString ini = UninstallSettings::FileIn(folder);
    if (const QString own = UninstallSettings::Program(ini);
        !own.isEmpty() && !own.contains(PathDelim))
        programs << JoinPath(WithoutTrailingDelims(folder), own) << JoinPath(WithoutTrailingDelims(folder), WithoutExtension(own));
    for (const QString& program : std::as_const(programs)) {
        if (program.isEmpty())
            continue;
        const QString entry = MimeTypes::ProgramEntryFile(program);
        if (!IsRealFile(entry) || !IsInFolder(CommandProgram(EntryExec(entry)), folder))
            continue;
        if (MimeTypes::EntryMimeTypes(entry).contains(MimeTypes::MimeTypeForExtension(extension)))
            removed = true;
        QFile::remove(entry);
    }
    if (!removed)
        return;
    QFile::remove(MimeTypes::PackageFile(extension));
    const auto update = [](const QString& tool, const QString& data) {
        if (!DesktopTools::Find(tool).isEmpty()) {
            const DesktopTools::TRun run = DesktopTools::Run(tool, {data});
            if (!run.Ok)
                qWarning("Uninstall: %s: %s", qUtf8Printable(tool), qUtf8Printable(run.Reason));
        }
    };
    update(QStringLiteral("update-mime-database"), UserDirs::DataHome() + QStringLiteral("/mime"));
    update(QStringLiteral("update-desktop-database"), UserDirs::DataHome() + QStringLiteral("/applications"));
}

QString TUninstaller::ProductName() const
{
    QString name = FKeyName.trimmed();
    if (name.endsWith('!'))
        name.chop(1);
    return name;
}

int TUninstaller::CountFiles(const QString& folder) const
{
    const TFolder root(OpenFolder(folder));
    struct stat st;
    if (!root.IsOpen() || ::fstat(root.Fd(), &st) != 0)
        return 0;
    const TRemovalPlan plan =
        PlanRemoval(root.Fd(), st.st_dev, WithoutTrailingDelims(folder), ProductName(), AlsoDeleteAlbums);
    return int(plan.Files.size()) + (plan.HasList ? 1 : 0);
}

void TUninstaller::DeleteTree(const QString& folder)
{
    {
        const TFolder root(OpenFolder(folder));
        struct stat st;
        if (!root.IsOpen() || ::fstat(root.Fd(), &st) != 0)
            return;
        const TRemovalPlan plan =
            PlanRemoval(root.Fd(), st.st_dev, WithoutTrailingDelims(folder), ProductName(), AlsoDeleteAlbums);
        Remove(root.Fd(), st.st_dev, plan, OnStep);
    }
    // Succeeds only when empty: a file the installation did not make keeps its folder.
    ::rmdir(QFile::encodeName(WithoutTrailingDelims(folder)).constData());
}

bool TUninstaller::DoUninstall(QString* reason)
{
    if (!CanRemove(reason))
        return false;
    const QString folder = WithoutTrailingDelims(FInstallPath.trimmed());
    const QString pattern = JoinPath(FInstallPath.trimmed(), QStringLiteral("*.*"));
    if (OnCaption)
        OnCaption(Res::Text("PreparingUninstall"));
    if (OnMax)
        OnMax(CountFiles(folder));
    if (OnCaption)
        OnCaption(Res::FormatText("RemoveCaption", FReceived));
    // Before the files go: the folder's Uninstall.ini names its program.
    RemoveFileTypesOf(folder);
    DeleteTree(folder);
    // The maker folder goes when no other product of the maker is left in it.
    const QString maker = QStringLiteral("ORVAN SOFTWARE");
    const int at = pattern.toUpper().indexOf(maker);
    if (at >= 0) {
        const QString makerFolder = pattern.left(at + maker.size());
        if (IsRealFolder(makerFolder))
            ::rmdir(QFile::encodeName(makerFolder).constData());
    }
    DeleteShortcut(JoinPath(FInstallPath.trimmed(), FKeyName), spDesktop);
    DeleteShortcut(JoinPath(FInstallPath.trimmed(), FKeyName), spProgramGroup);
    DeleteUninstallEntry(FKeyName);
    DeleteProductKey(FKeyName);
    // The screensaver went with the editor's folder: the hosts no longer list it.
    if (FKeyName.compare(QLatin1String("Glimmora"), Qt::CaseInsensitive) == 0)
        ScreensaverHosts::Unregister();
    return true;
}

} // namespace Uninstall

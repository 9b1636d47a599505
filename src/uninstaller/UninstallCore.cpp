#include "uninstaller/UninstallCore.h"

#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "common/SystemSettings.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Copies Source to Target through a new file beside Target that is renamed over it, so an older
// file or a link of that name is replaced and never written through.
bool CopyReplacing(const QString& source, const QString& target, QFileDevice::Permissions permissions, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(source, in.errorString());
        return false;
    }
    QTemporaryFile out(target + QStringLiteral(".XXXXXX"));
    out.setAutoRemove(true);
    if (!out.open()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(target, out.errorString());
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(block) != block.size()) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(target, out.errorString());
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError || !out.flush() || !out.setPermissions(permissions)) {
        if (error)
            *error = QStringLiteral("%1: cannot be copied").arg(source);
        return false;
    }
    if (::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(target, ErrnoText());
        return false;
    }
    out.setAutoRemove(false);
    return true;
}

} // namespace

QString ProductKeyNameIn(const QString& folder)
{
    const QString ini = SystemLocations::ResolveCase(folder, QStringLiteral("Uninstall.ini"));
    if (!IsRealFile(ini))
        return {};
    return WithoutExtension(ReadIniValue(ini, QStringLiteral("Uninstall"), QStringLiteral("Program")).trimmed());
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
    if (!CopyReplacing(executable, program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner,
                       error))
        return {};
    // The second stage does not read it; a missing file is skipped.
    const QString ini = SystemLocations::ResolveCase(currentFolder, QStringLiteral("Uninstall.ini"));
    if (IsRealFile(ini))
        CopyReplacing(ini, folder + QStringLiteral("/UnInstall.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                      nullptr);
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
    const QString ini = SystemLocations::ResolveCase(folder, QStringLiteral("Uninstall.ini"));
    if (!IsRealFile(ini))
        return fail(QStringLiteral("%1 holds no Uninstall.ini").arg(folder));
    const QString program = ReadIniValue(ini, QStringLiteral("Uninstall"), QStringLiteral("Program")).trimmed();
    if (program.isEmpty() || program.contains(PathDelim) || WithoutExtension(program).compare(name, Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("the Uninstall.ini of %1 does not name %2").arg(folder, name));
    // The program file, with or without the extension the settings file gives it.
    const QString withName = SystemLocations::ResolveCase(folder, program);
    const QString withBase = SystemLocations::ResolveCase(folder, WithoutExtension(program));
    if (!IsRealFile(withName) && !IsRealFile(withBase))
        return fail(QStringLiteral("%1 does not hold the program %2").arg(folder, program));
    return true;
}

TUninstaller::TUninstaller(const QString& keyName)
    : FReceived(keyName)
    , FKeyName(keyName)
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
    return IsProductInstallation(FInstallPath, FKeyName, reason);
}

namespace {

int CountAt(int fd, bool albumsStay)
{
    int count = 0;
    for (const QByteArray& name : Names(fd)) {
        struct stat st;
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            ++count;
            continue;
        }
        if (albumsStay && QString::fromLocal8Bit(name).toUpper() == QStringLiteral("USER"))
            continue;
        const int child = OpenFolderAt(fd, name.constData());
        if (child < 0)
            continue;
        count += CountAt(child, albumsStay);
        ::close(child);
    }
    return count;
}

} // namespace

int TUninstaller::CountFiles(const QString& folder) const
{
    const int fd = OpenFolder(folder);
    if (fd < 0)
        return 0;
    const int count = CountAt(fd, !AlsoDeleteAlbums);
    ::close(fd);
    return count;
}

namespace {

struct TDeleteWalk {
    bool AlbumsStay;
    dev_t Device;
    const std::function<void()>& OnStep;

    static bool IsAlbumsFolder(const QByteArray& name, const struct stat& st)
    {
        return S_ISDIR(st.st_mode) && QString::fromLocal8Bit(name).toUpper() == QStringLiteral("ALBUMS");
    }

    void At(int fd)
    {
        const QList<QByteArray> names = Names(fd);
        // The album index beside the albums that stay names them; without it the kept folders
        // would no longer be listed as albums after a new installation.
        bool keepIndex = false;
        if (AlbumsStay) {
            for (const QByteArray& name : names) {
                struct stat st;
                if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IsAlbumsFolder(name, st))
                    keepIndex = true;
            }
        }
        for (const QByteArray& name : names) {
            struct stat st;
            if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (keepIndex && S_ISREG(st.st_mode) &&
                QString::fromLocal8Bit(name).toUpper() == QStringLiteral("ALBUM.AVQ"))
                continue;
            if (!S_ISDIR(st.st_mode)) {
                // Files, links (the link itself; its target stays) and anything else.
                ::unlinkat(fd, name.constData(), 0);
                if (OnStep)
                    OnStep();
                continue;
            }
            if (AlbumsStay && IsAlbumsFolder(name, st))
                continue;
            // A file system mounted inside the folder is not part of the installation.
            if (st.st_dev != Device)
                continue;
            const int child = OpenFolderAt(fd, name.constData());
            if (child < 0)
                continue;
            At(child);
            ::close(child);
            // Succeeds only when empty: a folder holding albums that stay keeps its parents.
            ::unlinkat(fd, name.constData(), AT_REMOVEDIR);
        }
    }
};

} // namespace

void TUninstaller::DeleteTree(const QString& folder)
{
    const int fd = OpenFolder(folder);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        TDeleteWalk walk{!AlsoDeleteAlbums, st.st_dev, OnStep};
        walk.At(fd);
    }
    ::close(fd);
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
    // The folder itself too: on Linux a folder without write permission keeps its entries.
    if (const int fd = OpenFolder(folder); fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) == 0)
            ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
        ::close(fd);
    }
    ClearAttributes(folder + PathDelim, true);
    if (OnMax)
        OnMax(CountFiles(folder));
    if (OnCaption)
        OnCaption(Res::FormatText("RemoveCaption", FReceived));
    DeleteTree(folder);
    if (IsRealFolder(folder))
        ::rmdir(QFile::encodeName(folder).constData());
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
    return true;
}

} // namespace Uninstall

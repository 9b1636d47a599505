/*
 * Works out the suite's folders and files from environment variables and the home folder, and
 * finds existing names regardless of case. The paths under Root() are only put together as
 * strings, while asking for the temporary folder also creates and checks it. The variables are
 * read anew on each call, so a change takes effect at once.
 */
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SystemLocations {

QString Root()
{
    const QString env = qEnvironmentVariable("ORVAN_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + "/.config";
    return QDir::cleanPath(config + "/orvan");
}

QString WindowsDir() { return Root() + "/Windows"; }
QString RegistryDir() { return Root() + "/registry"; }
namespace {

// Makes Path a folder of the user's own, readable by nobody else; refuses a link, anything
// that is not a folder and a folder that belongs to someone else.
bool MakePrivateFolder(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    // Makes only the last component, so the parent must exist. A folder that is already there is
    // no error; whether it is acceptable is decided below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Opened without following a link, so the checks and the mode apply to what is used.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // With O_DIRECTORY and O_NOFOLLOW a link can be reported as either of these two errors, so
        // both get the same message.
        if (error)
            *error = errno == ELOOP || errno == ENOTDIR
                         ? QStringLiteral("%1: not a folder of its own (a link or a file); refused").arg(path)
                         : QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    // Ownership is tested before the mode. The mode is changed only when group or others have some
    // right: 0755 & 0077 is 0055, so it becomes 0700, while 0700 passes untouched.
    if (ok && st.st_uid != ::geteuid()) {
        ok = false;
        if (error)
            *error = QStringLiteral("%1: belongs to another user; refused").arg(path);
    } else if (ok && (st.st_mode & 0077) != 0 && ::fchmod(fd, 0700) != 0) {
        ok = false;
        if (error)
            *error = QStringLiteral("%1: cannot be made private: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::close(fd);
    return ok;
}

} // namespace

QString TempDir(QString* error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString dir;
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        dir = QDir::cleanPath(runtime) + "/orvan";
    } else {
        QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
        if (cache.isEmpty())
            cache = QDir::homePath() + "/.cache";
        const QString parent = QDir::cleanPath(cache) + "/orvan";
        if (!QDir().mkpath(parent)) {
            if (error)
                *error = parent + QStringLiteral(": cannot be created");
            return {};
        }
        // One level deeper than the runtime case, so only "tmp" is made private and the cache
        // folder above it keeps its mode.
        dir = parent + "/tmp";
    }
    if (!MakePrivateFolder(dir, error))
        return {};
    return dir;
}

QString TempDir() { return TempDir(nullptr); }

QString UninstallTempDir()
{
    const QString temp = TempDir();
    // An empty TempDir() has to stay empty: with the name appended it would become a path directly
    // under "/".
    return temp.isEmpty() ? QString() : temp + "/OrvanUninstall";
}

QString TempBitmapFile()
{
    const QString temp = TempDir();
    return temp.isEmpty() ? QString() : temp + "/temp.bmp";
}
QString SendToDir() { return Root() + "/SendTo"; }
QString QuickLaunchDir() { return Root() + "/QuickLaunch"; }

QString DefaultInstallDir(const QString& product)
{
    return QDir::homePath() + "/.local/opt/Orvan Software/" + product;
}

QString ResolveCase(const QString& folder, const QString& name)
{
    QString base = folder;
    // A lone "/" is kept, and the joins below treat it apart so that no doubled separator arises.
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    const QString exact = (base == "/" ? base : base + "/") + name;
    if (name.isEmpty() || QFileInfo::exists(exact))
        return exact;
    const QDir dir(base);
    // Hidden and System bring in dot files and broken links, which would otherwise count as not
    // found.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return (base == "/" ? base : base + "/") + entry;
    }
    return exact;
}

QString ResolveCasePath(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith('/');
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    // With /Data/Pics on disk, "/Data/PICS/new.jpg" goes through "/Data" and "/Data/Pics" to
    // "/Data/Pics/new.jpg". Below a component that matches nothing, the rest keeps its given
    // spelling too.
    for (const QString& part : parts)
        current = ResolveCase(current, part);
    // Takes off the "." that the walk started from; a path given as "./x" has become "././x" by
    // now and gets its own "./" back.
    if (!absolute && current.startsWith("./"))
        current = current.mid(2);
    if (path.endsWith('/') && !current.endsWith('/'))
        current += '/';
    return current;
}

} // namespace SystemLocations

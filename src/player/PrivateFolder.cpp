#include "player/PrivateFolder.h"

#include "common/Paths.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock that ends with its process, crash included: the kernel drops it with the descriptor.
int TakeLock(const QString& file, bool create)
{
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    const int fd = ::open(QFile::encodeName(file).constData(), flags, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString TPrivateFolder::LockFileOf(const QString& folder)
{
    // Beside the folder, not in it: an extracted entry may carry any plain name.
    return folder + QStringLiteral(".lock");
}

TPrivateFolder::TPrivateFolder(const QString& prefix)
{
    QString refused;
    const QString base = SystemLocations::TempDir(&refused);
    if (base.isEmpty()) {
        FError = refused;
        return;
    }
    RemoveAbandoned(base, prefix);
    QByteArray pattern = QFile::encodeName(JoinPath(base, prefix + QStringLiteral("-XXXXXX")));
    // mkdtemp makes the folder owner-only under a name nobody could have taken first.
    if (!::mkdtemp(pattern.data())) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const QString path = QFile::decodeName(pattern);
    FLock = TakeLock(LockFileOf(path), true);
    if (FLock < 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        DeleteFolder(path);
        return;
    }
    FPath = path;
}

TPrivateFolder::~TPrivateFolder()
{
    Remove();
}

void TPrivateFolder::Remove()
{
    if (!FPath.isEmpty()) {
        DeleteFolder(FPath);
        QFile::remove(LockFileOf(FPath));
    }
    FPath.clear();
    if (FLock >= 0)
        ::close(FLock);
    FLock = -1;
}

int TPrivateFolder::RemoveAbandoned(const QString& base, const QString& prefix)
{
    int removed = 0;
    const QDir dir(base);
    const QStringList names = dir.entryList({prefix + QStringLiteral("-*")}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        // A lock that can be taken has no owner any more: its player has ended without removing
        // the folder (killed, crashed).
        const int fd = TakeLock(LockFileOf(path), true);
        if (fd < 0)
            continue;
        if (DeleteFolder(path))
            ++removed;
        QFile::remove(LockFileOf(path));
        ::close(fd);
    }
    // A lock file whose folder is gone already (its player ended between the two removals).
    for (const QString& name : dir.entryList({prefix + QStringLiteral("-*.lock")}, QDir::Files | QDir::Hidden)) {
        const QString lock = dir.filePath(name);
        if (QFileInfo::exists(lock.chopped(5)))
            continue;
        const int fd = TakeLock(lock, false);
        if (fd < 0)
            continue;
        QFile::remove(lock);
        ::close(fd);
    }
    return removed;
}

/*
 * Reads, writes and lists files for tests, and makes writes fail or kill the writer by lowering
 * the process's file size limit.
 */
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    EXPECT_EQ(f.write(bytes), bytes.size()) << qPrintable(path);
    return path;
}

TFileSizeLimit::TFileSizeLimit(rlim_t limit)
{
    getrlimit(RLIMIT_FSIZE, &FOld);
    // Ignored before the limit drops, because the default action of SIGXFSZ ends the process;
    // ignored, the write returns an error instead.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = FOld;
    // Only the soft limit changes, so the destructor can raise it again without privileges.
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
}

TFileSizeLimit::~TFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
}

QStringList FolderNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool KilledWhileWriting(const std::function<void()>& write, rlim_t limit)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Keeps the expected kill from leaving a core file.
        rlimit none {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        // An ignored signal is inherited through fork, and the write would then merely fail.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit size;
        getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &size);
        ::alarm(60);
        write();
        ::_exit(0);
    }
    int status = 0;
    // A signal arriving in the parent interrupts the wait, which is then simply repeated.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

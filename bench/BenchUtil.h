#pragma once
// Shared by the benchmark programs.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds one run of Program takes as a whole process, its output discarded; -1 when it
// fails.
inline double TimeProcess(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "failed: %s %s\n", qPrintable(program), qPrintable(args.join(' ')));
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// One whole-process run: wall time from start to exit and the peak resident memory of the
// largest single process (for a shell's pipeline its biggest member). A child started
// straight from this program would inherit this program's own peak in the kernel's count,
// so the command runs under /usr/bin/time, a small process whose child's peak it reports.
struct TProcessRun {
    double WallMs = -1;   // -1: it could not be started or did not exit with 0
    long PeakKb = 0;      // 0: not measured (no /usr/bin/time)
};

// Runs Argv with standard output going to /dev/null.
inline TProcessRun RunWholeProcess(const QStringList& argv)
{
    TProcessRun run;
    static const bool haveTime = access("/usr/bin/time", X_OK) == 0;
    char peakFile[] = "/tmp/bench-peak-XXXXXX";
    const int peakFd = haveTime ? mkstemp(peakFile) : -1;
    QStringList command = argv;
    if (peakFd >= 0) {
        close(peakFd);
        command = QStringList { QStringLiteral("/usr/bin/time"), QStringLiteral("-f"), QStringLiteral("%M"),
                      QStringLiteral("-o"), QString::fromLocal8Bit(peakFile) }
            + argv;
    }
    std::vector<QByteArray> bytes;
    for (const QString& a : command)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> args;
    for (QByteArray& b : bytes)
        args.push_back(b.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    timespec start {}, end {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const bool reaped = spawned == 0 && waitpid(pid, &status, 0) == pid;
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (peakFd >= 0) {
        if (FILE* f = std::fopen(peakFile, "r")) {
            // "Command exited with non-zero status N" comes first when it failed.
            char line[256];
            while (std::fgets(line, sizeof line, f))
                run.PeakKb = std::atol(line);
            std::fclose(f);
        }
        unlink(peakFile);
    }
    if (!reaped || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(argv.join(' ')));
        return run;
    }
    run.WallMs = double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
    return run;
}

// A shell command line run the same way (for pipelines).
inline TProcessRun RunShellWholeProcess(const QString& commandLine)
{
    return RunWholeProcess({ QStringLiteral("/bin/sh"), QStringLiteral("-c"), commandLine });
}

// A file name quoted for the shell.
inline QString ShellQuoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

// The JPEG photos of a folder, in name order.
inline QStringList PhotosIn(const QString& folder)
{
    const QDir dir(folder);
    QStringList photos;
    for (const QString& name : dir.entryList({ "*.jpg", "*.JPG" }, QDir::Files, QDir::Name))
        photos << dir.filePath(name);
    return photos;
}

// The camera photos of a corpus made by make-corpus.sh; when there are none, says so.
inline QStringList CameraPhotos(const QString& corpus)
{
    const QStringList photos = PhotosIn(corpus + "/camera");
    if (photos.isEmpty())
        std::fprintf(stderr, "no photos in %s/camera (make-corpus.sh %s)\n", qPrintable(corpus), qPrintable(corpus));
    return photos;
}

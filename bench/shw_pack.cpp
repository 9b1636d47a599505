// Packing a slideshow of camera photos into one container against `cat` of the same files
// into one file. Prints medians and the ratio. The container is flushed to the disk before it
// takes its name (so a crash never leaves a damaged one there), which `cat` does not do: the
// second anchor is `cat` followed by `sync -d` of its file. Ours is timed in-process, as this
// program started again, and as `glimmora-cli shw create` (the program a script runs; found
// beside the bench folder unless --cli names it, left out with a note when there is none).
//   bench_shw_pack [CORPUS/camera] [--count 20] [--reps 5] [--cli PATH]
#include "BenchUtil.h"

#include "slideshow/PictureList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

double PackInProcess(const QStringList& files, const QString& target)
{
    QList<TSlideSource> sources;
    for (const QString& f : files)
        sources.append({f, {}});
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    CreateSlideshow(target, sources);
    return timer.nsecsElapsed() / 1e6;
}

// Our packing as a whole process (this program started again with --one).
double PackProcess(const QStringList& files, const QString& target)
{
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), QStringList {"--one", target} + files);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "packing failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e6;
}

double Cat(const QStringList& files, const QString& target)
{
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setStandardOutputFile(target);
    p.start("cat", files);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "cat failed\n");
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e6;
}

// The same with the file's data flushed to the disk, as the container's is.
double CatAndSync(const QStringList& files, const QString& target)
{
    const double catMs = Cat(files, target);
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start("sync", {"-d", target});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "sync failed\n");
        std::exit(1);
    }
    return catMs + timer.nsecsElapsed() / 1e6;
}

// `glimmora-cli shw create` of the files as a whole process.
double PackCli(const QString& cli, const QStringList& files, const QString& target)
{
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(cli, QStringList {"shw", "create", target} + files);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "glimmora-cli shw create failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e6;
}

QString FindCli(const QString& given)
{
    if (!given.isEmpty())
        return given;
    const QDir build = QFileInfo(QCoreApplication::applicationFilePath()).dir();
    for (const QString& candidate : {build.filePath("../src/cli/glimmora-cli"), build.filePath("glimmora-cli")})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() >= 2 && args.at(0) == "--one") {
        QList<TSlideSource> sources;
        for (const QString& f : args.mid(2))
            sources.append({f, {}});
        try {
            CreateSlideshow(args.at(1), sources);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }

    int reps = 5;
    int count = 20;
    for (const char* option : {"--reps", "--count"}) {
        if (const int at = args.indexOf(option); at >= 0 && at + 1 < args.size()) {
            (QString(option) == "--reps" ? reps : count) = std::max(1, args.at(at + 1).toInt());
            args.remove(at, 2);
        }
    }
    QString cliGiven;
    if (const int at = args.indexOf("--cli"); at >= 0 && at + 1 < args.size()) {
        cliGiven = args.at(at + 1);
        args.remove(at, 2);
    }
    const QString cli = FindCli(cliGiven);
    const QString folder = args.value(0, "/work/corpus/camera");
    QStringList files;
    for (const QString& f : QDir(folder).entryList({"*.jpg", "*.JPG", "*.jpeg"}, QDir::Files, QDir::Name))
        files << QDir(folder).filePath(f);
    files = files.mid(0, count);
    if (files.size() < count) {
        std::fprintf(stderr, "need %d photos in %s; build them with make-corpus.sh\n", count, qPrintable(folder));
        return 1;
    }
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();

    QTemporaryDir work;
    const QString ours = work.path() + "/show.SHW";
    const QString anchor = work.path() + "/all.cat";
    // Once each first, so the photos are in the page cache for every timed run.
    Cat(files, anchor);
    PackInProcess(files, ours);
    if (!cli.isEmpty())
        PackCli(cli, files, ours);

    std::vector<double> inProcess, process, cat, catSync, viaCli;
    for (int r = 0; r < reps; ++r) {
        // Alternate, so all see the same state of the machine.
        cat.push_back(Cat(files, anchor));
        catSync.push_back(CatAndSync(files, anchor));
        process.push_back(PackProcess(files, ours));
        inProcess.push_back(PackInProcess(files, ours));
        if (!cli.isEmpty())
            viaCli.push_back(PackCli(cli, files, ours));
    }
    const QByteArray expectedTail = [&] {
        QFile f(files.last());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QFile packed(ours);
    packed.open(QIODevice::ReadOnly);
    if (!packed.seek(packed.size() - expectedTail.size()) || packed.readAll() != expectedTail) {
        std::fprintf(stderr, "the container does not end with the last photo\n");
        return 1;
    }

    QTextStream out(stdout);
    const double c = Median(cat), cs = Median(catSync), p = Median(process), i = Median(inProcess);
    out << QString("%1 photos, %2 MB; container %3 MB\n")
               .arg(files.size())
               .arg(bytes / 1048576.0, 0, 'f', 1)
               .arg(packed.size() / 1048576.0, 0, 'f', 1);
    out << QString("median of %1: cat %2 ms, cat + sync -d %3 ms; ours as a process %4 ms, in-process %5 ms\n")
               .arg(reps)
               .arg(c, 0, 'f', 1)
               .arg(cs, 0, 'f', 1)
               .arg(p, 0, 'f', 1)
               .arg(i, 0, 'f', 1);
    out << QString("ratio to cat: %1 as a process, %2 in-process (target <= 1.5)\n").arg(p / c, 0, 'f', 2).arg(i / c, 0, 'f', 2);
    out << QString("ratio to cat + sync -d: %1 as a process, %2 in-process\n").arg(p / cs, 0, 'f', 2).arg(i / cs, 0, 'f', 2);
    if (cli.isEmpty()) {
        out << "glimmora-cli not found (--cli PATH): its shw create was not timed\n";
    } else {
        const double g = Median(viaCli);
        out << QString("glimmora-cli shw create (%1): %2 ms, ratio %3 to cat, %4 to cat + sync -d\n")
                   .arg(cli)
                   .arg(g, 0, 'f', 1)
                   .arg(g / c, 0, 'f', 2)
                   .arg(g / cs, 0, 'f', 2);
    }
    return 0;
}

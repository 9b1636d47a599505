// Packing a slideshow of camera photos into one container against `cat` of the same files
// into one file, in two cases: a new container (given its name without waiting for the disk,
// as `cat` does) and replacing an existing one of the same name (flushed to the disk before it
// takes the name, so a power loss cannot leave a damaged file where the old one was; against
// `cat` and against `cat` followed by `sync -d` of its file, which shows what the flush costs).
// Each run times every contender once, in turn, and the ratios are taken within the run; the
// medians over the runs are printed. Ours is timed in-process, as this program started again,
// and as `glimmora-cli shw create` (the program a script runs; found beside the bench folder
// unless --cli names it, left out with a note when there is none).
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

// Our packing in-process; Replace keeps the container already at Target, so it is replaced.
double PackInProcess(const QStringList& files, const QString& target, bool replace)
{
    QList<TSlideSource> sources;
    for (const QString& f : files)
        sources.append({f, {}});
    if (!replace)
        QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    CreateSlideshow(target, sources);
    return timer.nsecsElapsed() / 1e6;
}

// Our packing as a whole process (this program started again with --one).
double PackProcess(const QStringList& files, const QString& target, bool replace)
{
    if (!replace)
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

// `glimmora-cli shw create` of the files as a whole process (with --force when replacing).
double PackCli(const QString& cli, const QStringList& files, const QString& target, bool replace)
{
    if (!replace)
        QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(cli, QStringList {"shw", "create", target} + files + (replace ? QStringList {"--force"} : QStringList {}));
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "glimmora-cli shw create failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e6;
}

// The container ends with the last photo's bytes.
bool EndsWith(const QString& container, const QString& last)
{
    QFile f(last);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray tail = f.readAll();
    QFile packed(container);
    return packed.open(QIODevice::ReadOnly) && packed.seek(packed.size() - tail.size()) && packed.readAll() == tail;
}

QString Uptime()
{
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly))
        return "load unknown";
    const QStringList parts = QString::fromLatin1(f.readAll()).split(' ');
    return QString("load average %1, %2, %3").arg(parts.value(0), parts.value(1), parts.value(2));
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
    if (!cli.isEmpty() && !QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "--cli %s: no program there\n", qPrintable(cli));
        return 1;
    }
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
    const QString fresh = work.path() + "/new.SHW";
    const QString replaced = work.path() + "/old.SHW";
    const QString anchor = work.path() + "/all.cat";
    // Once each first, so the photos are in the page cache for every timed run.
    Cat(files, anchor);
    PackInProcess(files, fresh, false);
    PackInProcess(files, replaced, false);
    if (!cli.isEmpty())
        PackCli(cli, files, fresh, false);

    QTextStream out(stdout);
    out << QString("before: %1\n").arg(Uptime());
    out.flush();

    // One list of times per contender, and the ratios taken within each run.
    enum { CatT, CatSyncT, NewIn, NewProc, NewCli, RepIn, RepProc, RepCli, Kinds };
    std::vector<double> t[Kinds];
    std::vector<double> r[Kinds], rs[Kinds];
    for (int rep = 0; rep < reps; ++rep) {
        double now[Kinds] = {};
        // In turn, so all see the same state of the machine; the flushing kinds last, so the
        // writing out they start does not weigh on the others of the run.
        now[CatT] = Cat(files, anchor);
        now[NewIn] = PackInProcess(files, fresh, false);
        now[NewProc] = PackProcess(files, fresh, false);
        if (!cli.isEmpty())
            now[NewCli] = PackCli(cli, files, fresh, false);
        now[RepIn] = PackInProcess(files, replaced, true);
        now[RepProc] = PackProcess(files, replaced, true);
        if (!cli.isEmpty())
            now[RepCli] = PackCli(cli, files, replaced, true);
        now[CatSyncT] = CatAndSync(files, anchor);
        for (int k = 0; k < Kinds; ++k) {
            t[k].push_back(now[k]);
            r[k].push_back(now[k] / now[CatT]);
            rs[k].push_back(now[k] / now[CatSyncT]);
        }
    }
    for (const QString& container : {fresh, replaced}) {
        if (!EndsWith(container, files.last())) {
            std::fprintf(stderr, "%s does not end with the last photo\n", qPrintable(container));
            return 1;
        }
    }

    const auto ms = [&](int k) { return QString::number(Median(t[k]), 'f', 1); };
    const auto ratio = [&](const std::vector<double>* v, int k) { return QString::number(Median(v[k]), 'f', 2); };
    out << QString("%1 photos, %2 MB; container %3 MB; %4 runs, medians (ratios paired within each run)\n")
               .arg(files.size())
               .arg(bytes / 1048576.0, 0, 'f', 1)
               .arg(QFileInfo(fresh).size() / 1048576.0, 0, 'f', 1)
               .arg(reps);
    out << QString("cat %1 ms; cat + sync -d %2 ms (%3x of cat)\n").arg(ms(CatT), ms(CatSyncT), ratio(r, CatSyncT));
    out << QString("new container:       in-process %1 ms = %2x of cat; as a process %3 ms = %4x of cat (target <= 1.5)\n")
               .arg(ms(NewIn), ratio(r, NewIn), ms(NewProc), ratio(r, NewProc));
    out << QString("replacing (flushed): in-process %1 ms = %2x of cat, %3x of cat + sync -d; as a process %4 ms = %5x of cat, %6x of cat + sync -d\n")
               .arg(ms(RepIn), ratio(r, RepIn), ratio(rs, RepIn), ms(RepProc), ratio(r, RepProc), ratio(rs, RepProc));
    if (cli.isEmpty()) {
        out << "glimmora-cli not found (--cli PATH): its shw create was not timed\n";
    } else {
        out << QString("glimmora-cli shw create (%1): new %2 ms = %3x of cat; --force replacing %4 ms = %5x of cat, %6x of cat + sync -d\n")
                   .arg(cli, ms(NewCli), ratio(r, NewCli), ms(RepCli), ratio(r, RepCli), ratio(rs, RepCli));
    }
    out << QString("after: %1\n").arg(Uptime());
    return 0;
}

// A contact-sheet page of 6 camera photos (12 megapixels each) against ImageMagick `montage`
// of the same photos into a 3 x 2 sheet of about 1600 x 1200, both written as JPEG, in one
// run. Measures (a) the time of each as a whole process and ours in process too, and (b) the
// peak memory (maximum resident set) of each process, through wait4.
//   bench_sheet [CORPUS/camera] [--reps 5]
//   bench_sheet --one OUT PHOTO...      one page composed and written (what is measured)
#include "BenchUtil.h"

#include "imaging/Codecs.h"
#include "printing/ContactSheet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// Composes one page from six photos, once inside this process and once in a fresh copy of this
// program, and runs montage on the same six photos as the yardstick. The fresh copy is this binary
// started with --one, which takes an early branch in main and calls the same ComposeAndWrite that
// is timed in process. RunMeasured starts and reaps each child and hands back its time and peak,
// which main gathers per run and reduces to medians and maxima. POSIX leaves this variable for the
// program to declare; the children get their environment through it.
extern char** environ;

namespace {

// The count must agree with the six photos main keeps and with montage's 3x2 tiling, or the two
// sides would do different work.
TSheetOptions SixPerPage()
{
    TSheetOptions o;
    o.ImagesPerPage = 6;
    o.OrientationCode = 1;
    return o;
}

// Only TSheetError is turned into a message and false; another exception type would pass through
// to the caller.
bool ComposeAndWrite(const QStringList& photos, const QString& out)
{
    try {
        const QImage page = ComposeSheetPage(photos, 1, SixPerPage(), true);
        return EncodeJpegFile(page, out, 90);
    } catch (const TSheetError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

struct TRun {
    // Stays negative unless the child started and exited with 0, so main tests for a value below 0
    // to detect failure.
    double Ms = -1;
    long PeakKb = 0;
};

// One process, timed from start to end, with its own maximum resident set.
TRun RunMeasured(const QString& program, const QStringList& args)
{
    std::vector<QByteArray> storage {program.toLocal8Bit()};
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    // These pointers borrow the bytes held in storage, which must stay alive and unchanged until
    // the spawn call returns.
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    // The spawn call finds the end of the argument list by this null entry.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is dropped; the child's error messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    TRun run;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage {};
    // A program that could not be executed may show up only here, as exit code 127, because the
    // spawn call itself can succeed. Death by a signal also counts as failure.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s %s\n", qPrintable(program), qPrintable(args.join(' ')));
        return run;
    }
    run.Ms = double(timer.nsecsElapsed()) / 1e6;
    run.PeakKb = usage.ru_maxrss;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is built, which reads it; children inherit it too.
    // A value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QGuiApplication::arguments().mid(1);
    if (args.size() >= 3 && args.at(0) == "--one")
        return ComposeAndWrite(args.mid(2), args.at(1)) ? 0 : 1;

    int reps = 5;
    if (const int at = args.indexOf("--reps"); at >= 0 && at + 1 < args.size()) {
        // Text that is not a number converts to 0 and so gives one run.
        reps = std::max(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    if (args.isEmpty())
        args << "/work/corpus/camera";
    QStringList photos;
    for (const QString& a : args) {
        if (QFileInfo(a).isDir())
            for (const QString& f : QDir(a).entryList({"*.jpg", "*.JPG", "*.jpeg"}, QDir::Files, QDir::Name))
                photos << QDir(a).filePath(f);
        else
            photos << a;
    }
    photos = photos.mid(0, 6);
    if (photos.size() < 6) {
        std::fprintf(stderr, "need 6 camera photos; build them with make-corpus.sh\n");
        return 1;
    }
    const QString montage = QStandardPaths::findExecutable("montage");
    if (montage.isEmpty()) {
        std::fprintf(stderr, "montage (imagemagick) is not installed\n");
        return 1;
    }

    QTemporaryDir work;
    const QString ourOut = work.filePath("ours.jpg"), theirOut = work.filePath("montage.jpg");
    // 3 x 2 tiles of 533 x 600: a sheet of 1599 x 1200.
    const QStringList montageArgs = QStringList {"-tile", "3x2", "-geometry", "533x600+0+0", "-background", "white"}
        + photos + QStringList {theirOut};
    const QStringList oneArgs = QStringList {"--one", ourOut} + photos;

    std::vector<double> oursIn, oursProcess, anchor;
    long oursPeak = 0, anchorPeak = 0;
    for (int r = 0; r < reps; ++r) {
        // Alternate, so both see the same state of the machine.
        QElapsedTimer timer;
        timer.start();
        if (!ComposeAndWrite(photos, ourOut))
            return 1;
        oursIn.push_back(double(timer.nsecsElapsed()) / 1e6);
        const TRun ours = RunMeasured(QGuiApplication::applicationFilePath(), oneArgs);
        const TRun theirs = RunMeasured(montage, montageArgs);
        // One failed run ends the benchmark, so a -1 never enters the medians.
        if (ours.Ms < 0 || theirs.Ms < 0)
            return 1;
        oursProcess.push_back(ours.Ms);
        anchor.push_back(theirs.Ms);
        // Peaks keep the highest run, while times are reduced to medians.
        oursPeak = std::max(oursPeak, ours.PeakKb);
        anchorPeak = std::max(anchorPeak, theirs.PeakKb);
    }
    QSize theirSize;
    ReadImageSize(theirOut, theirSize);
    QTextStream out(stdout);
    out << QString("6 photos of %1, %2 runs each\n").arg(QFileInfo(photos.first()).path()).arg(reps);
    // The ratio divides the two medians: 200 ms against 2500 ms prints 0.080. A missed target does
    // not change the exit code.
    out << QString("time: ours %1 ms as a process (%2 ms in process), montage %3 ms (%4 x %5): ratio %6 (target <= 0.1)\n")
               .arg(Median(oursProcess), 0, 'f', 1)
               .arg(Median(oursIn), 0, 'f', 1)
               .arg(Median(anchor), 0, 'f', 1)
               .arg(theirSize.width())
               .arg(theirSize.height())
               .arg(Median(oursProcess) / Median(anchor), 0, 'f', 3);
    // Linux reports the peak in kilobytes, so 102400 prints as 100.0 MB. The cast avoids integer
    // division, which would turn 100000 / 400000 into 0 instead of 0.250.
    out << QString("peak memory: ours %1 MB, montage %2 MB: ratio %3 (target <= 0.25)\n")
               .arg(oursPeak / 1024.0, 0, 'f', 1)
               .arg(anchorPeak / 1024.0, 0, 'f', 1)
               .arg(double(oursPeak) / anchorPeak, 0, 'f', 3);
    return 0;
}

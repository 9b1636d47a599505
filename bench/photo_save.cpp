// Saving a camera photo: a document opened from the full decode and saved (drawn to the save
// size, JPEG of quality 100) against djpeg + cjpeg -quality 100 of the same photo, both in one
// run. Also the peak memory of one save in a fresh process.
//   bench_photo_save [FOLDER_OR_FILES...] [--reps N]   (default /work/corpus/camera)
//   bench_photo_save --one FILE OUT                     one save through a document, prints its peak memory
#include "BenchUtil.h"
#include "imaging/Codecs.h"
#include "common/StartupGlobals.h"
#include "common/Paths.h"
#include "document/PhotoDocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Finds the line of /proc/self/status that starts with the key and returns its number, in kB. For
// "VmHWM:" and a line holding "51200 kB" after the key, the rest is trimmed and split at the
// space, giving 51200. Returns -1 if the file cannot be opened or no line matches.
long StatusKb(const char* key)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return -1;
}

// Wall times in milliseconds, kept apart because the sum is compared with djpeg + cjpeg while the
// save is also reported alone.
struct TOurTimes {
    double LoadMs = 0;
    double SaveMs = 0;
};

// Opens the photo as a document, as the editor's page does, and saves it as a JPEG.
TOurTimes SaveWithDocument(const QString& file, const QString& out)
{
    QElapsedTimer timer;
    timer.start();
    TPhotoDocument document;
    // The decode runs inside the timed part, so LoadMs covers both decoding and handing the photo
    // to the document. A failure here or in the save ends the whole process, so no median is built
    // from an incomplete run.
    if (!document.Open(DecodeImageFile(file), file)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(file));
        std::exit(1);
    }
    TOurTimes t;
    t.LoadMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    if (!document.Save(out)) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(document.LastError()));
        std::exit(1);
    }
    t.SaveMs = timer.nsecsElapsed() / 1e6;
    return t;
}

// Wall time of djpeg and cjpeg run one after the other, including the start of both processes and
// the BMP that passes between them on disk.
double RunAnchor(const QString& file, const QString& folder)
{
    const QString bmp = folder + "/anchor.bmp", out = folder + "/anchor.jpg";
    QElapsedTimer timer;
    timer.start();
    // The order matters: cjpeg reads the BMP that djpeg has just written.
    for (const auto& [program, args] : { std::pair<QString, QStringList> { "djpeg", { "-bmp", "-outfile", bmp, file } },
             std::pair<QString, QStringList> { "cjpeg", { "-quality", "100", "-outfile", out, bmp } } }) {
        QProcess p;
        p.start(program, args);
        // -1 waits without a limit in place of Qt's default 30 seconds. The first test also fails
        // when the program could not be started.
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "%s failed\n", qPrintable(program));
            std::exit(1);
        }
    }
    // Taken before the BMP is deleted, so the clean-up is not counted.
    const double ms = timer.nsecsElapsed() / 1e6;
    QFile::remove(bmp);
    return ms;
}

// The child side of the memory measurement. VmHWM is a high-water mark that does not fall when
// memory is freed, so each photo needs its own process. The parent picks the printed fields out by
// name, so a change to a name or to the spaces between fields must be made in main too.
int RunOne(const QString& file, const QString& out)
{
    QTemporaryDir work;
    ProgramDir = work.path(); // SAVETMP.BMP goes there
    // Read once Qt is up but before the photo is touched, so that the parent can subtract it from
    // the final peak.
    const long startKb = StatusKb("VmHWM:");
    const TOurTimes t = SaveWithDocument(file, out);
    QSize size;
    ReadImageSize(file, size);
    std::printf("vmhwm_kb=%ld start_kb=%ld decoded_bytes=%lld load_ms=%.1f save_ms=%.1f\n", StatusKb("VmHWM:"), startKb,
        qint64(size.width()) * size.height() * 3, t.LoadMs, t.SaveMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the QApplication is constructed, so this has to come first. A
    // value set by the user is kept, and the child processes started below inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    if (args.size() >= 3 && args.at(0) == "--one")
        return RunOne(args.at(1), args.at(2));

    int reps = 3;
    // The program name was already cut off, so 0 is a valid position here. Both the option and its
    // value are removed, or they would be taken for photo paths below.
    if (const int at = args.indexOf("--reps"); at >= 0 && at + 1 < args.size()) {
        reps = std::max(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    if (args.isEmpty())
        args << "/work/corpus/camera";
    QStringList files;
    for (const QString& a : args) {
        // A folder gives its own JPEG files in name order, without its subfolders. Anything else
        // is taken as a file, and a path that does not exist shows up as a failure in the first
        // run.
        if (QFileInfo(a).isDir())
            for (const QString& f : QDir(a).entryList({ "*.jpg", "*.JPG", "*.jpeg" }, QDir::Files, QDir::Name))
                files << QDir(a).filePath(f);
        else
            files << a;
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "no photos; build them with make-corpus.sh\n");
        return 1;
    }

    QTemporaryDir work;
    ProgramDir = work.path();
    const QString ourOut = work.path() + "/ours.jpg";
    std::vector<double> ours, anchor, ratios, docSave;
    QTextStream out(stdout);
    out << "photo                      document(ms)  save(ms)  djpeg+cjpeg(ms)  ratio\n";
    for (const QString& file : files) {
        std::vector<double> o, a, d;
        for (int r = 0; r < reps; ++r) {
            // Alternate, so both see the same state of the machine.
            a.push_back(RunAnchor(file, work.path()));
            const TOurTimes t = SaveWithDocument(file, ourOut);
            // Load and save are added because the other side also decodes and encodes.
            o.push_back(t.LoadMs + t.SaveMs);
            d.push_back(t.SaveMs);
        }
        docSave.push_back(Median(d));
        const double mo = Median(o), ma = Median(a);
        ours.push_back(mo);
        anchor.push_back(ma);
        // One ratio per photo, and the last line prints the median of these. It can differ from
        // the ratio of the printed medians: ours 300, 200, 100 against 200, 200, 50 gives ratios
        // 1.5, 1.0, 2.0 with median 1.5, while the medians are 200 and 200.
        ratios.push_back(mo / ma);
        out << QString("%1 %2 %3 %4 %5\n")
                   .arg(QFileInfo(file).fileName(), -24)
                   .arg(mo, 14, 'f', 1)
                   .arg(docSave.back(), 9, 'f', 1)
                   .arg(ma, 16, 'f', 1)
                   .arg(mo / ma, 6, 'f', 2);
        out.flush();
    }
    out << QString("median: a document's open and save %1 ms (save alone %2 ms), djpeg+cjpeg %3 ms, ratio %4 "
                   "(target <= 1.5)\n")
               .arg(Median(ours), 0, 'f', 1)
               .arg(Median(docSave), 0, 'f', 1)
               .arg(Median(anchor), 0, 'f', 1)
               .arg(Median(ratios), 0, 'f', 2);

    // Peak memory of one open-and-save through a document in a fresh process per photo. The
    // process's own peak before the photo (Qt, the libraries) is printed apart: the save's
    // share is the peak above it.
    long worstKb = 0, worstAboveKb = 0;
    qint64 decoded = 0;
    for (const QString& file : files) {
        QProcess p;
        // Starts this same program again in its --one mode, which RunOne handles.
        p.start(QApplication::applicationFilePath(), { "--one", file, work.path() + "/one.jpg" });
        p.waitForFinished(-1);
        const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        long peak = 0, start = 0;
        // The offsets are the lengths of the names with their equals sign: 9 for the first two, 14
        // for decoded_bytes. Other fields, such as the times, are passed over.
        for (const QString& field : line.split(' ')) {
            if (field.startsWith("vmhwm_kb="))
                peak = field.mid(9).toLong();
            if (field.startsWith("start_kb="))
                start = field.mid(9).toLong();
            if (field.startsWith("decoded_bytes="))
                decoded = std::max(decoded, field.mid(14).toLongLong());
        }
        // The three maxima are kept independently, so the largest peak, the largest rise and the
        // largest decoded size may come from different photos.
        worstKb = std::max(worstKb, peak);
        worstAboveKb = std::max(worstAboveKb, peak - start);
        if (file == files.first())
            out << "one document save in a fresh process: " << line << "\n";
    }
    // The memory figures are in kB and the decoded size in bytes, hence the factor 1024: 52734 kB
    // for a 4000 x 3000 photo of 36,000,000 bytes gives 1.50x. With no decoded size reported the
    // ratios print as 0.
    out << QString("document: peak memory %1 MB, %2 MB above the process's start, for a %3 MB decoded photo: "
                   "%4x in all, %5x above the start (target <= 1.5x)\n")
               .arg(worstKb / 1024.0, 0, 'f', 1)
               .arg(worstAboveKb / 1024.0, 0, 'f', 1)
               .arg(decoded / 1048576.0, 0, 'f', 1)
               .arg(decoded > 0 ? worstKb * 1024.0 / decoded : 0, 0, 'f', 2)
               .arg(decoded > 0 ? worstAboveKb * 1024.0 / decoded : 0, 0, 'f', 2);
    return 0;
}

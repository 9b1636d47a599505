// Opening a photo for editing as the editor does: the full decode (a worker thread's
// DecodeImageFile) making the display copy from the rows as they come, the document taking
// the decoded photo, the view taking the copy at the size a 1920 x 1080 screen shows it at.
// Against djpeg's full decode of the same photo, in one run.
//   bench_photo_open [CORPUS_DIR] [--repeats N]   the comparison (CORPUS_DIR/camera/*.jpg)
//   bench_photo_open --one FILE                    one open in a fresh process, then exit
//   --scale 2 (with either)                        a HiDPI screen: 1920 x 1080 device pixels at a
//                                                  scale factor of 2 (960 x 540 logical), the copy
//                                                  made at device pixels as the editor makes it
// As a process: ours (--one, no Qt application: the editor has its own running already)
// against `djpeg -outfile /dev/null FILE`, target 1.5x. In-process: our open against the
// decode alone (libjpeg into memory, what djpeg does without writing), target 1.2x by the wall
// clock (the time the user waits; the copy is made on the second core), with the processor time
// of all the process's threads beside it (a second thread's work counts too). The display copy is also compared with the way it was made before (k x k
// box averages, then Qt's smooth scale) by a difference metric.
#include "BenchUtil.h"
#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "document/PhotoDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The screen in logical pixels and its device pixels per logical pixel (--scale).
QSize Screen(1920, 1080);
double Ratio = 1.0;

// How long Fn took on Clock: CLOCK_MONOTONIC (the wall clock), CLOCK_PROCESS_CPUTIME_ID (every
// thread's processor time) or CLOCK_THREAD_CPUTIME_ID (this thread's).
double ClockMs(clockid_t clock, const std::function<void()>& fn)
{
    timespec start {}, end {};
    clock_gettime(clock, &start);
    fn();
    clock_gettime(clock, &end);
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}
double WallMs(const std::function<void()>& fn) { return ClockMs(CLOCK_MONOTONIC, fn); }
double ProcessCpuMs(const std::function<void()>& fn) { return ClockMs(CLOCK_PROCESS_CPUTIME_ID, fn); }
double TimeMs(const std::function<void()>& fn) { return ClockMs(CLOCK_THREAD_CPUTIME_ID, fn); }

// The editor's open: decoded on its worker with the display copy made from the rows as they
// come (TFImageEditor::FormActivate), taken by the document, the copy taken by the view
// (TPhotoView::ShowPhoto).
bool OpenForEditing(const QString& file, QImage* copy = nullptr)
{
    const TDecodeResult decoded = DecodeForEditing(file, Screen, Ratio);
    TPhotoDocument document;
    if (!document.Open(decoded, file))
        return false;
    const QImage shown = TDisplayCopy::Make(document.Photo(),
        TDisplayCopy::SizeFor(document.PhotoSize(), Screen, Ratio), document.OpenedDisplayCopy());
    if (copy)
        *copy = shown;
    return !shown.isNull();
}

// The display copy as it was made before: K x K box averages, then Qt's smooth scale.
QImage PreviousDisplayCopy(const QImage& full, QSize size)
{
    const int k = std::min(full.width() / size.width(), full.height() / size.height());
    QImage source = full;
    if (k >= 2) {
        const int w = full.width() / k, h = full.height() / k;
        QImage boxed(w, h, QImage::Format_RGB888);
        std::vector<unsigned> sums(size_t(w) * 3);
        for (int y = 0; y < h; ++y) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int dy = 0; dy < k; ++dy) {
                const uchar* row = full.constScanLine(y * k + dy);
                for (int x = 0; x < w * 3; ++x)
                    for (int dx = 0; dx < k; ++dx)
                        sums[size_t(x)] += row[(x / 3) * k * 3 + dx * 3 + x % 3];
            }
            uchar* out = boxed.scanLine(y);
            for (int i = 0; i < w * 3; ++i)
                out[i] = uchar((sums[size_t(i)] + unsigned(k * k) / 2) / unsigned(k * k));
        }
        source = boxed;
    }
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
}

struct TDifference {
    double Psnr = 0;
    int MaxAbs = 0;
};

TDifference Compare(const QImage& a, const QImage& b)
{
    TDifference d;
    if (a.size() != b.size())
        return d;
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 3; ++i) {
            const int e = int(p[i]) - int(q[i]);
            squares += double(e * e);
            d.MaxAbs = std::max(d.MaxAbs, std::abs(e));
        }
    }
    const double mse = squares / (double(a.width()) * a.height() * 3);
    d.Psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const qsizetype at = args.indexOf("--scale"); at >= 0 && at + 1 < args.size()) {
        Ratio = std::clamp(args.at(at + 1).toDouble(), 1.0, 4.0);
        Screen = (QSizeF(1920, 1080) / Ratio).toSize();
        args.remove(at, 2);
    }
    if (args.size() == 2 && args.at(0) == "--one") {
        const bool ok = OpenForEditing(args.at(1));
        std::fflush(nullptr);
        std::_Exit(ok ? 0 : 1);
    }

    if (args.size() == 2 && args.at(0) == "--profile") {
        // Where an open's time goes, three rounds.
        for (int r = 0; r < 3; ++r) {
            TDecodeResult decoded;
            const double decode = TimeMs([&] { decoded = DecodeImageFile(args.at(1)); });
            TPhotoDocument document;
            const double open = TimeMs([&] { document.Open(decoded, args.at(1)); });
            const QSize size = TDisplayCopy::SizeFor(document.PhotoSize(), Screen, Ratio);
            const double copy = TimeMs([&] { (void)TDisplayCopy::Make(document.Photo(), size); });
            const double previous = TimeMs([&] { (void)PreviousDisplayCopy(document.Photo(), size); });
            std::printf("decode %.1f  document %.1f  display copy %.1f  (the previous way %.1f)\n", decode, open, copy,
                previous);
            const double wallDecode = WallMs([&] { (void)DecodeImageFile(args.at(1)); });
            const double wallOpen = WallMs([&] { (void)OpenForEditing(args.at(1)); });
            std::printf("   wall: decode %.1f, open with the copy made along %.1f\n", wallDecode, wallOpen);
        }
        return 0;
    }

    QString corpus = "/work/corpus";
    int repeats = 5;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--repeats" && i + 1 < args.size())
            repeats = std::max(1, args[++i].toInt());
        else
            corpus = args[i];
    }
    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    if (djpeg.isEmpty()) {
        std::fprintf(stderr, "djpeg not found (libjpeg-turbo-progs)\n");
        return 2;
    }
    const QStringList photos = CameraPhotos(corpus);
    if (photos.isEmpty())
        return 2;
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();

    std::printf("photo_open: %d repeats per photo, medians in ms; screen %dx%d at scale %.1f\n", repeats,
        Screen.width(), Screen.height(), Ratio);
    std::printf("%-14s %11s %9s %9s | %9s %9s %7s %6s %5s | %6s %5s\n", "photo", "size", "djpeg", "ours", "decode",
        "open", "more", "cpu", "wall", "psnr", "max");
    std::vector<double> anchorProc, oursProc, procRatios, decodeIn, openIn, copyIn, cpuRatios, wallRatios;
    double worstPsnr = 99;
    int worstMax = 0;
    for (const QString& photo : photos) {
        std::vector<double> a, o, pr, dec, op, cp, cpuR, wallR;
        QImage copy, previous;
        for (int r = 0; r < repeats; ++r) {
            // Alternated, so both see the same state of the machine.
            const TProcessRun anchor = RunWholeProcess({ djpeg, "-outfile", "/dev/null", photo });
            const TProcessRun ours = RunWholeProcess({ self, "--one", photo, "--scale", QString::number(Ratio) });
            if (anchor.WallMs < 0 || ours.WallMs < 0)
                return 1;
            a.push_back(anchor.WallMs);
            o.push_back(ours.WallMs);
            pr.push_back(ours.WallMs / anchor.WallMs);
            double decodeCpu = 0, openCpu = 0;
            const double decodeWall = WallMs([&] { decodeCpu = ProcessCpuMs([&] { (void)DecodeJpegFile(photo); }); });
            const double openWall = WallMs([&] { openCpu = ProcessCpuMs([&] { (void)OpenForEditing(photo, &copy); }); });
            if (r == 0) {
                const TDecodeResult decoded = DecodeImageFile(photo);
                previous = PreviousDisplayCopy(decoded.Image, TDisplayCopy::SizeFor(decoded.Image.size(), Screen, Ratio));
            }
            dec.push_back(decodeCpu);
            op.push_back(openCpu);
            cp.push_back(openCpu - decodeCpu);
            cpuR.push_back(openCpu / decodeCpu);
            wallR.push_back(openWall / decodeWall);
        }
        const TDifference diff = Compare(copy, previous);
        worstPsnr = std::min(worstPsnr, diff.Psnr);
        worstMax = std::max(worstMax, diff.MaxAbs);
        anchorProc.push_back(Median(a));
        oursProc.push_back(Median(o));
        procRatios.push_back(Median(pr));
        decodeIn.push_back(Median(dec));
        openIn.push_back(Median(op));
        copyIn.push_back(Median(cp));
        cpuRatios.push_back(Median(cpuR));
        wallRatios.push_back(Median(wallR));
        QSize size;
        ReadImageSize(photo, size);
        std::printf("%-14s %5dx%-5d %9.1f %9.1f | %9.1f %9.1f %7.1f %6.2f %5.2f | %6.1f %5d\n",
            qPrintable(QFileInfo(photo).fileName()), size.width(), size.height(), anchorProc.back(), oursProc.back(),
            decodeIn.back(), openIn.back(), copyIn.back(), cpuRatios.back(), wallRatios.back(), diff.Psnr, diff.MaxAbs);
    }
    std::printf("\nas a process: djpeg -outfile /dev/null %.1f ms; ours (decode, document, display copy) %.1f ms\n"
                "    -> ratio %.2f (median of paired ratios; target <= 1.50)\n",
        Median(anchorProc), Median(oursProc), Median(procRatios));
    std::printf("in-process: by the wall clock, open against decode alone -> ratio %.2f (target <= 1.20)\n"
                "    processor time of all threads: decode alone %.1f ms; open %.1f ms (%.1f ms more, the copy's\n"
                "    work on the second thread) -> %.2f\n",
        Median(wallRatios), Median(decodeIn), Median(openIn), Median(copyIn), Median(cpuRatios));
    std::printf("display copy against the previous way of making it: worst PSNR %.1f dB, largest channel "
                "difference %d\n",
        worstPsnr, worstMax);
    return 0;
}

// glimmora-cli render as a whole process against the libjpeg tools, in one run.
//   bench_render [CORPUS_DIR] [--repeats N] [--cli PATH]
// (a) render: `glimmora-cli render PHOTO OUT.jpg` (the photo cut to the save limit, JPEG of
//     quality 100) against `djpeg -scale 1/2 PHOTO | cjpeg -quality 100 -optimize`: time (target
//     1.0x) and the peak memory of the largest single process (target 2x);
// (b) thumbnail: `glimmora-cli render PHOTO OUT.jpg --resize WxH` (the photo fitted into the
//     160 x 120 of a thumbnail card) against `djpeg -scale 1/8 -dct fast` (target 1.3x).
// The rendered pixels are compared with the photo decoded at full size and drawn to the
// output size in this process (the way a render without a reduced decode makes them).
#include "BenchUtil.h"
#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const QSize ThumbnailBox(160, 120);

QSize FitInto(QSize picture, QSize box)
{
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// PSNR of B against A (same size), in dB; 0 when the sizes differ.
double Psnr(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 3; ++i) {
            const double e = double(p[i]) - double(q[i]);
            squares += e * e;
        }
    }
    const double mse = squares / (double(a.width()) * a.height() * 3);
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

QString FindCli(const QString& given, const QString& self)
{
    if (!given.isEmpty())
        return given;
    const QDir build = QFileInfo(self).dir();
    for (const QString& candidate : { build.filePath("../src/cli/glimmora-cli"), build.filePath("glimmora-cli") })
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    return QStandardPaths::findExecutable("glimmora-cli");
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString corpus = "/work/corpus", cliGiven;
    int repeats = 5;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--repeats" && i + 1 < args.size())
            repeats = std::max(1, args[++i].toInt());
        else if (args[i] == "--cli" && i + 1 < args.size())
            cliGiven = args[++i];
        else
            corpus = args[i];
    }
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    const QString cli = FindCli(cliGiven, self);
    const QString djpeg = QStandardPaths::findExecutable("djpeg"), cjpeg = QStandardPaths::findExecutable("cjpeg");
    if (cli.isEmpty() || djpeg.isEmpty() || cjpeg.isEmpty()) {
        std::fprintf(stderr, "needs glimmora-cli (--cli PATH), djpeg and cjpeg (libjpeg-turbo-progs)\n");
        return 2;
    }
    const QStringList photos = CameraPhotos(corpus);
    if (photos.isEmpty())
        return 2;
    QTemporaryDir work;
    const QString ours = work.filePath("ours.jpg"), theirs = work.filePath("theirs.jpg");
    const QString thumb = work.filePath("thumb.jpg");

    std::printf("render: %d repeats per photo, medians of whole processes (wall ms, peak MB of the largest "
                "process)\n%s\n\n",
        repeats, qPrintable(cli));
    std::printf("%-14s | %9s %7s %9s %7s %6s %6s %6s | %8s %8s %6s\n", "photo", "pipeline", "MB", "ours", "MB",
        "time", "memory", "psnr", "djpeg/8", "thumb", "ratio");
    std::vector<double> rAnchor, rOurs, rRatio, mAnchor, mOurs, mRatio, tAnchor, tOurs, tRatio;
    double worstPsnr = 99;
    for (const QString& photo : photos) {
        QSize full;
        if (!ReadImageSize(photo, full))
            return 1;
        const QSize thumbSize = FitInto(full, ThumbnailBox);
        const QString pipeline = QStringLiteral("%1 -scale 1/2 %2 | %3 -quality 100 -optimize -outfile %4")
                                     .arg(djpeg, ShellQuoted(photo), cjpeg, ShellQuoted(theirs));
        std::vector<double> a, o, r, ma, mo, mr, ta, to, tr;
        for (int i = 0; i < repeats; ++i) {
            const TProcessRun anchor = RunShellWholeProcess(pipeline);
            const TProcessRun run = RunWholeProcess({ cli, "render", photo, ours });
            const TProcessRun small = RunWholeProcess({ djpeg, "-scale", "1/8", "-dct", "fast", "-outfile", "/dev/null", photo });
            const TProcessRun thumbRun = RunWholeProcess({ cli, "render", photo, thumb, "--resize",
                QStringLiteral("%1x%2").arg(thumbSize.width()).arg(thumbSize.height()) });
            if (anchor.WallMs < 0 || run.WallMs < 0 || small.WallMs < 0 || thumbRun.WallMs < 0)
                return 1;
            a.push_back(anchor.WallMs);
            o.push_back(run.WallMs);
            r.push_back(run.WallMs / anchor.WallMs);
            ma.push_back(anchor.PeakKb / 1024.0);
            mo.push_back(run.PeakKb / 1024.0);
            mr.push_back(double(run.PeakKb) / double(anchor.PeakKb));
            ta.push_back(small.WallMs);
            to.push_back(thumbRun.WallMs);
            tr.push_back(thumbRun.WallMs / small.WallMs);
        }
        // The pixels against a full-size decode drawn to the output size here.
        const TDecodeResult saved = DecodeJpegFile(ours);
        const TDecodeResult whole = DecodeJpegFile(photo);
        const double psnr
            = saved.Ok() && whole.Ok() ? Psnr(StretchBitmap(whole.Image, saved.Image.size()), saved.Image) : 0;
        worstPsnr = std::min(worstPsnr, psnr);
        rAnchor.push_back(Median(a));
        rOurs.push_back(Median(o));
        rRatio.push_back(Median(r));
        mAnchor.push_back(Median(ma));
        mOurs.push_back(Median(mo));
        mRatio.push_back(Median(mr));
        tAnchor.push_back(Median(ta));
        tOurs.push_back(Median(to));
        tRatio.push_back(Median(tr));
        std::printf("%-14s | %9.1f %7.1f %9.1f %7.1f %6.2f %6.2f %6.1f | %8.1f %8.1f %6.2f\n",
            qPrintable(QFileInfo(photo).fileName()), rAnchor.back(), mAnchor.back(), rOurs.back(), mOurs.back(),
            rRatio.back(), mRatio.back(), psnr, tAnchor.back(), tOurs.back(), tRatio.back());
    }
    std::printf("\n(a) render vs djpeg -scale 1/2 | cjpeg -quality 100 -optimize:\n"
                "    time %.1f ms vs %.1f ms -> ratio %.2f (median of paired ratios; target <= 1.00)\n"
                "    peak memory %.1f MB vs %.1f MB -> ratio %.2f (target <= 2.00)\n"
                "    pixels against a full-size decode drawn to the output size: worst PSNR %.1f dB\n",
        Median(rOurs), Median(rAnchor), Median(rRatio), Median(mOurs), Median(mAnchor), Median(mRatio), worstPsnr);
    std::printf("(b) thumbnail (render --resize into %dx%d) vs djpeg -scale 1/8 -dct fast -outfile /dev/null:\n"
                "    %.1f ms vs %.1f ms -> ratio %.2f (target <= 1.30)\n",
        ThumbnailBox.width(), ThumbnailBox.height(), Median(tOurs), Median(tAnchor), Median(tRatio));
    return 0;
}

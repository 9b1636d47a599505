// bench_photo_formats PHONE-CORPUS [--repeats N]
// (a) Opening formats/photo.heic through the suite's decode path (in-process) against
//     libheif's own `heif-convert` of it to raw frames (.y4m, so no encoder is timed): medians
//     and the ratio (target at most 1.2x).
// (b) The colour of colour/adobergb.jpg as the suite decodes it against ImageMagick's own
//     conversion to sRGB (`convert ... -profile sRGB.icc`): mean and largest channel difference.
// PHONE-CORPUS is what make-phone-corpus.sh writes.
#include "BenchUtil.h"
#include "imaging/Codecs.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Times one in-process decode by the wall clock and returns milliseconds, or -1 when the decode
// fails. Size is written on success alone, so after a failure it keeps what the caller had in it.
double DecodeMs(const QString& file, QSize& size)
{
    QElapsedTimer t;
    t.start();
    const TDecodeResult r = DecodeImageFile(file);
    // The clock is read before the result is checked, so printing an error is never part of the
    // time.
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!r.Ok()) {
        std::fprintf(stderr, "cannot decode %s: %s\n", qPrintable(file), qPrintable(r.Error));
        return -1;
    }
    size = r.Image.size();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_photo_formats PHONE-CORPUS [--repeats N]\n");
        return 2;
    }
    const QString corpus = args.at(1);
    int repeats = 5;
    const int at = int(args.indexOf(QStringLiteral("--repeats")));
    // Index 0 is the program's own name and -1 means the option is absent, so a usable position is
    // above 0. Text that is not a number converts to 0, which the lower bound turns into 1 repeat.
    if (at > 0 && at + 1 < args.size())
        repeats = std::max(1, args.at(at + 1).toInt());
    QTemporaryDir temp;
    int status = 0;

    const QString heic = corpus + QStringLiteral("/formats/photo.heic");
    if (QFile::exists(heic)) {
        std::vector<double> ours, theirs;
        QSize size;
        for (int i = 0; i < repeats; ++i) {
            theirs.push_back(TimeProcess(QStringLiteral("heif-convert"), {heic, temp.filePath(QStringLiteral("out.y4m"))}));
            ours.push_back(DecodeMs(heic, size));
        }
        // A failed run is a negative time, so a negative median sets the exit status to 1 below,
        // and the ratio is printed as 0.00 unless the divisor is positive.
        const double a = Median(ours), b = Median(theirs);
        std::printf("HEIC open %dx%d: ours %.1f ms, heif-convert %.1f ms, ratio %.2fx (target 1.2x)\n", size.width(),
            size.height(), a, b, b > 0 ? a / b : 0.0);
        if (a < 0 || b < 0)
            status = 1;
    } else {
        std::printf("HEIC open: no %s\n", qPrintable(heic));
    }

    const QString adobe = corpus + QStringLiteral("/colour/adobergb.jpg");
    const QString srgbProfile = QStringLiteral("/usr/share/color/icc/sRGB.icc");
    if (QFile::exists(adobe) && QFile::exists(srgbProfile)) {
        // PNG is lossless, so the reference keeps the exact channel values that the conversion
        // produced.
        const QString reference = temp.filePath(QStringLiteral("reference.png"));
        if (TimeProcess(QStringLiteral("convert"), {adobe, QStringLiteral("-profile"), srgbProfile, reference}) < 0) {
            status = 1;
        } else {
            const TDecodeResult ours = DecodeImageFile(adobe);
            // The loop below walks three bytes per pixel, so the reference is brought to that
            // layout first. A file that cannot be loaded gives an empty image, which the size
            // check then catches.
            const QImage theirs = QImage(reference).convertToFormat(QImage::Format_RGB888);
            if (!ours.Ok() || theirs.size() != ours.Image.size()) {
                std::fprintf(stderr, "colour: the two pictures differ in size or ours failed\n");
                status = 1;
            } else {
                double sum = 0;
                int largest = 0;
                for (int y = 0; y < theirs.height(); ++y) {
                    const uchar* p = ours.Image.constScanLine(y);
                    const uchar* q = theirs.constScanLine(y);
                    // x counts channel bytes, not pixels. Rows of a QImage are padded to 4 bytes,
                    // so a picture 5 wide uses 15 bytes of a 16-byte row, and the pointers are
                    // fetched anew for each y.
                    for (int x = 0; x < theirs.width() * 3; ++x) {
                        const int d = std::abs(int(p[x]) - int(q[x]));
                        sum += d;
                        largest = std::max(largest, d);
                    }
                }
                // The mean is over channel samples: a 2 x 1 picture with differences 0, 3, 0, 0,
                // 0, 3 gives 6 / 6 = 1.000, largest 3.
                std::printf("Adobe RGB to sRGB against ImageMagick: mean %.3f, largest %d (of 255) per channel\n",
                    sum / (double(theirs.width()) * theirs.height() * 3), largest);
            }
        }
    } else {
        std::printf("colour: no %s or no %s\n", qPrintable(adobe), qPrintable(srgbProfile));
    }
    return status;
}

// Image card load against djpeg on the same photos, printed as ratios.
//   bench_card_load [CORPUS_DIR] [--repeats N]     the comparison (CORPUS_DIR/camera/*.jpg)
//   bench_card_load --one FILE --mode low|high|none one load in a fresh process
// Both sides are timed as whole processes (start to exit, medians over repeats); the
// in-process times of our loads are printed beside them.
#include "BenchUtil.h"
#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "canvas/ThumbnailCard.h"
#include "imaging/DisplayCopy.h"
#include "imaging/PictureLoader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QtGui/qtestsupport_gui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Times how long a card takes to get its photo and sets that against djpeg doing comparable work.
// Without a special option, main runs the comparison: for each photo it starts djpeg, starts this
// same program again with --one, and also loads the photo in its own process. LoadLow and LoadHigh
// serve both the fresh process, through RunOne, and the in-process timing, so both measure the
// same path. Their cards must already be shown, and the screen size set, before a load is timed.
// Medians are taken per photo first and then over the photos.
const QSize ThumbnailCard(164, 124);
const QSize EditorCard(1204, 904);
// Used for the loader's request as well as for TDisplayCopy::SizeFor, so our display copy and the
// anchor's scaled picture are made for the same screen.
const QSize Screen(1920, 1080);

// Runs fn once on the calling thread and returns wall time, including any event loop fn waits in.
// Nanoseconds are divided by 1e6, so 2,500,000 ns gives 2.5.
double TimeMs(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

// A thumbnail card's picture as the album windows get it: asked of the picture loader (its
// thumbnails of the file forgotten first, so it is decoded), shown when it arrives.
bool LoadLow(TThumbnailCard& card, TPictureLoader& loader, const QString& file)
{
    loader.Forget(file);
    card.SetFilename(file);
    // An event loop left when the picture is on the card (a polling wait would add its naps).
    QEventLoop loop;
    // Connected before Reload, so that a delivery cannot slip by between the request and the wait.
    QObject::connect(&card, &TThumbnailCard::OnPictureDelivered, &loop, &QEventLoop::quit);
    // Bounds the wait to 10 seconds; after that PictureDelivered is still false and the load
    // counts as failed.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    card.Reload();
    // A picture delivered during Reload has already called quit, which has no effect on a loop not
    // yet running; entering exec then would wait for the timer.
    if (!card.PictureDelivered())
        loop.exec();
    return card.PictureDelivered() && !card.Broken();
}

// The editing canvas's photo as the editor gets it: a whole-photo request to the picture
// loader (decoded on its pool with the display copy made along the decode), handed to the card.
bool LoadHigh(TImageCard& card, TPictureLoader& loader, const QString& file)
{
    card.SetFilename(file);
    TPictureRequest request;
    request.FileName = file;
    request.Full = true;
    request.Screen = Screen;
    // Keeps the disk cache out of the request, so repeated loads of one photo are not answered
    // from an earlier one.
    request.UseDiskCache = false;
    // Shares ownership of the decoded result, which keeps it alive after the callback's picture is
    // gone.
    std::shared_ptr<const TDecodeResult> decoded;
    QEventLoop loop;
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loader.Request(request, &card, [&](const TPicture& picture) {
        decoded = picture.Decoded;
        loop.quit();
    });
    loop.exec();
    // Null means the 20 seconds ran out without a picture; a result that is not Ok means the
    // decode failed.
    if (!decoded || !decoded->Ok())
        return false;
    card.ShowPhoto(decoded->Image, decoded->DisplayCopy);
    return true;
}

// Loads one photo the way the suite does: a shown card given its picture.
int RunOne(const QString& file, const QString& mode)
{
    // Leaves after QApplication is built but before any card or loader exists, so the process time
    // is start-up and exit alone.
    if (mode == "none") {
        // _Exit does not flush the C streams, so this must come first or buffered output would be
        // lost.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    TDisplayCopy::SetScreenSize(Screen);
    const bool high = mode == "high";
    // A new cache folder for each process, so no run finds thumbnails written by an earlier one.
    QTemporaryDir cache;
    TPictureLoader loader(0, cache.path());
    TThumbnailCard thumb(nullptr, &loader);
    thumb.MaxPixels = TClientImageCard::MaxThumbnailPixels;
    TImageCard canvas;
    // Both cards exist in either mode, but only the one chosen here is sized, shown and loaded.
    TClientImageCard& card = high ? static_cast<TClientImageCard&>(canvas) : thumb;
    card.resize(high ? EditorCard : ThumbnailCard);
    card.show();
    if (!QTest::qWaitForWindowExposed(card.windowHandle()))
        return 2;
    card.repaint();
    const bool loaded = high ? LoadHigh(canvas, loader, file) : LoadLow(thumb, loader, file);
    // Exit code 0 means the picture is on the card and 1 that the load failed; 2 above means the
    // window was never exposed. TimeProcess reports any code but 0 as a failure.
    const int code = !loaded || card.Broken() || !card.Image() ? 1 : 0;
    // The load is done; Qt's own teardown is no part of it.
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A value set by
    // the user is kept, and the child processes inherit the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    // With --profile FILE the program prints three rounds of decode, scale and reduced decode
    // times for that one file and runs no comparison.
    const int profileAt = int(args.indexOf("--profile"));
    if (profileAt >= 0 && profileAt + 1 < args.size()) {
        const QString file = args[profileAt + 1];
        for (int r = 0; r < 3; ++r) {
            TDecodeResult full;
            const double decode = TimeMs([&] { full = DecodeJpegFile(file); });
            const QSize display = TDisplayCopy::SizeFor(full.FullSize, Screen);
            const double qtScale = TimeMs([&] {
                (void)full.Image.scaled(display, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            });
            TDecodeOptions fast;
            // Decodes at one eighth of the width and height, so 4000x3000 comes out as 500x375.
            fast.ScaleDenom = 8;
            fast.Fast = true;
            const double eighth = TimeMs([&] { (void)DecodeJpegFile(file, fast); });
            std::printf("decode %.1f  qt smooth scale %.1f  1/8 fast decode %.1f\n", decode, qtScale, eighth);
        }
        return 0;
    }

    const int oneAt = int(args.indexOf("--one"));
    if (oneAt >= 0 && oneAt + 1 < args.size()) {
        const int modeAt = int(args.indexOf("--mode"));
        // Without a --mode value the load is the high-quality one.
        return RunOne(args[oneAt + 1], modeAt >= 0 && modeAt + 1 < args.size() ? args[modeAt + 1] : "high");
    }

    QString corpus = "/work/corpus";
    int repeats = 5;
    for (int i = 1; i < args.size(); ++i) {
        // toInt gives 0 for text that is no number, and max raises it to 1, so at least one run is
        // made.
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
    const QStringList photos = PhotosIn(corpus + "/camera");
    // Thumbnails refuse pictures above 11,520,000 pixels, so 12 MP camera photos would only
    // show "Too large": the low-quality comparison runs on the packaged photos within it.
    QDir mixedDir(corpus + "/mixed");
    QStringList thumbs;
    for (const QString& name : mixedDir.entryList({"*.jpg", "*.JPG"}, QDir::Files, QDir::Name)) {
        QSize size;
        // The product is computed in 64 bits, since two large int sides could overflow. The limit
        // itself is still allowed: 3000x2000 gives 6,000,000 and stays, 4000x3000 gives 12,000,000
        // and is left out, as is a file whose size cannot be read.
        if (ReadImageSize(mixedDir.filePath(name), size)
            && qint64(size.width()) * size.height() <= TClientImageCard::MaxThumbnailPixels)
            thumbs << mixedDir.filePath(name);
    }
    if (photos.isEmpty() || thumbs.isEmpty()) {
        std::fprintf(stderr, "no photos in %s (make-corpus.sh %s)\n", qPrintable(corpus), qPrintable(corpus));
        return 2;
    }
    // The children run this very binary, so the process and in-process figures come from the same
    // code.
    const QString self = QCoreApplication::applicationFilePath();

    std::printf("card_load: %d repeats per photo, medians in ms. Process times are wall clock from start to exit\n"
                "of a fresh process; ours = bench_card_load --one FILE --mode low|high: offscreen Qt start-up, a shown\n"
                "card given its picture (low: a thumbnail card through the picture loader, its cache entry\n"
                "written; high: the editor's whole-photo request to the loader, the display copy made along the decode), then an\n"
                "immediate exit (no Qt teardown).\n\n", repeats);

    std::vector<double> startup;
    // The "-" only fills the place of FILE, which mode none never opens. This figure is printed
    // for information and is not subtracted from the ratios.
    for (int r = 0; r < repeats; ++r)
        startup.push_back(TimeProcess(self, {"--one", "-", "--mode", "none"}));

    TDisplayCopy::SetScreenSize(Screen);
    std::vector<double> lowAnchor, lowOurs, lowIn;
    std::printf("(a) low quality, %lld photos from %s (thumbnail card %dx%d)\n", qlonglong(thumbs.size()),
                qPrintable(mixedDir.path()), ThumbnailCard.width(), ThumbnailCard.height());
    {
        QTemporaryDir cache;
        TPictureLoader loader(0, cache.path());
        TThumbnailCard card(nullptr, &loader);
        card.resize(ThumbnailCard);
        card.show();
        if (!QTest::qWaitForWindowExposed(card.windowHandle()))
            return 2;
        // Draws the empty card now, so its first paint does not fall into the first timed load.
        card.repaint();
        for (const QString& photo : thumbs) {
            std::vector<double> a, o, in;
            // The three measurements alternate within each repeat, so a slow spell of the machine
            // touches all of them instead of just one side.
            for (int r = 0; r < repeats; ++r) {
                a.push_back(TimeProcess(djpeg, {"-scale", "1/8", "-dct", "fast", "-outfile", "/dev/null", photo}));
                o.push_back(TimeProcess(self, {"--one", photo, "--mode", "low"}));
                in.push_back(TimeMs([&] { (void)LoadLow(card, loader, photo); }));
            }
            lowAnchor.push_back(Median(a));
            lowOurs.push_back(Median(o));
            lowIn.push_back(Median(in));
            std::printf("  %-26s djpeg %6.1f   ours %6.1f   ours in-process %6.1f\n",
                        qPrintable(QFileInfo(photo).fileName()), lowAnchor.back(), lowOurs.back(), lowIn.back());
        }
    }

    std::vector<double> highAnchor, highScale, highOurs, highIn;
    std::printf("\n(b) high quality, %lld photos from %s (editing card %dx%d, screen %dx%d)\n",
                qlonglong(photos.size()), qPrintable(corpus + "/camera"), EditorCard.width(), EditorCard.height(),
                Screen.width(), Screen.height());
    {
        QTemporaryDir cache;
        TPictureLoader loader(0, cache.path());
        TImageCard card;
        card.resize(EditorCard);
        card.show();
        if (!QTest::qWaitForWindowExposed(card.windowHandle()))
            return 2;
        card.repaint();
        for (const QString& photo : photos) {
            std::vector<double> a, sc, o, in;
            // The anchor's display copy: djpeg's picture smooth-scaled by Qt to the display size.
            const TDecodeResult full = DecodeJpegFile(photo);
            const QSize display = TDisplayCopy::SizeFor(full.FullSize, Screen);
            for (int r = 0; r < repeats; ++r) {
                a.push_back(TimeProcess(djpeg, {"-outfile", "/dev/null", photo}));
                // djpeg makes no display copy, so the scaling is timed separately and added to its
                // time to match the work our load does.
                sc.push_back(TimeMs([&] {
                    (void)full.Image.scaled(display, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                }));
                o.push_back(TimeProcess(self, {"--one", photo, "--mode", "high"}));
                in.push_back(TimeMs([&] { (void)LoadHigh(card, loader, photo); }));
            }
            highAnchor.push_back(Median(a));
            highScale.push_back(Median(sc));
            highOurs.push_back(Median(o));
            highIn.push_back(Median(in));
            std::printf("  %-14s %dx%d -> %dx%d  djpeg %6.1f + scale %6.1f   ours %6.1f   ours in-process %6.1f\n",
                        qPrintable(QFileInfo(photo).fileName()), full.FullSize.width(), full.FullSize.height(),
                        display.width(), display.height(), highAnchor.back(), highScale.back(), highOurs.back(),
                        highIn.back());
        }
    }

    const double start = Median(startup);
    // The median of the per-photo medians: 40, 50 and 90 give 50, so one unusually slow photo does
    // not set the result.
    const double la = Median(lowAnchor), lo = Median(lowOurs), li = Median(lowIn);
    // The anchor is the sum of two medians taken separately. With djpeg at 60 and scaling at 25 it
    // is 85, and 102 for ours gives a ratio of 1.20.
    const double ha = Median(highAnchor) + Median(highScale), ho = Median(highOurs), hi = Median(highIn);
    std::printf("\nour process start-up and exit alone (Qt offscreen, no card): %.1f ms\n", start);
    std::printf("(a) low-quality card load vs djpeg -scale 1/8 -dct fast -outfile /dev/null:\n"
                "    djpeg %.1f ms; ours as a process %.1f ms -> ratio %.2f (target <= 1.30)\n"
                "    ours in-process %.1f ms -> ratio %.2f against the djpeg process\n",
                la, lo, lo / la, li, li / la);
    std::printf("(b) high-quality card load (full decode + display copy) vs djpeg -outfile /dev/null + Qt smooth scale\n"
                "    of the decoded photo to the display size:\n"
                "    anchor %.1f ms (djpeg %.1f + scale %.1f); ours as a process %.1f ms -> ratio %.2f (target <= 1.30)\n"
                "    ours in-process %.1f ms -> ratio %.2f\n",
                ha, Median(highAnchor), Median(highScale), ho, ho / ha, hi, hi / ha);
    // The targets are only printed; a ratio above 1.30 does not change the exit code.
    return 0;
}

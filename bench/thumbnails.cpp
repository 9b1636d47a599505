// Thumbnails of a photo folder as the album windows show them, against djpeg, in one run.
//   bench_thumbnails [CORPUS_DIR] [--repeats N] [--album N]
// (a) first visit: a shown window with one thumbnail card per photo of CORPUS_DIR/camera and an
//     empty thumbnail cache, from creating the cards until every picture is on its card; against
//     the same photos decoded one after another by `djpeg -scale 1/8 -dct fast` (target 0.7x);
// (b) revisit: the same with the desktop thumbnail cache written by (a), a new loader and new
//     cards (target 0.1x);
// (c) peak memory of a fresh process showing an album of N (1,000) photos, first visit (links to
//     the corpus photos under distinct names), target below 300 MB.
#include "BenchUtil.h"
#include "canvas/ImageCardList.h"
#include "imaging/PictureLoader.h"
#include "canvas/ThumbnailCard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The overview's thumbnail area: eight cards per row, six rows in view.
const QSize Area(845, 640);

struct TVisit {
    double Ms = 0;
    int Delivered = 0;
    int Broken = 0;
    int FromCache = 0;
};

// Builds the window the way an album window does and waits until every card has its picture.
TVisit ShowFolder(const QStringList& photos, const QString& cacheRoot, int threads = 0)
{
    TVisit visit;
    QElapsedTimer t;
    t.start();
    TPictureLoader loader(threads, cacheRoot);
    QScrollArea window;
    window.resize(Area);
    auto* area = new QWidget;
    TImageCardList list;
    for (const QString& photo : photos) {
        auto* card = new TThumbnailCard(area, &loader);
        // The corpus is of 12-megapixel photos, which the thumbnail card's own limit
        // (11,520,000 pixels) would show as "Too large" without decoding them.
        card->MaxPixels = DefaultMaxPixels;
        card->SetFilename(photo);
        card->SetCaption(QFileInfo(photo).fileName());
        card->SetShowHint(true);
        list.AddCard(card);
    }
    const int width = Area.width() - 20;
    list.Layout(width);
    area->resize(TThumbnailGrid::Extent(list.Count(), width));
    window.setWidget(area);
    window.show();
    QEventLoop loop;
    QObject::connect(&list, &TImageCardList::OnPicturesDone, &loop, &QEventLoop::quit);
    QObject::connect(&list, &TImageCardList::OnPictureDelivered, [&](TImageCard* card) {
        ++visit.Delivered;
        if (card->Broken())
            ++visit.Broken;
        if (static_cast<TThumbnailCard*>(card)->PictureFromCache())
            ++visit.FromCache;
    });
    list.RequestPictures(QRect(QPoint(0, 0), window.viewport()->size()));
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    if (list.PicturesPending() > 0)
        loop.exec();
    visit.Ms = double(t.nsecsElapsed()) / 1e6;
    return visit;
}

qint64 PeakKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A fresh process: an album of Count photos (links to the corpus), empty cache, all shown.
int RunMemory(const QString& camera, int count)
{
    QStringList sources;
    for (const QString& name : QDir(camera).entryList({ "*.jpg" }, QDir::Files, QDir::Name))
        sources << QDir(camera).filePath(name);
    if (sources.isEmpty())
        return 2;
    QTemporaryDir album(QDir::tempPath() + "/bench-album-XXXXXX");
    QStringList photos;
    for (int i = 0; i < count; ++i) {
        const QString link = album.filePath(QString("IMG_%1.jpg").arg(i, 4, 10, QChar('0')));
        if (!QFile::link(sources[i % sources.size()], link))
            return 2;
        photos << link;
    }
    QTemporaryDir cache(QDir::tempPath() + "/bench-cache-XXXXXX");
    const qint64 before = PeakKb();
    const TVisit visit = ShowFolder(photos, cache.path());
    std::printf("%lld %lld %d %d %.0f\n", PeakKb(), before, visit.Delivered, visit.Broken, visit.Ms);
    std::fflush(stdout);
    std::_Exit(visit.Delivered == count && visit.Broken == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    const int memoryAt = int(args.indexOf("--memory"));
    if (memoryAt >= 0 && memoryAt + 2 < args.size())
        return RunMemory(args[memoryAt + 1], args[memoryAt + 2].toInt());

    QString corpus = "/work/corpus";
    int repeats = 3;
    int albumSize = 1000;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--repeats" && i + 1 < args.size())
            repeats = std::max(1, args[++i].toInt());
        else if (args[i] == "--album" && i + 1 < args.size())
            albumSize = std::max(1, args[++i].toInt());
        else
            corpus = args[i];
    }
    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    if (djpeg.isEmpty()) {
        std::fprintf(stderr, "djpeg not found (libjpeg-turbo-progs)\n");
        return 2;
    }
    const QString camera = corpus + "/camera";
    const QStringList photos = CameraPhotos(corpus);
    if (photos.isEmpty())
        return 2;

    std::printf("thumbnails: %lld photos from %s, %d cores, %d repeats, medians in ms\n\n", qlonglong(photos.size()),
        qPrintable(camera), QThread::idealThreadCount(), repeats);

    std::vector<double> anchor, first, again, single;
    TVisit lastFirst, lastAgain;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        for (const QString& photo : photos)
            if (TimeProcess(djpeg, { "-scale", "1/8", "-dct", "fast", "-outfile", "/dev/null", photo }) < 0)
                return 2;
        anchor.push_back(double(t.nsecsElapsed()) / 1e6);

        QTemporaryDir cache(QDir::tempPath() + "/bench-cache-XXXXXX");
        lastFirst = ShowFolder(photos, cache.path());
        first.push_back(lastFirst.Ms);
        lastAgain = ShowFolder(photos, cache.path());
        again.push_back(lastAgain.Ms);
        QTemporaryDir cache1(QDir::tempPath() + "/bench-cache-XXXXXX");
        single.push_back(ShowFolder(photos, cache1.path(), 1).Ms);
    }
    const double a = Median(anchor), f = Median(first), g = Median(again);
    std::printf("%lld x djpeg -scale 1/8 -dct fast, one after another   %8.1f\n", qlonglong(photos.size()), a);
    std::printf("(a) first visit, empty thumbnail cache                %8.1f   ratio %.2fx (target <= 0.70x)"
                "   delivered %d, broken %d\n",
        f, f / a, lastFirst.Delivered, lastFirst.Broken);
    std::printf("    first visit with one loader thread                 %8.1f   ratio %.2fx\n", Median(single),
        Median(single) / a);
    std::printf("(b) revisit, desktop thumbnail cache                  %8.1f   ratio %.2fx (target <= 0.10x)"
                "   from cache %d of %d\n",
        g, g / a, lastAgain.FromCache, lastAgain.Delivered);

    // The work per photo on one thread, without the window: what the pool divides among the cores.
    {
        QTemporaryDir cache(QDir::tempPath() + "/bench-cache-XXXXXX");
        TPictureLoader loader(1, cache.path());
        std::vector<double> one;
        for (const QString& photo : photos) {
            TPictureRequest request;
            request.FileName = photo;
            QElapsedTimer t;
            t.start();
            if (!loader.Load(request).Ok())
                return 1;
            one.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("    one photo on one thread, in-process (decode, fit, cache entry)  %6.1f   djpeg process %6.1f\n",
            Median(one), a / photos.size());
    }

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { "--memory", camera, QString::number(albumSize) });
    if (!child.waitForFinished(1200000)) {
        std::fprintf(stderr, "memory run did not finish\n");
        return 1;
    }
    const QList<QByteArray> m = child.readAllStandardOutput().trimmed().split(' ');
    if (m.size() < 5) {
        std::fprintf(stderr, "memory run failed (exit %d)\n", child.exitCode());
        return 1;
    }
    std::printf("(c) album of %d photos, first visit: peak memory %.1f MB (target < 300 MB; %.1f MB before the"
                " window), all shown after %s ms, delivered %s, broken %s\n",
        albumSize, m[0].toDouble() / 1024, m[1].toDouble() / 1024, m[4].constData(), m[2].constData(),
        m[3].constData());
    const bool ok = f / a <= 0.7 && g / a <= 0.1 && m[0].toDouble() / 1024 < 300 && child.exitCode() == 0;
    std::printf("\n%s\n", ok ? "all targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}

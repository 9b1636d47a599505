// The player's show against the clock. A slideshow of camera photos is played in the player's
// own window and event loop at a display time of 1 s: each slide's length, from one picture
// drawn on the screen to the next, is printed against the display time. Then the same
// slideshow as the screensaver plays it: the length of each picture and of the empty gap
// between two pictures, against the display time and 500 ms.
//   bench_player_timing CORPUS [--count N] [--time SECONDS] [--rounds N]
// On the offscreen platform (the default here) the screen is 1920 x 1080; set QT_QPA_PLATFORM
// to measure on a real display. Run it under `taskset -c 0,1` for two cores.
#include "BenchUtil.h"

#include "common/ResourceText.h"
#include "player/ImageScroller.h"
#include "player/PlayerSettings.h"
#include "player/SlideShow.h"
#include "slideshow/PictureList.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <cmath>
#include <functional>

namespace {

double NowMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The moments a picture was handed to the card and then drawn: a paint of the card's picture,
// and the first turn of the event loop after it (the window's contents flushed by then).
class TDrawnClock : public QObject {
public:
    std::function<void(double)> Drawn;
    void Expect() { FWaiting = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (FWaiting && event->type() == QEvent::Paint && watched->inherits("TCardImage")) {
            FWaiting = false;
            QTimer::singleShot(0, this, [this] {
                if (Drawn)
                    Drawn(NowMs());
            });
        }
        return false;
    }

private:
    bool FWaiting = false;
};

struct TFigures {
    std::vector<double> Lengths;  // picture drawn to the next picture drawn (or to the gap)
    std::vector<double> Gaps;     // the screensaver's empty area: emptied to the next picture drawn
    std::vector<double> Late;     // each picture drawn after its time in the show's schedule
    std::vector<double> HandOver; // picture handed to the card until drawn
    double FirstLate = 0;         // the show's first picture drawn after the show started
    double FirstLength = 0;       // and shown for
    std::vector<double> FirstLates, FirstLengths;
    void Add(const TFigures& other)
    {
        FirstLates.push_back(other.FirstLate);
        FirstLengths.push_back(other.FirstLength);
        Lengths.insert(Lengths.end(), other.Lengths.begin(), other.Lengths.end());
        Gaps.insert(Gaps.end(), other.Gaps.begin(), other.Gaps.end());
        Late.insert(Late.end(), other.Late.begin(), other.Late.end());
        HandOver.insert(HandOver.end(), other.HandOver.begin(), other.HandOver.end());
    }
};

void PrintRow(const char* what, int n, double ms, double target)
{
    std::printf("  %-8s %2d: %8.1f ms  %+6.1f ms  %.3fx\n", what, n, ms, ms - target, ms / target);
}

void Summary(const char* what, const std::vector<double>& values, double target)
{
    if (values.empty()) {
        std::printf("  %s: nothing measured\n", what);
        return;
    }
    double worst = 0;
    for (double v : values)
        worst = std::max(worst, std::abs(v - target));
    if (target > 0)
        std::printf("  %s: median %.1f ms against %.0f ms (%.3fx), furthest %.1f ms off\n", what, Median(values), target,
            Median(values) / target, worst);
    else
        std::printf("  %s: median %+.1f ms, furthest %.1f ms off\n", what, Median(values), worst);
}

// Plays Container in a new player window until Pictures pictures were drawn after the first
// one of the show (which comes with going full screen and sets the schedule); Screensaver as
// the screensaver plays it (looping, with the gap).
TFigures Play(const QString& folder, const QString& temp, const QString& container, int pictures, bool screensaver)
{
    TFigures figures;
    TFSlideShow window(folder, temp);
    window.CursorPosition = [] { return QPoint(100, 100); }; // the mouse never moves
    const double period = PlayerSettings::DisplayTime(folder) * 1000.0 + (screensaver ? 500 : 0);
    TDrawnClock clock;
    qApp->installEventFilter(&clock);
    QEventLoop loop;
    // The show's schedule is read from its own first step: that picture is handed to the card
    // at its time, one period after the show started. The show's first picture is drawn once
    // the window is full screen and the picture fitted to it.
    int drawn = -1, handedCount = -1;
    double anchor = -1, firstDrawn = -1, lastDrawn = -1, handed = -1, emptied = -1;
    clock.Drawn = [&](double at) {
        if (++drawn == 0) {
            firstDrawn = at;
        } else {
            const double length = (screensaver ? emptied : at) - lastDrawn;
            if (drawn == 1)
                figures.FirstLength = length;
            else
                figures.Lengths.push_back(length);
            if (screensaver && drawn > 1)
                figures.Gaps.push_back(at - emptied); // the gap after the picture of Length
            figures.Late.push_back(at - (anchor + drawn * period));
            figures.HandOver.push_back(at - handed);
        }
        lastDrawn = at;
        if (drawn >= pictures)
            loop.quit();
    };
    QObject::connect(&window, &TFSlideShow::PictureChanged, &window, [&](int index) {
        if (!window.Playing())
            return;
        if (index < 0) {
            emptied = NowMs();
            return;
        }
        handed = NowMs();
        if (++handedCount == 1)
            anchor = handed - period;
        clock.Expect();
    });
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &window, [&] {
        window.Start({ container, screensaver });
        if (!screensaver)
            window.Play();
    });
    // A show that stops drawing ends the measurement rather than the bench.
    QTimer::singleShot(int((pictures + 2) * period * 3) + 30000, &loop, &QEventLoop::quit);
    loop.exec();
    figures.FirstLate = firstDrawn - anchor;
    qApp->removeEventFilter(&clock);
    window.close();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QString corpus;
    int count = 8, seconds = 1, rounds = 2;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--count" && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (a == "--time" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else
            corpus = a;
    }
    if (corpus.isEmpty() || count < 2 || seconds < 1 || seconds > 60 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_player_timing CORPUS [--count N>=2] [--time 1..60] [--rounds N]\n");
        return 2;
    }

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // A screen of the size the show usually fills.
        const QString config = work.filePath("screen.json");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)
            || f.write(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBpp":32,"dpr":1}]})")
                <= 0)
            return 1;
        f.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    }
    QApplication app(argc, argv);
    Res::InstallStringTable(&Res::PlayerStringTable());

    const QStringList camera = CameraPhotos(corpus);
    if (camera.isEmpty())
        return 1;
    QList<TSlideSource> sources;
    for (int i = 0; i < count; ++i)
        sources.append({ camera[i % camera.size()], {} });
    const QString container = work.filePath("timing.SHW");
    try {
        CreateSlideshow(container, sources);
    } catch (const TInOutError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const QString folder = work.filePath("program");
    const QString temp = work.filePath("pictures");
    QDir().mkpath(folder);
    QDir().mkpath(temp);
    PlayerSettings::SetDisplayTime(folder, seconds);

    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    const QSize photo = QImageReader(camera[0]).size();
    std::printf("player timing: %d photos of %dx%d (from %s), display time %d s, screen %dx%d on %s, %d processors\n",
        count, photo.width(), photo.height(), qPrintable(corpus), seconds, screen.width(), screen.height(),
        qPrintable(QGuiApplication::platformName()), QThread::idealThreadCount());
    const double display = seconds * 1000.0;

    TFigures show, saver;
    for (int round = 0; round < rounds; ++round) {
        // A normal show ends at its last picture; the screensaver's goes round again.
        show.Add(Play(folder, temp, container, count - 1, false));
        saver.Add(Play(folder, temp, container, count, true));
    }

    const auto print = [display](const char* title, const TFigures& f, bool screensaver) {
        std::printf("%s\n", title);
        for (size_t i = 0; i < f.Lengths.size(); ++i) {
            PrintRow(screensaver ? "picture" : "slide", int(i + 2), f.Lengths[i], display);
            if (screensaver)
                PrintRow("gap", int(i + 2), f.Gaps[i], 500);
        }
        Summary(screensaver ? "pictures" : "slides", f.Lengths, display);
        if (screensaver)
            Summary("gaps", f.Gaps, 500);
        Summary("late", f.Late, 0);
        std::printf("  first picture of a show: drawn %.1f ms after the show started, shown %.1f ms (median)\n",
            Median(f.FirstLates), Median(f.FirstLengths));
    };
    print("show: each slide from its picture drawn to the next one drawn", show, false);
    print("screensaver: each picture from drawn to emptied, the gap from emptied to the next drawn", saver, true);
    std::vector<double> handOver = show.HandOver;
    handOver.insert(handOver.end(), saver.HandOver.begin(), saver.HandOver.end());
    std::printf("  handed to the card until drawn: median %.1f ms, longest %.1f ms\n", Median(handOver),
        handOver.empty() ? 0.0 : *std::max_element(handOver.begin(), handOver.end()));
    std::printf("target: every picture drawn within 20 ms of its time\n");
    return 0;
}

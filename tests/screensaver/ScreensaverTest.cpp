/*
 * Tests the screen saver from its command line to its windows: which mode the arguments select,
 * when the player is started in place of the photo show, how that show loads, sizes, paces and
 * ends, and how the settings window closes. The tests hand over their photo list or slideshow
 * through the handshake settings, as the editor would, and the program's own functions read it
 * back. Ticks and beats are mostly called by hand with the timer stopped, so the photo on show
 * depends on the number of calls and not on the speed of the machine.
 */
#include "widgets/ButtonPanel.h"
#include "common/ResourceText.h"
#include "common/IniFile.h"
#include "imaging/PictureLoader.h"
#include "platform/InstanceGuard.h"
#include "platform/SystemLocations.h"
#include "screensaver/ConfigForm.h"
#include "screensaver/SaverArguments.h"
#include "screensaver/ScreenForm.h"
#include "screensaver/Screensaver.h"
#include "slideshow/Handshake.h"
#include "slideshow/PictureList.h"
#include "slideshow/ShowClock.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// Installs the saver's texts for as long as it lives. The destructor puts back the editor's table,
// not whichever was there before. Declare it ahead of the windows in a test, so that they are
// destroyed while their texts are still installed.
struct TSaverTexts {
    TSaverTexts() { Res::InstallStringTable(&Res::ScreensaverStringTable()); }
    ~TSaverTexts() { Res::InstallStringTable(&Res::EditorStringTable()); }
};

// Makes the folder as well, so a caller can write the file at once.
QString Ini()
{
    QDir().mkpath(SystemLocations::WindowsDir());
    return SystemLocations::WindowsDir() + "/QUILMERE.INI";
}

// Without the file there is no photo list from an earlier test. A file that is already missing is
// no error, so the result is ignored.
void ClearHandshake()
{
    QFile::remove(Ini());
}

// The position inside the window stays at 10, 10 and just the global one varies, so a show that
// judged movement by the local position would see none. sendEvent delivers at once, without the
// event loop.
void SendMouseMove(QWidget* window, QPoint global)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
}

} // namespace

TEST(SaverArguments, Table)
{
    struct TCase {
        QStringList Arguments;
        QString Environment;
        TSaverMode Mode;
        quint64 Window;
    };
    // What cannot be understood ends in smConfig with window 0, such as a switch without its
    // number or with three dashes. A window given by switch wins over the root switch and over the
    // environment. Numbers may be decimal or hexadecimal: 0x400001 is 4194305, and 0x2c00007 is
    // 46137351.
    const TCase cases[] = {
        {{"/S"}, "", smSaver, 0},
        {{"/s"}, "", smSaver, 0},
        {{"/P", "1234"}, "", smPreview, 1234},
        {{"/p", "77"}, "", smPreview, 77},
        {{"/P"}, "", smConfig, 0},
        {{"/P", "x"}, "", smConfig, 0},
        {{"-s"}, "", smConfig, 0},
        {{"/c:1234"}, "", smConfig, 0},
        {{"/C"}, "", smConfig, 0},
        {{}, "", smConfig, 0},
        {{"-root"}, "", smXRoot, 0},
        {{"-root"}, "0x2c00007", smXRoot, 0x2c00007},
        {{"-window-id", "0x400001"}, "", smXWindow, 0x400001},
        {{"-window-id", "4194305"}, "", smXWindow, 4194305},
        {{"-window-id"}, "", smConfig, 0},
        // XScreenSaver 6 and its settings window's preview spell the switches with two dashes.
        {{"--root"}, "", smXRoot, 0},
        {{"--root"}, "0x2c00007", smXRoot, 0x2c00007},
        {{"--root"}, "46137351", smXRoot, 46137351},
        {{"--root", "--window-id", "0x400001"}, "", smXWindow, 0x400001},
        {{"--window-id", "4194305"}, "0x2c00007", smXWindow, 4194305},
        {{"--window-id=0x400001"}, "", smXWindow, 0x400001},
        {{"-window-id=77"}, "", smXWindow, 77},
        {{"--window-id"}, "", smConfig, 0},
        {{"---root"}, "", smConfig, 0},
        {{"-window-id", "none"}, "", smConfig, 0},
    };
    for (const TCase& c : cases) {
        const TSaverArguments parsed = ParseSaverArguments(c.Arguments, c.Environment);
        EXPECT_EQ(parsed.Mode, c.Mode) << c.Arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.Window, c.Window) << c.Arguments.join(' ').toStdString();
    }
}

TEST(Screensaver, StartsThePlayerOnTheChosenSlideshowOnlyWhenNoneRuns)
{
    TSandbox box;
    ClearHandshake();
    // A plain text file will do as the player, since it is not run: the cases just ask for the
    // decision, and RunScreensaver gets a function that records the start.
    const QString player = WriteFile(box.Path("opt/Reelvane"), "program");
    // The space in the name shows that the path reaches the player as one argument.
    const QString show = box.Path("shows/My show.SHW");
    QDir().mkpath(box.Path("shows"));
    ASSERT_TRUE(CreateSlideshow(show, {{MakeTestPhoto(box.Path("photos/a.jpg"), 40, 30), {}}}));
    // Files the player could not show: it would say so and leave an empty screen.
    const QString notAShow = WriteFile(box.Path("shows/notes.SHW"), "not a slideshow");
    // Begins like the real slideshow but breaks off ten bytes after the length of the directory,
    // so a look at the start of the file alone would not find the damage.
    const QString damaged = WriteFile(box.Path("shows/damaged.SHW"), ReadFile(show).left(Slide::DirectorySize + 10));

    struct TCase {
        const char* Name;
        QString Program, Filename;
        const char* Holding; // a guard held meanwhile
        TSaverStep Step;
    };
    // A running player or photo show is met with its own step, although program and slideshow are
    // both usable. When either of these is missing or unusable, the saver falls back to its photo
    // show.
    const TCase cases[] = {
        {"both set", player, show, nullptr, ssStartPlayer},
        {"player running", player, show, PlayerGuard, ssPlayerRuns},
        {"photo show running", player, show, PhotoShowGuard, ssEnd},
        {"no program", "", show, nullptr, ssPhotoShow},
        {"program missing", box.Path("opt/gone"), show, nullptr, ssPhotoShow},
        {"slideshow missing", player, box.Path("gone.SHW"), nullptr, ssPhotoShow},
        {"slideshow a folder", player, box.Path("shows"), nullptr, ssPhotoShow},
        {"slideshow unreadable", player, notAShow, nullptr, ssPhotoShow},
        {"slideshow damaged", player, damaged, nullptr, ssPhotoShow},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(Handshake::WriteSaverSlideshow(c.Program, c.Filename));
        // Destroyed at the end of each row, so that a guard held for one row is not carried into
        // the next, which may expect that nothing runs.
        std::unique_ptr<TInstanceGuard> held;
        if (c.Holding) {
            held = std::make_unique<TInstanceGuard>(c.Holding);
            ASSERT_TRUE(held->Hold());
        }
        TPlayerStart start;
        EXPECT_EQ(DecideSaverStep(&start), c.Step) << c.Name;
        // The start data is checked for this step alone; for the others its content is not relied
        // on.
        if (c.Step == ssStartPlayer) {
            EXPECT_EQ(start.Program, player);
            EXPECT_EQ(start.Arguments, QStringList({show, "S"}));
            EXPECT_EQ(start.WorkDir, box.Path("opt/"));
        }
    }

    // "/S" hands the slideshow to the player and ends.
    ASSERT_TRUE(Handshake::WriteSaverSlideshow(player, show));
    // Collects the program, the arguments and the folder in one list. Exactly four entries are
    // expected, so a second start would fail the comparison.
    QStringList started;
    const int code = RunScreensaver({smSaver, 0}, [&](const QString& program, const QStringList& arguments, const QString& dir) {
        started << program << arguments << dir;
        return true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(started, QStringList({player, show, "S", box.Path("opt/")}));
}

// Beats of the photo show's clock, driven by hand: its timer never runs here.
static void Beats(TScrnFrm& show, int n)
{
    // The timer is stopped before each beat and after the last, in case a beat has started it
    // again: one tick of its own would shift the counts the tests rely on.
    for (int i = 0; i < n; ++i) {
        show.ShowTimer()->stop();
        show.tmrShowTimerTimer();
    }
    show.ShowTimer()->stop();
}

TEST(PhotoShow, ShowsEachPhotoInTurnAndTheLogoForAMissingOne)
{
    TSandbox box;
    TSaverTexts texts;
    ClearHandshake();
    const QString one = MakeTestPhoto(box.Path("p/one.jpg"), 64, 48);
    // The comma in the name checks that the list is split at the quotes and not at each comma.
    const QString two = MakeTestPhoto(box.Path("p/two, with comma.jpg"), 32, 32);
    const QString three = MakeTestPhoto(box.Path("p/three.bmp"), 20, 40);
    // As the editor writes it: every item quoted, the reader takes the outer pair away.
    ASSERT_TRUE(Handshake::WritePhotoList("\"" + one + "\",\"" + two + "\",\"" + three + "\""));
    // Deleted after the list was written, so the name stays in Photos() and its turn comes, but
    // the logo is shown in its place.
    ASSERT_TRUE(QFile::remove(two));

    TScrnFrm show;
    show.resize(800, 600);
    show.ReadPhotoList();
    EXPECT_EQ(show.Photos(), QStringList({one, two, three}));
    EXPECT_EQ(show.Clock()->DisplayTime(), 6000);
    EXPECT_EQ(show.Clock()->Gap(), 500);
    // Five steps for three photos, to see the show begin again after the last and meet the missing
    // one a second time.
    const QString expected[] = {one, "logo", three, one, "logo"};
    show.tmrTickTimer();
    for (int i = 0; i < int(std::size(expected)); ++i) {
        SCOPED_TRACE(i);
        show.WaitForPhoto();
        EXPECT_EQ(show.Shown(), expected[i]);
        EXPECT_FALSE(show.Clock()->InGap()) << "the pause follows every photo";
        // The photo for 6000 ms, then 500 ms with the photo still shown, then the next one.
        Beats(show, 119);
        EXPECT_FALSE(show.Clock()->InGap());
        Beats(show, 1);
        EXPECT_TRUE(show.Clock()->InGap());
        // Nine beats are 450 ms of the 500 ms pause, so the photo must still be there.
        Beats(show, 9);
        EXPECT_EQ(show.Shown(), expected[i]);
        EXPECT_FALSE(show.Picture()->Picture().isNull());
        // The tenth beat ends the pause and moves on to the next photo, which WaitForPhoto awaits
        // at the top of the loop.
        Beats(show, 1);
    }

    ClearHandshake();
    show.ReadPhotoList();
    show.tmrTickTimer();
    // Checked without WaitForPhoto: with no photo in the list there is nothing to load, and the
    // logo must be there right after the tick.
    EXPECT_EQ(show.Shown(), "logo") << "an empty list shows the logo";
}

// A compositor that does not activate the new window (headless Wayland never does): the show
// still shows the editor's photos, not only the logo.
TEST(PhotoShow, ShowsThePhotosWithoutBeingActivated)
{
    TSandbox box;
    TSaverTexts texts;
    ClearHandshake();
    const QString one = MakeTestPhoto(box.Path("p/one.jpg"), 64, 48);
    ASSERT_TRUE(Handshake::WritePhotoList("\"" + one + "\""));
    TScrnFrm show;
    show.resize(800, 600);
    show.show(); // no event is handled yet: the window is shown, not activated
    // The case is worth something only while the window is inactive, so the test stops here if it
    // was activated after all.
    ASSERT_FALSE(show.isActiveWindow());
    // ReadPhotoList is not called in this test, so showing the window must have read the list.
    EXPECT_EQ(show.Photos(), QStringList({one}));
    EXPECT_TRUE(show.ShowTimer()->isActive());
    // From here the test ticks by hand, and a beat of the real timer must not come in between.
    show.ShowTimer()->stop();
    show.tmrTickTimer();
    show.WaitForPhoto();
    EXPECT_EQ(show.Shown(), one);
    show.close();
    ClearHandshake();
}

TEST(PhotoShow, LargePhotosShrinkInStepsToTheScreenSmallOnesKeepTheirSize)
{
    TSandbox box;
    TSaverTexts texts;
    ClearHandshake();
    // A temporary window, asked just for the area, which has to be known before a photo of nearly
    // twice its size can be made.
    const QSize area = TScrnFrm().ShowArea();
    const QString large = MakeTestPhoto(box.Path("large.jpg"), area.width() * 2 - 48, area.height() * 2 - 36);
    const QString small = MakeTestPhoto(box.Path("small.jpg"), 40, 30);
    // This text lacks the outer pair of quotes that the other tests write, and both photos must
    // still be found.
    ASSERT_TRUE(Handshake::WritePhotoList(large + "\",\"" + small));
    TScrnFrm show;
    show.resize(area);
    show.ReadPhotoList();
    show.tmrTickTimer();
    show.WaitForPhoto();
    // 0.99 steps of both sides, truncated, until both fit.
    int w = area.width() * 2 - 48, h = area.height() * 2 - 36;
    // Rounding down at every step adds up, so one single factor would give another size. For an
    // area 1920 wide the width goes 3792, 3754, 3716, 3678 and so on. Both sides shrink together
    // until the longer-lasting one fits as well.
    while (w > area.width() || h > area.height()) {
        w = int(w * 0.99L);
        h = int(h * 0.99L);
    }
    EXPECT_EQ(show.Picture()->size(), QSize(w, h));
    EXPECT_EQ(show.Picture()->geometry().center(), show.rect().center());
    // The second tick goes on to the small photo, which must not be enlarged to fill the window.
    show.tmrTickTimer();
    show.WaitForPhoto();
    EXPECT_EQ(show.Picture()->size(), QSize(40, 30));
}

// The photo show never decodes on its window's thread: a tick asks the picture loader for the
// photo, the one before staying until it has come. It comes as a copy of the size it is drawn
// at, so no paint scales it, and its time begins when it is shown.
TEST(PhotoShow, PhotosComeFromTheLoaderAtTheSizeTheyAreDrawn)
{
    TSandbox box;
    TSaverTexts texts;
    ClearHandshake();
    const QSize area = TScrnFrm().ShowArea();
    const QString large = MakeTestPhoto(box.Path("large.jpg"), area.width() * 2, area.height() * 2);
    ASSERT_TRUE(WriteIniValue(Ini(), "config", "files", "\"" + large + "\""));
    TScrnFrm show;
    show.resize(area);
    show.ReadPhotoList();
    show.tmrTickTimer();
    // No event has been handled since the tick, so the photo could be on show already only if the
    // tick itself had decoded it.
    EXPECT_NE(show.Shown(), large) << "decoded on the window's thread";
    EXPECT_GT(TPictureLoader::Shared().Pending(), 0) << "no request to the picture loader";
    // These beats pass while the photo is still being loaded. The elapsed time of 0 checked below
    // shows that they are not taken off its 6000 ms.
    Beats(show, 3);
    // Waiting runs the event loop, so that the loaded photo can reach the window. The beat timer
    // was stopped by Beats.
    ASSERT_TRUE(QTest::qWaitFor([&] { return show.Shown() == large; }, 20000));
    EXPECT_EQ(show.Picture()->Picture().size(), show.Picture()->size()) << "scaled by each paint";
    EXPECT_EQ(show.Clock()->Elapsed(), 0) << "its time began before it was shown";
    ClearHandshake();
}

TEST(PhotoShow, EndsOnAKeyOrAMouseMoveBeyond50PixelsButNotOnAClick)
{
    TSaverTexts texts;
    struct TCase {
        const char* Name;
        std::function<void(QWidget*, QPoint)> Do;
        bool Ends;
    };
    // Each axis is measured on its own: 50 down and 50 left is about 71 pixels in a straight line
    // and still does not end the show, while 51 along one axis does. Shift alone counts as a key.
    // The click is made at the start point, so that it brings no movement with it.
    const TCase cases[] = {
        {"50 right", [](QWidget* w, QPoint s) { SendMouseMove(w, s + QPoint(50, 0)); }, false},
        {"50 down and left", [](QWidget* w, QPoint s) { SendMouseMove(w, s + QPoint(-50, 50)); }, false},
        {"51 right", [](QWidget* w, QPoint s) { SendMouseMove(w, s + QPoint(51, 0)); }, true},
        {"51 up", [](QWidget* w, QPoint s) { SendMouseMove(w, s + QPoint(0, -51)); }, true},
        {"a key", [](QWidget* w, QPoint) { QTest::keyClick(w, Qt::Key_Shift); }, true},
        {"a click", [](QWidget* w, QPoint s) { QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFromGlobal(s)); }, false},
    };
    for (const TCase& c : cases) {
        TScrnFrm show;
        const QPoint start(400, 300);
        // Replaces the real pointer position, which differs from machine to machine, with a fixed
        // one. It is set before the window is shown, so that the show measures from this point.
        show.CursorPosition = [start] { return start; };
        show.resize(800, 600);
        show.show();
        ASSERT_TRUE(show.isVisible());
        c.Do(&show, start);
        EXPECT_EQ(!show.isVisible(), c.Ends) << c.Name;
    }
}

TEST(PhotoShow, DrawingIntoAnotherWindowWatchesNoInput)
{
    TSaverTexts texts;
    TScrnFrm show;
    // Set before the window is shown, so that it is embedded from the start.
    show.SetEmbedded(true);
    show.CursorPosition = [] { return QPoint(0, 0); };
    show.resize(320, 240);
    show.show();
    QTest::keyClick(&show, Qt::Key_A);
    // 300 pixels from the start point on both axes, far beyond the 50 that end an ordinary show.
    SendMouseMove(&show, QPoint(300, 300));
    EXPECT_TRUE(show.isVisible());
    // When embedded, the area to draw in is the window's own size and not the screen's.
    EXPECT_EQ(show.ShowArea(), QSize(320, 240));
}

TEST(ConfigWindow, ClosesOnOkAndOnAnyKey)
{
    TSaverTexts texts;
    {
        TCfgFrm config;
        config.show();
        EXPECT_EQ(config.windowTitle().toStdString(), "Configuratie");
        // The picture has a margin of 5 pixels on each side, so the window is 10 larger in both
        // directions and the picture begins at 5, 5.
        EXPECT_EQ(config.size(), config.imgProgram->size() + QSize(10, 10));
        EXPECT_EQ(config.imgProgram->pos(), QPoint(5, 5));
        config.btnOK->Click();
        EXPECT_FALSE(config.isVisible());
    }
    {
        // A second window, because the first has been closed by its button. X has no meaning of
        // its own here; it stands for an ordinary key.
        TCfgFrm config;
        config.show();
        QTest::keyClick(&config, Qt::Key_X);
        EXPECT_FALSE(config.isVisible());
    }
}

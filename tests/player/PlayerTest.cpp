/*
 * Drives the player's window through whole sessions and checks what a user would see: picture,
 * position text, enabled commands, messages and files left on disk. TPlayer sets up the sandbox,
 * private folder, texts and window, and most tests open a generated container with its Start. The
 * show's clock is replaced by Beats, which calls the timer's handler by hand, so the timing is
 * counted and not waited for. Dialogs are answered through DialogDriver, whose answers must be
 * queued before the call that brings the dialog up. The settings tests work on a folder without a
 * window.
 */
#include "Fixtures.h"

#include "widgets/ButtonPanel.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/IniFile.h"
#include "widgets/HelpWindow.h"
#include "player/ImageScroller.h"
#include "player/Options.h"
#include "player/PlayerSettings.h"
#include "player/PrivateFolder.h"
#include "player/SlideShow.h"
#include "platform/SystemLocations.h"
#include "platform/UserDirs.h"
#include "slideshow/SoundOutput.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The player's window over a sandboxed program folder, with its private folder and a mouse
// that only moves when the test says so.
struct TPlayer {
    TSandbox Box;
    TPrivateFolder Folder {"Reelvane"};
    std::unique_ptr<TFSlideShow> Window;
    // Where the window believes the pointer to be; tests move the mouse by changing this value.
    QPoint Mouse {500, 400};

    TPlayer()
    {
        Res::InstallStringTable(&Res::PlayerStringTable());
        CreateMessageDialog();
    }
    ~TPlayer()
    {
        // The window has to go first. Members are destroyed after this body, so without the reset
        // the window would outlive the message dialog and the player's texts, both of which are
        // taken away below.
        Window.reset();
        DestroyMessageDialog();
        Res::InstallStringTable(&Res::EditorStringTable());
    }
    TFSlideShow& Make()
    {
        Window = std::make_unique<TFSlideShow>(Box.ProgramFolder(), Folder.Path());
        // The lambda holds this and reads Mouse at each call, so a later change of Mouse is seen
        // at once. It also means that a TPlayer must not be moved or copied while its window
        // lives.
        Window->CursorPosition = [this] { return Mouse; };
        Window->resize(800, 600);
        Window->show();
        return *Window;
    }
    TFSlideShow& Start(const QString& container, bool screensaver = false)
    {
        // Opens the slideshow without starting the show; a test calls Play for that.
        Make().Start({container, screensaver});
        return *Window;
    }
    // Beats of the show clock, driven by hand: the show timer itself never runs here. Before
    // each beat the picture asked for last has come, as it would while the timer runs.
    void Beats(int n)
    {
        for (int i = 0; i < n && Window; ++i) {
            Window->Scroller()->WaitForPicture();
            // The timer is stopped before the handler is called, and once more after the last
            // beat, as the handler or the show may have started it again. A real tick in between
            // would add a beat nobody counted.
            Window->ShowTimer()->stop();
            Window->tmrShowTimerTimer();
        }
        if (Window)
            Window->ShowTimer()->stop();
    }
    // The picture shown once the one asked for last has come from the loader.
    QSize Shown() const
    {
        Window->Scroller()->WaitForPicture();
        return Window->Scroller()->Card()->Picture().size();
    }
    // The name must be a known one: Action answers null for others, and the result is used
    // unchecked.
    bool Enabled(const char* action) const { return Window->Action(action)->isEnabled(); }
};

void Key(TFSlideShow& w, Qt::Key key, const QString& text = QString())
{
    QTest::keyClick(&w, key, Qt::NoModifier);
    Q_UNUSED(text);
}

} // namespace

// Only a capital S as the second argument turns on the screensaver mode; a small one or a longer
// word does not. The window number is taken in that mode alone, in hexadecimal (0x400001) or
// decimal (77), after one dash or two, and is 0 when it is absent or not a number.
TEST(PlayerArguments, Table)
{
    struct TCase {
        QStringList Arguments;
        QString Slideshow;
        bool Screensaver;
        // Stays 0 in the rows that leave it out, which means no window was given.
        quint64 Window = 0;
    };
    const TCase cases[] = {
        {{}, "", false},
        {{"/a/b.SHW"}, "/a/b.SHW", false},
        {{"/a/b.SHW", "S"}, "/a/b.SHW", true},
        {{"/a/b.SHW", "s"}, "/a/b.SHW", false},
        {{"/a/b.SHW", "SS"}, "/a/b.SHW", false},
        {{"/a/b.SHW", "S", "x"}, "/a/b.SHW", true},
        // A screensaver host's window, passed on by the screensaver.
        {{"/a/b.SHW", "S", "--window-id", "0x400001"}, "/a/b.SHW", true, 0x400001},
        {{"/a/b.SHW", "S", "-window-id", "77"}, "/a/b.SHW", true, 77},
        {{"/a/b.SHW", "S", "--window-id", "none"}, "/a/b.SHW", true, 0},
        {{"/a/b.SHW", "--window-id", "77"}, "/a/b.SHW", false, 0},
    };
    for (const TCase& c : cases) {
        const TPlayerArguments parsed = ParsePlayerArguments(c.Arguments);
        EXPECT_EQ(parsed.Slideshow, c.Slideshow) << c.Arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.Screensaver, c.Screensaver) << c.Arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.Window, c.Window) << c.Arguments.join(' ').toStdString();
    }
}

// The steps run in one window, each starting where the one before ended, so a row cannot be moved
// or taken out without checking those after it. Commands, top buttons, keys and actions are mixed
// to show that they all reach the same state.
TEST(Player, NavigatesWithCommandsButtonsAndKeys)
{
    TPlayer p;
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("nav.SHW"), 3, {1}));
    ASSERT_EQ(w.SlideshowPath(), p.Box.Path("nav.SHW"));
    EXPECT_EQ(w.PictureCount(), 3);
    EXPECT_EQ(w.PictureIndex(), 0);
    EXPECT_EQ(p.Shown(), PictureSize(0));

    struct TStep {
        std::function<void()> Do;
        int Index;
        const char* Position;
        // Back covers the first and previous commands, Forward the next and last ones: at the
        // first picture Back is false, at the last Forward is.
        bool Back, Forward;
    };
    QWidget* nextTop = w.findChild<QWidget*>("btnNextTop");
    QWidget* firstTop = w.findChild<QWidget*>("btnFirstTop");
    ASSERT_NE(nextTop, nullptr);
    // Going on from the last picture or back from the first stays put and does not wrap round: the
    // third row still expects index 2, the sixth still 0.
    const TStep steps[] = {
        {[&] { w.GoNext(); }, 1, "Slide 2 out of 3", true, true},
        {[&] { w.GoLast(); }, 2, "Slide 3 out of 3", true, false},
        {[&] { w.GoNext(); }, 2, "Slide 3 out of 3", true, false},
        {[&] { w.GoPrevious(); }, 1, "Slide 2 out of 3", true, true},
        {[&] { w.GoFirst(); }, 0, "Slide 1 out of 3", false, true},
        {[&] { w.GoPrevious(); }, 0, "Slide 1 out of 3", false, true},
        {[&] { static_cast<TButtonPanel*>(nextTop)->Click(); }, 1, "Slide 2 out of 3", true, true},
        {[&] { static_cast<TButtonPanel*>(firstTop)->Click(); }, 0, "Slide 1 out of 3", false, true},
        {[&] { Key(w, Qt::Key_End); }, 2, "Slide 3 out of 3", true, false},
        {[&] { Key(w, Qt::Key_Left); }, 1, "Slide 2 out of 3", true, true},
        {[&] { Key(w, Qt::Key_Home); }, 0, "Slide 1 out of 3", false, true},
        {[&] { Key(w, Qt::Key_Right); }, 1, "Slide 2 out of 3", true, true},
        {[&] { w.Action("actLast")->trigger(); }, 2, "Slide 3 out of 3", true, false},
        {[&] { w.Action("actPrior")->trigger(); }, 1, "Slide 2 out of 3", true, true},
        {[&] { w.Action("actFirst")->trigger(); }, 0, "Slide 1 out of 3", false, true},
        {[&] { w.Action("actNext")->trigger(); }, 1, "Slide 2 out of 3", true, true},
    };
    int n = 0;
    for (const TStep& s : steps) {
        s.Do();
        ++n;
        // The counter was raised after the step ran, so the messages count from 1: step 1 is the
        // first row.
        EXPECT_EQ(w.PictureIndex(), s.Index) << "step " << n;
        EXPECT_EQ(p.Shown(), PictureSize(s.Index)) << "step " << n;
        EXPECT_EQ(w.PositionText().toStdString(), s.Position) << "step " << n;
        EXPECT_EQ(p.Enabled("actFirst"), s.Back) << "step " << n;
        EXPECT_EQ(p.Enabled("actPrior"), s.Back) << "step " << n;
        EXPECT_EQ(p.Enabled("actNext"), s.Forward) << "step " << n;
        EXPECT_EQ(p.Enabled("actLast"), s.Forward) << "step " << n;
        EXPECT_EQ(w.findChild<QWidget*>("btnPreviousTop")->isEnabled(), s.Back) << "step " << n;
        EXPECT_EQ(w.findChild<QWidget*>("btnLastTop")->isEnabled(), s.Forward) << "step " << n;
    }
    // The picture with the sound holds it in memory; the others hold none.
    EXPECT_FALSE(w.Scroller()->Reader()->SoundData().isEmpty());
    // The steps ended at index 1, the picture given the sound. Index 0 has none, so going there
    // must leave the reader's sound data empty and not keep the old one.
    w.GoFirst();
    EXPECT_TRUE(w.Scroller()->Reader()->SoundData().isEmpty());
}

// A single picture is both first and last, so there is nowhere to go, yet it can still be played.
TEST(Player, OnePictureKeepsNextAndLastDisabledAndAShowEndsInTheWindow)
{
    TPlayer p;
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("one.SHW"), 1));
    EXPECT_FALSE(p.Enabled("actNext"));
    EXPECT_FALSE(p.Enabled("actLast"));
    EXPECT_TRUE(p.Enabled("actPlay"));
    w.Play();
    EXPECT_TRUE(w.Playing());
    EXPECT_TRUE(w.isFullScreen());
    // With no settings file the show uses 4 seconds: 80 beats of 50 ms, the 80th ends it.
    p.Beats(79);
    EXPECT_TRUE(w.Playing());
    // There is no picture after this one, so the beat that would bring the next ends the show
    // instead and the window is back with its picture.
    p.Beats(1);
    EXPECT_FALSE(w.Playing());
    EXPECT_FALSE(w.isFullScreen());
    EXPECT_EQ(w.PictureIndex(), 0);
    EXPECT_EQ(p.Shown(), PictureSize(0));
}

// The commands the bars offer and File > Exit run their commands when triggered, and each is
// enabled by its own state.
TEST(Player, PlayPauseStopAndExitRunFromTheirCommands)
{
    TPlayer p;
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("commands.SHW"), 3));
    w.show();
    const struct {
        const char* Command;
        // A paused show still counts as playing: after actPause both are true, and only actStop
        // clears Playing.
        bool Playing, Paused;
    } steps[] = {
        {"actPlay", true, false},
        {"actPause", true, true},
        {"actPlay", true, false},
        {"actStop", false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Command);
        QAction* action = w.Action(step.Command);
        ASSERT_NE(action, nullptr);
        // Each row relies on the one before to have enabled its command: Pause needs a running
        // show, and the second Play needs the pause.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(w.Playing(), step.Playing);
        EXPECT_EQ(w.Paused(), step.Paused);
        // A command is disabled by its own effect, since playing cannot be started twice nor a
        // paused show paused again.
        EXPECT_FALSE(action->isEnabled());
    }
    // An unknown name gives null and no failure, which is why the loop above checks the pointer
    // before using it.
    EXPECT_EQ(w.Action("actNoSuchCommand"), nullptr);
    w.Action("actExit")->trigger();
    EXPECT_FALSE(w.isVisible());
}

TEST(Player, DisplayTimeStepsThePicturesAndPauseHoldsThem)
{
    TPlayer p;
    // One second is the shortest display time the settings accept, and keeps a picture to 20 beats
    // of 50 ms.
    ASSERT_TRUE(PlayerSettings::SetDisplayTime(p.Box.ProgramFolder(), 1));
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("time.SHW"), 3));
    EXPECT_EQ(w.DisplayTime(), 1);
    // Moves away from the first picture, so that the index 0 expected after Play shows that Play
    // went back to it.
    w.GoLast();
    w.Play();
    // Play starts at the first picture.
    EXPECT_EQ(w.PictureIndex(), 0);
    // The bar counts beats down: 1000 ms / 50 ms gives 20, after 19 beats it stands at 1, and the
    // 20th fills it again for the next picture.
    EXPECT_EQ(w.ProgressBar()->maximum(), 20);
    EXPECT_EQ(w.ProgressBar()->value(), 20);
    EXPECT_FALSE(p.Enabled("actPlay"));
    EXPECT_TRUE(p.Enabled("actPause"));
    EXPECT_TRUE(p.Enabled("actStop"));
    // A picture is shown for the display time: the 20th beat of 50 ms brings the next.
    p.Beats(19);
    EXPECT_EQ(w.PictureIndex(), 0);
    EXPECT_EQ(w.ProgressBar()->value(), 1);
    p.Beats(1);
    EXPECT_EQ(w.PictureIndex(), 1);
    EXPECT_EQ(w.ProgressBar()->value(), 20);
    EXPECT_EQ(w.PositionText().toStdString(), "Slide 2 out of 3");

    // While playing the navigation keys do nothing.
    Key(w, Qt::Key_Right);
    EXPECT_EQ(w.PictureIndex(), 1);

    w.Pause();
    EXPECT_TRUE(w.Paused());
    // Pausing keeps the screen; it is Stop that returns to the window.
    EXPECT_TRUE(w.isFullScreen());
    EXPECT_TRUE(p.Enabled("actPlay"));
    EXPECT_FALSE(p.Enabled("actPause"));
    EXPECT_FALSE(w.ShowTimer()->isActive());
    // Play resumes at the same picture.
    w.Play();
    EXPECT_FALSE(w.Paused());
    EXPECT_EQ(w.PictureIndex(), 1);
    // Play gives the picture its full time, so it takes 20 beats to reach the last one.
    p.Beats(20);
    EXPECT_EQ(w.PictureIndex(), 2);

    w.Stop();
    EXPECT_FALSE(w.Playing());
    EXPECT_FALSE(w.isFullScreen());
    EXPECT_FALSE(w.FloatingBar()->isVisible());
    // The window shows where the show stopped: the picture, its position and the navigation agree.
    w.Scroller()->WaitForPicture();
    EXPECT_TRUE(w.Scroller()->Card()->HasPicture());
    EXPECT_EQ(w.PictureIndex(), 2);
    EXPECT_EQ(p.Shown(), PictureSize(2));
    EXPECT_EQ(w.PositionText().toStdString(), "Slide 3 out of 3");
    EXPECT_TRUE(p.Enabled("actPrior"));
    // Index 2 is the last of three, so only the way back is open.
    EXPECT_FALSE(p.Enabled("actNext"));
}

// A picture not ready at its step (the show's first, decoded as the show starts) holds the show
// until it is shown, and its time begins then.
TEST(Player, APictureStillBeingDecodedHoldsTheShowAndItsTimeBeginsWhenShown)
{
    TPlayer p;
    ASSERT_TRUE(PlayerSettings::SetDisplayTime(p.Box.ProgramFolder(), 1));
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("late.SHW"), 3));
    w.Play();
    // The case holds only while the decoding is still under way; were the picture already there,
    // the beats below would count as normal ones.
    ASSERT_TRUE(w.Scroller()->PictureLoading());
    // Beats while the picture has not come yet.
    for (int i = 0; i < 40; ++i) {
        // The handler is called directly because Beats would first wait for the picture. The 40
        // beats are twice the picture's 20, so a show that did not hold would have left picture 0.
        w.ShowTimer()->stop();
        w.tmrShowTimerTimer();
    }
    w.ShowTimer()->stop();
    EXPECT_EQ(w.PictureIndex(), 0) << "the show went on without its picture";
    w.Scroller()->WaitForPicture();
    EXPECT_TRUE(w.Scroller()->Card()->HasPicture());
    // The bar is still full after the 40 beats, which shows that none of them was taken off the
    // picture's time.
    EXPECT_EQ(w.ProgressBar()->value(), 20) << "its time began before it was shown";
    p.Beats(19);
    EXPECT_EQ(w.PictureIndex(), 0);
    // From the moment it is shown the picture has its usual 20 beats: 19 leave it there and this
    // one brings the next.
    p.Beats(1);
    EXPECT_EQ(w.PictureIndex(), 1);
}

// Escape leaves the full-screen show for the window, as Stop does.
TEST(Player, EscapeLeavesTheFullScreenShow)
{
    TPlayer p;
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("escape.SHW"), 2));
    w.Play();
    ASSERT_TRUE(w.isFullScreen());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.Playing());
    EXPECT_FALSE(w.isFullScreen());
    EXPECT_FALSE(w.FloatingBar()->isVisible());
    // The window's position text is back with the picture the show was at when the key was
    // pressed.
    EXPECT_EQ(w.PositionText().toStdString(), "Slide 1 out of 2");
    w.Scroller()->WaitForPicture();
    EXPECT_TRUE(w.Scroller()->Card()->HasPicture());
}

// The most frequent colour of Image's pixels that are not Background (and not see-through).
QColor MainColour(const QImage& image, QColor background = QColor())
{
    // Counts the fully opaque pixels by colour and picks the largest count. Converting to ARGB32
    // first gives one pixel layout whatever the image came as.
    QHash<QRgb, int> count;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            // Half see-through pixels, such as smoothed edges, are left out because their colour
            // is a blend. An invalid background, the default, excludes no colour.
            if (qAlpha(c) == 255 && (!background.isValid() || QColor(c) != background))
                ++count[c];
        }
    QRgb best = 0;
    int most = 0;
    for (auto it = count.begin(); it != count.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    // With nothing counted the answer is an invalid colour, which callers test with isValid before
    // they compare it.
    return most > 0 ? QColor(best) : QColor();
}

// "ERROR" for a picture that cannot be shown stands out from every background colour.
TEST(Player, TheErrorTextIsVisibleOnEveryBackground)
{
    // Background indexes run from 0 to 15; this is a choice of them that includes both ends, each
    // with a new player.
    for (int index : {0, 4, 7, 8, 11, 15}) {
        SCOPED_TRACE(index);
        TPlayer p;
        PlayerSettings::SetBackgroundIndex(p.Box.ProgramFolder(), index);
        const QString folder = p.Box.Path("sources");
        const QString container = p.Box.Path("damaged.SHW");
        // The damaged picture comes first, so it is the one in view after Start; the good one
        // behind it makes the container worth opening.
        ASSERT_TRUE(CreateSlideshow(container, {{WriteFile(folder + "/broken.jpg", "\xFF\xD8 not really a picture"), {}},
                                                   {MakeTestPhoto(folder + "/b.jpg", 40, 30), {}}}));
        TFSlideShow& w = p.Start(container);
        TSlideCard* card = w.Scroller()->Card();
        w.Scroller()->WaitForPicture();
        ASSERT_EQ(card->ImageText().toStdString(), "ERROR");
        // The settings keep colours as 0x00BBGGRR, so red is the lowest byte: 0xFF0000 becomes red
        // 0, green 0, blue 255.
        const QColor background = QColor::fromRgb(PlayerSettings::BackgroundColor(index) & 0xFF,
            (PlayerSettings::BackgroundColor(index) >> 8) & 0xFF, (PlayerSettings::BackgroundColor(index) >> 16) & 0xFF);
        const QImage shown = card->InnerPanel()->grab().toImage();
        // With the background's own colour left out, the most frequent colour that remains is the
        // text's. Lightness runs from 0 to 255, so the gap of more than 100 asked for below is a
        // wide one.
        const QColor text = MainColour(shown, background);
        ASSERT_TRUE(text.isValid()) << "nothing but the background is drawn";
        // Far from the background in lightness, whatever the colour.
        EXPECT_GT(std::abs(text.lightness() - background.lightness()), 100)
            << text.name().toStdString() << " on " << background.name().toStdString();
    }
}

// A disabled image button looks disabled: its picture is grey, an enabled one's is not.
TEST(Player, DisabledImageButtonsLookDisabled)
{
    TPlayer p;
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("buttons.SHW"), 3));
    // Judges a button by the picture it draws and not by its state, so the two can be compared
    // below.
    const auto looksEnabled = [&](const char* name) {
        auto* button = w.findChild<TImageButtonPanel*>(name);
        EXPECT_NE(button, nullptr) << name;
        // ASSERT_NE cannot be used in a lambda that returns a value, so the failure is recorded
        // above and the null button is left here.
        if (!button)
            return false;
        const QColor c = MainColour(button->Picture().toImage());
        EXPECT_TRUE(c.isValid()) << name;
        // Saturation runs from 0 to 255; the limit of 60 leaves room for a grey with a slight
        // tint.
        return c.saturation() > 60; // grey has none
    };
    struct TCase {
        std::function<void()> Do;
        bool Back, Forward;
    };
    const TCase cases[] = {
        {[&] { w.GoFirst(); }, false, true},
        {[&] { w.GoNext(); }, true, true},
        {[&] { w.GoLast(); }, true, false},
        {[&] { w.GoFirst(); }, false, true},
    };
    for (const TCase& c : cases) {
        c.Do();
        // Brings the commands and their buttons up to date at once, without waiting for the event
        // loop to do it.
        w.UpdateActions();
        for (const char* name : {"btnFirstTop", "btnPreviousTop"}) {
            // The state and the look are checked against the same flag. At the last picture, for
            // example, Back is true and Forward false, so the first two buttons must be coloured
            // and the next two grey.
            EXPECT_EQ(w.findChild<QWidget*>(name)->isEnabled(), c.Back) << name;
            EXPECT_EQ(looksEnabled(name), c.Back) << name << " at " << w.PictureIndex();
        }
        for (const char* name : {"btnNextTop", "btnLastTop"}) {
            EXPECT_EQ(w.findChild<QWidget*>(name)->isEnabled(), c.Forward) << name;
            EXPECT_EQ(looksEnabled(name), c.Forward) << name << " at " << w.PictureIndex();
        }
        // Playing is possible from any picture, so this button must keep its colour in all rows.
        EXPECT_TRUE(looksEnabled("btnPlayTop"));
    }
}

TEST(Player, ShowWaitsForThePicturesSoundToEnd)
{
    TPlayer p;
    ASSERT_TRUE(PlayerSettings::SetDisplayTime(p.Box.ProgramFolder(), 1));
    // The sound belongs to picture 0 and lasts 200 ms in real time, while the beats are counted by
    // hand and may pass faster. So the 20 beats can be over while the sound still plays.
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("sound.SHW"), 2, {0}));
    w.Play();
    ASSERT_FALSE(w.Scroller()->Reader()->SoundData().isEmpty());
    // Whether a sound plays depends on the machine's audio; while one does, the next picture waits.
    p.Beats(20);
    if (w.Scroller()->Reader()->IsSoundPlaying()) {
        EXPECT_EQ(w.PictureIndex(), 0);
    } else {
        EXPECT_EQ(w.PictureIndex(), 1);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Scroller()->Reader()->IsSoundPlaying(); }, 10000));
    // If the sound held the show, this beat takes it to picture 1. If no sound played, picture 1
    // came at the 20th beat and one more beat of its 20 does not move it on.
    p.Beats(1);
    EXPECT_EQ(w.PictureIndex(), 1);
}

// What the player asks of its sound output.
struct TSoundLog {
    // The WAV bytes of each Play in order, so a test can tell which sound was started and that
    // none was started again.
    QList<QByteArray> Played;
    int Pauses = 0, Resumes = 0, Stops = 0;
    // The state the output reports back to the player. A held sound has both set, since pausing
    // does not clear Playing.
    bool Playing = false, Paused = false;
};

// Makes no noise and keeps the state a real output would report. A sound here does not run out by
// itself: Playing stays true until Stop, so no test depends on the machine's audio or on time
// passing.
class TRecordingOutput : public TSoundOutput {
public:
    explicit TRecordingOutput(TSoundLog& log)
        : FLog(log)
    {
    }
    void Play(const QByteArray& wav) override
    {
        FLog.Played.append(wav);
        FLog.Playing = true;
        FLog.Paused = false;
    }
    void Stop() override
    {
        ++FLog.Stops;
        // A stopped sound is not held either, so a Resume after it has nothing to go on with.
        FLog.Playing = FLog.Paused = false;
    }
    bool IsPlaying() const override { return FLog.Playing; }
    void Pause() override
    {
        ++FLog.Pauses;
        // Pausing with nothing playing must not count as a held sound, so the flag follows
        // Playing.
        FLog.Paused = FLog.Playing;
    }
    void Resume() override
    {
        ++FLog.Resumes;
        // Playing is left alone: a held sound goes on, and a Resume with no sound does not start
        // one.
        FLog.Paused = false;
    }
    bool IsPaused() const override { return FLog.Paused; }

private:
    TSoundLog& FLog;
};

// Pause holds the picture's sound and Play lets it go on from there, never from its start; a
// step during the pause drops the held sound and the new picture's starts with the show; a
// sound held when the show stops ends with it.
TEST(Player, PauseHoldsThePicturesSoundAndPlayGoesOnWithIt)
{
    TPlayer p;
    const QString folder = p.Box.Path("sources");
    // The two lengths give different bytes, 300 ms against 500 ms, so the log can tell the sounds
    // apart.
    const QByteArray first = MakeWavBytes(300), second = MakeWavBytes(500);
    const QString container = p.Box.Path("held.SHW");
    ASSERT_TRUE(CreateSlideshow(container,
        {{MakeTestPhoto(folder + "/a.jpg", 40, 30), WriteFile(folder + "/a.wav", first)},
            {MakeTestPhoto(folder + "/b.jpg", 50, 34), WriteFile(folder + "/b.wav", second)}}));
    TFSlideShow& w = p.Start(container);
    TSoundLog log;
    // Put in after the slideshow is open and before Play, so the log has the first sound from its
    // start.
    w.Scroller()->Reader()->SetSoundOutput(std::make_unique<TRecordingOutput>(log));
    w.Play();
    ASSERT_EQ(log.Played, QList<QByteArray>({first}));
    EXPECT_TRUE(log.Playing);

    w.Pause();
    EXPECT_TRUE(log.Paused) << "the sound is held with the show";
    w.Play();
    EXPECT_FALSE(log.Paused);
    // Exactly one Resume together with an unchanged Played list is what tells going on from
    // starting over.
    EXPECT_EQ(log.Resumes, 1);
    EXPECT_EQ(log.Played, QList<QByteArray>({first})) << "Play goes on with the sound, not from its start";
    EXPECT_EQ(w.PictureIndex(), 0);

    // A step while paused: the held sound goes, the new picture's starts when the show plays on.
    w.Pause();
    // Compared with the count after the step, since earlier calls of Stop do not matter here.
    const int stops = log.Stops;
    w.GoNext();
    EXPECT_EQ(w.PictureIndex(), 1);
    EXPECT_GT(log.Stops, stops);
    EXPECT_FALSE(log.Playing);
    EXPECT_EQ(log.Played.size(), 1) << "nothing plays during the pause";
    // The held sound was dropped by the step, so this Play starts the second picture's sound and
    // does not resume the first's.
    w.Play();
    EXPECT_EQ(log.Played, QList<QByteArray>({first, second}));

    // Held when the show stops: it ends there.
    w.Pause();
    EXPECT_TRUE(log.Paused);
    w.Stop();
    EXPECT_FALSE(log.Playing);
    EXPECT_FALSE(log.Paused);
}

// Play after Pause starts the picture's time anew, and the progress bar shows that time, so
// it empties exactly when the picture ends.
TEST(Player, AfterAPauseTheProgressBarFollowsThePicturesTime)
{
    TPlayer p;
    ASSERT_TRUE(PlayerSettings::SetDisplayTime(p.Box.ProgramFolder(), 1));
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("bar.SHW"), 3));
    w.Play();
    // Half of the 20 beats are used up, so a bar that merely went on after the pause would show 9
    // and not 19 at the next beat.
    p.Beats(10);
    EXPECT_EQ(w.ProgressBar()->value(), 10);
    w.Pause();
    w.Play();
    p.Beats(1);
    EXPECT_EQ(w.ProgressBar()->value(), 19);
    p.Beats(18);
    EXPECT_EQ(w.PictureIndex(), 0);
    EXPECT_EQ(w.ProgressBar()->value(), 1);
    // The 20th beat since Play, not since the picture first came: 1 and 18 were counted after the
    // pause.
    p.Beats(1);
    EXPECT_EQ(w.PictureIndex(), 1);
    EXPECT_EQ(w.ProgressBar()->value(), 20);
}

TEST(Player, ScreensaverShowLoopsWithAnEmptyPauseBetweenPictures)
{
    TPlayer p;
    ASSERT_TRUE(PlayerSettings::SetDisplayTime(p.Box.ProgramFolder(), 1));
    // The settings ask for background 15 here, and the card's colour must be 0 all the same.
    PlayerSettings::SetBackgroundIndex(p.Box.ProgramFolder(), 15);
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("saver.SHW"), 2), true);
    EXPECT_TRUE(w.ScreensaverMode());
    EXPECT_TRUE(w.PointerHidden());
    EXPECT_EQ(w.Scroller()->Card()->Color(), 0u) << "black in screensaver mode";
    w.Play();
    EXPECT_FALSE(w.FloatingBar()->isVisible());
    // The second round shows that the show goes from the last picture back to the first; a normal
    // show would have stopped there.
    for (int round = 0; round < 2; ++round) {
        for (int picture : {0, 1}) {
            EXPECT_EQ(w.PictureIndex(), picture) << "round " << round;
            // A picture takes 20 beats and the blank after it 10, so the loop runs 30 beats a
            // picture and 120 in all. During the blank the card holds no picture.
            p.Beats(20);
            EXPECT_TRUE(w.Blanking());
            EXPECT_FALSE(w.Scroller()->Card()->HasPicture());
            p.Beats(9);
            EXPECT_TRUE(w.Blanking());
            // The tenth beat of the blank ends it, and the next turn of the loop checks that the
            // other picture has come.
            p.Beats(1);
            EXPECT_FALSE(w.Blanking());
        }
    }
    EXPECT_TRUE(w.Playing()) << "the screensaver show never stops on its own";
}

// A slideshow that cannot be shown, given as the screensaver's: after the error the player
// ends, the pointer shown again; outside screensaver mode the window stays.
TEST(Player, AScreensaverSlideshowThatCannotBeShownEndsThePlayerAfterTheError)
{
    for (bool screensaver : {true, false}) {
        SCOPED_TRACE(screensaver);
        TPlayer p;
        const QString broken = WriteFile(p.Box.Path("broken.SHW"), "not a slideshow");
        // Queued before Start because the error message comes up inside it.
        DialogDriver::AnswerNext("OK");
        TFSlideShow& w = p.Start(broken, screensaver);
        // The suite's own error message, its text from the table.
        const QStringList shown = DialogDriver::LastDialogText().split('\n');
        // value(0) gives an empty string when no dialog was shown, so the test fails with a
        // message and does not crash.
        EXPECT_EQ(shown.value(0), Res::Text("ErrorMessage")) << DialogDriver::LastDialogText().toStdString();
        EXPECT_TRUE(shown.contains(broken + ": not a slideshow")) << DialogDriver::LastDialogText().toStdString();
        EXPECT_FALSE(w.PointerHidden());
        if (screensaver) {
            // The window closes some time after the message, once the event loop runs, so it is
            // waited for.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000)) << "the empty screensaver stayed";
        } else {
            // Gives the event loop a turn, so that a close wrongly requested in this mode would
            // take effect before the check.
            QTest::qWait(0);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.PositionText().toStdString(), "");
        }
    }
}

// The limit holds for each axis by itself: (-50, 50) is about 71 pixels away in a straight line
// and still does not end the show, while 51 along one axis does.
TEST(Player, ScreensaverEndsOnAKeyAndOnAMouseMovementBeyond50Pixels)
{
    struct TCase {
        const char* Name;
        QPoint Move;
        bool Key;
        bool Ends;
    };
    const TCase cases[] = {
        {"50 right", {50, 0}, false, false},
        {"50 up", {0, -50}, false, false},
        {"50 diagonal", {-50, 50}, false, false},
        {"51 right", {51, 0}, false, true},
        {"51 left", {-51, 0}, false, true},
        {"51 down", {0, 51}, false, true},
        {"key", {0, 0}, true, true},
    };
    for (const TCase& c : cases) {
        // A new player for each row, because a row that ends the screensaver has closed its
        // window.
        TPlayer p;
        TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("end.SHW"), 2), true);
        w.Play();
        QSignalSpy closed(&w, &QObject::destroyed);
        // The window must survive its closing, as isVisible is asked of it afterwards and TPlayer
        // still owns it.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        const QPoint start = p.Mouse;
        p.Mouse = start + c.Move;
        // A key acts at once, but the pointer is looked at when the show's clock beats, so a
        // movement needs one beat to be noticed.
        if (c.Key)
            QTest::keyClick(&w, Qt::Key_A);
        else
            p.Beats(1);
        EXPECT_EQ(!w.isVisible(), c.Ends) << c.Name;
    }
}

// Takes the show through hiding the bar three times, and each time brings something back in
// another way: a movement shows the pointer alone, a press or a key shows the bar as well.
TEST(Player, OutsideScreensaverAMovedMouseOnlyShowsThePointer)
{
    TPlayer p;
    TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("pointer.SHW"), 2));
    w.Play();
    w.HideBar();
    EXPECT_TRUE(w.PointerHidden());
    EXPECT_FALSE(w.FloatingBar()->isVisible());
    // 80 pixels is beyond the 50 that end a screensaver, yet here the window must stay.
    p.Mouse += QPoint(80, 0);
    p.Beats(1);
    EXPECT_FALSE(w.PointerHidden());
    EXPECT_TRUE(w.isVisible());
    // A press on the picture brings the bar back, and so does a character key.
    w.HideBar();
    ASSERT_NE(w.Scroller()->Card()->Image(), nullptr);
    QTest::mousePress(w.Scroller()->Card()->Image(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(w.FloatingBar()->isVisible());
    EXPECT_FALSE(w.PointerHidden());
    w.HideBar();
    QTest::keyClick(&w, Qt::Key_Space);
    EXPECT_TRUE(w.FloatingBar()->isVisible());
    EXPECT_FALSE(w.PointerHidden());
}

TEST(Player, OpeningSomethingElseSaysSoAndKeepsThePreviousSlideshow)
{
    TPlayer p;
    const QString good = MakeSlideshow(p.Box.Path("good.SHW"), 2);
    TFSlideShow& w = p.Start(good);
    const QString other = MakeTestPhoto(p.Box.Path("photo.jpg"), 300, 300);
    const QString named = p.Box.Path("photo.SHW");
    // A real photo under a slideshow's extension: the name passes, so it is the content that must
    // be refused.
    ASSERT_TRUE(QFile::copy(other, named));
    DialogDriver::AnswerNext("OK");
    w.OpenChosenSlideshow(named);
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("This slideshow can not be opened"));
    // The refused file must not have replaced anything: path, index and picture are still those of
    // the first slideshow.
    EXPECT_EQ(w.SlideshowPath(), good);
    EXPECT_EQ(w.PictureIndex(), 0);
    EXPECT_EQ(p.Shown(), PictureSize(0));

    // A good one is opened, and its folder remembered.
    const QString second = MakeSlideshow(p.Box.Path("more/second.SHW"), 3);
    w.OpenChosenSlideshow(second);
    EXPECT_EQ(w.SlideshowPath(), second);
    EXPECT_EQ(w.windowTitle().toStdString(), "Reelvane - second.SHW");
    // The folder is remembered with a slash at its end, which the comparison includes.
    EXPECT_EQ(PlayerSettings::LastFolder(p.Box.ProgramFolder()), p.Box.Path("more/"));
}

namespace {

// Damages a fresh three-picture container as Change says; record r's fields at 304 * r.
void PutInt(QByteArray& bytes, qsizetype at, qint32 value)
{
    // Copied byte by byte, since an offset within the container need not be aligned for an
    // integer. The four bytes at the offset must exist; nothing here checks that.
    memcpy(bytes.data() + at, &value, 4);
}

} // namespace

// Each row damages the bytes of a new container, opens it, visits the pictures one by one and
// plays it through. Then the private folder, the temporary folder and the program folder are
// compared with what they held before.
TEST(Player, DamagedContainersNeverCrashNorWriteOutsideTheFolder)
{
    struct TCase {
        const char* Name;
        std::function<void(QByteArray&)> Damage;
        bool Opens;
        // Picture i has record i + 1, so damage to record 2 shows up in the second value. The list
        // is empty for containers that do not open.
        QList<bool> Good; // per picture: shown, or the card's error text
    };
    // In a record the start is at offset 0, the size at 4, the length of the name at 8 and the
    // name from 9. Damage to one record should cost that picture alone, whereas a cut or garbled
    // directory makes the whole container unusable.
    const TCase cases[] = {
        {"size past the end", [](QByteArray& b) { PutInt(b, 304 * 2 + 4, 0x7FFFFFF0); }, true, {true, false, true}},
        {"start past the end", [](QByteArray& b) { PutInt(b, 304 * 3, 0x10000000); }, true, {true, true, false}},
        {"negative size", [](QByteArray& b) { PutInt(b, 304 * 1 + 4, -5); }, true, {false, true, true}},
        {"name with separators", [](QByteArray& b) {
             // A name that climbs out of its folder. The picture's data is untouched, so all three
             // must still be shown, but no file may appear where the name points.
             const QByteArray name = "../../../escaped.jpg";
             b[304 * 1 + 8] = char(name.size());
             memcpy(b.data() + 304 * 1 + 9, name.constData(), size_t(name.size()));
         }, true, {true, true, true}},
        {"picture that does not decode", [](QByteArray& b) {
             qint32 start = 0;
             memcpy(&start, b.constData() + 304 * 2, 4);
             // The start counts blocks of 500 bytes, so a start of 130 would mean offset 65000.
             // The first two bytes are kept and the next 200 cleared, so the data is in place but
             // cannot be decoded.
             memset(b.data() + 500 * qsizetype(start) + 2, 0x00, 200);
         }, true, {true, false, true}},
        {"truncated data", [](QByteArray& b) { b.truncate(b.size() - 100); }, true, {true, true, false}},
        {"truncated directory", [](QByteArray& b) { b.truncate(30000); }, false, {}},
        {"all records garbage", [](QByteArray& b) { memset(b.data() + 304, 0x5A, 304 * 199); }, false, {}},
    };
    for (const TCase& c : cases) {
        TPlayer p;
        const QString path = MakeSlideshow(p.Box.Path("damaged.SHW"), 3);
        QByteArray bytes = ReadFile(path);
        c.Damage(bytes);
        WriteFile(path, bytes);
        // Both lists are taken after the container is written and before the window exists, so
        // what differs later comes from the player.
        const QStringList tempBefore = FilesIn(SystemLocations::TempDir());
        const QStringList around = FilesIn(p.Box.ProgramFolder());
        DialogDriver::AnswerNext("OK");
        TFSlideShow& w = p.Make();
        w.OpenChosenSlideshow(path);
        EXPECT_EQ(w.SlideshowPath().isEmpty(), !c.Opens) << c.Name;
        // A container that opens shows no message, so the answer queued above is still waiting and
        // is withdrawn; otherwise it could answer a later dialog.
        if (c.Opens)
            DialogDriver::CancelPending();
        else
            EXPECT_TRUE(DialogDriver::LastDialogText().contains("This slideshow can not be opened")) << c.Name;
        for (int i = 0; i < c.Good.size(); ++i) {
            // The pictures are visited directly, so one that fails does not keep the test from
            // those after it.
            w.Scroller()->SetImageIndex(i);
            w.Scroller()->WaitForPicture();
            EXPECT_EQ(w.Scroller()->Card()->HasPicture(), c.Good[i]) << c.Name << " picture " << i;
            if (!c.Good[i]) {
                EXPECT_EQ(w.Scroller()->Card()->ImageText().toStdString(), "ERROR") << c.Name << " picture " << i;
            }
        }
        if (c.Opens) {
            // Played through, the show passes every damaged picture.
            w.Play();
            // No display time is set, so a picture takes 4 seconds or 80 beats; 85 for each of
            // three gives 255, 15 more than the show needs.
            p.Beats(85 * 3);
        }
        // Pictures may still be loading ahead, so that has to finish before the folders are
        // listed.
        w.Scroller()->WaitForPrefetch();
        EXPECT_EQ(FilesIn(p.Folder.Path()), QStringList()) << c.Name;
        EXPECT_EQ(FilesIn(SystemLocations::TempDir()), tempBefore) << c.Name;
        // The player's settings are its own; nothing else appears beside the container.
        QStringList after = FilesIn(p.Box.ProgramFolder());
        after.removeAll("DiaVimo.ini");
        EXPECT_EQ(after, around) << c.Name;
        EXPECT_FALSE(QFile::exists(p.Box.Root() + "/escaped.jpg")) << c.Name;
    }
}

// The two defaults differ on purpose of the test's expectations: with nothing stored the show runs
// at 4 seconds while the dialog offers 6. After OK both read the same stored value.
TEST(Player, OptionsProposeSixWhileTheShowUsesFourAndOkWritesTheChoice)
{
    TPlayer p;
    TFSlideShow& w = p.Make();
    EXPECT_EQ(w.DisplayTime(), 4);
    // Registered before ShowOptions, which returns once the dialog is closed; the function
    // therefore has to press a button itself.
    DialogDriver::InspectNext([](QWidget* dialog) {
        auto* options = qobject_cast<Player::TOptionsDialog*>(dialog);
        // Ends the lambda alone when it fails, not the test around it.
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->Time(), 6);
        EXPECT_EQ(options->BackgroundIndex(), 0);
        EXPECT_EQ(options->seTime->minimum(), 1);
        EXPECT_EQ(options->seTime->maximum(), 60);
        options->SetTime(9);
        options->SetBackgroundIndex(12);
        options->btnOK->Click();
    });
    w.ShowOptions();
    EXPECT_EQ(w.DisplayTime(), 9);
    EXPECT_EQ(PlayerSettings::BackgroundIndex(p.Box.ProgramFolder()), 12);
    EXPECT_EQ(w.Scroller()->Card()->Color(), 0xFF0000u) << "the picture area takes blue (0x00BBGGRR) at once";

    DialogDriver::InspectNext([](QWidget* dialog) {
        auto* options = qobject_cast<Player::TOptionsDialog*>(dialog);
        ASSERT_NE(options, nullptr);
        // 30 is within the allowed range, so it is Cancel and not a limit that keeps the 9.
        options->SetTime(30);
        options->btnCancel->Click();
    });
    w.ShowOptions();
    EXPECT_EQ(w.DisplayTime(), 9);
}

// The player's folder: where its program lies; for the Debian package's program (its launcher
// beside it) the user's own folder the launcher makes, whoever started the player. The help is
// the folder's, else the one the program came with.
TEST(PlayerSettings, ThePackagedPlayerKeepsItsFolderInTheUsersOwn)
{
    TSandbox box;
    const QString installed = box.Path("opt/Reelvane");
    const QString packaged = box.Path("usr/lib/glimmora");
    QDir().mkpath(installed);
    // This file beside the program is what marks the folder as the package's; the other folder has
    // none and is used as it is.
    WriteFile(packaged + "/launch", "#!/bin/sh\n");
    const QString users = UserDirs::DataHome() + "/glimmora/Reelvane";
    EXPECT_EQ(PlayerSettings::PlayerFolder(installed), installed);
    // Removed so that the folder found afterwards must have been made by PlayerFolder.
    QDir(users).removeRecursively();
    EXPECT_EQ(PlayerSettings::PlayerFolder(packaged), users);
    EXPECT_TRUE(QFileInfo(users).isDir()) << "made for the first start";
    EXPECT_FALSE(users.startsWith(packaged));

    // Help: the folder's own, else beside the program, else the package's shared copy.
    EXPECT_EQ(PlayerSettings::HelpFile(installed, installed), installed + "/DiaHelp.html");
    // The help files are added from the last choice to the first. Each new one must win over those
    // already there, which proves the order without deleting any.
    const QString shared = WriteFile(box.Path("usr/share/glimmora/DiaHelp.html"), "<html/>");
    EXPECT_EQ(PlayerSettings::HelpFile(packaged, users), shared);
    const QString beside = WriteFile(packaged + "/DiaHelp.html", "<html/>");
    EXPECT_EQ(PlayerSettings::HelpFile(packaged, users), beside);
    const QString own = WriteFile(users + "/DiaHelp.html", "<html/>");
    EXPECT_EQ(PlayerSettings::HelpFile(packaged, users), own);
}

// Covers values that are missing, not numbers, or just outside the range: times go from 1 to 60
// and backgrounds from 0 to 15, both ends included. An unusable value is treated like a missing
// one, not moved to the nearest limit: 61 gives 4 and not 60.
TEST(PlayerSettings, DefaultsAndUnusableValues)
{
    TSandbox box;
    const QString folder = box.ProgramFolder();
    struct TCase {
        const char* Time;
        const char* Background;
        // Show is the time the show uses and Options the one its dialog proposes. They part only
        // where nothing usable is stored, as 4 and 6.
        int Show, Options, Index;
    };
    const TCase cases[] = {
        {nullptr, nullptr, 4, 6, 0},
        {"10", "3", 10, 10, 3},
        {"abc", "x", 4, 6, 0},
        {"0", "16", 4, 6, 0},
        {"61", "-1", 4, 6, 0},
        {"60", "15", 60, 60, 15},
    };
    for (const TCase& c : cases) {
        // Starts each row without a file, so a null column really means a missing key and not the
        // value of the row before.
        QFile::remove(PlayerSettings::SettingsFile(folder));
        if (c.Time)
            WriteIniValue(PlayerSettings::SettingsFile(folder), "options", "time", c.Time);
        if (c.Background)
            WriteIniValue(PlayerSettings::SettingsFile(folder), "options", "Background", c.Background);
        EXPECT_EQ(PlayerSettings::DisplayTime(folder), c.Show) << (c.Time ? c.Time : "none");
        EXPECT_EQ(PlayerSettings::OptionsTime(folder), c.Options) << (c.Time ? c.Time : "none");
        EXPECT_EQ(PlayerSettings::BackgroundIndex(folder), c.Index) << (c.Background ? c.Background : "none");
    }
    // No folder was stored, so the program's own is given, with a slash at its end.
    EXPECT_EQ(PlayerSettings::LastFolder(folder), folder + "/");
}

TEST(Player, UseSlideshowAsScreensaverWritesTheHandshake)
{
    TPlayer p;
    const QString show = MakeSlideshow(p.Box.Path("saver.SHW"), 1);
    TFSlideShow& w = p.Start(show);
    // Refusing the question must leave nothing behind, so this comes first, while the file does
    // not exist yet.
    DialogDriver::AnswerNext("No");
    w.UseAsScreensaver();
    EXPECT_FALSE(QFile::exists(SystemLocations::WindowsDir() + "/QUILMERE.INI"));
    // The desktop's screensaver hosts are what PATH holds: XScreenSaver and the suite's
    // screensaver program, as stand-ins.
    const QString bin = p.Box.Path("bin");
    QDir().mkpath(bin);
    for (const char* program : {"xscreensaver", "quilme"}) {
        QFile stub(bin + "/" + program);
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\n");
        stub.close();
        // A host is looked up as a program on PATH, so the files need the exec bit to be found.
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // PATH is replaced, not extended, so a screensaver host installed on the machine cannot change
    // the outcome.
    qputenv("PATH", QFile::encodeName(bin));
    // Two dialogs follow each other, the question and then the outcome, and the answers are used
    // up in this order.
    DialogDriver::AnswerNext("Yes");
    DialogDriver::AnswerNext("OK");
    w.UseAsScreensaver();
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("The slideshow is now the screensaver of XScreenSaver."))
        << DialogDriver::LastDialogText().toStdString();
    EXPECT_TRUE(QFileInfo(QDir::homePath() + "/.xscreensaver").isFile());
    // Without a host the player says so instead.
    QFile::remove(bin + "/xscreensaver");
    DialogDriver::AnswerNext("Yes");
    DialogDriver::AnswerNext("OK");
    w.UseAsScreensaver();
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("runs no screensaver that Reelvane can set"))
        << DialogDriver::LastDialogText().toStdString();
    // The variable belongs to the whole process, so tests that run later would otherwise find no
    // programs.
    qputenv("PATH", path);
    const QString ini = SystemLocations::WindowsDir() + "/QUILMERE.INI";
    // The program and the slideshow are written separately: the first tells which player to start,
    // the second what it shows.
    EXPECT_EQ(ReadIniValue(ini, "Screensaver", "Program"), QCoreApplication::applicationFilePath());
    EXPECT_EQ(ReadIniValue(ini, "Screensaver", "Filename"), show);
    EXPECT_EQ(ReadIniValue(SystemLocations::WindowsDir() + "/System.Ini", "boot", "SCRNSAVE.EXE"),
        SystemLocations::WindowsDir() + "/Quilme~1.scr");
}

// A settings file that cannot be written, or a slideshow name it cannot hold, is said: the
// message names the file, or the slideshow.
TEST(Player, UseSlideshowAsScreensaverSaysWhatFailed)
{
    struct TCase {
        const char* Name;
        // Null in the row where no file is blocked and the slideshow's name itself is the trouble.
        const char* Blocked; // made a folder, so it cannot be written as a file
        const char* Show;
        QString Said; // %1: the Windows folder, %2: the slideshow
    };
    const TCase cases[] = {
        {"handshake blocked", "QUILMERE.INI", "saver.SHW", "The slideshow could not be made the screensaver: cannot write %1/QUILMERE.INI"},
        {"system settings blocked", "System.Ini", "saver.SHW", "%1/System.Ini"},
        {"line break", nullptr, "two\nlines.SHW",
            "The name of the slideshow %2 holds a line break, which the screensaver settings can not store. Please "
            "rename the slideshow first"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlayer p;
        const QString windows = SystemLocations::WindowsDir();
        // The folder blocked by the row before must be gone, or that row's failure would show up
        // in this one too.
        QDir(windows).removeRecursively();
        if (c.Blocked) {
            // A folder of the file's name cannot be opened for writing even by a user with all
            // rights, which removing the write permission would not ensure.
            ASSERT_TRUE(QDir().mkpath(windows + "/" + c.Blocked));
        }
        // Made under a plain name (the writer refuses others), then given the case's name.
        const QString show = p.Box.Path(c.Show);
        ASSERT_TRUE(QFile::rename(MakeSlideshow(p.Box.Path("made.SHW"), 1), show));
        TFSlideShow& w = p.Start(show);
        bool said = false;
        // Runs while the question is open. It first prepares for the message that follows and then
        // presses Yes, because the click may bring that message up before it returns.
        DialogDriver::InspectNext([&](QWidget* question) {
            DialogDriver::InspectNext([&](QWidget*) {
                // Proves that a second dialog came; without it the text checked below could be the
                // question's.
                said = true;
                DialogDriver::AnswerNext("OK");
            });
            // Buttons may carry an ampersand for their shortcut key, so it is taken out before the
            // comparison.
            for (QAbstractButton* b : question->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text().remove('&') == "Yes")
                    b->click();
        });
        w.UseAsScreensaver();
        EXPECT_TRUE(said);
        // Plain replacement leaves a text without the placeholder as it is, where QString::arg
        // would complain about a missing one.
        const QString expected = QString(c.Said).replace("%1", windows).replace("%2", show);
        EXPECT_TRUE(DialogDriver::LastDialogText().contains(expected)) << DialogDriver::LastDialogText().toStdString();
        EXPECT_FALSE(DialogDriver::LastDialogText().contains("is now the screensaver"));
        // Drops what a row did not use, so it cannot reach the dialogs of the next.
        DialogDriver::CancelPending();
    }
}

// First follows one player from start to end, then lays out leftovers by hand and creates another
// private folder, whose making clears away the abandoned ones.
TEST(PrivateFolder, EmptiedOnCloseAndAbandonedOnesGoAtTheNextStart)
{
    TSandbox box;
    const QString temp = SystemLocations::TempDir();
    QString path;
    {
        TPlayer p;
        path = p.Folder.Path();
        ASSERT_TRUE(path.startsWith(temp + "/Reelvane-"));
        // Neither the group nor others may read the folder, and others may not write to it.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
        TFSlideShow& w = p.Start(MakeSlideshow(p.Box.Path("close.SHW"), 2));
        w.GoNext();
        w.close();
        p.Window.reset();
        // Closing the window empties the folder while it still exists; the folder itself goes when
        // p is destroyed at the end of this block.
        EXPECT_TRUE(FilesIn(path).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path)) << "the folder goes with the player";

    // Left behind by a player that crashed: the folder, a picture in it, and its lock file.
    const QString crashed = temp + "/Reelvane-crashd";
    WriteFile(crashed + "/beach.jpg", "bytes");
    // A lock file that no process holds marks its folder as abandoned. The lock without a folder,
    // made next, must be cleared away as well.
    WriteFile(crashed + ".lock", "");
    WriteFile(temp + "/Reelvane-nodir.lock", "");
    // A running player's folder stays.
    TPrivateFolder running("Reelvane");
    // This object stays alive beyond the clean-up below, so its folder is in use and its file must
    // survive.
    WriteFile(running.Path() + "/mine.jpg", "bytes");
    // Not ours to touch: a link of that name.
    WriteFile(box.Path("target/keep.jpg"), "bytes");
    // Its name looks like an abandoned folder's, but it leads elsewhere; a clean-up that followed
    // it would delete keep.jpg.
    ASSERT_TRUE(QFile::link(box.Path("target"), temp + "/Reelvane-linked"));

    // Making this folder is what triggers the clean-up; the checks below have no other call to
    // wait for.
    TPrivateFolder next("Reelvane");
    EXPECT_FALSE(QFileInfo::exists(crashed));
    EXPECT_FALSE(QFileInfo::exists(crashed + ".lock"));
    EXPECT_FALSE(QFileInfo::exists(temp + "/Reelvane-nodir.lock"));
    EXPECT_TRUE(QFileInfo::exists(TPrivateFolder::LockFileOf(running.Path())));
    EXPECT_TRUE(QFileInfo::exists(running.Path() + "/mine.jpg"));
    EXPECT_TRUE(QFileInfo::exists(box.Path("target/keep.jpg")));
    QFile::remove(temp + "/Reelvane-linked");
}

TEST(Player, OpenChoosesASlideshowInTheLastFolderThroughTheFolderDialog)
{
    TPlayer p;
    const QString chosen = MakeSlideshow(p.Box.Path("shows/Chosen.SHW"), 2);
    WriteFile(p.Box.Path("shows/notes.txt"), "not a slideshow");
    // The dialog must start in this folder, since the list checked below is that of the folder's
    // files.
    ASSERT_TRUE(PlayerSettings::SetLastFolder(p.Box.ProgramFolder(), p.Box.Path("shows")));
    TFSlideShow& w = p.Make();
    EXPECT_FALSE(w.Action("actPlay")->isEnabled());
    // Collected while the dialog is open and checked after it has closed.
    QStringList listed;
    QString prompt;
    DialogDriver::InspectNext([&](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>("FileListBox1");
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        // The prompt's label is not looked up by name, so the texts of all labels are joined and
        // searched.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            prompt += label->text() + "\n";
        list->setCurrentItem(list->findItems("Chosen.SHW", Qt::MatchExactly).value(0));
        dialog->findChild<QPushButton*>("btnOK")->click();
    });
    // Returns after the function above has pressed OK, so the slideshow is open by the next line.
    w.Action("actOpen")->trigger();
    EXPECT_EQ(listed, QStringList({"Chosen.SHW"})) << "only slideshows are offered";
    EXPECT_TRUE(prompt.contains("Select a slideshow"));
    EXPECT_EQ(w.SlideshowPath(), chosen);
    EXPECT_EQ(w.PictureIndex(), 0);
    EXPECT_EQ(w.windowTitle().toStdString(), "Reelvane - Chosen.SHW");
    // The commands for playing and for the screensaver were not usable without a slideshow, so
    // their state is refreshed before it is checked.
    w.UpdateActions();
    EXPECT_TRUE(w.Action("actPlay")->isEnabled());
    EXPECT_TRUE(w.Action("actUseAsScreensaver")->isEnabled());
}

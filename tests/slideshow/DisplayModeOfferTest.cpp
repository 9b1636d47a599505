// The screen-mode offer at the editor's start and the return to the user's mode at its end,
// against a fake display: which mode is offered, what the answers do to the display and to
// [screenmode], and when the program starts again.
#include "common/DisplayModeOffer.h"
#include "common/SysOrvan.h"
#include "common/VimoSettings.h"
#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Stands in for the real display. Set logs each request, and Current reports whatever Mode holds,
// so a test can see both what was asked for and what took effect.
class TFakeDisplay : public TDisplayModeProvider {
public:
    TDisplayMode Mode;
    QList<TDisplayMode> Listed;
    int Answer = 0; // what Set answers
    QList<TDisplayMode> SetCalls;

    TDisplayMode Current(const QWidget*) const override { return Mode; }
    bool Available(const TDisplayMode& mode) const override { return Listed.contains(mode); }
    int Set(const TDisplayMode& mode) override
    {
        SetCalls.append(mode);
        // Only 0 counts as a switch made. With 1 or -1 the request is logged but Mode stays, which
        // is how the reboot and failure tests keep the old mode in place.
        if (Answer == 0)
            Mode = mode;
        return Answer;
    }
};

// googletest builds a new fixture for each test, so counters, display and offer start fresh. The
// tests that expect no settings file rely on starting without one.
class DisplayModeOfferTest : public ::testing::Test {
protected:
    TSandbox Box;
    QWidget Window;
    TFakeDisplay Display;
    // The offer is given the address of Display, so Display has to be declared above it: members
    // are built in this order and destroyed in reverse.
    TDisplayModeOffer Offer { &Display };
    int Restarts = 0;
    int Quits = 0;
    bool RestartWorks = true;

    void SetUp() override
    {
        // Both callbacks only count, so no program is started or ended. What Restart returns
        // decides the path: after true the offer also calls Quit, after false it does not.
        Offer.Restart = [this] {
            ++Restarts;
            return RestartWorks;
        };
        Offer.Quit = [this] { ++Quits; };
    }
    // Reads the stored text of a key rather than the mode made from it, so a test can check the
    // literal "0" left by a restore.
    QString Key(const char* key) const { return ReadIniValue(VimoSettings::FileName(), "screenmode", key); }
};

TEST_F(DisplayModeOfferTest, ScreensThatNeedNoBetterModeAreNotAsked)
{
    // The rows sit on the limits: 16 bits at 1024 wide is enough, 1023 is one pixel too narrow,
    // and 8 bits asks for a better mode even at 1920 * 1080.
    struct TCase {
        TDisplayMode Mode;
        bool Wanted;
    } cases[] = {
        { { 1024, 768, 16 }, false },
        { { 1280, 1024, 32 }, false },
        { { 1024, 768, 8 }, true },
        { { 1920, 1080, 8 }, true },
        { { 800, 600, 32 }, true },
        { { 1023, 768, 32 }, true },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TDisplayModeOffer::WantsBetterMode(c.Mode), c.Wanted) << c.Mode.Width << "x" << c.Mode.BitsPerPixel;

    Display.Mode = { 1024, 768, 16 };
    Display.Listed = TDisplayModeOffer::Candidates();
    DialogDriver::AnswerNext("Yes"); // would switch, were a question shown
    EXPECT_EQ(Offer.ChangeDisplayMode(&Window), doNotNeeded);
    // No dialog took the queued answer, so it is withdrawn before it can answer a later one.
    DialogDriver::CancelPending();
    // The offer was built before Display.Mode was set above, so this start mode cannot have been
    // taken in its constructor.
    EXPECT_EQ(Offer.StartMode(), (TDisplayMode { 1024, 768, 16 }));
    EXPECT_TRUE(Display.SetCalls.isEmpty());
    EXPECT_EQ(Restarts, 0);
}

TEST_F(DisplayModeOfferTest, TheFirstListedCandidateIsOffered)
{
    // The order of the candidates decides, not that of the display's list: the second row lists
    // 800 * 600 first, yet 1024 * 768 is offered.
    struct TCase {
        QList<TDisplayMode> Listed;
        QString Offered; // the size the question names
        TDisplayMode Set;
    } cases[] = {
        { { { 1024, 768, 32 }, { 1024, 768, 16 }, { 800, 600, 16 } }, "1024 * 768", { 1024, 768, 32 } },
        { { { 800, 600, 16 }, { 1024, 768, 16 } }, "1024 * 768", { 1024, 768, 16 } },
        { { { 800, 600, 16 }, { 1280, 1024, 32 } }, "800 * 600", { 800, 600, 16 } },
    };
    for (const TCase& c : cases) {
        // Each row needs its own display, because a successful switch changes Mode. 640 * 480 is
        // below the wanted size, so the question is shown every time.
        TFakeDisplay display;
        display.Mode = { 640, 480, 32 };
        display.Listed = c.Listed;
        TDisplayModeOffer offer(&display);
        offer.Restart = [] { return true; };
        offer.Quit = [] {};
        DialogDriver::AnswerNext("Yes");
        EXPECT_EQ(offer.ChangeDisplayMode(&Window), doRestarting);
        EXPECT_TRUE(DialogDriver::LastDialogText().contains(
            "This software works best with a screen resolution of " + c.Offered + " and over 256 colors."))
            << DialogDriver::LastDialogText().toStdString();
        // Exactly one request: the remaining listed modes are not tried after the chosen one.
        EXPECT_EQ(display.SetCalls, (QList<TDisplayMode> { c.Set }));
    }
}

TEST_F(DisplayModeOfferTest, NothingListedAsksNothing)
{
    Display.Mode = { 800, 600, 32 };
    // Neither the mode already in use nor the larger 1280 * 1024 may be offered, so a list that
    // isn't empty can still give doNoneListed.
    Display.Listed = { { 1280, 1024, 32 }, { 800, 600, 32 } };
    DialogDriver::AnswerNext("Yes");
    EXPECT_EQ(Offer.ChangeDisplayMode(&Window), doNoneListed);
    DialogDriver::CancelPending();
    EXPECT_TRUE(Display.SetCalls.isEmpty());
}

TEST_F(DisplayModeOfferTest, NoKeepsTheModeAndWritesNothing)
{
    Display.Mode = { 800, 600, 32 };
    Display.Listed = { { 1024, 768, 32 } };
    DialogDriver::AnswerNext("No");
    EXPECT_EQ(Offer.ChangeDisplayMode(&Window), doDeclined);
    EXPECT_TRUE(Display.SetCalls.isEmpty());
    EXPECT_EQ(Display.Mode, (TDisplayMode { 800, 600, 32 }));
    // A default TDisplayMode is what SavedScreenMode gives when nothing was saved.
    EXPECT_EQ(VimoSettings::SavedScreenMode(), TDisplayMode());
    EXPECT_EQ(Restarts, 0);
}

TEST_F(DisplayModeOfferTest, ASwitchRestartsAndTheEndBringsTheUsersModeBack)
{
    Display.Mode = { 800, 600, 32 };
    Display.Listed = { { 1024, 768, 32 } };
    DialogDriver::AnswerNext("Yes");
    EXPECT_EQ(Offer.ChangeDisplayMode(&Window), doRestarting);
    EXPECT_EQ(Display.Mode, (TDisplayMode { 1024, 768, 32 }));
    // What is saved is the mode from before the switch, since that is the one to return to.
    EXPECT_EQ(VimoSettings::SavedScreenMode(), (TDisplayMode { 800, 600, 32 }));
    EXPECT_EQ(Restarts, 1);
    EXPECT_EQ(Quits, 1);

    // The restarted editor runs in the new mode and is not asked again; its end restores.
    TDisplayModeOffer restarted(&Display);
    // The comma operator counts the call and then returns true. The counter is the fixture's, so
    // the 1 expected at the end shows that this second offer restarted nothing.
    restarted.Restart = [this] { return ++Restarts, true; };
    EXPECT_EQ(restarted.ChangeDisplayMode(&Window), doNotNeeded);
    Display.SetCalls.clear();
    EXPECT_TRUE(restarted.RestoreDisplayMode(&Window));
    EXPECT_EQ(Display.SetCalls, (QList<TDisplayMode> { { 800, 600, 32 } }));
    for (const char* key : { "pixelwidth", "pixelheight", "bitsperpel" })
        EXPECT_EQ(Key(key), "0") << key;
    // Forgotten once restored: the next end changes nothing.
    Display.Mode = { 1024, 768, 32 };
    // The screen is back at 1024 * 768, so a mode still remembered would differ from it and be
    // set. Without that, a false answer could just mean that both were equal.
    Display.SetCalls.clear();
    EXPECT_FALSE(restarted.RestoreDisplayMode(&Window));
    EXPECT_TRUE(Display.SetCalls.isEmpty());
    EXPECT_EQ(Restarts, 1);
}

TEST_F(DisplayModeOfferTest, AModeThatNeedsASystemRestartIsNotRemembered)
{
    Display.Mode = { 800, 600, 8 };
    Display.Listed = { { 1024, 768, 16 } };
    // The answer 1 leads to doRebootNeeded: the display has not changed yet, so there is nothing
    // to give back and no reason to start again.
    Display.Answer = 1;
    DialogDriver::AnswerNext("Yes");
    // Two dialogs follow each other here, the question and then the notice about the reboot, and
    // the answers are queued in that order.
    DialogDriver::AnswerNext("OK");
    EXPECT_EQ(Offer.ChangeDisplayMode(&Window), doRebootNeeded);
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("A reboot is necessary to activate new settings."))
        << DialogDriver::LastDialogText().toStdString();
    EXPECT_EQ(VimoSettings::SavedScreenMode(), TDisplayMode());
    EXPECT_FALSE(QFile::exists(VimoSettings::FileName()));
    EXPECT_EQ(Restarts, 0);
    EXPECT_EQ(Quits, 0);
}

TEST_F(DisplayModeOfferTest, AModeThatCannotBeSetChangesNothing)
{
    Display.Mode = { 800, 600, 32 };
    Display.Listed = { { 1024, 768, 32 } };
    // Unlike the answer 1, this one queues no second reply: only the question itself is answered.
    Display.Answer = -1;
    DialogDriver::AnswerNext("Yes");
    EXPECT_EQ(Offer.ChangeDisplayMode(&Window), doFailed);
    EXPECT_FALSE(QFile::exists(VimoSettings::FileName()));
    EXPECT_EQ(Restarts, 0);
    EXPECT_EQ(Quits, 0);
}

// The program must not end when its new instance did not start: it goes on in the new mode,
// and its own end gives the user's mode back.
TEST_F(DisplayModeOfferTest, AFailedRestartKeepsThisInstanceRunning)
{
    RestartWorks = false;
    Display.Mode = { 800, 600, 32 };
    Display.Listed = { { 1024, 768, 32 } };
    DialogDriver::AnswerNext("Yes");
    EXPECT_EQ(Offer.ChangeDisplayMode(&Window), doRestartFailed);
    EXPECT_EQ(Restarts, 1);
    EXPECT_EQ(Quits, 0);
    // Drops the switch made above, so the list then holds only what the restore asked for.
    Display.SetCalls.clear();
    EXPECT_TRUE(Offer.RestoreDisplayMode(&Window));
    EXPECT_EQ(Display.SetCalls, (QList<TDisplayMode> { { 800, 600, 32 } }));
}

TEST_F(DisplayModeOfferTest, OnlyASavedWidthRestores)
{
    // A width of 0, an empty one and one that is no number all count as nothing saved, whatever
    // the other keys hold. With a usable width, a difference in depth alone is enough to restore.
    struct TCase {
        const char* What;
        QString Width, Height, Bits;
        bool Restores;
    } cases[] = {
        { "width 0, others set", "0", "600", "32", false },
        { "missing width", "", "600", "32", false },
        { "not a number", "wide", "600", "32", false },
        { "same as the screen", "1024", "768", "32", false },
        { "other depth only", "1024", "768", "16", true },
        { "other size", "800", "600", "32", true },
    };
    Display.Mode = { 1024, 768, 32 };
    for (const TCase& c : cases) {
        // All three keys are written again for each row, because a row that restores leaves zeros
        // behind.
        WriteIniValue(VimoSettings::FileName(), "screenmode", "pixelwidth", c.Width);
        WriteIniValue(VimoSettings::FileName(), "screenmode", "pixelheight", c.Height);
        WriteIniValue(VimoSettings::FileName(), "screenmode", "bitsperpel", c.Bits);
        Display.SetCalls.clear();
        EXPECT_EQ(Offer.RestoreDisplayMode(&Window), c.Restores) << c.What;
        EXPECT_EQ(Display.SetCalls.size(), c.Restores ? 1 : 0) << c.What;
        // Kept as they were unless restored.
        EXPECT_EQ(Key("pixelwidth"), c.Restores ? "0" : c.Width) << c.What;
        EXPECT_EQ(Key("bitsperpel"), c.Restores ? "0" : c.Bits) << c.What;
        // A row that restored has moved the fake to its saved mode, for example 16 bits, and the
        // next row must be compared with 1024 * 768 at 32 bits again.
        Display.Mode = { 1024, 768, 32 };
    }
}

} // namespace

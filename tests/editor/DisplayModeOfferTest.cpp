// The screen-mode offer at the editor's start and the return to the user's mode at its end,
// against a fake display: which mode is offered, what the answers do to the display and to
// [screenmode], and when the program starts again.
#include "editor/DisplayModeOffer.h"
#include "widgets/MessageDialog.h"
#include "common/IniFile.h"
#include "common/StartupGlobals.h"
#include "common/VimoSettings.h"
#include "support/ChildHelper.h"
#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>

namespace {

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
        if (Answer == 0)
            Mode = mode;
        return Answer;
    }
};

class DisplayModeOfferTest : public ::testing::Test {
protected:
    TSandbox Box;
    QWidget Window;
    TFakeDisplay Display;
    TDisplayModeOffer Offer { &Display };
    int Restarts = 0;
    int Quits = 0;
    bool RestartWorks = true;
    QStringList RestartArguments;

    void SetUp() override
    {
        Offer.Restart = [this](const QStringList& arguments) {
            ++Restarts;
            RestartArguments = arguments;
            return RestartWorks;
        };
        Offer.Quit = [this] { ++Quits; };
    }
    QString Key(const char* key) const { return ReadIniValue(VimoSettings::FileName(), "screenmode", key); }
    // Answers the next question Yes, keeping its text.
    static void AnswerYesReading(QString& text)
    {
        DialogDriver::InspectNext([&text](QWidget* dialog) {
            for (QLabel* label : dialog->findChildren<QLabel*>())
                text += label->text() + "\n";
            for (TDlgButton* button : static_cast<TMessageDialog*>(dialog)->Buttons())
                if (button->Index() == 0)
                    button->click();
        });
    }
};

TEST_F(DisplayModeOfferTest, ScreensThatNeedNoBetterModeAreNotAsked)
{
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
    DialogDriver::CancelPending();
    EXPECT_EQ(Offer.StartMode(), (TDisplayMode { 1024, 768, 16 }));
    EXPECT_TRUE(Display.SetCalls.isEmpty());
    EXPECT_EQ(Restarts, 0);
}

TEST_F(DisplayModeOfferTest, TheFirstListedCandidateIsOffered)
{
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
        VimoSettings::ClearSavedScreenMode(); // each case a first start
        TFakeDisplay display;
        display.Mode = { 640, 480, 32 };
        display.Listed = c.Listed;
        TDisplayModeOffer offer(&display);
        offer.Restart = [](const QStringList&) { return true; };
        offer.Quit = [] {};
        QString question;
        AnswerYesReading(question);
        DialogDriver::AnswerNext("Yes"); // keep it
        EXPECT_EQ(offer.ChangeDisplayMode(&Window), doRestarting);
        EXPECT_TRUE(question.contains(
            "This software works best with a screen resolution of " + c.Offered + " and over 256 colors."))
            << question.toStdString();
        EXPECT_EQ(display.SetCalls, (QList<TDisplayMode> { c.Set }));
    }
}

TEST_F(DisplayModeOfferTest, NothingListedAsksNothing)
{
    Display.Mode = { 800, 600, 32 };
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
    EXPECT_EQ(VimoSettings::SavedScreenMode(), TDisplayMode());
    EXPECT_EQ(Restarts, 0);
}

TEST_F(DisplayModeOfferTest, ASwitchRestartsAndTheEndBringsTheUsersModeBack)
{
    Display.Mode = { 800, 600, 32 };
    Display.Listed = { { 1024, 768, 32 } };
    DialogDriver::AnswerNext("Yes");
    DialogDriver::AnswerNext("Yes"); // keep it
    EXPECT_EQ(Offer.ChangeDisplayMode(&Window), doRestarting);
    EXPECT_EQ(Display.Mode, (TDisplayMode { 1024, 768, 32 }));
    EXPECT_EQ(VimoSettings::SavedScreenMode(), (TDisplayMode { 800, 600, 32 }));
    EXPECT_EQ(Restarts, 1);
    EXPECT_EQ(Quits, 1);

    // The restarted editor runs in the new mode and is not asked again; its end restores.
    TDisplayModeOffer restarted(&Display);
    restarted.Restart = [this](const QStringList&) { return ++Restarts, true; };
    EXPECT_EQ(restarted.ChangeDisplayMode(&Window), doNotNeeded);
    Display.SetCalls.clear();
    EXPECT_TRUE(restarted.RestoreDisplayMode(&Window));
    EXPECT_EQ(Display.SetCalls, (QList<TDisplayMode> { { 800, 600, 32 } }));
    for (const char* key : { "pixelwidth", "pixelheight", "bitsperpel" })
        EXPECT_EQ(Key(key), "0") << key;
    // Forgotten once restored: the next end changes nothing.
    Display.Mode = { 1024, 768, 32 };
    Display.SetCalls.clear();
    EXPECT_FALSE(restarted.RestoreDisplayMode(&Window));
    EXPECT_TRUE(Display.SetCalls.isEmpty());
    EXPECT_EQ(Restarts, 1);
}

// After a switch the user is asked whether to keep the mode: Yes starts the program again with
// the photos it was started with; No, or no answer at all (the new mode may not show on the
// monitor), brings the start mode back and the program goes on in it.
TEST_F(DisplayModeOfferTest, ANewModeIsKeptOnlyWhenTheUserSaysSo)
{
    const QStringList arguments = {"--", "/photos/a b.jpg", "/photos/-c.jpg"};
    const struct {
        const char* Name;
        const char* Answer; // to the keep question; none: no answer
        TDisplayOfferResult Result;
    } cases[] = {
        {"Yes", "Yes", doRestarting},
        {"No", "No", doReverted},
        {"no answer", nullptr, doReverted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Restarts = Quits = 0;
        RestartArguments.clear();
        Display.Mode = {800, 600, 32};
        Display.Listed = {{1024, 768, 32}};
        Display.SetCalls.clear();
        Offer.KeepSeconds = 1;
        DialogDriver::AnswerNext("Yes");
        QString keep;
        if (c.Answer)
            DialogDriver::AnswerNext(c.Answer);
        else
            DialogDriver::InspectNext([&keep](QWidget* dialog) {
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    keep += label->text();
            });
        EXPECT_EQ(Offer.ChangeDisplayMode(&Window, arguments), c.Result);
        if (c.Answer)
            keep = DialogDriver::LastDialogText();
        EXPECT_TRUE(keep.contains("Keep this screen resolution?") && keep.contains("1 seconds")) << keep.toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        if (c.Result == doRestarting) {
            EXPECT_EQ(Display.SetCalls, (QList<TDisplayMode>{{1024, 768, 32}}));
            EXPECT_EQ(RestartArguments, arguments);
            EXPECT_EQ(Quits, 1);
            EXPECT_EQ(VimoSettings::SavedScreenMode(), (TDisplayMode{800, 600, 32}));
        } else {
            EXPECT_EQ(Display.SetCalls, (QList<TDisplayMode>{{1024, 768, 32}, {800, 600, 32}}));
            EXPECT_EQ(Display.Mode, (TDisplayMode{800, 600, 32}));
            EXPECT_EQ(Restarts, 0);
            EXPECT_EQ(Quits, 0);
            EXPECT_EQ(VimoSettings::SavedScreenMode(), TDisplayMode());
        }
        VimoSettings::ClearSavedScreenMode();
    }
}

// A program running in a switched mode that is ended by a signal: the fake display's switches
// go to a file, the signal named by GLIM_TEST_SIGNAL is raised once the event loop runs.
GLIM_CHILD_HELPER(EndedBySignal)
{
    class TRecordingDisplay : public TFakeDisplay {
    public:
        int Set(const TDisplayMode& mode) override
        {
            QFile record(qEnvironmentVariable("GLIM_TEST_RECORD"));
            if (record.open(QIODevice::Append))
                record.write(QByteArray::number(mode.Width) + "x" + QByteArray::number(mode.Height) + "\n");
            return TFakeDisplay::Set(mode);
        }
    } display;
    ProgramDir = QDir::currentPath(); // the parent's program folder, where Vimo.ini lies
    display.Mode = {1024, 768, 32}; // switched by the instance before: [screenmode] holds 800 x 600
    TDisplayModeOffer offer(&display);
    QWidget window;
    if (offer.ChangeDisplayMode(&window) != doNotNeeded)
        return 3;
    const int signal = qEnvironmentVariableIntValue("GLIM_TEST_SIGNAL");
    QTimer::singleShot(0, [signal] { ::raise(signal); });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(4); }); // the signal did not end it
    return QCoreApplication::exec();
}

TEST_F(DisplayModeOfferTest, ASignalEndsTheProgramInTheUsersMode)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        VimoSettings::SetSavedScreenMode({800, 600, 32});
        const QString record = Box.Path(QString("switches-%1").arg(signal));
        QProcess child;
        QProcessEnvironment env = ChildHelper::Environment("EndedBySignal");
        env.insert("GLIM_TEST_SIGNAL", QString::number(signal));
        env.insert("GLIM_TEST_RECORD", record);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForFinished(60000));
        // Ended by the signal itself, as it would have been without the mode to give back.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "exit code " << child.exitCode();
        QFile switches(record);
        ASSERT_TRUE(switches.open(QIODevice::ReadOnly)) << "the user's mode was not given back";
        EXPECT_EQ(switches.readAll(), "800x600\n");
        EXPECT_EQ(VimoSettings::SavedScreenMode(), TDisplayMode());
    }
}

// Started again after a switch that did not hold (the screen shows the mode it was switched
// away from, though the switch reported success): no question, so no endless restarts; the
// next start asks again.
TEST_F(DisplayModeOfferTest, ASwitchThatDidNotHoldIsNotOfferedAgainAtOnce)
{
    Display.Mode = {800, 600, 32};
    Display.Listed = {{1024, 768, 32}};
    VimoSettings::SetSavedScreenMode({800, 600, 32});
    DialogDriver::AnswerNext("Yes"); // would switch, were a question shown
    EXPECT_EQ(Offer.ChangeDisplayMode(&Window, {"--", "/p.jpg"}), doSwitchLost);
    DialogDriver::CancelPending();
    EXPECT_TRUE(Display.SetCalls.isEmpty());
    EXPECT_EQ(Restarts, 0);
    EXPECT_EQ(VimoSettings::SavedScreenMode(), TDisplayMode());
    // The next start offers again.
    TDisplayModeOffer next(&Display);
    next.Restart = [](const QStringList&) { return false; };
    DialogDriver::AnswerNext("No");
    EXPECT_EQ(next.ChangeDisplayMode(&Window), doDeclined);
}

TEST_F(DisplayModeOfferTest, AModeThatNeedsASystemRestartIsNotRemembered)
{
    Display.Mode = { 800, 600, 8 };
    Display.Listed = { { 1024, 768, 16 } };
    Display.Answer = 1;
    DialogDriver::AnswerNext("Yes");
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
    DialogDriver::AnswerNext("Yes"); // keep it
    EXPECT_EQ(Offer.ChangeDisplayMode(&Window), doRestartFailed);
    EXPECT_EQ(Restarts, 1);
    EXPECT_EQ(Quits, 0);
    Display.SetCalls.clear();
    EXPECT_TRUE(Offer.RestoreDisplayMode(&Window));
    EXPECT_EQ(Display.SetCalls, (QList<TDisplayMode> { { 800, 600, 32 } }));
}

TEST_F(DisplayModeOfferTest, OnlyASavedWidthRestores)
{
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
        WriteIniValue(VimoSettings::FileName(), "screenmode", "pixelwidth", c.Width);
        WriteIniValue(VimoSettings::FileName(), "screenmode", "pixelheight", c.Height);
        WriteIniValue(VimoSettings::FileName(), "screenmode", "bitsperpel", c.Bits);
        Display.SetCalls.clear();
        EXPECT_EQ(Offer.RestoreDisplayMode(&Window), c.Restores) << c.What;
        EXPECT_EQ(Display.SetCalls.size(), c.Restores ? 1 : 0) << c.What;
        // Kept as they were unless restored.
        EXPECT_EQ(Key("pixelwidth"), c.Restores ? "0" : c.Width) << c.What;
        EXPECT_EQ(Key("bitsperpel"), c.Restores ? "0" : c.Bits) << c.What;
        Display.Mode = { 1024, 768, 32 };
    }
}

} // namespace

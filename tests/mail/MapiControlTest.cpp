// The message of TMapiControl, its hand-over to xdg-email and the results of xdg-email's exit
// codes, with a fake xdg-email first on PATH.
#include "FakeXdgEmail.h"
#include "mail/MapiControl.h"
#include "support/Files.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sends and lets the event loop run until the hand-over has ended; its result.
int SendAndWait(TMapiControl& mapi)
{
    // The spy is connected before Send, so a Finished emitted while Send is still running is
    // counted too.
    QSignalSpy finished(&mapi, &TMapiControl::Finished);
    mapi.Send();
    // The 60000 ms are only an upper bound: qWaitFor keeps processing events and returns as soon
    // as the signal has been counted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 60000)) << "the hand-over never ended";
    EXPECT_EQ(finished.count(), 1);
    return mapi.Result();
}

TEST(MapiMessage, FilledAsTheSimpleMapiMessage)
{
    TMapiControl mapi;
    mapi.Subject = "Holiday";
    mapi.Body = "Look";
    mapi.FromName = "Me";
    mapi.FromAdress = "me@example.org";
    mapi.Recipients = {"ann@example.org", "bob@example.org"};
    mapi.CopyTo = {"cy@example.org"};
    mapi.BlindCopyTo = {"di@example.org"};
    mapi.AttachedFiles = {"/photos/Cat.jpg", "/photos/sub/Dog.bmp"};
    mapi.ShowDialog = true;
    const TMapiMessage m = mapi.BuildMessage();

    EXPECT_EQ(m.Reserved, 0u);
    EXPECT_EQ(m.Flags, 0u);
    EXPECT_EQ(m.Subject, "Holiday");
    EXPECT_EQ(m.NoteText, "Look");
    // The originator's address stays bare, while each recipient below has its address as name and
    // gets "SMTP:" put before the address.
    EXPECT_EQ(m.Originator, (TMapiRecipient{MAPI_ORIG, "Me", "me@example.org", 0}));
    // The lists are joined in the order To, Cc, Bcc, and each keeps its own order inside.
    const QList<TMapiRecipient> recipients{
        {MAPI_TO, "ann@example.org", "SMTP:ann@example.org", 0},
        {MAPI_TO, "bob@example.org", "SMTP:bob@example.org", 0},
        {MAPI_CC, "cy@example.org", "SMTP:cy@example.org", 0},
        {MAPI_BCC, "di@example.org", "SMTP:di@example.org", 0},
    };
    EXPECT_EQ(m.Recipients, recipients);
    // The display name is what follows the last slash: "/photos/sub/Dog.bmp" gives "Dog.bmp".
    const QList<TMapiFile> files{
        {0, 0, 0xFFFFFFFFu, "/photos/Cat.jpg", "Cat.jpg"},
        {0, 0, 0xFFFFFFFFu, "/photos/sub/Dog.bmp", "Dog.bmp"},
    };
    EXPECT_EQ(m.Files, files);
    EXPECT_EQ(mapi.DisplayFileName(), (QStringList{"Cat.jpg", "Dog.bmp"}));
    // This value depends on ShowDialog being true; the untouched control in the next test gives 0.
    EXPECT_EQ(m.SendFlags, 11u);
}

TEST(MapiMessage, NoRecipientsNoFilesNoDialog)
{
    TMapiControl mapi;
    const TMapiMessage m = mapi.BuildMessage();
    EXPECT_TRUE(m.Recipients.isEmpty());
    EXPECT_TRUE(m.Files.isEmpty());
    EXPECT_TRUE(mapi.DisplayFileName().isEmpty());
    EXPECT_EQ(m.SendFlags, 0u);
    // An empty subject and an empty body leave out their options altogether, so only the encoding
    // switch remains.
    EXPECT_EQ(XdgEmailArguments(m), QStringList{"--utf8"});
}

TEST(MapiMessage, XdgEmailArgumentsCarryEveryPart)
{
    TMapiControl mapi;
    mapi.Subject = "S";
    mapi.Body = "B";
    // The empty second recipient must vanish: the expected arguments hold a single "--to".
    mapi.Recipients = {"a@x.org", ""};
    mapi.CopyTo = {"c@x.org"};
    // A value with a leading dash is passed unchanged straight after its own "--bcc".
    mapi.BlindCopyTo = {"-b@x.org"};
    mapi.AttachedFiles = {"/p/One.jpg", "/p/Two.jpg"};
    // The addresses arrive without the "SMTP:" prefix of the message, and each file gets an
    // "--attach" of its own, in list order.
    EXPECT_EQ(XdgEmailArguments(mapi.BuildMessage()),
              (QStringList{"--utf8", "--subject", "S", "--body", "B", "--to", "a@x.org", "--cc", "c@x.org",
                           "--bcc", "-b@x.org", "--attach", "/p/One.jpg", "--attach", "/p/Two.jpg"}));
}

TEST(MapiMessage, RelativeAttachmentIsMadeAbsolute)
{
    TMapiControl mapi;
    // Passed as it stands, this name would look like an option; made absolute, it begins with a
    // slash.
    mapi.AttachedFiles = {"-rf.jpg"};
    const QStringList args = XdgEmailArguments(mapi.BuildMessage());
    // The three are "--utf8", "--attach" and the path. The assertion also guards the index 2 used
    // below.
    ASSERT_EQ(args.size(), 3);
    EXPECT_TRUE(args[2].startsWith('/')) << args[2].toStdString();
    EXPECT_TRUE(args[2].endsWith("/-rf.jpg"));
}

// xdg-email's exit codes: 0 success, 1 syntax, 2 file missing, 3 no method (no mail client),
// 4 action failed, 5 cannot read a file, 6 cannot write.
struct TExitCase {
    int ExitCode;
    // Expected both from XdgEmailResult alone and from the control after a whole run.
    int Result;
    // The named signal must fire once and the other two not at all.
    const char* Event; // "success", "abort" or "error"
};

class MapiSendExit : public ::testing::TestWithParam<TExitCase> {};

TEST_P(MapiSendExit, FiresTheEventOfTheResult)
{
    const TExitCase c = GetParam();
    TSandbox box;
    TFakeXdgEmail fake(box, c.ExitCode);
    TMapiControl mapi;
    mapi.Subject = "Photos";
    QSignalSpy success(&mapi, &TMapiControl::OnSuccess);
    QSignalSpy abort(&mapi, &TMapiControl::OnUserAbort);
    QSignalSpy error(&mapi, &TMapiControl::OnMapiError);
    // The mapping is checked apart from the process run, so a failure shows whether the table or
    // the hand-over broke.
    EXPECT_EQ(XdgEmailResult(c.ExitCode), c.Result);
    EXPECT_EQ(SendAndWait(mapi), c.Result);
    EXPECT_EQ(fake.Arguments(), (QStringList{"--utf8", "--subject", "Photos"}));
    // Made a std::string so that the comparisons below compare text and not pointers.
    const std::string event = c.Event;
    EXPECT_EQ(success.count(), event == "success" ? 1 : 0);
    EXPECT_EQ(abort.count(), event == "abort" ? 1 : 0);
    // Fatal, unlike the two checks above, because at(0) below needs a recorded signal.
    ASSERT_EQ(error.count(), event == "error" ? 1 : 0);
    if (event == "error") {
        // The signal carries the sending control first and the result code second.
        EXPECT_EQ(error.at(0).at(0).value<QObject*>(), &mapi);
        EXPECT_EQ(error.at(0).at(1).toInt(), c.Result);
    }
}

// Codes 2, 4, 5 and 6 pass through as results. Code 1 becomes MAPI_E_FAILURE, and code 3 counts as
// a user abort, so it raises no error.
INSTANTIATE_TEST_SUITE_P(Codes, MapiSendExit,
                         ::testing::Values(TExitCase{0, SUCCESS_SUCCESS, "success"}, TExitCase{1, MAPI_E_FAILURE, "error"},
                                           TExitCase{2, 2, "error"}, TExitCase{3, MAPI_USER_ABORT, "abort"},
                                           TExitCase{4, 4, "error"}, TExitCase{5, 5, "error"},
                                           TExitCase{6, 6, "error"}));

TEST(MapiSend, MissingXdgEmailIsNoMailSystem)
{
    TSandbox box;
    TFakeXdgEmail none(box, -1);
    TMapiControl mapi;
    QSignalSpy abort(&mapi, &TMapiControl::OnUserAbort);
    QSignalSpy error(&mapi, &TMapiControl::OnMapiError);
    // A program that cannot be found ends like exit code 3: as an abort, without an error signal.
    EXPECT_EQ(SendAndWait(mapi), MAPI_USER_ABORT);
    EXPECT_EQ(abort.count(), 1);
    EXPECT_EQ(error.count(), 0);
    EXPECT_FALSE(none.Called());
}

TEST(MapiSend, CrashingXdgEmailIsAFailure)
{
    TSandbox box;
    // Built first for its place on PATH; its script is then replaced. Opening with WriteOnly
    // empties the existing file but leaves its permissions as they were.
    TFakeXdgEmail fake(box, 0);
    QFile script(box.Path("mail-bin/xdg-email"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // $$ is the shell's own process id, and KILL cannot be caught, so the process ends by a signal
    // and delivers no exit code to translate.
    script.write("#!/bin/sh\nkill -KILL $$\n");
    // Closing writes out the buffered text, which must be in the file before Send starts it.
    script.close();
    TMapiControl mapi;
    QSignalSpy error(&mapi, &TMapiControl::OnMapiError);
    EXPECT_EQ(SendAndWait(mapi), MAPI_E_FAILURE);
    EXPECT_EQ(error.count(), 1);
}

// The mail program xdg-email starts may stay until its window is closed: the program goes on
// taking input meanwhile, and hears of the result when it has ended.
TEST(MapiSend, TheWindowTakesInputWhileTheMailProgramRuns)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    // The two files form a handshake: the script creates "started", the test creates "release".
    // encodeName gives the paths as the file system's bytes, for pasting into the script.
    const QByteArray started = QFile::encodeName(box.Path("started"));
    const QByteArray release = QFile::encodeName(box.Path("release"));
    QFile script(box.Path("mail-bin/xdg-email"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Waits for the test to let it go (at most about 30 s, so a blocked test ends).
    script.write("#!/bin/sh\n: > '" + started + "'\nn=0\nwhile [ ! -e '" + release +
                 "' ] && [ $n -lt 300 ]; do /bin/sleep 0.1; n=$((n+1)); done\nexit 0\n");
    script.close();
    QLineEdit field;
    field.show();
    TMapiControl mapi;
    QSignalSpy finished(&mapi, &TMapiControl::Finished);
    mapi.Send();
    // Send must return while the script is still waiting; a blocking Send would come back only
    // after the script's loop had run out.
    EXPECT_TRUE(mapi.Running());
    EXPECT_FALSE(QFile::exists(box.Path("release")));
    // Typing begins only once the script is known to run, otherwise the keys could arrive before
    // the mail program has started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(box.Path("started")); }, 20000));
    QTest::keyClicks(&field, "typed");
    EXPECT_EQ(field.text(), "typed") << "the window took no input while the mail program ran";
    // Still zero, since the script is waiting for "release".
    EXPECT_EQ(finished.count(), 0);
    // An empty file will do, as the script tests only whether it exists.
    WriteFile(box.Path("release"), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    EXPECT_EQ(mapi.Result(), SUCCESS_SUCCESS);
    EXPECT_FALSE(mapi.Running());
}

// The desktop's mailto handler: a web browser or none cannot take attachments; the -compose
// way of xdg-email is known by the program's name.
TEST(MailHandler, KnownByItsDesktopEntry)
{
    TSandbox box;
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/";
    WriteFile(apps + "browser.desktop", "[Desktop Entry]\nType=Application\nExec=browser %u\nCategories=Network;WebBrowser;\n");
    WriteFile(apps + "mailer.desktop", "[Desktop Entry]\nType=Application\nExec=mailer %u\nCategories=Network;Email;\n");
    // The id "vendor-tb.desktop" stands for this path, with the slash turned into a dash. The id
    // does not name Thunderbird, so the Exec line has to give it away.
    WriteFile(apps + "vendor/tb.desktop", "[Desktop Entry]\nExec=/opt/thunderbird/thunderbird %u\nCategories=Email;\n");
    // The WebBrowser category belongs to the action group and must not count for the entry itself,
    // which therefore stays a mail client.
    WriteFile(apps + "other.desktop", "[Desktop Entry]\nExec=mailer\n[Desktop Action x]\nCategories=WebBrowser;\n");
    const struct {
        const char* Id;
        TMailHandler Kind;
    } cases[] = {
        {"", TMailHandler::None},
        {"browser.desktop", TMailHandler::WebBrowser},
        {"mailer.desktop", TMailHandler::MailClient},
        {"vendor-tb.desktop", TMailHandler::Thunderbird},
        {"thunderbird.desktop", TMailHandler::Thunderbird},
        {"other.desktop", TMailHandler::MailClient},
        {"missing.desktop", TMailHandler::MailClient},
    };
    // Two ids have no file here: "thunderbird.desktop" is known by the id alone, and
    // "missing.desktop" falls back to MailClient. The empty id means no handler.
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyMailHandler(c.Id), c.Kind) << c.Id;
    // With Thunderbird as handler, exit code 4 is taken as success; for another mail client it
    // stays error 4.
    EXPECT_EQ(XdgEmailResult(4, TMailHandler::Thunderbird), SUCCESS_SUCCESS);
    EXPECT_EQ(XdgEmailResult(4, TMailHandler::MailClient), 4);
}

} // namespace

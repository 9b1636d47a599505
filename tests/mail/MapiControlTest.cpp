// The message of TMapiControl, its hand-over to xdg-email and the results of xdg-email's exit
// codes, with a fake xdg-email first on PATH.
#include "FakeXdgEmail.h"
#include "mail/MapiControl.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(m.Originator, (TMapiRecipient{MAPI_ORIG, "Me", "me@example.org", 0}));
    const QList<TMapiRecipient> recipients{
        {MAPI_TO, "ann@example.org", "SMTP:ann@example.org", 0},
        {MAPI_TO, "bob@example.org", "SMTP:bob@example.org", 0},
        {MAPI_CC, "cy@example.org", "SMTP:cy@example.org", 0},
        {MAPI_BCC, "di@example.org", "SMTP:di@example.org", 0},
    };
    EXPECT_EQ(m.Recipients, recipients);
    const QList<TMapiFile> files{
        {0, 0, 0xFFFFFFFFu, "/photos/Cat.jpg", "Cat.jpg"},
        {0, 0, 0xFFFFFFFFu, "/photos/sub/Dog.bmp", "Dog.bmp"},
    };
    EXPECT_EQ(m.Files, files);
    EXPECT_EQ(mapi.DisplayFileName(), (QStringList{"Cat.jpg", "Dog.bmp"}));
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
    EXPECT_EQ(XdgEmailArguments(m), QStringList{"--utf8"});
}

TEST(MapiMessage, XdgEmailArgumentsCarryEveryPart)
{
    TMapiControl mapi;
    mapi.Subject = "S";
    mapi.Body = "B";
    mapi.Recipients = {"a@x.org", ""};
    mapi.CopyTo = {"c@x.org"};
    mapi.BlindCopyTo = {"-b@x.org"};
    mapi.AttachedFiles = {"/p/One.jpg", "/p/Two.jpg"};
    EXPECT_EQ(XdgEmailArguments(mapi.BuildMessage()),
              (QStringList{"--utf8", "--subject", "S", "--body", "B", "--to", "a@x.org", "--cc", "c@x.org",
                           "--bcc", "-b@x.org", "--attach", "/p/One.jpg", "--attach", "/p/Two.jpg"}));
}

TEST(MapiMessage, RelativeAttachmentIsMadeAbsolute)
{
    TMapiControl mapi;
    mapi.AttachedFiles = {"-rf.jpg"};
    const QStringList args = XdgEmailArguments(mapi.BuildMessage());
    ASSERT_EQ(args.size(), 3);
    EXPECT_TRUE(args[2].startsWith('/')) << args[2].toStdString();
    EXPECT_TRUE(args[2].endsWith("/-rf.jpg"));
}

// xdg-email's exit codes: 0 success, 1 syntax, 2 file missing, 3 no method (no mail client),
// 4 action failed, 5 cannot read a file, 6 cannot write.
struct TExitCase {
    int ExitCode;
    int Result;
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
    EXPECT_EQ(XdgEmailResult(c.ExitCode), c.Result);
    EXPECT_EQ(mapi.Send(), c.Result);
    EXPECT_EQ(fake.Arguments(), (QStringList{"--utf8", "--subject", "Photos"}));
    const std::string event = c.Event;
    EXPECT_EQ(success.count(), event == "success" ? 1 : 0);
    EXPECT_EQ(abort.count(), event == "abort" ? 1 : 0);
    ASSERT_EQ(error.count(), event == "error" ? 1 : 0);
    if (event == "error") {
        EXPECT_EQ(error.at(0).at(0).value<QObject*>(), &mapi);
        EXPECT_EQ(error.at(0).at(1).toInt(), c.Result);
    }
}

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
    EXPECT_EQ(mapi.Send(), MAPI_USER_ABORT);
    EXPECT_EQ(abort.count(), 1);
    EXPECT_EQ(error.count(), 0);
    EXPECT_FALSE(none.Called());
}

TEST(MapiSend, CrashingXdgEmailIsAFailure)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    QFile script(box.Path("mail-bin/xdg-email"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nkill -KILL $$\n");
    script.close();
    TMapiControl mapi;
    QSignalSpy error(&mapi, &TMapiControl::OnMapiError);
    EXPECT_EQ(mapi.Send(), MAPI_E_FAILURE);
    EXPECT_EQ(error.count(), 1);
}

} // namespace

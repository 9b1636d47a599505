// The three mail commands: the message each builds, as xdg-email receives it; hostile file
// names and the copies handed over under safe names; a stand-in for the mail program the
// real xdg-email starts; the user told, and offered the folder, when no mail program takes the
// files; the temporary photo of "Send picture..." on every path.
#include "FakeXdgEmail.h"
#include "albums/AlbumIndex.h"
#include "imaging/Codecs.h"
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "document/PhotoDocument.h"
#include "mail/MailCommands.h"
#include "mail/MapiControl.h"
#include "platform/SystemLocations.h"
#include "support/DialogDriver.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Gives bare entry names, not paths, so a caller has to put TempDir() in front of them. Plain
// files and hidden entries count too, so a leftover of another kind also shows up in the checks
// for an empty list.
QStringList MailTempFolders()
{
    const QString temp = SystemLocations::TempDir();
    // An empty temporary folder must not reach QDir, which takes an empty path as the current
    // directory and would list whatever lies there.
    return temp.isEmpty() ? QStringList() : QDir(temp).entryList({"mail-*"}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Makes the parent folders first, then replaces what the file held. The path comes back unchanged,
// so a call can stand directly inside a list of photos. A failed open is recorded as a test
// failure but does not stop the test, and the path is still returned.
QString WriteFile(const QString& path, const QByteArray& data = "data")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
    return path;
}

// One plain colour without alpha: the tests that mail it compare just the size of the decoded
// JPEG, and lossy compression would make exact pixel checks useless.
QImage TestPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 10));
    return image;
}

// Runs a mail command and lets the event loop run until its hand-over has ended; the result.
int Sent(const std::function<void(const Mail::TMailDone&)>& command)
{
    // Empty means "not ended yet", which no int could say here: 0 and the error codes are all
    // possible results. The command may call back at once or later from the event loop; both end
    // the wait below.
    std::optional<int> result;
    command([&result](int r) { result = r; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000)) << "the hand-over never ended";
    // After a timeout the wait has already failed the test; -1 lets the caller go on to its own
    // comparison instead of reading an empty optional.
    return result.value_or(-1);
}

// The files after each --attach of Arguments.
QStringList Attached(const QStringList& arguments)
{
    QStringList files;
    // The inner ++k steps over the value, so a file that is itself called --attach is taken as a
    // file and not as the next option. For {"--attach", "--attach", "--attach", "x"} the loop
    // takes index 1, goes on at index 2, takes index 3, and gives {"--attach", "x"}. The k + 1
    // bound leaves out a last --attach that has nothing after it.
    for (qsizetype k = 0; k + 1 < arguments.size(); ++k)
        if (arguments[k] == "--attach")
            files << arguments[++k];
    return files;
}

// Every attachment is a copy in a mail folder of the temporary folder, under the safe form of
// its photo's name, holding what the photo holds.
void ExpectCopies(const QStringList& attached, const QStringList& photos, const TFakeXdgEmail& fake)
{
    const QString temp = SystemLocations::TempDir();
    // The loop indexes both lists by the photos' count, so the sizes must agree first. A failed
    // ASSERT leaves just this helper; the calling test runs on.
    ASSERT_EQ(attached.size(), photos.size());
    for (int k = 0; k < photos.size(); ++k) {
        SCOPED_TRACE(photos[k].toStdString());
        EXPECT_TRUE(attached[k].startsWith(temp + "/mail-")) << attached[k].toStdString();
        EXPECT_EQ(QFileInfo(attached[k]).fileName(), Mail::MailSafeName(QFileInfo(photos[k]).fileName()));
        // The fake numbers its copies from 1, the lists count from 0. Comparing the copy taken
        // during the call makes this independent of whether the mailed file is still there, but
        // the photo itself must still exist and be unchanged.
        EXPECT_EQ(ReadBytes(fake.AttachedCopy(k + 1)), ReadBytes(photos[k]));
    }
}

TEST(MailPhotos, ThreeQuotedPathsGiveThreeAttachments)
{
    TSandbox box;
    // Needs the box made before it, since its script, log and copies all lie there; being declared
    // later, it also goes first at the end of the test.
    TFakeXdgEmail fake(box, 0);
    const QStringList photos{WriteFile(box.Path("Album/Cat.jpg"), "cat"), WriteFile(box.Path("Album/Dog.jpg"), "dog"),
                             WriteFile(box.Path("Album/Bird.jpg"), "bird")};
    // The selection text is each path in double quotes, with commas between: "p1","p2","p3". The
    // join supplies the inner quotes and the two outer ones are added around it.
    const QString selection = "\"" + photos.join("\",\"") + "\"";
    EXPECT_EQ(Mail::PhotoListAttachments(selection), photos);
    EXPECT_EQ(Sent([&](const Mail::TMailDone& done) { Mail::SendPhotoList(selection, done); }), SUCCESS_SUCCESS);
    const QStringList args = fake.Arguments();
    EXPECT_EQ(args.mid(0, 3), (QStringList{"--utf8", "--subject", "Photos"}));
    ExpectCopies(Attached(args), photos, fake);
    // Three arguments for the character set and subject, then an --attach and a path for each of
    // three photos: 3 + 2 * 3 = 9.
    EXPECT_EQ(args.size(), 9);
    // The names the mail client shows are the photos' own.
    for (const QString& file : Attached(args))
        EXPECT_TRUE(QStringList({"Cat.jpg", "Dog.jpg", "Bird.jpg"}).contains(QFileInfo(file).fileName()));
    // After a successful hand-over the copies stay, because the mail client may read them later.
    // Only this call is expected to clear them, so the check for an empty list has to follow it.
    Mail::ReleaseMailTempFiles();
    EXPECT_TRUE(MailTempFolders().isEmpty());
}

TEST(MailPhotos, CommaInsideAPathStaysInThatPath)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    // Two photos of one name from two albums, too.
    const QStringList photos{WriteFile(box.Path("Summer, 2025/Beach, north.jpg"), "beach"), WriteFile(box.Path("a/x.jpg"), "a"),
                             WriteFile(box.Path("b/x.jpg"), "b")};
    EXPECT_EQ(Sent([&](const Mail::TMailDone& done) { Mail::SendPhotoList(JoinSelectionText(photos), done); }),
              SUCCESS_SUCCESS);
    const QStringList attached = Attached(fake.Arguments());
    ExpectCopies(attached, photos, fake);
    EXPECT_EQ(QFileInfo(attached.value(0)).fileName(), "Beach_ north.jpg");
    // Both photos are called x.jpg and ExpectCopies wants that name kept for both, so the copies
    // can differ only in their folder. With one shared folder the second would overwrite the
    // first.
    EXPECT_NE(attached.value(1), attached.value(2));
    Mail::ReleaseMailTempFiles();
}

TEST(MailPhotos, SafeNamesKeepAsMuchOfTheNameAsTheyCan)
{
    // Each row is a name and its expected form. Letters outside ASCII stay. Comma, quotes,
    // backslash, newline and the wildcard characters become one underscore each, so star*and?[x]
    // has four of them. Spaces at the start go and a run of spaces shrinks to one, while the
    // single space before .jpg stays. Only a dash at the start is replaced. Shell characters such
    // as $, ; and | are kept, as the name is handed over as one argument. An empty name becomes
    // noname.
    const struct {
        const char* Name;
        const char* Safe;
    } cases[] = {
        {"Beach.jpg", "Beach.jpg"},
        {"Été à Zürich.jpg", "Été à Zürich.jpg"},
        {"Beach, north.jpg", "Beach_ north.jpg"},
        {"quote\"d 'single'.jpg", "quote_d _single_.jpg"},
        {"back\\slash.jpg", "back_slash.jpg"},
        {"star*and?[x].jpg", "star_and__x_.jpg"},
        {"new\nline.jpg", "new_line.jpg"},
        {"  lead   and trail .jpg", "lead and trail .jpg"},
        {"-leading.jpg", "_leading.jpg"},
        {"$(touch pwned).jpg", "$(touch pwned).jpg"},
        {"semi;colon&amp|pipe.jpg", "semi;colon&amp|pipe.jpg"},
        {"", "noname"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mail::MailSafeName(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Safe)) << c.Name;
}

// Names a shell or an option parser would take apart: each must reach xdg-email as the one
// argument after its --attach.
const QStringList HostileNames{
    " lead and trail .jpg", "quote\"d 'single'.jpg", "-leading.jpg", "--attach", "--subject=x.jpg",
    "$(touch pwned).jpg", "`touch pwned2`.jpg", "new\nline.jpg", "semi;colon&amp|pipe.jpg", "back\\slash.jpg",
};

// Each file holds its own name as content, so a later comparison shows not just that a file
// arrived but which one, even though the copy has another name. The order is that of HostileNames,
// which callers rely on when they index both lists.
QStringList WriteHostile(const TSandbox& box)
{
    QStringList paths;
    for (const QString& name : HostileNames)
        paths << WriteFile(box.Path("hostile/" + name), name.toUtf8());
    return paths;
}

TEST(MailPhotos, HostileNamesAreSingleArguments)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    const QStringList paths = WriteHostile(box);
    EXPECT_EQ(Sent([&](const Mail::TMailDone& done) { Mail::SendPhotoList(JoinSelectionText(paths), done); }),
              SUCCESS_SUCCESS);
    const QStringList args = fake.Arguments();
    EXPECT_EQ(args.mid(0, 3), (QStringList{"--utf8", "--subject", "Photos"}));
    // Ten names give 3 + 2 * 10 = 23 arguments. A name split at a space or newline would raise the
    // count, and one swallowed as an option would lower it.
    EXPECT_EQ(args.size(), 3 + 2 * paths.size());
    ExpectCopies(Attached(args), paths, fake);
    // A shell that worked in the sandbox folder and expanded $(touch pwned) or the backquoted form
    // would leave these two files behind.
    EXPECT_FALSE(QFile::exists(box.Path("pwned")));
    EXPECT_FALSE(QFile::exists(box.Path("pwned2")));
    Mail::ReleaseMailTempFiles();
}

// The machine's own xdg-email reads the arguments; its hook (a script it runs instead of a
// mail client when one is on PATH) records the mailto URL it made. Every file is there as an
// attachment and nothing became an option.
TEST(MailPhotos, RealXdgEmailTakesHostileNamesAsAttachments)
{
    TSandbox box;
    // Looked up before PATH is changed below, so that the link made from it points at the
    // installed script.
    const QString real = QStandardPaths::findExecutable("xdg-email");
    ASSERT_FALSE(real.isEmpty()) << "xdg-email (xdg-utils) is needed by this test";
    const QString bin = box.Path("real-bin");
    QDir().mkpath(bin);
    ASSERT_TRUE(QFile::link(real, bin + "/xdg-email"));
    QFile hook(bin + "/xdg-email-hook.sh");
    ASSERT_TRUE(hook.open(QIODevice::WriteOnly));
    // printf '%s' adds no newline, so the record is exactly the URL passed as the first argument.
    hook.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(box.Path("mailto")) + "'\n");
    hook.close();
    QFile::setPermissions(hook.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The test's folder comes first so its link, hook and mailer are found before others; the
    // system folders stay because the real script calls ordinary command line tools.
    TEnvVar path("PATH", bin + ":/usr/bin:/bin");
    TEnvVar mailer("MAILER", "", false);
    const QStringList paths = WriteHostile(box);
    // A mail program that takes attachments (xdg-mime names only a handler it can find).
    WriteFile(bin + "/mailer", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(bin + "/mailer", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteFile(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/mailer.desktop",
              "[Desktop Entry]\nType=Application\nName=Mailer\nExec=mailer %u\nCategories=Email;\n");
    WriteFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/mailto=mailer.desktop\n");
    EXPECT_EQ(Sent([&](const Mail::TMailDone& done) { Mail::SendPhotoList(JoinSelectionText(paths), done); }),
              SUCCESS_SUCCESS);
    const QString mailto = QString::fromUtf8(ReadBytes(box.Path("mailto")));
    ASSERT_TRUE(mailto.startsWith("mailto:?")) << mailto.toStdString();
    // mid(8) drops the eight characters of "mailto:?". The split comes before the percent decoding
    // on purpose: an & in a file name is still %26 at this point. Decoded first,
    // semi;colon&amp|pipe.jpg would fall into two fields, and the second would fail the subject
    // check below.
    const QStringList fields = mailto.mid(8).split('&');
    QStringList attached;
    for (const QString& f : fields) {
        if (f.startsWith("attach="))
            attached << QUrl::fromPercentEncoding(f.mid(7).toUtf8());
        else
            EXPECT_EQ(f, "subject=Photos");
    }
    ASSERT_EQ(attached.size(), paths.size());
    // Compares by position, so the attachments must also come in the order of the selection.
    // Reading the path from the URL works only while the copies exist, hence before the release.
    for (int k = 0; k < paths.size(); ++k)
        EXPECT_EQ(ReadBytes(attached[k]), HostileNames[k].toUtf8()) << k;
    EXPECT_FALSE(QFile::exists(box.Path("pwned")));
    Mail::ReleaseMailTempFiles();
    // The list lies under XDG_CONFIG_HOME, so without this a later test that uses the same folder
    // would find the mailer of this test as its handler.
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
}

// The mail program the desktop's xdg-email starts for most users gets the attachments as one
// comma-separated list: a stand-in of that name records its command line, and every
// attachment in it must be a whole file of the photo's content.
TEST(MailPhotos, TheMailProgramGetsEveryAttachmentWhole)
{
    TSandbox box;
    const QString real = QStandardPaths::findExecutable("xdg-email");
    ASSERT_FALSE(real.isEmpty()) << "xdg-email (xdg-utils) is needed by this test";
    const QString bin = box.Path("client-bin");
    const QString log = box.Path("thunderbird.args");
    // Ends each argument with a NUL byte, as the fake does, so the commas, quotes and spaces that
    // matter here survive in the record.
    WriteFile(bin + "/thunderbird", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\000' \"$a\"; done > '" +
                                        QFile::encodeName(log) + "'\nexit 0\n");
    QFile::setPermissions(bin + "/thunderbird", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteFile(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/thunderbird.desktop",
              "[Desktop Entry]\nType=Application\nName=Mail\nExec=thunderbird %u\nCategories=Email;\n");
    WriteFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop\n");
    TEnvVar path("PATH", bin + ":" + QFileInfo(real).path() + ":/usr/bin:/bin");
    TEnvVar mailer("MAILER", "", false);
    // The xdg-utils scripts pick their way of starting a mail client by the desktop they detect
    // from variables like these. Leaving no desktop named, and pointing the bus at a socket the
    // test never makes, keeps the outcome from depending on the session the tests run in, so the
    // handler set above is used.
    TEnvVar desktop("XDG_CURRENT_DESKTOP", "", false);
    TEnvVar session("DESKTOP_SESSION", "", false);
    TEnvVar display("DISPLAY", "", false);
    TEnvVar bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + box.Path("no-bus"));
    const QStringList photos{WriteFile(box.Path("Summer, 2025/Beach, north.jpg"), "beach"),
                             WriteFile(box.Path("Album/It's mine.jpg"), "mine"),
                             WriteFile(box.Path("Album/Café.jpg"), "cafe")};
    EXPECT_EQ(Sent([&](const Mail::TMailDone& done) { Mail::SendPhotoList(JoinSelectionText(photos), done); }),
              SUCCESS_SUCCESS);
    // Since each argument ends with a NUL, the split leaves one empty element at the end: two
    // arguments give three. An empty record gives a single element, which the size check below
    // catches before args[1] is read.
    const QList<QByteArray> args = ReadBytes(log).split('\0');
    ASSERT_GE(args.size(), 2) << "the mail program was not started";
    EXPECT_EQ(args[0], "-compose");
    const QString compose = QString::fromUtf8(args[1]);
    // The list runs to the first single quote, so a quote in a copied path would cut it short, and
    // a comma would make one file look like two at the split below. "It's mine.jpg" and "Beach,
    // north.jpg" are there to provoke just that; both must arrive with underscores.
    const QRegularExpression list("attachment='([^']*)'");
    const QRegularExpressionMatch match = list.match(compose);
    ASSERT_TRUE(match.hasMatch()) << compose.toStdString();
    const QStringList attached = match.captured(1).split(',');
    ASSERT_EQ(attached.size(), photos.size()) << compose.toStdString();
    for (int k = 0; k < photos.size(); ++k) {
        QString file = attached[k];
        // Both a plain path and a file URL are accepted. The URL form needs toLocalFile, which
        // also undoes the percent encoding, as in the é of Café.jpg.
        if (file.startsWith("file://"))
            file = QUrl(file).toLocalFile();
        EXPECT_EQ(ReadBytes(file), ReadBytes(photos[k])) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).fileName(), Mail::MailSafeName(QFileInfo(photos[k]).fileName()));
    }
    Mail::ReleaseMailTempFiles();
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
}

TEST(MailSlideshow, SubjectBodyAndTheFileOfTheSlideshowFolder)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    // The folder's spelling on disk differs from the program's.
    const QString file = WriteFile(ProgramDir + "/SlideShow/Summer.SHW");
    EXPECT_EQ(Mail::SlideshowFile("Summer.SHW"), file);
    // The subject drops the extension, here in upper case, from the file name.
    EXPECT_EQ(Mail::SlideshowSubject("Summer.SHW"), "Slideshow Summer");
    const QString body = Mail::SlideshowBody();
    EXPECT_TRUE(body.contains("Reelvane"));
    EXPECT_TRUE(body.contains(Mail::PlayerDownloadAddress));
    EXPECT_FALSE(body.contains('\r'));
    EXPECT_EQ(Sent([](const Mail::TMailDone& done) { Mail::SendSlideshow("Summer.SHW", done); }), SUCCESS_SUCCESS);
    const QStringList args = fake.Arguments();
    // The body is one argument, however many lines it has. Five arguments thus come before the
    // first --attach.
    EXPECT_EQ(args.mid(0, 5), (QStringList{"--utf8", "--subject", "Slideshow Summer", "--body", body}));
    ExpectCopies(Attached(args), {file}, fake);
    Mail::ReleaseMailTempFiles();
}

TEST(MailSlideshow, NoNameSendsNothing)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    bool told = false;
    // With no name the command does not call back at all, so Sent cannot be used here: it would
    // wait its full minute and then fail. Events are processed once afterwards so that a callback
    // already queued would be noticed.
    Mail::SendSlideshow("", [&told](int) { told = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(told);
    EXPECT_FALSE(fake.Called());
}

TEST(MailSlideshow, NameWithAFolderIsRefused)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    WriteFile(box.Path("secret.shw"));
    for (const char* name : {"../secret.shw", "/etc/passwd", "a/b.shw", ".."}) {
        EXPECT_EQ(Mail::SlideshowFile(name), "") << name;
        // Unlike the empty name, a refused name does end with a callback, carrying MAPI_E_FAILURE.
        // SlideshowFile signals the refusal with an empty path, and xdg-email is not reached.
        EXPECT_EQ(Sent([name](const Mail::TMailDone& done) { Mail::SendSlideshow(name, done); }), MAPI_E_FAILURE) << name;
    }
    EXPECT_FALSE(fake.Called());
}

// No mail program takes the photos: the user is told, and offered the folder that holds them
// to attach them by hand; the file manager (xdg-open) opens it, or the folder goes.
TEST(MailPhotos, WhenNoMailProgramTakesThePhotosTheUserIsToldAndOfferedTheFolder)
{
    struct TCase {
        const char* What;
        int ExitCode;          // the fake xdg-email's; -1 none
        // Null and "" differ: null leaves xdg-mime off the PATH, so no handler can be looked up;
        // "" puts it there with a setting that names no handler.
        const char* Handler;   // the desktop's mailto handler, with xdg-mime on PATH; null: not asked
        int Result;
        bool XdgEmailCalled;
    };
    // Without xdg-email, or with its exit code 3, the result is MAPI_USER_ABORT; code 4 comes back
    // as it is. In the two handler rows the fake would exit with 0, yet the result is
    // MAPI_E_NOT_SUPPORTED and the fake is not called: the handler is checked first, and an
    // unsuitable one ends the attempt.
    const TCase cases[] = {
        {"no xdg-email", -1, nullptr, MAPI_USER_ABORT, false},
        {"no mail client", 3, nullptr, MAPI_USER_ABORT, true},
        {"xdg-email failed", 4, nullptr, 4, true},
        {"a web browser handles mailto", 0, "browser.desktop", MAPI_E_NOT_SUPPORTED, false},
        {"nothing handles mailto", 0, "", MAPI_E_NOT_SUPPORTED, false},
    };
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/";
    // The entry has the WebBrowser category and no Email, which is what marks it as no mail
    // program. Its Exec command is written into each run's sandbox below, so that the handler
    // counts as installed.
    WriteFile(apps + "browser.desktop", "[Desktop Entry]\nType=Application\nName=Web\nExec=browser %u\nCategories=Network;WebBrowser;\n");
    const QString mimeapps = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
    for (const TCase& c : cases) {
        // Every case runs once per answer, each time with a new sandbox and fake, so neither the
        // call log nor the record of xdg-open carries over.
        for (const char* answer : {"Yes", "No"}) {
            SCOPED_TRACE(std::string(c.What) + ", " + answer);
            TSandbox box;
            TFakeXdgEmail fake(box, c.ExitCode);
            // The file manager: a stand-in for xdg-open beside the fake.
            const QString opened = box.Path("xdg-open.args");
            // Written beside and renamed, so the record is whole once it is there.
            WriteFile(box.Path("mail-bin/xdg-open"), "#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(opened) +
                                                         ".part' && /bin/mv '" + QFile::encodeName(opened) + ".part' '" +
                                                         QFile::encodeName(opened) + "'\n");
            QFile::setPermissions(box.Path("mail-bin/xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // Declared out here because a TEnvVar made inside the if would end with that block,
            // before the mail command runs. It comes after the fake, which has its own hold on
            // PATH, and so ends before it.
            std::optional<TEnvVar> path;
            WriteFile(box.Path("mail-bin/browser"), "#!/bin/sh\nexit 0\n");
            QFile::setPermissions(box.Path("mail-bin/browser"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (c.Handler) {
                // The machine's xdg-mime tells the handler of the sandbox's settings.
                const QString xdgMime = QStandardPaths::findExecutable("xdg-mime", {"/usr/bin", "/bin"});
                ASSERT_FALSE(xdgMime.isEmpty()) << "xdg-mime (xdg-utils) is needed by this test";
                QFile::link(xdgMime, box.Path("mail-bin/xdg-mime"));
                // The fake's folder stays first, so its xdg-email and xdg-open win over the
                // installed ones; the system folders are added for the tools xdg-mime needs.
                path.emplace("PATH", box.Path("mail-bin") + ":/usr/bin:/bin");
                WriteFile(mimeapps, QByteArray("[Default Applications]\nx-scheme-handler/mailto=") + c.Handler + "\n");
            }
            TEnvVar mailer("MAILER", "", false);
            const QStringList photos{WriteFile(box.Path("Album/Beach, north.jpg"), "beach"),
                                     WriteFile(box.Path("Album/Cat.jpg"), "cat")};
            // Set before the command, because the dialog opens while Sent is still waiting.
            DialogDriver::AnswerNext(answer);
            EXPECT_EQ(Sent([&](const Mail::TMailDone& done) { Mail::SendPhotoList(JoinSelectionText(photos), done); }),
                      c.Result);
            EXPECT_EQ(fake.Called(), c.XdgEmailCalled);
            const QString text = DialogDriver::LastDialogText();
            EXPECT_TRUE(text.contains("No mail program could take the files")) << text.toStdString();
            const QStringList folders = MailTempFolders();
            if (std::string(answer) == "Yes") {
                ASSERT_EQ(folders.size(), 1);
                const QString folder = SystemLocations::TempDir() + "/" + folders[0];
                EXPECT_TRUE(text.contains(folder)) << text.toStdString();
                // The file manager is a separate process and may still be starting when the
                // command has already ended, so its record is waited for rather than read at once.
                ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }, 20000)) << "the folder was not opened";
                EXPECT_EQ(QString::fromUtf8(ReadBytes(opened)), folder);
                // Everything to attach by hand is there.
                EXPECT_EQ(ReadBytes(folder + "/Beach_ north.jpg"), "beach");
                EXPECT_EQ(ReadBytes(folder + "/Cat.jpg"), "cat");
                Mail::ReleaseMailTempFiles();
            } else {
                // With "No" the copies must be gone by the time the command calls back, without
                // any release.
                EXPECT_TRUE(folders.isEmpty()) << folders.join(' ').toStdString();
                EXPECT_FALSE(QFile::exists(opened));
            }
            EXPECT_TRUE(MailTempFolders().isEmpty());
            // The next run may be one that sets no handler, and it must not inherit this one.
            QFile::remove(mimeapps);
        }
    }
}

// Takes the last part of the path and puts .jpg in place of its last extension: Cat.JPG gives
// Cat.jpg, a.b.jpg keeps its inner dot, and noext gets the extension added. A path that ends in a
// slash has no file name and gives noname.jpg, like an empty one.
TEST(MailPicture, TemporaryNameOfThePhoto)
{
    const struct {
        const char* Photo;
        const char* Mailed;
    } cases[] = {
        {"Cat.bmp", "Cat.jpg"},       {"/photos/album1/Cat.JPG", "Cat.jpg"}, {"", "noname.jpg"},
        {"a.b.jpg", "a.b.jpg"},       {"noext", "noext.jpg"},               {"/photos/dir/", "noname.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mail::MailPhotoFileName(c.Photo), c.Mailed) << c.Photo;
}

// The exit code given to the fake and the result the mail command must report for it.
struct TPictureCase {
    int ExitCode;
    int Result;
};

class MailPictureExit : public ::testing::TestWithParam<TPictureCase> {};

TEST_P(MailPictureExit, ThePhotoIsMailedAndItsFileGoes)
{
    const TPictureCase c = GetParam();
    TSandbox box;
    TFakeXdgEmail fake(box, c.ExitCode);
    const QString temp = SystemLocations::TempDir();
    ASSERT_FALSE(temp.isEmpty());
    const bool sent = c.Result == SUCCESS_SUCCESS;
    // An answer is set only for the failing codes, since only then is the user expected to be
    // offered the folder.
    if (!sent)
        DialogDriver::AnswerNext("No"); // the folder is not wanted
    EXPECT_EQ(Sent([](const Mail::TMailDone& done) {
                  // The photo comes from a function and the path serves just for the name, so
                  // /photos/Cat.bmp need not exist.
                  Mail::SendCurrentPhoto([] { return TestPicture(64, 48); }, "/photos/Cat.bmp", nullptr, done);
              }),
              c.Result);
    const QStringList args = fake.Arguments();
    // A single picture goes without a subject, unlike a photo list: --utf8, --attach and the file
    // are all there is.
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args[0], "--utf8");
    EXPECT_EQ(args[1], "--attach");
    EXPECT_EQ(QFileInfo(args[2]).fileName(), "Cat.jpg");
    EXPECT_TRUE(args[2].startsWith(temp + "/mail-")) << args[2].toStdString();
    // The file was a JPEG of the photo when xdg-email got it.
    const TDecodeResult decoded = DecodeJpegFile(fake.AttachedCopy(1));
    EXPECT_EQ(decoded.Image.size(), QSize(64, 48));
    // Kept for the mail client until the program ends; gone at once when nobody needs it.
    EXPECT_EQ(QFile::exists(args[2]), sent);
    EXPECT_EQ(MailTempFolders().isEmpty(), !sent);
    // Ends the success case, where the file was still there; for the failing codes there is
    // nothing left to remove and the checks below hold already.
    Mail::ReleaseMailTempFiles();
    EXPECT_FALSE(QFile::exists(args[2]));
    EXPECT_TRUE(MailTempFolders().isEmpty());
}

// Code 3 is the one translated, to MAPI_USER_ABORT; 4 and 2 must come through unchanged.
INSTANTIATE_TEST_SUITE_P(Codes, MailPictureExit,
                         ::testing::Values(TPictureCase{0, SUCCESS_SUCCESS}, TPictureCase{3, MAPI_USER_ABORT},
                                           TPictureCase{4, 4}, TPictureCase{2, 2}));

TEST(MailPicture, PhotoThatCannotBeMadeIsReportedAndNotSent)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    DialogDriver::AnswerNext("OK");
    EXPECT_EQ(Sent([](const Mail::TMailDone& done) {
                  // A null image is how the function reports that the photo could not be made. It
                  // must end the command before xdg-email is called, with no temporary folder
                  // left.
                  Mail::SendCurrentPhoto([] { return QImage(); }, "Cat.jpg", nullptr, done);
              }),
              MAPI_E_FAILURE);
    EXPECT_TRUE(DialogDriver::LastDialogText().contains(Res::Text("MailPhotoNoMemory")))
        << DialogDriver::LastDialogText().toStdString();
    EXPECT_FALSE(fake.Called());
    EXPECT_TRUE(MailTempFolders().isEmpty());
}

TEST(MailPicture, PlantedTemporaryFolderIsRefused)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    QDir().mkpath(box.Path("runtime"));
    QDir().mkpath(box.Path("elsewhere"));
    // The folder orvan under the runtime folder is here a link to another place. Both ways of
    // sending, the single photo and the list, must then fail with a message, and the target of the
    // link must stay empty, which shows that nothing was written through it.
    ASSERT_TRUE(QFile::link(box.Path("elsewhere"), box.Path("runtime/orvan")));
    TEnvVar runtime("XDG_RUNTIME_DIR", box.Path("runtime"));
    for (bool photo : {true, false}) {
        DialogDriver::AnswerNext("OK");
        EXPECT_EQ(Sent([photo](const Mail::TMailDone& done) {
                      if (photo)
                          Mail::SendCurrentPhoto([] { return TestPicture(8, 8); }, "Cat.jpg", nullptr, done);
                      else
                          Mail::SendPhotoList("\"/photos/Cat.jpg\"", done);
                  }),
                  MAPI_E_FAILURE);
        EXPECT_TRUE(DialogDriver::LastDialogText().contains("could not be prepared"))
            << DialogDriver::LastDialogText().toStdString();
    }
    EXPECT_FALSE(fake.Called());
    EXPECT_TRUE(QDir(box.Path("elsewhere")).isEmpty());
}

TEST(MailPhotos, APhotoThatIsGoneIsNamedAndNothingIsSent)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    const QString there = WriteFile(box.Path("Album/Cat.jpg"), "cat");
    DialogDriver::AnswerNext("OK");
    EXPECT_EQ(Sent([&](const Mail::TMailDone& done) {
                  // The existing photo comes first on purpose: even if it was copied before the
                  // missing one was noticed, no mail folder may remain. The list is sent whole or
                  // not at all, and the message names the photo that is gone.
                  Mail::SendPhotoList(JoinSelectionText({there, box.Path("Album/Gone.jpg")}), done);
              }),
              MAPI_E_FAILURE);
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Gone.jpg")) << DialogDriver::LastDialogText().toStdString();
    EXPECT_FALSE(fake.Called());
    EXPECT_TRUE(MailTempFolders().isEmpty());
}

TEST(MailPicture, DocumentIsMailedFlattenedAndStaysAsItWas)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    TPhotoDocument document;
    ASSERT_TRUE(document.SetPhoto(TestPicture(40, 30)));
    document.SetFileName("/photos/Cat.bmp");
    // The quarter turn makes 40 x 30 into 30 x 40, so the size of the mailed JPEG shows that the
    // document's present state was sent and not the picture first set.
    ASSERT_TRUE(document.TurnPhoto(tnTurn90)); // an unsaved change
    ASSERT_TRUE(document.IsModified());
    EXPECT_EQ(Sent([&](const Mail::TMailDone& done) {
                  Mail::SendCurrentPhoto(document, document.FileName(), nullptr, done);
              }),
              SUCCESS_SUCCESS);
    EXPECT_EQ(DecodeJpegFile(fake.AttachedCopy(1)).Image.size(), QSize(30, 40));
    // Mailing is no saving: the change is still to be saved under the photo's own name.
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.FileName(), "/photos/Cat.bmp");
    Mail::ReleaseMailTempFiles();
}

} // namespace

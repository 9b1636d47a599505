// The three mail commands: the message each builds, as xdg-email receives it; hostile file
// names; the temporary photo of "Send picture..." on every path.
#include "FakeXdgEmail.h"
#include "albums/AlbumIndex.h"
#include "canvas/Codecs.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "document/PhotoDocument.h"
#include "mail/MailCommands.h"
#include "mail/MapiControl.h"
#include "platform/SystemLocations.h"
#include "support/DialogDriver.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QStringList MailTempFolders()
{
    const QString temp = SystemLocations::TempDir();
    return temp.isEmpty() ? QStringList() : QDir(temp).entryList({"mail-*"}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QString WriteFile(const QString& path, const QByteArray& data = "data")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
    return path;
}

QImage TestPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 10));
    return image;
}

TEST(MailPhotos, ThreeQuotedPathsGiveThreeAttachments)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    const QStringList photos{WriteFile(box.Path("Album/Cat.jpg")), WriteFile(box.Path("Album/Dog.jpg")),
                             WriteFile(box.Path("Album/Bird.jpg"))};
    const QString selection = "\"" + photos.join("\",\"") + "\"";
    EXPECT_EQ(Mail::PhotoListAttachments(selection), photos);
    EXPECT_EQ(Mail::SendPhotoList(selection), SUCCESS_SUCCESS);
    EXPECT_EQ(fake.Arguments(), (QStringList{"--utf8", "--subject", "Photos", "--attach", photos[0], "--attach",
                                             photos[1], "--attach", photos[2]}));
}

TEST(MailPhotos, CommaInsideAPathStaysInThatPath)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    const QStringList photos{WriteFile(box.Path("Summer, 2025/Beach, north.jpg")), WriteFile(box.Path("x.jpg"))};
    EXPECT_EQ(Mail::SendPhotoList(JoinSelectionText(photos)), SUCCESS_SUCCESS);
    EXPECT_EQ(fake.Arguments(), (QStringList{"--utf8", "--subject", "Photos", "--attach", photos[0], "--attach", photos[1]}));
}

// Names a shell or an option parser would take apart: each must reach xdg-email as the one
// argument after its --attach.
const QStringList HostileNames{
    " lead and trail .jpg", "quote\"d 'single'.jpg", "-leading.jpg", "--attach", "--subject=x.jpg",
    "$(touch pwned).jpg", "`touch pwned2`.jpg", "new\nline.jpg", "semi;colon&amp|pipe.jpg", "back\\slash.jpg",
};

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
    EXPECT_EQ(Mail::SendPhotoList(JoinSelectionText(paths)), SUCCESS_SUCCESS);
    QStringList expected{"--utf8", "--subject", "Photos"};
    for (const QString& p : paths)
        expected << "--attach" << p;
    EXPECT_EQ(fake.Arguments(), expected);
    for (int k = 0; k < paths.size(); ++k)
        EXPECT_EQ(ReadBytes(fake.AttachedCopy(k + 1)), HostileNames[k].toUtf8()) << k;
    EXPECT_FALSE(QFile::exists(box.Path("pwned")));
    EXPECT_FALSE(QFile::exists(box.Path("pwned2")));
}

// The machine's own xdg-email reads the arguments; its hook (a script it runs instead of a
// mail client when one is on PATH) records the mailto URL it made. Every file is there as an
// attachment and nothing became an option.
TEST(MailPhotos, RealXdgEmailTakesHostileNamesAsAttachments)
{
    TSandbox box;
    const QString real = QStandardPaths::findExecutable("xdg-email");
    ASSERT_FALSE(real.isEmpty()) << "xdg-email (xdg-utils) is needed by this test";
    const QString bin = box.Path("real-bin");
    QDir().mkpath(bin);
    ASSERT_TRUE(QFile::link(real, bin + "/xdg-email"));
    QFile hook(bin + "/xdg-email-hook.sh");
    ASSERT_TRUE(hook.open(QIODevice::WriteOnly));
    hook.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(box.Path("mailto")) + "'\n");
    hook.close();
    QFile::setPermissions(hook.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TEnvVar path("PATH", bin + ":/usr/bin:/bin");
    QStringList paths = WriteHostile(box);
    paths.removeAll(box.Path("hostile/new\nline.jpg")); // xdg-email's URL encoder works line by line
    EXPECT_EQ(Mail::SendPhotoList(JoinSelectionText(paths)), SUCCESS_SUCCESS);
    const QString mailto = QString::fromUtf8(ReadBytes(box.Path("mailto")));
    ASSERT_TRUE(mailto.startsWith("mailto:?")) << mailto.toStdString();
    const QStringList fields = mailto.mid(8).split('&');
    QStringList attached;
    for (const QString& f : fields) {
        if (f.startsWith("attach="))
            attached << QUrl::fromPercentEncoding(f.mid(7).toUtf8());
        else
            EXPECT_EQ(f, "subject=Photos");
    }
    QStringList expected;
    for (const QString& p : paths)
        expected << QFileInfo(p).canonicalFilePath();
    EXPECT_EQ(attached, expected);
    EXPECT_FALSE(QFile::exists(box.Path("pwned")));
}

TEST(MailSlideshow, SubjectBodyAndTheFileOfTheSlideshowFolder)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    // The folder's spelling on disk differs from the program's.
    const QString file = WriteFile(ProgramDir + "/SlideShow/Summer.SHW");
    EXPECT_EQ(Mail::SlideshowFile("Summer.SHW"), file);
    EXPECT_EQ(Mail::SlideshowSubject("Summer.SHW"), "Slideshow Summer");
    const QString body = Mail::SlideshowBody();
    EXPECT_TRUE(body.contains("Reelvane"));
    EXPECT_TRUE(body.contains(Mail::PlayerDownloadAddress));
    EXPECT_FALSE(body.contains('\r'));
    EXPECT_EQ(Mail::SendSlideshow("Summer.SHW"), SUCCESS_SUCCESS);
    EXPECT_EQ(fake.Arguments(), (QStringList{"--utf8", "--subject", "Slideshow Summer", "--body", body, "--attach", file}));
}

TEST(MailSlideshow, NoNameSendsNothing)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    EXPECT_EQ(Mail::SendSlideshow(""), std::nullopt);
    EXPECT_FALSE(fake.Called());
}

TEST(MailSlideshow, NameWithAFolderIsRefused)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    WriteFile(box.Path("secret.shw"));
    for (const char* name : {"../secret.shw", "/etc/passwd", "a/b.shw", ".."}) {
        EXPECT_EQ(Mail::SlideshowFile(name), "") << name;
        EXPECT_EQ(Mail::SendSlideshow(name), MAPI_E_FAILURE) << name;
    }
    EXPECT_FALSE(fake.Called());
}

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

struct TPictureCase {
    int ExitCode;
    int Result;
    bool KeptUntilExit;
};

class MailPictureExit : public ::testing::TestWithParam<TPictureCase> {};

TEST_P(MailPictureExit, ThePhotoIsMailedAndItsFileGoes)
{
    const TPictureCase c = GetParam();
    TSandbox box;
    TFakeXdgEmail fake(box, c.ExitCode);
    const QString temp = SystemLocations::TempDir();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_EQ(Mail::SendCurrentPhoto([] { return TestPicture(64, 48); }, "/photos/Cat.bmp"), c.Result);
    const QStringList args = fake.Arguments();
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args[0], "--utf8");
    EXPECT_EQ(args[1], "--attach");
    EXPECT_EQ(QFileInfo(args[2]).fileName(), "Cat.jpg");
    EXPECT_TRUE(args[2].startsWith(temp + "/mail-")) << args[2].toStdString();
    // The file was a JPEG of the photo when xdg-email got it.
    const TDecodeResult decoded = DecodeJpegFile(fake.AttachedCopy(1));
    EXPECT_EQ(decoded.Image.size(), QSize(64, 48));
    EXPECT_EQ(QFile::exists(args[2]), c.KeptUntilExit);
    EXPECT_EQ(MailTempFolders().isEmpty(), !c.KeptUntilExit);
    Mail::ReleaseMailTempFiles();
    EXPECT_FALSE(QFile::exists(args[2]));
    EXPECT_TRUE(MailTempFolders().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Codes, MailPictureExit,
                         ::testing::Values(TPictureCase{0, SUCCESS_SUCCESS, true}, TPictureCase{3, MAPI_USER_ABORT, false},
                                           TPictureCase{4, 4, false}, TPictureCase{2, 2, false}));

TEST(MailPicture, NoXdgEmailLeavesNoFile)
{
    TSandbox box;
    TFakeXdgEmail none(box, -1);
    EXPECT_EQ(Mail::SendCurrentPhoto([] { return TestPicture(8, 8); }, "Cat.jpg"), MAPI_USER_ABORT);
    EXPECT_TRUE(MailTempFolders().isEmpty());
}

TEST(MailPicture, PhotoThatCannotBeMadeIsReportedAndNotSent)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    DialogDriver::AnswerNext("OK");
    EXPECT_EQ(Mail::SendCurrentPhoto([] { return QImage(); }, "Cat.jpg"), MAPI_E_FAILURE);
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
    ASSERT_TRUE(QFile::link(box.Path("elsewhere"), box.Path("runtime/orvan")));
    TEnvVar runtime("XDG_RUNTIME_DIR", box.Path("runtime"));
    DialogDriver::AnswerNext("OK");
    EXPECT_EQ(Mail::SendCurrentPhoto([] { return TestPicture(8, 8); }, "Cat.jpg"), MAPI_E_FAILURE);
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("could not be prepared")) << DialogDriver::LastDialogText().toStdString();
    EXPECT_FALSE(fake.Called());
    EXPECT_TRUE(QDir(box.Path("elsewhere")).isEmpty());
}

TEST(MailPicture, DocumentIsMailedFlattenedAndStaysAsItWas)
{
    TSandbox box;
    TFakeXdgEmail fake(box, 0);
    TPhotoDocument document;
    ASSERT_TRUE(document.SetPhoto(TestPicture(40, 30)));
    document.SetFileName("/photos/Cat.bmp");
    ASSERT_TRUE(document.RotatePhoto(90)); // an unsaved change
    ASSERT_TRUE(document.IsModified());
    EXPECT_EQ(Mail::SendCurrentPhoto(document, document.FileName()), SUCCESS_SUCCESS);
    EXPECT_EQ(DecodeJpegFile(fake.AttachedCopy(1)).Image.size(), QSize(30, 40));
    // Mailing is no saving: the change is still to be saved under the photo's own name.
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.FileName(), "/photos/Cat.bmp");
    Mail::ReleaseMailTempFiles();
}

} // namespace

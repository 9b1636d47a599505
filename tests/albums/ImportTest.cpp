#include "albums/AlbumImport.h"
#include "albums/AlbumIndex.h"
#include "canvas/Codecs.h"
#include "common/MessageDialog.h"
#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include "support/Files.h"

#include <gtest/gtest.h>
#include <vector>

namespace {



class Import : public ::testing::Test {
protected:
    TSandbox Box;
    QString Album = Box.Path("Albums/Album2/");
    QStringList Asked;
    QList<TImportAnswer> Answers;
    std::vector<int> Counts;
    QStringList Errors;
    TImportUi Ui;

    void SetUp() override
    {
        QDir().mkpath(Album);
        Ui.AskOverwrite = [this](const QString& name) {
            Asked << name;
            return Answers.isEmpty() ? iaNo : Answers.takeFirst();
        };
        Ui.ReportCount = [this](int n) { Counts.push_back(n); };
        Ui.ReportError = [this](const QString& e) { Errors << e; };
    }
    QString Source(const QString& name, const QByteArray& bytes)
    {
        WriteFile(Box.Path("in/" + name), bytes);
        return Box.Path("in/" + name);
    }
    QStringList Files() const { return QDir(Album).entryList(QDir::Files, QDir::Name); }
};

TEST_F(Import, BitmapReplacesTheJpegItCollidesWith)
{
    WriteFile(Album + "beach.JPG", "old");
    const QString bmp = MakeTestPhoto(Box.Path("in/beach.bmp"), 6, 4);
    Answers = { iaYes };
    const TImportResult r = ImportPhotos(JoinSelectionText({ bmp }), Album, Ui);
    EXPECT_EQ(Asked, QStringList { "beach" });
    EXPECT_EQ(r.Imported, 1);
    EXPECT_EQ(Files(), QStringList { "beach.jpg" });
    EXPECT_EQ(QImage(Album + "beach.jpg").size(), QSize(6, 4));
    EXPECT_EQ(Counts, std::vector<int> { 1 });
}

TEST_F(Import, JpegVariantsCollideButKeepTheirName)
{
    WriteFile(Album + "beach.JPG", "old");
    Answers = { iaYes };
    ImportPhotos(JoinSelectionText({ Source("beach.jpeg", "new") }), Album, Ui);
    EXPECT_EQ(Asked, QStringList { "beach" });
    EXPECT_EQ(Files(), (QStringList { "beach.JPG", "beach.jpeg" }));
    EXPECT_EQ(ReadFile(Album + "beach.JPG"), "old");

    Answers = { iaYes };
    ImportPhotos(JoinSelectionText({ Source("Beach.jpg", "newer") }), Album, Ui);
    EXPECT_EQ(Files(), (QStringList { "beach.JPG", "beach.jpeg" })); // overwritten under its own spelling
    EXPECT_EQ(ReadFile(Album + "beach.JPG"), "newer");
}

TEST_F(Import, AnswerTable)
{
    struct TCase {
        const char* What;
        QList<TImportAnswer> Answers;
        QStringList Asked;
        QStringList Content; // a, b, c, d as found afterwards
        std::vector<int> Counts;
    };
    // a and c collide, b and d do not.
    const TCase cases[] = {
        { "yes, then no", { iaYes, iaNo }, { "a", "c" }, { "new a", "new b", "old c", "new d" }, { 3 } },
        { "no asks again", { iaNo, iaYes }, { "a", "c" }, { "old a", "new b", "new c", "new d" }, { 3 } },
        { "no to all", { iaNoToAll }, { "a" }, { "old a", "new b", "old c", "new d" }, { 2 } },
        { "yes to all", { iaYesToAll }, { "a" }, { "new a", "new b", "new c", "new d" }, { 4 } },
        { "cancel first", { iaCancel }, { "a" }, { "old a", "", "old c", "" }, {} },
        { "cancel second", { iaYes, iaCancel }, { "a", "c" }, { "new a", "new b", "old c", "" }, { 2 } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        QDir(Album).removeRecursively();
        QDir().mkpath(Album);
        WriteFile(Album + "a.jpg", "old a");
        WriteFile(Album + "c.JPG", "old c");
        Asked.clear();
        Counts.clear();
        Answers = c.Answers;
        const QStringList sources { Source("a.jpg", "new a"), Source("b.jpg", "new b"), Source("c.jpg", "new c"),
            Source("d.jpg", "new d") };
        const TImportResult r = ImportPhotos(JoinSelectionText(sources), Album, Ui);
        EXPECT_EQ(Asked, c.Asked);
        EXPECT_EQ(Counts, c.Counts);
        const QStringList found { ReadFile(Album + "a.jpg"), ReadFile(Album + "b.jpg"), ReadFile(Album + "c.JPG"),
            ReadFile(Album + "d.jpg") };
        EXPECT_EQ(found, c.Content);
        EXPECT_EQ(r.Cancelled, c.Answers.contains(iaCancel));
    }
}

TEST_F(Import, CopiesAreWritableAndMissingSourcesAreNotCounted)
{
    const QString locked = Source("locked.jpg", "x");
    QFile::setPermissions(locked, QFile::ReadOwner);
    const TImportResult r
        = ImportPhotos(JoinSelectionText({ locked, Box.Path("in/missing.jpg"), Box.Path("in/") }), Album, Ui);
    EXPECT_EQ(r.Imported, 1);
    EXPECT_EQ(Counts, std::vector<int> { 1 });
    EXPECT_TRUE(QFileInfo(Album + "locked.jpg").permissions() & QFile::WriteOwner);
    EXPECT_EQ(Files(), QStringList { "locked.jpg" });
}

TEST_F(Import, UnreadableBitmapEndsTheImport)
{
    const QString good = Source("good.jpg", "g");
    const QString broken = Source("broken.bmp", "not a bitmap");
    const QString later = Source("later.jpg", "l");
    const TImportResult r = ImportPhotos(JoinSelectionText({ good, broken, later }), Album, Ui);
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Counts.empty());
    EXPECT_TRUE(Files().contains("good.jpg"));
    EXPECT_FALSE(Files().contains("later.jpg"));
    EXPECT_FALSE(r.Error.isEmpty());
}

TEST_F(Import, TheEditorsDialogs)
{
    CreateMessageDialog();
    WriteFile(Album + "a.jpg", "old");
    DialogDriver::AnswerNext("Yes to All");
    EXPECT_EQ(AskOverwriteInBox("a"), iaYesToAll);
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Photo a already exists. Overwrite?"));

    DialogDriver::AnswerNext("OK");
    EXPECT_TRUE(ImportPhotosIntoAlbum(JoinSelectionText({ Source("b.jpg", "b"), Source("c.jpg", "c") }), Album));
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("2 photos succesfully imported"));

    // While the question waits for the user the pointer is the normal one; the busy cursor of
    // the progress window is back until the import ends, and gone afterwards.
    std::vector<int> shapes;
    auto shape = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    DialogDriver::AnswerNext("OK");
    ImportPhotosIntoAlbum(JoinSelectionText({ Source("a.jpg", "new"), Source("d.jpg", "d") }), Album,
        [&](const QString&) {
            shapes.push_back(shape());
            return iaNoToAll;
        });
    shapes.push_back(shape());
    EXPECT_EQ(ReadFile(Album + "a.jpg"), "old");
    EXPECT_EQ(shapes, (std::vector<int> { Qt::ArrowCursor, -1 }));
    DestroyMessageDialog();
}

} // namespace

/*
 * Checks that photos are imported into an album folder with the right questions, files and
 * messages. A test writes source files, queues the user's answers, passes the sources to
 * ImportPhotos as joined selection text and then compares the folder, the result and what the Ui
 * callbacks recorded. Those callbacks stand in for the dialogs, so no window is needed. A run that
 * ends normally reports a count, while failures or a cancel from the progress window lead to one
 * message instead. One test has to be run as root because it changes the effective user for a
 * moment.
 */
#include "albums/AlbumImport.h"
#include "albums/AlbumIndex.h"
#include "albums/PhotoFileOps.h"
#include "albums/SelectionText.h"
#include "imaging/Codecs.h"
#include "widgets/MessageDialog.h"
#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QBuffer>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QImage>
#include "support/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {



class Import : public ::testing::Test {
protected:
    // Declared first because Album is built from it.
    TSandbox Box;
    QString Album = Box.Path("Albums/Album2/");
    QStringList Asked;
    // Answers are used up from the front, one per question. When none are left the answer is iaNo,
    // so an unexpected collision keeps the old file and shows up in Asked.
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
    // Writes a source file outside the album and returns its path, ready for JoinSelectionText.
    QString Source(const QString& name, const QByteArray& bytes)
    {
        WriteFile(Box.Path("in/" + name), bytes);
        return Box.Path("in/" + name);
    }
    // The sort respects case, so beach.JPG comes before beach.jpeg in the expected lists.
    QStringList Files() const { return QDir(Album).entryList(QDir::Files, QDir::Name); }
};

TEST_F(Import, BitmapReplacesTheJpegItCollidesWith)
{
    WriteFile(Album + "beach.JPG", "old");
    const QString bmp = MakeTestPhoto(Box.Path("in/beach.bmp"), 6, 4);
    Answers = { iaYes };
    const TImportResult r = ImportPhotos(JoinSelectionText({ bmp }), Album, Ui);
    // The question names the photo without its extension, because a bitmap becomes a JPEG and
    // collides with beach.JPG by base name.
    EXPECT_EQ(Asked, QStringList { "beach" });
    EXPECT_EQ(r.Imported, 1);
    // The old file under its upper-case extension must be gone, not left beside the new one.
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
    // A different extension still raises the question, but after a yes both files exist, since the
    // new photo keeps .jpeg and the old one is not touched.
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
        // Stays empty when no count was reported, which is different from a reported count of 0.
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
        // Each row starts from the same two old photos, so nothing carries over from the row
        // before.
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
        // For "yes, then no" the photos a, b and d go in, which gives 3. Cancelling at c reports
        // the 2 already imported, while cancelling at a reports no count at all.
        EXPECT_EQ(Counts, c.Counts);
        // The third photo is looked up as c.JPG because overwriting keeps the spelling already in
        // the album. An empty string in the table means the photo never arrived.
        const QStringList found { ReadFile(Album + "a.jpg"), ReadFile(Album + "b.jpg"), ReadFile(Album + "c.JPG"),
            ReadFile(Album + "d.jpg") };
        EXPECT_EQ(found, c.Content);
        EXPECT_EQ(r.Cancelled, c.Answers.contains(iaCancel));
    }
}

TEST_F(Import, CopiesAreWritableAndMissingSourcesAreReported)
{
    const QString locked = Source("locked.jpg", "x");
    // The source can be read but not written; the copy must not inherit that, or the album could
    // not change its own photo.
    QFile::setPermissions(locked, QFile::ReadOwner);
    // Three sources, of which one is good, one is missing and one is a folder, so 1 is imported
    // and 2 share the same reason.
    const TImportResult r
        = ImportPhotos(JoinSelectionText({ locked, Box.Path("in/missing.jpg"), Box.Path("in/") }), Album, Ui);
    EXPECT_EQ(r.Imported, 1);
    // The successful photo is counted in the error message, so the separate count must not be
    // reported as well.
    EXPECT_TRUE(Counts.empty());
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith("1 photos succesfully imported")) << Errors[0].toStdString();
    EXPECT_TRUE(Errors[0].contains("2 photos were not imported: the file does not exist or cannot be read"));
    EXPECT_TRUE(Errors[0].contains("missing.jpg"));
    EXPECT_EQ(r.Error, Errors[0]);
    EXPECT_TRUE(QFileInfo(Album + "locked.jpg").permissions() & QFile::WriteOwner);
    EXPECT_EQ(Files(), QStringList { "locked.jpg" });
}

// A bitmap that cannot be read is reported by its own reason and leaves nothing in the album;
// the photos after it are still imported.
TEST_F(Import, ADamagedBitmapIsReportedAndLeavesNothing)
{
    // A damaged header that claims 50000 x 50000 pixels the file does not hold.
    QByteArray damaged = ReadFile(MakeTestPhoto(Box.Path("whole.bmp"), 40, 30));
    ASSERT_EQ(damaged.left(2), "BM");
    const qint32 claimed = 50000;
    // Width and height are 4-byte numbers at offsets 18 and 22 of a BMP file. The rest of the file
    // stays that of a 40 x 30 picture.
    damaged.replace(18, 4, QByteArray(reinterpret_cast<const char*>(&claimed), 4));
    damaged.replace(22, 4, QByteArray(reinterpret_cast<const char*>(&claimed), 4));
    const QString good = Source("good.jpg", "g");
    const QString broken = Source("broken.bmp", damaged);
    // The upper-case extension still makes it a bitmap for the import, so its content is checked
    // and fails for another reason than broken.bmp.
    const QString noBitmap = Source("notes.BMP", "not a bitmap");
    const QString later = Source("later.jpg", "l");
    const TImportResult r = ImportPhotos(JoinSelectionText({ good, broken, noBitmap, later }), Album, Ui);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Counts.empty());
    EXPECT_EQ(r.Imported, 2);
    EXPECT_EQ(r.Failures, (QList<TImportFailure> { { broken, "the picture is too large" },
                              { noBitmap, "the picture is damaged or cannot be read" } }));
    EXPECT_TRUE(Errors[0].contains("broken.bmp")) << Errors[0].toStdString();
    EXPECT_EQ(Files(), (QStringList { "good.jpg", "later.jpg" }));
}

// On a full disk the user learns how many went in and which did not, and nothing half-written
// stays in the album.
TEST_F(Import, AFullDiskIsReportedPhotoByPhoto)
{
    QStringList sources, large;
    for (int i = 0; i < 30; ++i) {
        // True except for i = 3, 13 and 23. Those photos have 2,000 bytes and fit under the limit
        // set below; the other 27 have 200,000 and do not.
        const bool big = i % 10 != 3; // three small photos among 30
        const QString name = QString("photo%1.jpg").arg(i, 2, 10, QChar('0'));
        sources << Source(name, QByteArray(big ? 200'000 : 2'000, char('a' + i % 26)));
        if (big)
            large << name;
    }
    TImportResult r;
    {
        // Set only after the sources are written, and lifted at the end of the block so that it
        // covers the import alone.
        TFileSizeLimit limit(100'000);
        r = ImportPhotos(JoinSelectionText(sources), Album, Ui);
    }
    EXPECT_EQ(r.Imported, 3);
    EXPECT_EQ(r.Failures.size(), 27);
    ASSERT_EQ(Errors.size(), 1);
    const QString& report = Errors[0];
    EXPECT_TRUE(report.startsWith("3 photos succesfully imported")) << report.toStdString();
    EXPECT_TRUE(report.contains("27 photos were not imported: the copy could not be written")) << report.toStdString();
    EXPECT_TRUE(report.contains(large.first()));
    // Of the 27 failures the message lists 10 by name and sums up the rest.
    EXPECT_TRUE(report.contains("and 17 more"));
    EXPECT_TRUE(Counts.empty());
    EXPECT_EQ(Files(), (QStringList { "photo03.jpg", "photo13.jpg", "photo23.jpg" }));
    // Counts hidden entries too, so a leftover temporary file would be noticed.
    EXPECT_EQ(QDir(Album).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

// The album folder deleted behind the program's back: nothing is copied anywhere, and the user
// is told why.
TEST_F(Import, AVanishedAlbumFolderIsReported)
{
    // One source is copied and the other would be converted, so both ways of importing meet the
    // missing folder.
    const QStringList sources { Source("a.jpg", "a"), Source("b.bmp", "b") };
    QDir(Album).removeRecursively();
    const TImportResult r = ImportPhotos(JoinSelectionText(sources), Album, Ui);
    EXPECT_EQ(r.Imported, 0);
    EXPECT_EQ(r.Failures.size(), 2);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith("No photos were imported.")) << Errors[0].toStdString();
    EXPECT_TRUE(Errors[0].contains("the album folder " + Album + " does not exist"));
    // The import must not bring the folder back by creating it.
    EXPECT_FALSE(QFileInfo::exists(Album));
}

// A folder the user may not write to: every photo is reported, none is said to be imported.
TEST_F(Import, AReadOnlyAlbumFolderIsReported)
{
    // Root writes into any folder: the import runs as an ordinary user in a folder of root's.
    ASSERT_EQ(::geteuid(), 0u) << "run as root: this check imports as another user";
    // A writable array is needed, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/albumsXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const QString root = QString::fromLocal8Bit(pattern);
    // mkdtemp gives access to the owner alone. Others need read and execute here, or the import
    // would fail on the way to the album and not at the album.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString album = root + "/Album3/";
    QDir().mkpath(album);
    QFile::setPermissions(album, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString photo = WriteFile(root + "/sea.jpg", "sea");
    // Readable by all, so that the source cannot be the reason for the failure.
    QFile::setPermissions(photo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    TImportResult r;
    // Changes only the effective user; -1 leaves the real and saved ids at root, which is what
    // allows the call after the import to switch back.
    ASSERT_EQ(::setresuid(-1, 65534, -1), 0);
    r = ImportPhotos(JoinSelectionText({ photo }), album, Ui);
    ASSERT_EQ(::setresuid(-1, 0, -1), 0);
    // Has to wait until root is restored, as the folder belongs to root.
    QDir(root).removeRecursively();
    EXPECT_EQ(r.Imported, 0);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains("1 photos were not imported: the album folder cannot be written to"))
        << Errors[0].toStdString();
    EXPECT_TRUE(Counts.empty());
}

// The progress window's Cancel stops the import between two photos; what was imported stays
// and the message says so.
TEST_F(Import, CancelStopsBetweenPhotos)
{
    const QStringList sources { Source("a.jpg", "a"), Source("b.jpg", "b"), Source("c.jpg", "c") };
    int asked = 0;
    QStringList told;
    // The question is put before each photo: the first two calls let a and b through, and the
    // third stops the import before c.
    Ui.CancelRequested = [&] { return ++asked == 3; }; // pressed while the second photo was copied
    Ui.ReportCancelled = [&](const QString& message) { told << message; };
    const TImportResult r = ImportPhotos(JoinSelectionText(sources), Album, Ui);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.Imported, 2);
    EXPECT_EQ(Files(), (QStringList { "a.jpg", "b.jpg" }));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("2 photos succesfully imported")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("The import was cancelled. The photos imported before stay in the album"));
    // A cancelled import is told through ReportCancelled alone, with neither a count nor an error.
    EXPECT_TRUE(Counts.empty());
    EXPECT_TRUE(Errors.isEmpty());
}

} // namespace

namespace {

// Photos in the other formats go into the album as they are, and the album lists them.
TEST_F(Import, OtherFormatsAreKeptAsTheyAreAndListed)
{
    QStringList sources;
    for (const char* format : {"png", "webp", "tiff"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(40, 30, QImage::Format_RGB888);
        picture.fill(QColor(10, 120, 200));
        // Stops the test here if Qt has no writer for the format, so a missing image plugin is not
        // mistaken for an import failure.
        ASSERT_TRUE(picture.save(&buffer, format));
        sources << Source(QStringLiteral("shot.%1").arg(QString::fromLatin1(format)), bytes);
    }
    // All three were written as shot, and photos that share a base name can collide. Separate
    // names keep the overwrite question, which would be answered no, out of this test.
    sources[1] = Source(QStringLiteral("other.webp"), ReadFile(sources[1]));
    sources[2] = Source(QStringLiteral("third.tiff"), ReadFile(sources[2]));
    const TImportResult r = ImportPhotos(JoinSelectionText(sources), Album, Ui);
    EXPECT_EQ(r.Imported, 3);
    for (const QString& source : sources) {
        const QString kept = Album + QFileInfo(source).fileName();
        // The bytes must be identical, which shows that these formats are copied and not converted
        // as bitmaps are.
        EXPECT_EQ(ReadFile(kept), ReadFile(source)) << kept.toStdString();
        EXPECT_TRUE(DecodeImageFile(kept).Ok()) << kept.toStdString();
    }
    EXPECT_EQ(ListPhotoFiles(Album).size(), 3);
}

} // namespace

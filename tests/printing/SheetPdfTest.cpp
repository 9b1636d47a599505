// Contact-sheet pages as a PDF without a window: the paper of the locale, the pages placed as
// on paper, and a file that is there whole or not at all (cancelled, a page that cannot be
// composed, a full disk).
#include "support/PdfPages.h"
#include "support/SolidPhotos.h"
#include "printing/SheetPdf.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The C library gives whole millimetres, so the standard sizes arrive rounded: Letter, 215.9 x
// 279.4, comes as 216 x 279. A sheet given sideways, 297 x 210, is still A4. 100 x 133 fits no
// standard paper and must keep its own measures.
TEST(SheetPdfPaper, MillimetresOfTheCLibraryNameTheStandardPaper)
{
    const struct {
        int Width, Height;
        QPageSize::PageSizeId Id;
    } cases[] = {
        {210, 297, QPageSize::A4},   {297, 210, QPageSize::A4},     {216, 279, QPageSize::Letter},
        {216, 356, QPageSize::Legal}, {297, 420, QPageSize::A3},    {148, 210, QPageSize::A5},
        {100, 133, QPageSize::Custom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        const QPageSize paper = PaperOfMillimetres(c.Width, c.Height);
        EXPECT_EQ(paper.id(), c.Id) << paper.name().toStdString();
        if (c.Id == QPageSize::Custom)
            EXPECT_EQ(paper.size(QPageSize::Millimeter), QSizeF(100, 133));
    }
}

// The paper of the locale the environment names, read as the program reads it; locales the
// machine has not compiled are made from the C library's sources into a private folder.
class SheetPdfLocale : public testing::Test {
protected:
    void TearDown() override
    {
        for (const char* name : {"LC_ALL", "LC_PAPER", "LOCPATH"})
            if (FSaved.contains(name))
                qputenv(name, FSaved[name]);
            else
                qunsetenv(name);
    }
    void Set(const char* name, const QByteArray& value)
    {
        if (!FSaved.contains(name) && qEnvironmentVariableIsSet(name))
            FSaved[name] = qgetenv(name);
        qputenv(name, value);
    }
    // Because the target is a path with slashes, localedef writes a folder there and leaves the
    // system's archive alone. The folder is named as LC_ALL will name the locale, for example
    // en_US.UTF-8, or the C library would not find it. Compiling may take long, hence the two
    // minutes.
    bool Compile(const QString& locale, QString& error)
    {
        QProcess p;
        p.start("localedef", {"-i", locale, "-f", "UTF-8", FDir.filePath(locale + ".UTF-8")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            error = "localedef " + locale + ": " + QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
            return false;
        }
        return true;
    }
    // Holds the compiled locales and is removed with the fixture.
    QTemporaryDir FDir;
    QMap<QByteArray, QByteArray> FSaved;
};

TEST_F(SheetPdfLocale, ThePaperIsTheLocalesPaper)
{
    QString error;
    ASSERT_TRUE(Compile("en_US", error)) << error.toStdString();
    ASSERT_TRUE(Compile("de_DE", error)) << error.toStdString();
    // Makes the C library search this folder for locales, so the result does not depend on which
    // ones the machine has installed.
    Set("LOCPATH", FDir.path().toLocal8Bit());
    // A null pointer means that the variable stays unset in that row.
    const struct {
        const char* All;
        const char* Paper;
        QPageSize::PageSizeId Id;
    } cases[] = {
        {"C", nullptr, QPageSize::A4},
        {"en_US.UTF-8", nullptr, QPageSize::Letter},
        {"de_DE.UTF-8", nullptr, QPageSize::A4},
        // LC_PAPER on its own decides the paper, whatever the language.
        {nullptr, "en_US.UTF-8", QPageSize::Letter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.All ? c.All : "") << " / " << (c.Paper ? c.Paper : ""));
        // LC_ALL overrides LC_PAPER, so a value left from the row before would decide the last
        // row, where LC_PAPER stands alone.
        qunsetenv("LC_ALL");
        qunsetenv("LC_PAPER");
        if (c.All)
            Set("LC_ALL", c.All);
        if (c.Paper)
            Set("LC_PAPER", c.Paper);
        EXPECT_EQ(LocalePaperSize().id(), c.Id) << LocalePaperSize().name().toStdString();
    }
}

class SheetPdfWriting : public testing::Test {
protected:
    TSandbox Box;
    // A sheet of one flat colour, so that any point of it found on the PDF page tells which bitmap
    // it came from.
    QImage Page(QColor color) const
    {
        QImage page(SheetPageSize(true), QImage::Format_RGB888);
        page.fill(color);
        return page;
    }
};

TEST_F(SheetPdfWriting, EachBitmapIsAPageAtItsPlaceOnThePaper)
{
    const QString pdf = Box.Path("sheets.pdf");
    const QColor colors[] = {QColor(220, 30, 30), QColor(30, 40, 220)};
    QList<int> asked, written;
    // Pages count from 1, hence k - 1 for the colour. The two lists record the calls, so a page
    // asked for twice, skipped or reported out of order fails below.
    WriteSheetPdf(pdf, 2, [&](int k) { asked << k; return Page(colors[k - 1]); },
        SheetPdfLayout(QPageSize(QPageSize::Letter), false), nullptr, [&](int k) { written << k; });
    EXPECT_EQ(asked, QList<int>({1, 2}));
    EXPECT_EQ(written, QList<int>({1, 2}));
    const TPdfInfo info = PdfInfo(pdf);
    ASSERT_EQ(info.Pages, 2);
    ASSERT_EQ(info.Sizes.size(), 2);
    // Upright Letter in points: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_NEAR(info.Sizes[0].width(), 612, 1);
    EXPECT_NEAR(info.Sizes[0].height(), 792, 1);
    const QList<QImage> pages = Rasterise(pdf, 2, "sheet-pdf-letter-portrait", 72);
    ASSERT_EQ(pages.size(), 2);
    const QSize sheet = SheetPageSize(true);
    for (int p = 0; p < 2; ++p) {
        // The sheet's corners are its colour, just outside them the paper is white.
        const QPoint topLeft = OnPdfPage(info.Sizes[p], pages[p], sheet, {2, 2});
        // Mirrors the first point: the last pixel has index width - 1, so width - 3 lies two
        // pixels inside the edge, as 2 does on the other side.
        const QPoint bottomRight = OnPdfPage(info.Sizes[p], pages[p], sheet, {sheet.width() - 3, sheet.height() - 3});
        // A tolerance of 40 still tells the pages apart, as their red values are 220 and 30.
        EXPECT_TRUE(Near(pages[p].pixel(topLeft), colors[p], 40)) << Describe(pages[p].pixel(topLeft));
        EXPECT_TRUE(Near(pages[p].pixel(bottomRight), colors[p], 40)) << Describe(pages[p].pixel(bottomRight));
        // Four pixels further out the paper must show. This fixes the place of the sheet and not
        // just its presence.
        EXPECT_TRUE(Near(pages[p].pixel(topLeft - QPoint(0, 4)), Qt::white, 10));
        EXPECT_TRUE(Near(pages[p].pixel(bottomRight + QPoint(0, 4)), Qt::white, 10));
        EXPECT_TRUE(Near(pages[p].pixel(topLeft - QPoint(4, 0)), Qt::white, 10));
    }
}

// Each of the three failures runs against a new name and against an existing file, because the
// writer must clean up in the one case and preserve in the other.
TEST_F(SheetPdfWriting, AFailureLeavesNothingAndTheOlderFileAsItWas)
{
    const QString folder = Box.Path("out");
    const QByteArray oldBytes("%PDF-1.4 older sheets");
    const QString old = WriteFile(folder + "/old.pdf", oldBytes);
    const QString fresh = folder + "/new.pdf";
    enum TFailure { Cancelled, PageFails, FullDisk };
    const struct {
        const char* Name;
        TFailure Failure;
        QString Target;
        const char* Says;
    } cases[] = {
        {"cancelled, new name", Cancelled, fresh, "cancelled"},
        {"cancelled, older file", Cancelled, old, "cancelled"},
        {"a page cannot be composed, new name", PageFails, fresh, "The photo x.jpg cannot be read (damaged)"},
        {"a page cannot be composed, older file", PageFails, old, "The photo x.jpg cannot be read (damaged)"},
        {"full disk, new name", FullDisk, fresh, "could not be saved as"},
        {"full disk, older file", FullDisk, old, "could not be saved as"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::atomic<bool> cancel {false};
        // Exists just for the rows with a full disk and is destroyed right after the writing, so
        // the checks and the later rows run without it.
        std::optional<TFullDisk> full;
        if (c.Failure == FullDisk)
            full.emplace();
        QString error;
        bool cancelled = false;
        try {
            WriteSheetPdf(c.Target, 3, [&](int k) {
                // Page 2 fails or stops the writing; page 1 is already in the file by then.
                if (k == 2 && c.Failure == PageFails)
                    throw TSheetError("The photo x.jpg cannot be read (damaged).");
                // The callback still returns a page after setting the flag, so it is WriteSheetPdf
                // that has to notice the flag and throw TSheetCancelled.
                if (k == 2 && c.Failure == Cancelled)
                    cancel = true;
                return Page(Qt::red);
            }, SheetPdfLayout(QPageSize(QPageSize::A4), true), &cancel);
        } catch (const TSheetCancelled&) {
            cancelled = true;
            // The test's own text: for a cancelled run the type of the exception counts, not its
            // wording.
            error = "cancelled";
        } catch (const TSheetError& e) {
            error = QString::fromStdString(e.what());
        }
        full.reset();
        EXPECT_EQ(cancelled, c.Failure == Cancelled);
        EXPECT_TRUE(error.contains(c.Says)) << error.toStdString();
        // The error thrown for page 2 does not contain this sentence, so WriteSheetPdf has to add
        // it to the message it passes on.
        if (c.Failure != Cancelled)
            EXPECT_TRUE(error.contains("No file was written")) << error.toStdString();
        // The complete listing is compared, so a temporary file left beside the target fails too.
        EXPECT_EQ(FolderNames(folder), QStringList {"old.pdf"});
        EXPECT_EQ(ReadFile(old), oldBytes);
    }
    // A folder that is not there is said, not crashed on.
    try {
        WriteSheetPdf(Box.Path("no/folder/x.pdf"), 1, [&](int) { return Page(Qt::red); },
            SheetPdfLayout(QPageSize(QPageSize::A4), true));
        // Reached only when nothing was thrown.
        ADD_FAILURE() << "written into a folder that is not there";
    } catch (const TSheetError& e) {
        EXPECT_TRUE(QString(e.what()).contains("no/folder/x.pdf")) << e.what();
    }
}

} // namespace

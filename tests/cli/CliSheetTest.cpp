// glimmora-cli sheet as a real process: the pages it writes are the pages the preview
// composes, one file per page, and bad input ends with a message and a non-zero code.
#include "support/PdfPages.h"
#include "support/SolidPhotos.h"
#include "imaging/Codecs.h"
#include "printing/ContactSheet.h"
#include "support/Sandbox.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Starts the sheet command as a child process and checks its exit code, its two output streams and
// the files it leaves on disk. RunCli does the process work, and Photos writes the three sources
// into the sandbox; their order decides which colour is expected in which cell. BMP output is
// compared with pages composed in the test itself, while JPEG and PDF output is sampled at single
// points within a colour tolerance. The last test runs calls that must fail and looks for leftover
// output.
struct TCliRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

TCliRun RunCli(const QStringList& args)
{
    QProcess p;
    p.start(GLIM_CLI_PATH, QStringList {"sheet"} + args);
    TCliRun run;
    // waitForFinished is false on a timeout of two minutes and also when the program never
    // started. ExitCode then stays -1, which matches neither success nor the codes 1 and 2 of the
    // bad input table, so the caller's own check fails too.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "glimmora-cli did not finish";
        return run;
    }
    run.ExitCode = p.exitCode();
    run.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.Err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

class CliSheet : public testing::Test {
protected:
    TSandbox Box;
    // Three sources of different shape: wide, tall, and one in two colours that shows which half
    // of a photo landed where. Three is also the count that leaves a cell empty both at two and at
    // four to a page. The space in a name checks that a path stays one argument.
    QStringList Photos()
    {
        return {WriteSolidPhoto(Box.Path("in/red.jpg"), 640, 480, QColor(220, 30, 30)),
            WriteSolidPhoto(Box.Path("in/blue tall.jpg"), 480, 640, QColor(30, 40, 220)),
            WriteSplitPhoto(Box.Path("in/green.bmp"), 300, 200, QColor(30, 180, 40), QColor(230, 200, 20))};
    }
};

TEST_F(CliSheet, BmpPagesAreExactlyThePreviewsPages)
{
    const QStringList photos = Photos();
    const QString out = Box.Path("out/sheet.bmp");
    // The command does not make missing folders; BadInputEndsWithAMessage expects an error for
    // one.
    QDir().mkpath(Box.Path("out"));
    const TCliRun run = RunCli(QStringList {out} + photos + QStringList {"--per-page", "2", "--orientation", "portrait",
        "--names", "--frame", "--scale"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Three photos at two to a page need two pages, so each name gets its page number before the
    // extension and the plain name is not written.
    const QStringList pages {Box.Path("out/sheet-1.bmp"), Box.Path("out/sheet-2.bmp")};
    EXPECT_EQ(run.Out, pages.join('\n') + '\n');
    EXPECT_FALSE(QFileInfo::exists(out));
    // These options must mirror the switches passed above; a field left at its default here has to
    // be the command's default as well.
    TSheetOptions o;
    o.ImagesPerPage = 2;
    o.OrientationCode = 2;
    o.DrawImageName = true;
    o.DrawFrame = true;
    o.Scale = true;
    for (int p = 0; p < 2; ++p) {
        const TDecodeResult written = DecodeImageFile(pages[p]);
        ASSERT_TRUE(written.Ok()) << pages[p].toStdString();
        // Page numbers start at 1, hence p + 1 for the list index p.
        const QImage composed = ComposeSheetPage(photos, p + 1, o, false);
        EXPECT_EQ(written.Image.size(), QSize(1200, 1600));
        // BMP loses nothing, so the pixels can be compared exactly. QImage also compares the
        // format, so the decoded page is first brought to the composed one's.
        EXPECT_TRUE(written.Image.convertToFormat(QImage::Format_RGB888) == composed) << "page " << p + 1;
    }
}

TEST_F(CliSheet, OnePageKeepsTheNameAndLandscapeIsWide)
{
    const QStringList photos = Photos();
    const TCliRun run = RunCli(QStringList {Box.Path("one.jpg")} + photos + QStringList {"--per-page", "4",
        "--orientation", "landscape", "--full-page"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Three photos fit into four cells, so there is one page and its name gets no number.
    EXPECT_EQ(run.Out, Box.Path("one.jpg") + '\n');
    const TDecodeResult written = DecodeImageFile(Box.Path("one.jpg"));
    ASSERT_TRUE(written.Ok());
    ASSERT_EQ(written.Image.size(), QSize(1600, 1200));
    // Full page: each photo fills its cell (785 x 585 at 0 and 815 across, 615 down).
    EXPECT_TRUE(Near(written.Image.pixel(392, 292), QColor(220, 30, 30), 24));
    // Cell centres: 815 + 785 / 2 gives 1207 across, and 615 + 585 / 2 gives 907 down.
    EXPECT_TRUE(Near(written.Image.pixel(1207, 292), QColor(30, 40, 220), 24));
    // The third photo is sampled at 200 and 600, on either side of its cell's middle at 392, to
    // see both of its colours.
    EXPECT_TRUE(Near(written.Image.pixel(200, 907), QColor(30, 180, 40), 24));
    EXPECT_TRUE(Near(written.Image.pixel(600, 907), QColor(230, 200, 20), 24));
    // The fourth cell has no photo and must stay paper white.
    EXPECT_TRUE(Near(written.Image.pixel(1207, 907), Qt::white, 4));
}

TEST_F(CliSheet, APdfHoldsEveryPageOnThePaperAsked)
{
    const QStringList photos = Photos();
    const QString out = Box.Path("out/sheets.pdf");
    QDir().mkpath(Box.Path("out"));
    const TCliRun run = RunCli(QStringList {out} + photos + QStringList {"--per-page", "2", "--orientation", "landscape",
        "--full-page", "--paper", "letter"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, out + '\n');
    // Listing the whole folder also catches page files left beside the PDF.
    EXPECT_EQ(QDir(Box.Path("out")).entryList(QDir::Files), QStringList {"sheets.pdf"});
    const TPdfInfo info = PdfInfo(out);
    ASSERT_EQ(info.Pages, 2);
    ASSERT_EQ(info.Sizes.size(), 2);
    // Letter in landscape.
    EXPECT_NEAR(info.Sizes[0].width(), 792, 1);
    // Letter is 11 x 8.5 inches; at 72 points to the inch that is 792 x 612.
    EXPECT_NEAR(info.Sizes[0].height(), 612, 1);
    const QList<QImage> pages = Rasterise(out, 2, "cli-sheets-pdf");
    ASSERT_EQ(pages.size(), 2);
    // Full page, two to a page: red, then blue (turned on its side), then green and yellow.
    const QSize sheet = SheetPageSize(true);
    // The points below are in sheet pixels; OnPdfPage converts each to the pixel of the rasterised
    // page.
    const struct {
        int Page;
        QPoint At;
        QColor Color;
    } checks[] = {{0, {392, 600}, QColor(220, 30, 30)}, {0, {1207, 600}, QColor(30, 40, 220)},
        {1, {200, 600}, QColor(30, 180, 40)}, {1, {600, 600}, QColor(230, 200, 20)}, {1, {1207, 600}, Qt::white}};
    for (const auto& c : checks) {
        const QRgb pixel = pages[c.Page].pixel(OnPdfPage(info.Sizes[c.Page], pages[c.Page], sheet, c.At));
        EXPECT_TRUE(Near(pixel, c.Color, 40)) << "page " << c.Page + 1 << " at " << c.At.x() << "," << c.At.y()
                                              << Describe(pixel);
    }
}

TEST_F(CliSheet, BadInputEndsWithAMessage)
{
    const QStringList photos = Photos();
    WriteSolidPhoto(Box.Path("in/fine.jpg"), 64, 48, Qt::red);
    QFile broken(Box.Path("in/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file exists and can be opened, so the failure has to come from decoding it.
    broken.write(QByteArray::fromHex("FFD8FFE0") + "garbage");
    // Closing flushes the bytes before another process reads them.
    broken.close();
    // Code 2 stands for arguments that are refused, code 1 for a photo or an output file that
    // fails. In the broken.jpg case a good photo shares the page, and still no page may be
    // written.
    const struct {
        QStringList Args;
        int Code;
        const char* Says;
    } cases[] = {
        {{Box.Path("x.png"), photos[0]}, 2, ".jpg, .jpeg, .bmp or .pdf"},
        {{Box.Path("x.jpg")}, 2, "usage"},
        {{Box.Path("x.jpg"), photos[0], "--per-page", "7"}, 2, "--per-page"},
        {{Box.Path("x.jpg"), photos[0], "--per-page", "30"}, 2, "--per-page"},
        {{Box.Path("x.jpg"), photos[0], "--orientation", "sideways"}, 2, "--orientation"},
        {{Box.Path("x.jpg"), photos[0], "--poster"}, 2, "unknown option"},
        {{Box.Path("x.jpg"), Box.Path("in/missing.jpg")}, 1, "missing.jpg"},
        {{Box.Path("x.jpg"), Box.Path("in/fine.jpg"), Box.Path("in/broken.jpg"), "--per-page", "2"}, 1, "broken.jpg"},
        {{Box.Path("no/folder/x.jpg"), photos[0]}, 1, "cannot write"},
        {{Box.Path("x.pdf"), photos[0], "--paper", "b7"}, 2, "--paper"},
        {{Box.Path("x.jpg"), photos[0], "--paper", "letter"}, 2, "PDF"},
        {{Box.Path("no/folder/x.pdf"), photos[0]}, 1, "no/folder/x.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TCliRun run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, c.Code);
        EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err.toStdString();
        // The cases share one sandbox, so a file left by one of them fails its own check and those
        // of the cases after it.
        EXPECT_FALSE(QFileInfo::exists(Box.Path("x.jpg")));
        EXPECT_FALSE(QFileInfo::exists(Box.Path("x.pdf")));
    }
}

} // namespace

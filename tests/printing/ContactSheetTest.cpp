// The grid of a page, where a photo lands in its cell, the pages composed from real photos,
// the scaled decode for a cell, and a page saved as a photo.
#include "support/SolidPhotos.h"
#include "imaging/Codecs.h"
#include "printing/ContactSheet.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// Checks contact sheets from bare geometry up to finished pixels. The first tests compare cell
// rectangles, grid and page counts and parsed file lists with expected values. The next ones ask
// PlaceInCell where a photo would go, without drawing anything. The SheetCompose tests then write
// plain-coloured photos into a sandbox, compose pages from them and read single pixels, so the
// colour at a cell's centre tells which photo landed there. The last tests cover the decode for a
// cell, the errors for unusable files and a page saved as a photo.
struct TGridCase {
    int PerPage;
    bool Landscape;
    int Columns;
    int Rows;
    QRect First; // x, y, width, height
    QRect Last;
};

TEST(SheetGrid, CellPlacesAndSizes)
{
    // Sizes are what remains after the gaps, rounded down. Six on a landscape page: (1600 - 2 *
    // 30) / 3 = 513 wide and (1200 - 30) / 2 = 585 high, so the last cell starts at 2 * 543 = 1086
    // and 585 + 30 = 615. Portrait swaps columns and rows.
    const TGridCase cases[] = {
        {1, true, 1, 1, {0, 0, 1600, 1200}, {0, 0, 1600, 1200}},
        {6, true, 3, 2, {0, 0, 513, 585}, {1086, 615, 513, 585}},
        {24, true, 6, 4, {0, 0, 241, 277}, {1355, 921, 241, 277}},
        {1, false, 1, 1, {0, 0, 1200, 1600}, {0, 0, 1200, 1600}},
        {6, false, 2, 3, {0, 0, 585, 513}, {615, 1086, 585, 513}},
        {24, false, 4, 6, {0, 0, 277, 241}, {921, 1355, 277, 241}},
    };
    for (const TGridCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PerPage << (c.Landscape ? " landscape" : " portrait"));
        const QSize page = SheetPageSize(c.Landscape);
        TDocumentRectangle grid(page.width(), page.height(), c.PerPage);
        ASSERT_EQ(grid.CellCount(), c.PerPage);
        EXPECT_EQ(grid.GetCell(0).Rect(), c.First);
        EXPECT_EQ(grid.GetCell(c.PerPage - 1).Rect(), c.Last);
        // Row by row, left to right, 30 units apart.
        for (int k = 0; k < c.PerPage; ++k) {
            const QRect cell = grid.GetCell(k).Rect();
            EXPECT_EQ(cell.size(), c.First.size());
            EXPECT_EQ(cell.left(), (k % c.Columns) * (c.First.width() + 30));
            EXPECT_EQ(cell.top(), (k / c.Columns) * (c.First.height() + 30));
            // The edge is summed by hand because QRect::right() is left + width - 1. Rounding down
            // may leave a strip unused: 1086 + 513 = 1599 of 1600.
            EXPECT_LE(cell.left() + cell.width(), page.width());
            EXPECT_LE(cell.top() + cell.height(), page.height());
        }
        // Cells count from 0, so this index is one past the last; it must give an empty rectangle,
        // not a cell off the page.
        EXPECT_TRUE(grid.GetCell(c.PerPage).Rect().isEmpty());
    }
}

TEST(SheetGrid, EveryOfferedCountHasAGridAndNothingElseDoes)
{
    for (int n : OfferedImagesPerPage()) {
        const QSize counts = GridCounts(n);
        EXPECT_EQ(counts.width() * counts.height(), n) << n;
    }
    EXPECT_EQ(GridCounts(30), QSize(6, 5));
    EXPECT_EQ(GridCounts(36), QSize(6, 6));
    // A count without a grid gives 0 x 0, which is not the same as a default QSize (-1 x -1), and
    // the grid built from it has no cells.
    for (int n : {0, -1, 3, 5, 7, 25, 100}) {
        EXPECT_EQ(GridCounts(n), QSize(0, 0)) << n;
        EXPECT_EQ(TDocumentRectangle(1600, 1200, n).CellCount(), 0) << n;
    }
}

TEST(SheetGrid, PageCounts)
{
    // A page begun counts as a page: 5 files at 4 per page need 2, while no files need none.
    const struct {
        int Files, PerPage, Pages;
    } cases[] = {{0, 4, 0}, {1, 4, 1}, {4, 4, 1}, {5, 4, 2}, {24, 24, 1}, {25, 24, 2}, {7, 1, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(SheetPageCount(c.Files, c.PerPage), c.Pages) << c.Files << " per " << c.PerPage;
}

TEST(SheetGrid, FileListKeepsCommasInsideQuotes)
{
    // Quotes are stripped, and a comma inside them belongs to the path; without quotes each comma
    // separates two files.
    EXPECT_EQ(SheetFileList(R"("/a/one, two.jpg","/b/three.jpg")"),
        QStringList({"/a/one, two.jpg", "/b/three.jpg"}));
    EXPECT_EQ(SheetFileList("/a/x.jpg,/b/y.jpg"), QStringList({"/a/x.jpg", "/b/y.jpg"}));
    EXPECT_TRUE(SheetFileList("").isEmpty());
}

// A blank page for PlaceInCell, which needs one to measure names. A new QImage has undefined
// pixels, hence the fill.
QImage Page(bool landscape)
{
    QImage page(SheetPageSize(landscape), QImage::Format_RGB888);
    page.fill(Qt::white);
    return page;
}

// With best fit, a photo turns when its shape and the cell's lie in different directions, but a
// photo that already fits at its own size stays as it is unless Scale or Stretch would enlarge it.
TEST(SheetPlacement, WhereAPhotoLands)
{
    const QRect cell6(0, 0, 513, 585);     // landscape page, 6 per page
    const QRect cell4p(0, 0, 585, 785);    // portrait page, 4 per page: a portrait cell
    // Two rows worked out: 300 x 200 scaled to a width of 513 is 342 high, and (585 - 342) / 2
    // puts it at 121. 800 x 600 turned is 600 x 800; the width limits it to 585 x 780, which
    // leaves 2 units above.
    const struct {
        const char* What;
        QRect Cell;
        QSize Photo;
        // 0 is best fit and lets the photo turn; 1 and 2 leave it as it is.
        int Orientation;
        bool Scale, Stretch;
        bool Turned;
        QRect Target;
    } cases[] = {
        {"small photo keeps its size, centred", cell6, {300, 200}, 1, false, false, false, {106, 192, 300, 200}},
        {"small photo with Scale grows to the cell", cell6, {300, 200}, 1, true, false, false, {0, 121, 513, 342}},
        {"Full page fills the cell", cell6, {300, 200}, 1, false, true, false, cell6},
        {"large photo fits", cell6, {1026, 1170}, 1, false, false, false, {0, 0, 513, 585}},
        {"best fit turns a large landscape photo in a portrait cell", cell4p, {800, 600}, 0, false, false, true,
            {0, 2, 585, 780}},
        {"best fit leaves a small landscape photo", cell4p, {400, 300}, 0, false, false, false, {92, 242, 400, 300}},
        {"best fit turns a small one with Scale", cell4p, {400, 300}, 0, true, false, true, {0, 2, 585, 780}},
        {"best fit turns a small one with Full page", cell4p, {400, 300}, 0, false, true, true, cell4p},
        {"portrait photo in a landscape cell is turned", {0, 0, 585, 513}, {600, 800}, 0, false, false, true,
            {0, 37, 585, 439}},
        {"without best fit nothing turns", cell4p, {800, 600}, 2, false, false, false, {0, 173, 585, 439}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TSheetOptions o;
        o.OrientationCode = c.Orientation;
        o.Scale = c.Scale;
        o.Stretch = c.Stretch;
        // The portrait cells get the landscape page as well: with no name to measure, the expected
        // places depend on the cell alone.
        const TCellPlacement p = PlaceInCell(c.Cell, c.Photo, "/x/photo.jpg", o, Page(true));
        EXPECT_EQ(p.Turned, c.Turned);
        EXPECT_EQ(p.Target, c.Target);
        EXPECT_TRUE(p.Name.isEmpty());
        EXPECT_TRUE(p.Frame.isNull());
    }
}

TEST(SheetPlacement, TurnedPhotosAreLimitedBeforeTurning)
{
    TSheetOptions o;
    // The default options allow turning. PhotoSize is the size after the turn, so the landscape
    // photo comes back taller than wide, and its 12 million pixels must be cut to the limit.
    const TCellPlacement p = PlaceInCell({0, 0, 585, 785}, {4000, 3000}, "/x/big.jpg", o, Page(false));
    ASSERT_TRUE(p.Turned);
    EXPECT_LE(qint64(p.PhotoSize.width()) * p.PhotoSize.height(), 1'920'000);
    EXPECT_LT(p.PhotoSize.width(), p.PhotoSize.height());
}

TEST(SheetPlacement, NamesAndFrames)
{
    TSheetOptions o;
    o.OrientationCode = 1;
    o.DrawImageName = true;
    o.DrawFrame = true;
    const QImage page = Page(true);
    const QRect cell(543, 0, 513, 585);
    const TCellPlacement p = PlaceInCell(cell, {1026, 1170}, "/album/Beach day.final.jpg", o, page);
    EXPECT_EQ(p.Name, "Beach day.final");
    EXPECT_EQ(p.NamePoints, 10);
    QFont font("Arial");
    font.setPointSize(10);
    // Measured against the page, as font metrics depend on the resolution of the device drawn on.
    const QFontMetrics metrics(font, &page);
    // The frame takes one unit on each side, the name its height and one more below the photo.
    EXPECT_EQ(p.Target.top(), 1);
    EXPECT_EQ(p.Target.top() + p.Target.height(), 585 - 1 - metrics.height() - 1);
    EXPECT_EQ(p.NameAt.y(), p.Target.top() + p.Target.height());
    EXPECT_EQ(p.NameAt.x(), p.Target.left() + p.Target.width() / 2 - metrics.horizontalAdvance(p.Name) / 2);
    // QRect takes both corners as inside, so this frame runs exactly one unit outside the photo on
    // all four sides and covers none of it.
    EXPECT_EQ(p.Frame, QRect(QPoint(p.Target.left() - 1, p.Target.top() - 1),
                           QPoint(p.Target.left() + p.Target.width(), p.Target.top() + p.Target.height())));
    EXPECT_GE(p.Frame.left(), cell.left());
    EXPECT_LE(p.Frame.right(), cell.right());
}

TEST(SheetPlacement, ANameWiderThanTheCellIsSmallerAndStartsAtTheLeftEdge)
{
    TSheetOptions o;
    o.OrientationCode = 1;
    o.DrawImageName = true;
    o.Stretch = true;
    const QRect cell(271, 0, 241, 277); // landscape, 24 per page
    const TCellPlacement p = PlaceInCell(cell,
        {300, 200}, "/album/A photo with a name far too long for any cell of this small page.jpg", o, Page(true));
    EXPECT_EQ(p.NamePoints, 8);
    // Centring a name wider than the cell would start it in the neighbouring cell, so the start is
    // held at the cell's left edge.
    EXPECT_EQ(p.NameAt.x(), cell.left());
}

class SheetCompose : public testing::Test {
protected:
    TSandbox Box;
    const QColor Colors[5] = {QColor(220, 30, 30), QColor(30, 180, 40), QColor(30, 40, 220), QColor(230, 200, 20),
        QColor(200, 40, 200)};
    // Photo k has Colors[k % 5], so a sixth photo repeats the first colour; tests that tell photos
    // apart by colour must keep them on separate pages or use five at most.
    QStringList Photos(int count, QSize size = {640, 480})
    {
        QStringList files;
        for (int k = 0; k < count; ++k)
            files << WriteSolidPhoto(Box.Path(QString("Album/photo%1.jpg").arg(k + 1)), size.width(), size.height(),
                Colors[k % 5]);
        return files;
    }
    // Rebuilds the grid from the page's own size, so it suits both orientations. The photo must
    // cover the middle of its cell for the pixel to mean anything.
    static QRgb CellCentre(const QImage& page, int perPage, int k)
    {
        TDocumentRectangle grid(page.width(), page.height(), perPage);
        return page.pixel(grid.GetCell(k).Rect().center());
    }
};

// A list of one photo is a special case: it is repeated in all cells of its page, and the callback
// runs once for each cell filled.
TEST_F(SheetCompose, OnePhotoFillsEveryCellOfItsOnePage)
{
    const QStringList files = Photos(1);
    TSheetOptions o;
    o.ImagesPerPage = 4;
    o.OrientationCode = 1;
    int steps = 0;
    const QImage page = ComposeSheetPage(files, 1, o, true, [&] { ++steps; });
    EXPECT_EQ(SheetPageCount(1, 4), 1);
    EXPECT_EQ(page.size(), QSize(1600, 1200));
    EXPECT_EQ(steps, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Near(CellCentre(page, 4, k), Colors[0], 24)) << k << Describe(CellCentre(page, 4, k));
}

TEST_F(SheetCompose, FivePhotosFourPerPageGiveTwoPages)
{
    const QStringList files = Photos(5);
    TSheetOptions o;
    o.ImagesPerPage = 4;
    o.OrientationCode = 1;
    ASSERT_EQ(SheetPageCount(int(files.size()), 4), 2);
    const QImage first = ComposeSheetPage(files, 1, o, true);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Near(CellCentre(first, 4, k), Colors[k], 24)) << k << Describe(CellCentre(first, 4, k));
    // Pages count from 1, so page 2 starts at file (2 - 1) * 4 = 4. Its single photo is not
    // repeated, because the list holds more than one; the other cells stay pure white.
    const QImage second = ComposeSheetPage(files, 2, o, true);
    EXPECT_TRUE(Near(CellCentre(second, 4, 0), Colors[4], 24)) << Describe(CellCentre(second, 4, 0));
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(CellCentre(second, 4, k), qRgb(255, 255, 255)) << k;
}

TEST_F(SheetCompose, SixPerPageInPortraitIsTwoColumnsOfThree)
{
    const QStringList files = Photos(6, {480, 640});
    TSheetOptions o;
    o.ImagesPerPage = 6;
    o.OrientationCode = 2;
    // Stretched photos fill their cells to the edges, so the white found between the columns is
    // the gap itself and not space left around a photo.
    o.Stretch = true;
    const QImage page = ComposeSheetPage(files, 1, o, false);
    EXPECT_EQ(page.size(), QSize(1200, 1600));
    // Cells 0 and 1 side by side in the first row, cell 2 below cell 0.
    EXPECT_TRUE(Near(page.pixel(292, 256), Colors[0], 24));
    // The second column starts at 585 + 30 = 615, and 615 + 292 = 907 is its middle; likewise the
    // second row's middle is 543 + 256 = 799.
    EXPECT_TRUE(Near(page.pixel(907, 256), Colors[1], 24));
    EXPECT_TRUE(Near(page.pixel(292, 799), Colors[2], 24));
    EXPECT_EQ(page.pixel(600, 256), qRgb(255, 255, 255)); // the gap between the columns
}

TEST_F(SheetCompose, BestFitTurnsAQuarterTurnClockwise)
{
    // Left half red, right half blue: turned clockwise, red is on top.
    const QString file = WriteSplitPhoto(Box.Path("Album/split.jpg"), 800, 600, Colors[0], Colors[2]);
    TSheetOptions o;
    o.ImagesPerPage = 4;
    o.OrientationCode = 0;
    const QImage page = ComposeSheetPage({file}, 1, o, false);
    // Target (0, 2, 585, 780) in the first cell.
    EXPECT_TRUE(Near(page.pixel(292, 150), Colors[0], 24)) << Describe(page.pixel(292, 150));
    // The colours meet at 2 + 780 / 2 = 392, so 150 and 650 lie well inside either half. A turn
    // the other way would swap them.
    EXPECT_TRUE(Near(page.pixel(292, 650), Colors[2], 24)) << Describe(page.pixel(292, 650));
}

TEST_F(SheetCompose, SmallPhotoKeepsItsSizeCentred)
{
    const QString file = WriteSolidPhoto(Box.Path("Album/small.jpg"), 300, 200, Colors[1]);
    TSheetOptions o;
    o.ImagesPerPage = 6;
    o.OrientationCode = 1;
    const QImage page = ComposeSheetPage({Box.Path("Album/small.jpg")}, 1, o, true);
    (void)file;
    // Drawn at (106, 192) size 300 x 200 in the first cell, white around it.
    EXPECT_TRUE(Near(page.pixel(107, 193), Colors[1], 24));
    EXPECT_TRUE(Near(page.pixel(404, 390), Colors[1], 24));
    // The photo covers columns 106 to 405 and rows 192 to 391. The samples keep a little away from
    // the edges, where JPEG and scaling may blur the colour.
    EXPECT_EQ(page.pixel(104, 300), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(408, 300), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(250, 190), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(250, 394), qRgb(255, 255, 255));
}

TEST_F(SheetCompose, FramesAreBlackOutlinesAndNamesAreWrittenBelow)
{
    const QStringList files = Photos(2);
    TSheetOptions o;
    o.ImagesPerPage = 2;
    o.OrientationCode = 1;
    o.DrawFrame = true;
    o.DrawImageName = true;
    o.Scale = true;
    const QImage page = ComposeSheetPage(files, 1, o, true);
    // Repeats the placement with the same cell, size and options to learn where the frame was
    // drawn; two per page gives cells of (1600 - 30) / 2 = 785 by 1200.
    const TCellPlacement p = PlaceInCell(QRect(0, 0, 785, 1200), {640, 480}, files[0], o, page);
    for (const QPoint& at : {p.Frame.topLeft(), p.Frame.bottomRight(), QPoint(p.Frame.center().x(), p.Frame.top()),
             QPoint(p.Frame.left(), p.Frame.center().y())})
        EXPECT_EQ(page.pixel(at), qRgb(0, 0, 0)) << at.x() << "," << at.y();
    EXPECT_TRUE(Near(page.pixel(p.Target.center()), Colors[0], 24));
    // Dark pixels of the name just below the photo, none elsewhere in that band.
    int dark = 0;
    for (int y = p.NameAt.y(); y < p.NameAt.y() + 14 && y < page.height(); ++y)
        for (int x = p.Target.left(); x < p.Target.left() + p.Target.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ++dark;
    EXPECT_GT(dark, 20);
}

TEST_F(SheetCompose, AnUnreadablePhotoEndsThePageWithItsName)
{
    QStringList files = Photos(2);
    // Starts like a JPEG, so the failure comes from the content and not from an unknown file type.
    WriteFile(Box.Path("Album/broken.jpg"), QByteArray::fromHex("FFD8FFE0") + " not a photo");
    files.insert(1, Box.Path("Album/broken.jpg"));
    TSheetOptions o;
    o.ImagesPerPage = 4;
    try {
        ComposeSheetPage(files, 1, o, true);
        FAIL() << "no error";
    } catch (const TSheetError& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains("broken.jpg")) << e.what();
    }
    files.replace(1, Box.Path("Album/missing.jpg"));
    EXPECT_THROW(ComposeSheetPage(files, 1, o, true), TSheetError);
}

TEST_F(SheetCompose, AnEmptyListGivesAWhitePage)
{
    TSheetOptions o;
    // Page 1 can be composed although SheetPageCount gives 0 pages for an empty list.
    const QImage page = ComposeSheetPage({}, 1, o, false);
    EXPECT_EQ(page.size(), QSize(1200, 1600));
    EXPECT_EQ(page.pixel(600, 800), qRgb(255, 255, 255));
}

TEST_F(SheetCompose, ACellGetsAReducedDecodeNeverTheWholePhoto)
{
    const QString file = WriteSolidPhoto(Box.Path("Album/large.jpg"), 1600, 1200, Colors[3]);
    // The decode is the smallest of 1/8, 1/4, 1/2 and full size that covers the need in both
    // directions. 200 x 150 is exactly 1/8; one unit more in width takes 1/4. A need beyond the
    // photo gets it whole, never enlarged.
    const struct {
        QSize Need, Decoded;
    } cases[] = {{{200, 150}, {200, 150}}, {{201, 150}, {400, 300}}, {{400, 300}, {400, 300}},
        {{513, 385}, {800, 600}}, {{1600, 1200}, {1600, 1200}}, {{3000, 2000}, {1600, 1200}}};
    for (const auto& c : cases)
        EXPECT_EQ(DecodeForCell(file, c.Need).size(), c.Decoded) << c.Need.width() << "x" << c.Need.height();
    // A BMP has no reduced decode: it comes whole.
    const QString bmp = WriteSolidPhoto(Box.Path("Album/large.bmp"), 320, 240, Colors[3]);
    EXPECT_EQ(DecodeForCell(bmp, {40, 30}).size(), QSize(320, 240));
}

// A few hundred bytes claiming 32000 x 32000: a cell of any size refuses it by its own size
// (even 1/8 of it would be 4000 x 4000), and the page says which photo.
TEST_F(SheetCompose, APhotoClaimingAHugeSizeIsRefusedForEveryCell)
{
    QImage small(16, 16, QImage::Format_RGB888);
    small.fill(Colors[1]);
    QByteArray jpeg = EncodeJpegData(small, 90);
    // FF C0 marks the JPEG frame header: two marker bytes, two of length and one of precision,
    // then height at offset 5 and width at 7, each with the high byte first.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    for (const int at : {5, 7}) {
        jpeg[sof + at] = char(32000 >> 8);
        jpeg[sof + at + 1] = char(32000 & 0xFF);
    }
    const QString file = WriteFile(Box.Path("Album/claims.jpg"), jpeg);
    for (const QSize need : {QSize(40, 30), QSize(4000, 4000)})
        EXPECT_THROW(DecodeForCell(file, need), TSheetError) << need.width();
    TSheetOptions o;
    EXPECT_THROW(ComposeSheetPage({file}, 1, o, false), TSheetError);
}

TEST_F(SheetCompose, APageSavedAsAPhotoHasAWhiteBorderAndLeavesABmpOfTheSameName)
{
    QImage page(200, 150, QImage::Format_RGB888);
    page.fill(Colors[2]);
    const QByteArray bmpBytes("BM existing photo of the user");
    WriteFile(Box.Path("Album/Sheet.BMP"), bmpBytes);
    // The extension is replaced by .jpg, so callers must use the returned path and not the one
    // they passed.
    const QString written = SaveSheetPageAsPhoto(page, Box.Path("Album/Sheet.BMP"));
    EXPECT_EQ(written, Box.Path("Album/Sheet.jpg"));
    EXPECT_EQ(ReadFile(Box.Path("Album/Sheet.BMP")), bmpBytes);
    const TDecodeResult saved = DecodeImageFile(written);
    ASSERT_TRUE(saved.Ok());
    // A border of 20 on each side: 200 + 40 by 150 + 40. The samples at (5, 5) and (234, 184) lie
    // in that border.
    EXPECT_EQ(saved.Image.size(), QSize(240, 190));
    EXPECT_TRUE(Near(saved.Image.pixel(5, 5), Qt::white, 8));
    EXPECT_TRUE(Near(saved.Image.pixel(120, 95), Colors[2], 24));
    EXPECT_TRUE(Near(saved.Image.pixel(234, 184), Qt::white, 8));
    // A folder that cannot take the file: an error, nothing written.
    EXPECT_THROW(SaveSheetPageAsPhoto(page, Box.Path("no/such/folder/x.bmp")), TSheetError);
}

} // namespace

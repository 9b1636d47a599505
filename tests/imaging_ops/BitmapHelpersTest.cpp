// Pixel routines on small bitmaps whose every pixel is known.
#include "imaging/BitmapHelpers.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Pixel (x, y) gets a colour that names its place: red = x, green = y, blue = 7.
QImage Numbered(int w, int h)
{
    // Coordinates have to stay below 256: qRgb keeps 8 bits of a channel, so column 256 would look
    // like column 0 and Origin would name the wrong pixel.
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    return image;
}

// Which old pixel a numbered bitmap's pixel came from.
QPoint Origin(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return QPoint(qRed(p), qGreen(p));
}

// Checks every pixel of Image against Expect(new x, new y) -> old place.
template <typename F> void ExpectMapping(const QImage& image, QSize size, F expect)
{
    // The size is asserted before the loop, so pixel() is not asked for places outside the image.
    // ASSERT leaves this helper alone; the calling test goes on with its next line.
    ASSERT_EQ(image.size(), size);
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            ASSERT_EQ(Origin(image, x, y), expect(x, y)) << "at " << x << "," << y;
}

} // namespace

TEST(BitmapHelpers, QuarterTurnsSwapSidesAndMapEveryPixel)
{
    // None of these sides is a multiple of four, so the scan lines are padded before and after the
    // turn: 3 pixels take 9 bytes of a 12-byte line. A routine that took a row as width * 3 bytes
    // would slip from the second row on.
    for (const QSize s : { QSize(3, 2), QSize(1, 5), QSize(70, 131) }) {
        const int w = s.width(), h = s.height();
        QImage a = Numbered(w, h);
        RotateBitmap90(a);
        // w and h are the old sides. For 3 x 2 the new size is 2 x 3, and new (0, 0) comes from
        // old (0, 1) after 90 degrees, but from old (2, 0) after 270.
        ExpectMapping(a, QSize(h, w), [&](int x, int y) { return QPoint(y, h - 1 - x); });
        QImage b = Numbered(w, h);
        RotateBitmap270(b);
        ExpectMapping(b, QSize(h, w), [&](int x, int y) { return QPoint(w - 1 - y, x); });
    }
}

TEST(BitmapHelpers, QuarterTurnOfThreeByTwoPutsLeftColumnBottomUpOnTop)
{
    QImage image = Numbered(3, 2);
    RotateBitmap90(image);
    ASSERT_EQ(image.size(), QSize(2, 3));
    // Written-out points fix the direction without the formula above: a turn the other way would
    // bring old (2, 0) to the top left.
    EXPECT_EQ(Origin(image, 0, 0), QPoint(0, 1));
    EXPECT_EQ(Origin(image, 1, 0), QPoint(0, 0));
}

TEST(BitmapHelpers, NinetyThenTwoSeventyRestores)
{
    const QImage original = Numbered(13, 8);
    QImage image = original;
    RotateBitmap90(image);
    RotateBitmap270(image);
    // QImage compares size, format and pixels, so this also covers the blue channel, which Origin
    // leaves out.
    EXPECT_EQ(image, original);
}

TEST(BitmapHelpers, HalfTurnMirrorAndFlip)
{
    // Odd and even sides both occur. On an odd side the middle maps to itself (column 2 of 5 gives
    // 5 - 1 - 2 = 2), and the single pixel of 1 x 1 has to survive each routine.
    for (const QSize s : { QSize(1, 1), QSize(4, 3), QSize(5, 5), QSize(2, 7) }) {
        const int w = s.width(), h = s.height();
        QImage half = Numbered(w, h);
        RotateBitmap180(half);
        ExpectMapping(half, s, [&](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); });
        QImage mirror = Numbered(w, h);
        MirrorBitmap(mirror);
        ExpectMapping(mirror, s, [&](int x, int y) { return QPoint(w - 1 - x, y); });
        QImage flip = Numbered(w, h);
        FlipBitmap(flip);
        ExpectMapping(flip, s, [&](int x, int y) { return QPoint(x, h - 1 - y); });
    }
}

TEST(BitmapHelpers, OtherFormatsAreMadeTwentyFourBit)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(10, 20, 30));
    image.setPixel(1, 0, qRgb(40, 50, 60));
    MirrorBitmap(image);
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    // RGB_MASK takes the alpha bits off both values, so red, green and blue alone are compared.
    EXPECT_EQ(image.pixel(0, 0) & RGB_MASK, qRgb(40, 50, 60) & RGB_MASK);
}

TEST(BitmapHelpers, NullBitmapsAreLeftAlone)
{
    QImage none;
    RotateBitmap90(none);
    RotateBitmap180(none);
    MirrorBitmap(none);
    FlipBitmap(none);
    // With a null source the target must keep its old content: a routine that cleared or resized
    // it before looking at the source would lose these numbered pixels.
    QImage target = Numbered(2, 2);
    ThresholdBlackWhite(QImage(), { 0, 0, 128 }, target);
    MakeColorTransparent(QImage(), { 0, 0, 0 }, target);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(target, Numbered(2, 2));
}

TEST(BitmapHelpers, ThresholdNeedsAllChannelsAboveLevel)
{
    struct TCase {
        QRgb In;
        int Level;
        QRgb Out;
    };
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    // White needs each channel strictly above the level: at 128, (129, 129, 129) turns white,
    // while (129, 129, 128) turns black because one channel merely equals it. So level 255
    // blackens even white, and -1 whitens even black.
    const TCase cases[] = {
        { qRgb(129, 129, 129), 128, white },
        { qRgb(129, 129, 128), 128, black },
        { qRgb(128, 200, 200), 128, black },
        { qRgb(255, 255, 255), 255, black },
        { qRgb(0, 0, 0), -1, white },
        { qRgb(1, 1, 1), 0, white },
    };
    QImage source(int(std::size(cases)), 1, QImage::Format_RGB888);
    for (int i = 0; i < int(std::size(cases)); ++i)
        source.setPixel(i, 0, cases[i].In);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        QImage target;
        // The point 5, 5 lies below this one-row source, and the expected colours depend on the
        // level alone. The target starts null, so the call has to give it size and format.
        ThresholdBlackWhite(source, { 5, 5, cases[i].Level }, target);
        ASSERT_EQ(target.format(), QImage::Format_RGB888);
        EXPECT_EQ(target.pixel(i, 0), cases[i].Out) << "case " << i;
    }
}

TEST(BitmapHelpers, ThresholdInPlaceLeavesOtherCopiesAlone)
{
    QImage image = Numbered(4, 4);
    const QImage keep = image; // shares the data until written
    // Source and target are one object here. Blue is 7 throughout, above level 2, so red = x and
    // green = y decide: (3, 3) has both above 2, while (2, 3) has red equal to 2 and turns black.
    ThresholdBlackWhite(image, { 0, 0, 2 }, image);
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(2, 3), qRgb(0, 0, 0));
    // Both images shared one buffer before the call, so writing without detaching first would show
    // up in this copy.
    EXPECT_EQ(keep, Numbered(4, 4));
}

TEST(BitmapHelpers, TransparentLevelZeroChangesExactlyThePickedColour)
{
    QImage source(3, 3, QImage::Format_RGB888);
    const QRgb key = qRgb(1, 2, 3), picked = qRgb(100, 100, 100), near = qRgb(101, 100, 100);
    // Key stands only at the bottom left, (0, 2), and is the colour that matched pixels receive.
    // The pick at (1, 1) matches the four picked pixels at level 0; at level 1 it also takes in
    // near, whose red is one step away, and the whole bitmap becomes key.
    const QRgb grid[3][3] = { { picked, near, picked }, { near, picked, near }, { key, picked, near } };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, grid[y][x]);
    QImage exact;
    MakeColorTransparent(source, { 1, 1, 0 }, exact);
    QImage loose;
    MakeColorTransparent(source, { 1, 1, 1 }, loose);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(exact.pixel(x, y), grid[y][x] == picked ? key : grid[y][x]) << x << "," << y;
            EXPECT_EQ(loose.pixel(x, y), key) << x << "," << y;
        }
    EXPECT_EQ(TransparentKeyColor(exact), key);
}

TEST(BitmapHelpers, TransparentPickOutsideChangesNothing)
{
    const QImage source = Numbered(3, 3);
    QImage target;
    // Column 3 is the first one outside a 3 x 3 bitmap. Level 255 is the widest difference a
    // channel can have, so a pick moved to the nearest edge would recolour pixels. The target must
    // still receive a copy of the source.
    MakeColorTransparent(source, { 3, 0, 255 }, target);
    EXPECT_EQ(target, source);
}

TEST(BitmapHelpers, LimitPixelCountTable)
{
    // The limit is 1,920,000 pixels: 1600 x 1200 and 1920 x 1000 have exactly that many and stay,
    // 1601 x 1200 has 1,921,200 and shrinks. The expected sizes follow from cutting both sides to
    // 99 percent, rounded down, until the count fits: 1500 goes through 1485, 1470, 1455, 1440,
    // 1425, 1410 and 1395 (squared 1,946,025, still too many) to 1381.
    const std::pair<QSize, QSize> cases[] = {
        { { 1600, 1200 }, { 1600, 1200 } },
        { { 1601, 1200 }, { 1584, 1188 } },
        { { 2000, 1500 }, { 1594, 1193 } },
        { { 1500, 1500 }, { 1381, 1381 } },
        { { 3264, 2448 }, { 1590, 1186 } },
        { { 1920, 1000 }, { 1920, 1000 } },
        { { 10, 10 }, { 10, 10 } },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(LimitPixelCount(in), out) << in.width() << "x" << in.height();
}

TEST(BitmapHelpers, DrawStretchedCoversTheRectangle)
{
    QImage source(2, 1, QImage::Format_RGB888);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    source.setPixel(1, 0, qRgb(0, 0, 255));
    QImage canvas(10, 6, QImage::Format_RGB888);
    canvas.fill(Qt::white);
    {
        // The painter lives in its own block, so it has finished with the canvas before the pixels
        // are read.
        QPainter p(&canvas);
        DrawBitmapStretched(p, QRect(2, 1, 4, 4), source);
    }
    EXPECT_EQ(canvas.pixel(2, 1), qRgb(255, 0, 0));
    // The rectangle covers columns 2 to 5 and rows 1 to 4, so (5, 4) is its last pixel and the
    // three white ones below lie just outside.
    EXPECT_EQ(canvas.pixel(5, 4), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(6, 1), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(2, 5), qRgb(255, 255, 255));
}

TEST(BitmapHelpers, FloodFillFollowsTheMazeAndStopsAtBorders)
{
    // '#' black wall, '.' white floor, 'w' already the fill colour, 'x' white floor of closed
    // rooms; the room at (4..5, 1..2) touches the filled area only diagonally, which does not count.
    const char* maze[] = {
        "#########",
        "#..#xx#x#",
        "#.##x##x#",
        "#.w.##x##",
        "###.##x##",
        "#...#####",
    };
    const int h = int(std::size(maze)), w = 9;
    const QRgb wall = qRgb(0, 0, 0), floor = qRgb(255, 255, 255), fill = qRgb(0, 128, 255);
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, maze[y][x] == '#' ? wall : maze[y][x] == 'w' ? fill : floor);
    // The lower floor can be reached only through (2, 3), which has the fill colour from the
    // start. A fill that took such pixels for finished would leave (3, 3) and the rooms below it
    // white.
    FloodFillToBorder(image, QPoint(1, 1), fill, wall);
    const char* expected[] = {
        "#########",
        "#ff#xx#x#",
        "#f##x##x#",
        "#fff##x##",
        "###f##x##",
        "#fff#####",
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char e = expected[y][x];
            const QRgb want = e == '#' ? wall : e == 'f' ? fill : floor;
            EXPECT_EQ(image.pixel(x, y), want) << "at " << x << "," << y;
        }
}

TEST(BitmapHelpers, FloodFillFromABorderPixelOrOutsideDoesNothing)
{
    QImage image(3, 3, QImage::Format_RGB888);
    image.fill(Qt::black);
    const QImage before = image;
    // Here the start pixel itself has the border colour. The next call starts one column outside
    // with a border colour that the black image does not contain, so nothing but the bounds check
    // stops it.
    FloodFillToBorder(image, QPoint(1, 1), qRgb(255, 0, 0), qRgb(0, 0, 0));
    FloodFillToBorder(image, QPoint(3, 0), qRgb(255, 0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image, before);
}

TEST(BitmapHelpers, FloodFillCoversALargeOpenAreaWithTheSameColour)
{
    // A large white area crossed from top to bottom by a column that already has the fill
    // colour, and holding a white box framed in the border colour. Pixels of the fill colour
    // are no border: the fill goes past the column and covers everything up to the frame.
    const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const QRect box(200, 60, 60, 80);
    QImage image(300, 200, QImage::Format_RGB888);
    image.fill(white);
    for (int y = 0; y < 200; ++y)
        image.setPixel(100, y, red);
    {
        QPainter p(&image);
        p.setPen(QColor(blue));
        // With a one-pixel pen drawRect reaches one pixel beyond the size it is given. Taking 1
        // off width and height puts the frame on the outermost pixels of box: columns 200 and 259,
        // rows 60 and 139.
        p.drawRect(box.adjusted(0, 0, -1, -1));
    }
    QImage expected(300, 200, QImage::Format_RGB888);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // Inside box but outside box shrunk by one pixel on each side, which leaves the
            // one-pixel frame.
            const bool frame = box.contains(x, y) && !box.adjusted(1, 1, -1, -1).contains(x, y);
            expected.setPixel(x, y, frame ? blue : box.contains(x, y) ? white : red);
        }
    FloodFillToBorder(image, QPoint(50, 100), red, blue);
    EXPECT_EQ(image, expected);
    // Filling the area again with the colour it has changes nothing and comes to an end.
    FloodFillToBorder(image, QPoint(250, 20), red, blue);
    EXPECT_EQ(image, expected);
}

TEST(BitmapHelpers, StretchAveragesWhenShrinking)
{
    QImage source(4, 2, QImage::Format_RGB888);
    const int values[2][4] = { { 0, 100, 40, 40 }, { 200, 100, 40, 40 } };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, qRgb(values[y][x], 255 - values[y][x], 9));
    const QImage target = StretchBitmap(source, QSize(2, 1));
    ASSERT_EQ(target.size(), QSize(2, 1));
    // The mean of the left 2 x 2 block: red (0 + 100 + 200 + 100) / 4 = 100, green (255 + 155 + 55
    // + 155) / 4 = 155.
    EXPECT_EQ(target.pixel(0, 0), qRgb(100, 155, 9));
    EXPECT_EQ(target.pixel(1, 0), qRgb(40, 215, 9));
}

TEST(BitmapHelpers, StretchInterpolatesWhenGrowing)
{
    QImage source(2, 1, QImage::Format_RGB888);
    source.setPixel(0, 0, qRgb(0, 0, 0));
    source.setPixel(1, 0, qRgb(200, 200, 200));
    const QImage target = StretchBitmap(source, QSize(4, 1));
    // Pixel centres are matched: target column x reads source place (x + 0.5) / 2 - 0.5, that is
    // -0.25, 0.25, 0.75 and 1.25. The outer two are held at the edge pixels, the inner two give
    // 200 * 0.25 = 50 and 200 * 0.75 = 150.
    const int expected[] = { 0, 50, 150, 200 };
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(qRed(target.pixel(x, 0)), expected[x]) << x;
}

TEST(BitmapHelpers, StretchKeepsAUniformColourAtAnyRatio)
{
    // Values at both ends of the range show weights that do not add up to one: a sum too small
    // darkens 255 and 254.
    const QRgb colour = qRgb(255, 254, 1);
    QImage source(7, 5, QImage::Format_RGB888);
    source.fill(colour);
    for (const QSize size : { QSize(3, 2), QSize(7, 5), QSize(10, 13), QSize(1, 1), QSize(6, 4) }) {
        const QImage target = StretchBitmap(source, size);
        QImage expected(size, QImage::Format_RGB888);
        expected.fill(colour);
        EXPECT_EQ(target, expected) << size.width() << "x" << size.height();
    }
    EXPECT_EQ(StretchBitmap(source, QSize(7, 5)), source);
    EXPECT_TRUE(StretchBitmap(source, QSize(0, 5)).isNull());
}

TEST(BitmapHelpers, StretchKeepsAUniformColourAtExtremeReductions)
{
    // Tens of thousands of source pixels share one target pixel: each share rounds to a
    // sliver of the weight, and the rest must not turn into a negative weight.
    const QRgb colour = qRgb(200, 100, 30);
    for (const int length : { 20000, 30000, 40000 }) {
        QImage source(length, 1, QImage::Format_RGB888);
        source.fill(colour);
        const QImage target = StretchBitmap(source, QSize(1, 1));
        ASSERT_FALSE(target.isNull());
        EXPECT_EQ(target.pixel(0, 0), colour) << length;
    }
}

// The rows made one at a time are the rows of the stretched bitmap, in any order.
TEST(BitmapHelpers, StretchRowsAreTheStretchedBitmapsRows)
{
    QImage photo(97, 61, QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixelColor(x, y, QColor((x * 7) % 256, (y * 11) % 256, (x * y) % 256));
    // Smaller, same size, larger, and one where the height alone changes.
    const QSize sizes[] = { { 40, 25 }, { 97, 61 }, { 150, 90 }, { 97, 30 } };
    for (QSize size : sizes) {
        SCOPED_TRACE(size.width());
        const QImage whole = StretchBitmap(photo, size);
        TStretchRows rows(photo, size);
        ASSERT_TRUE(rows.Valid());
        std::vector<uchar> row(size_t(size.width()) * 3);
        // Going from the last row up shows that a row does not depend on the one above having been
        // made before it.
        for (int y = size.height() - 1; y >= 0; --y) {
            rows.Row(y, row.data());
            // The buffer holds width * 3 bytes without the padding of a scan line, and the
            // comparison stops there too, since padding bytes carry no picture.
            ASSERT_EQ(std::memcmp(row.data(), whole.constScanLine(y), row.size()), 0) << "row " << y;
        }
    }
    EXPECT_FALSE(TStretchRows(QImage(), { 10, 10 }).Valid());
    EXPECT_FALSE(TStretchRows(photo, {}).Valid());
}

// Picture objects: colour-key transparency, black and white, turning and mirroring, fitting,
// the placeholder, and inserting photo files.
#include "ObjectTestSupport.h"
#include "canvas/SelectionText.h"
#include "photoview/ImageBalloon.h"
#include "objects/PictureRules.h"


using namespace ObjectTest;

namespace {

const QRgb Grey = qRgb(100, 100, 100), Picked = qRgb(200, 0, 0), Close = qRgb(220, 20, 10),
           Far = qRgb(230, 0, 0), Key = qRgb(0, 0, 255);

// 10 x 10 grey with the picked colour at (1, 1), a colour within 25 at (5, 5), one 30 away
// at (6, 6) and the key colour bottom-left.
QImage KeyedSource()
{
    QImage image = SolidImage(10, 10, QColor(Grey));
    image.setPixel(1, 1, Picked);
    image.setPixel(5, 5, Close);
    image.setPixel(6, 6, Far);
    image.setPixel(0, 9, Key);
    return image;
}

QString WritePhoto(const QString& path, const QImage& image)
{
    EXPECT_TRUE(WriteBmp24(image, path));
    return path;
}

} // namespace

using PictureTest = CardTest;

TEST_F(PictureTest, CreationDefaults)
{
    TImageBaloon o(&Card);
    EXPECT_FALSE(o.Transparent());
    EXPECT_FALSE(o.BlackWhite());
    EXPECT_FALSE(o.BorderVisible());
    EXPECT_EQ(o.Level(), 25);
    EXPECT_EQ(o.PickX, 1);
    EXPECT_EQ(o.PickY, 1);
    EXPECT_TRUE(o.SourceBitmap().isNull());
    EXPECT_EQ(o.geometry(), QRect(1, 1, 218, 98)); // one pixel in on every side
}

TEST_F(PictureTest, TransparencyLeavesOutColoursNearThePickedOne)
{
    TImageBaloon o(&Card);
    o.SetSourceBitmap(KeyedSource());
    o.resize(10, 10);
    o.SetModified(false);
    o.SetTransparent(true);
    EXPECT_FALSE(o.Modified());
    EXPECT_EQ(o.Picture().pixel(1, 1), Key);
    EXPECT_EQ(o.Picture().pixel(5, 5), Key);
    EXPECT_EQ(o.Picture().pixel(6, 6), Far);
    EXPECT_EQ(o.SourceBitmap().pixel(1, 1), Picked); // the import stays as it was

    const QImage shown = RenderWidget(&o, Qt::white);
    EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(0, 9), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(6, 6), Far);
    EXPECT_EQ(shown.pixel(3, 3), Grey);

    o.SetTransparent(false);
    EXPECT_EQ(o.Picture(), o.SourceBitmap());
    EXPECT_EQ(RenderWidget(&o, Qt::white).pixel(1, 1), Picked);

    // Another pixel and a tighter tolerance.
    o.PickX = 6;
    o.PickY = 6;
    o.SetLevel(0);
    o.SetTransparent(true);
    EXPECT_EQ(o.Picture().pixel(6, 6), Key);
    EXPECT_EQ(o.Picture().pixel(1, 1), Picked);
}

TEST_F(PictureTest, BlackAndWhiteExcludesTransparency)
{
    TImageBaloon o(&Card);
    o.SetSourceBitmap(KeyedSource());
    o.SetTransparent(true);
    o.SetBlackWhite(true);
    EXPECT_TRUE(o.BlackWhite());
    EXPECT_FALSE(o.Transparent());
    EXPECT_EQ(o.Picture().pixel(3, 3), qRgb(255, 255, 255)); // all channels above 25
    EXPECT_EQ(o.Picture().pixel(1, 1), qRgb(0, 0, 0));
    o.SetBlackWhite(false);
    EXPECT_EQ(o.Picture(), o.SourceBitmap()); // the imported colours again
}

TEST_F(PictureTest, QuarterTurnAboutTheCentreAndMirroring)
{
    QImage source(3, 2, QImage::Format_RGB888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, qRgb(x * 80, y * 200, 7));
    TImageBaloon o(&Card);
    o.SetSourceBitmap(source);
    o.setGeometry(100, 100, 300, 200);
    o.RotatePicture90();
    EXPECT_EQ(o.geometry(), QRect(150, 50, 200, 300));
    ASSERT_EQ(o.Picture().size(), QSize(2, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(o.Picture().pixel(x, y), source.pixel(y, 1 - x));
    EXPECT_EQ(o.SourceBitmap(), o.Picture());
    EXPECT_TRUE(o.PictureChanged());

    TImageBaloon m(&Card);
    m.SetSourceBitmap(source);
    m.FlipPicture('H');
    EXPECT_EQ(m.Picture().pixel(0, 0), source.pixel(2, 0));
    m.FlipPicture('V');
    EXPECT_EQ(m.Picture().pixel(0, 0), source.pixel(2, 1));
    EXPECT_EQ(m.SourceBitmap().pixel(0, 0), source.pixel(2, 1));
}

TEST_F(PictureTest, FitToPictureTakesThePicturesAspect)
{
    TImageBaloon o(&Card);
    o.SetSourceBitmap(SolidImage(300, 150, Qt::red));
    o.resize(200, 200);
    o.FitToPicture();
    EXPECT_EQ(o.size(), QSize(200, 100));
    o.SetSourceBitmap(SolidImage(100, 300, Qt::red));
    o.resize(200, 210);
    o.FitToPicture();
    EXPECT_EQ(o.size(), QSize(70, 210));
    EXPECT_EQ(FitSizeToPicture(QSize(50, 50), QSize()), QSize(50, 50));
}

TEST_F(PictureTest, EmptyPictureShowsAPlaceholderExceptWhilePrinting)
{
    TImageBaloon o(&Card);
    o.resize(120, 80);
    const QImage editing = RenderWidget(&o, Qt::white);
    EXPECT_GT(CountColour(editing, QRect(0, 0, 60, 14), Qt::black, 120), 5); // the word
    EXPECT_GT(CountColour(editing, QRect(30, 79, 60, 1), Qt::black, 120), 5); // dashes
    o.SetPrinting(true);
    const QImage printing = RenderWidget(&o, Qt::white);
    EXPECT_EQ(CountColour(printing, printing.rect(), Qt::white, 0), 120 * 80);
}

TEST(PictureRules, SelectionText)
{
    // The chosen files reach the insertion as the selection text's one reader gives them.
    EXPECT_EQ(SplitSelectionText(QStringLiteral("\"/a/b c.jpg\",\"/d,e.bmp\"")),
              (QStringList{"/a/b c.jpg", "/d,e.bmp"}));
    EXPECT_EQ(SplitSelectionText(QStringLiteral("\"/x\"\"y.jpg\"")), QStringList{"/x\"y.jpg"});
    EXPECT_TRUE(SplitSelectionText(QString()).isEmpty());
}

// Picture objects: colour-key transparency, black and white, turning and mirroring and fitting
// by the document's rules, and their controls showing the result and the placeholder.
#include "ViewTestSupport.h"
#include "albums/SelectionText.h"
#include "photoview/ImageBalloon.h"
#include "objects/PictureRules.h"


using namespace ObjectTest;

namespace {

// Close differs from Picked by 20, 20 and 10, so it falls within the default Level of 25 only when
// each channel is compared on its own: the differences add up to 50. Far differs by 30 in red
// alone and falls outside.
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
    // No other source pixel is blue, so blue found elsewhere in a result was put there by the
    // transparency step.
    image.setPixel(0, 9, Key);
    return image;
}

QString WritePhoto(const QString& path, const QImage& image)
{
    EXPECT_TRUE(WriteBmp24(image, path));
    return path;
}

} // namespace

using PictureTest = ViewTest;

TEST_F(PictureTest, CreationDefaults)
{
    const TPhotoObject o = NewPictureObject(QImage(), QString());
    EXPECT_EQ(o.Kind, okPicture);
    EXPECT_FALSE(o.Transparent);
    EXPECT_FALSE(o.BlackWhite);
    EXPECT_FALSE(o.Look.BorderVisible);
    // KeyedSource is laid out for these defaults: its picked colour sits at (1, 1), and its near
    // and far colours lie on either side of 25.
    EXPECT_EQ(o.Level, 25);
    EXPECT_EQ(o.PickX, 1);
    EXPECT_EQ(o.PickY, 1);
    EXPECT_TRUE(o.Source.isNull());
    TPhotoObject created = CreatedBalloonObject();
    ObjectRules::SetBorderVisible(created, false);
    EXPECT_EQ(created.Bounds(), QRect(1, 1, 218, 98)); // one pixel in on every side
}

TEST_F(PictureTest, TransparencyLeavesOutColoursNearThePickedOne)
{
    TPhotoObject made = NewPictureObject(KeyedSource(), QString());
    // The bounds match the 10 x 10 source, so the rendered control can be checked at the source's
    // own coordinates.
    made.SetBounds(QRect(0, 0, 10, 10));
    const int id = Add(made);
    Doc.EditObject(id, [](TPhotoObject& o) { ObjectRules::SetTransparent(o, true); });
    const QImage picture = Object(id).Picture();
    // Picture() repaints the matching pixels in the key colour, the one at (0, 9), and the control
    // then leaves that colour out. The white backdrop therefore shows at (1, 1) and (5, 5), and at
    // (0, 9) too, which was blue from the start.
    EXPECT_EQ(picture.pixel(1, 1), Key);
    EXPECT_EQ(picture.pixel(5, 5), Key);
    EXPECT_EQ(picture.pixel(6, 6), Far);
    EXPECT_EQ(Object(id).Source.pixel(1, 1), Picked); // the import stays as it was

    const QImage shown = RenderWidget(Control(id), Qt::white);
    EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(0, 9), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(6, 6), Far);
    EXPECT_EQ(shown.pixel(3, 3), Grey);

    Doc.EditObject(id, [](TPhotoObject& o) { ObjectRules::SetTransparent(o, false); });
    EXPECT_EQ(Object(id).Picture(), Object(id).Source);
    EXPECT_EQ(RenderWidget(Control(id), Qt::white).pixel(1, 1), Picked);

    // Another pixel and a tighter tolerance.
    Doc.EditObject(id, [](TPhotoObject& o) {
        o.PickX = 6;
        o.PickY = 6;
        // With Level 0 only the exact colour at (6, 6) matches. Picked, 30 away in red, now stays.
        o.Level = 0;
        ObjectRules::SetTransparent(o, true);
    });
    EXPECT_EQ(Object(id).Picture().pixel(6, 6), Key);
    EXPECT_EQ(Object(id).Picture().pixel(1, 1), Picked);
}

TEST_F(PictureTest, BlackAndWhiteExcludesTransparency)
{
    TPhotoObject o = NewPictureObject(KeyedSource(), QString());
    // Transparency goes on first, so that SetBlackWhite has something to switch off.
    ObjectRules::SetTransparent(o, true);
    ObjectRules::SetBlackWhite(o, true);
    EXPECT_TRUE(o.BlackWhite);
    EXPECT_FALSE(o.Transparent);
    EXPECT_EQ(o.Picture().pixel(3, 3), qRgb(255, 255, 255)); // all channels above 25
    // Picked is (200, 0, 0): its green and blue are not above 25, so it turns black although its
    // average, about 66, is.
    EXPECT_EQ(o.Picture().pixel(1, 1), qRgb(0, 0, 0));
    const int id = Add(o);
    // QImage equality also compares the pixel format, hence the conversion before comparing.
    EXPECT_EQ(PictureControl(id)->Picture(), o.Picture().convertToFormat(QImage::Format_RGB888));
    ObjectRules::SetBlackWhite(o, false);
    EXPECT_EQ(o.Picture(), o.Source); // the imported colours again
}

TEST_F(PictureTest, QuarterTurnAboutTheCentreAndMirroring)
{
    QImage source(3, 2, QImage::Format_RGB888);
    // All six pixels get different colours, so a turn or mirror in the wrong direction can't pass.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, qRgb(x * 80, y * 200, 7));
    TPhotoObject made = NewPictureObject(source, QString());
    made.SetBounds(QRect(100, 100, 300, 200));
    const int id = Add(made);
    Doc.EditObject(id, [](TPhotoObject& o) { ObjectRules::RotatePicture90(o); });
    // The centre (250, 200) stays put while the sides swap: left is 250 - 100 = 150 and top is 200
    // - 150 = 50.
    EXPECT_EQ(Object(id).Bounds(), QRect(150, 50, 200, 300));
    EXPECT_EQ(Control(id)->geometry(), View->ShownRect(QRect(150, 50, 200, 300)));
    const QImage turned = Object(id).Picture();
    ASSERT_EQ(turned.size(), QSize(2, 3));
    // The turn is clockwise: the source's bottom-left pixel (0, 1) lands at the top left (0, 0).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(turned.pixel(x, y), source.pixel(y, 1 - x));
    EXPECT_EQ(PictureControl(id)->Picture(), turned.convertToFormat(QImage::Format_RGB888));

    TPhotoObject m = NewPictureObject(source, QString());
    ObjectRules::FlipPicture(m, 'H');
    EXPECT_EQ(m.Picture().pixel(0, 0), source.pixel(2, 0));
    // The second flip adds to the first, so the top-left pixel now comes from the opposite corner,
    // (2, 1).
    ObjectRules::FlipPicture(m, 'V');
    EXPECT_EQ(m.Picture().pixel(0, 0), source.pixel(2, 1));
}

TEST_F(PictureTest, FitToPictureTakesThePicturesAspect)
{
    TPhotoObject o = NewPictureObject(SolidImage(300, 150, Qt::red), QString());
    o.Shape.Width = o.Shape.Height = 200;
    ObjectRules::FitToPicture(o);
    // The width limits here: 200 * 150 / 300 = 100 rows.
    EXPECT_EQ(o.Bounds().size(), QSize(200, 100));
    o = NewPictureObject(SolidImage(100, 300, Qt::red), QString());
    o.Shape.Width = 200;
    o.Shape.Height = 210;
    ObjectRules::FitToPicture(o);
    // Now the height limits: 210 * 100 / 300 = 70 columns.
    EXPECT_EQ(o.Bounds().size(), QSize(70, 210));
    // An empty picture size has no aspect to follow, so the box comes back unchanged.
    EXPECT_EQ(FitSizeToPicture(QSize(50, 50), QSize()), QSize(50, 50));
}

TEST_F(PictureTest, EmptyPictureShowsAPlaceholderExceptWhilePrinting)
{
    TPhotoObject made = NewPictureObject(QImage(), QString());
    made.SetBounds(QRect(0, 0, 120, 80));
    const int id = Add(made);
    const QImage editing = RenderWidget(Control(id), Qt::white);
    EXPECT_GT(CountColour(editing, QRect(0, 0, 60, 14), Qt::black, 120), 5); // the word
    // Row 79 is the bottom row of the 80-pixel-high control.
    EXPECT_GT(CountColour(editing, QRect(30, 79, 60, 1), Qt::black, 120), 5); // dashes
    View->SetBusy(true);
    const QImage printing = RenderWidget(Control(id), Qt::white);
    // The tolerance is 0 and all 9600 pixels must be white, so neither word nor dashes may leave a
    // trace.
    EXPECT_EQ(CountColour(printing, printing.rect(), Qt::white, 0), 120 * 80);
    View->SetBusy(false);
}

// Commas separate the names only outside the quotes, so the comma in /d,e.bmp and the space in b
// c.jpg remain part of their names.
TEST(PictureRules, SelectionText)
{
    // The chosen files reach the insertion as the selection text's one reader gives them.
    EXPECT_EQ(SplitSelectionText(QStringLiteral("\"/a/b c.jpg\",\"/d,e.bmp\"")),
              (QStringList{"/a/b c.jpg", "/d,e.bmp"}));
    // A doubled quote inside a quoted name stands for one quote character and doesn't end the
    // name.
    EXPECT_EQ(SplitSelectionText(QStringLiteral("\"/x\"\"y.jpg\"")), QStringList{"/x\"y.jpg"});
    // Empty text gives no names at all, not a list with one empty name.
    EXPECT_TRUE(SplitSelectionText(QString()).isEmpty());
}

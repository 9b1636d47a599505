// Drawing objects into a saved photo: scaled place and size, pointer, pen cap, the fit test
// at the output size, pictures with border and transparency.
#include "ObjectTestSupport.h"
#include "photoview/ImageBalloon.h"
#include "photoview/TextBalloon.h"
#include "document/PhotoDocument.h"
#include "document/PhotoObject.h"

#include <QPainter>

using namespace ObjectTest;

namespace {

const QColor Fill(255, 240, 120);
const QSize Photo(400, 300);

TFlattenScale Scale(double f)
{
    return FlattenScaleFor(Photo, QSize(int(Photo.width() * f), int(Photo.height() * f)));
}

// The object drawn into a white output of the photo at F times its size.
QImage Output(const TPhotoObject& o, double f)
{
    const TFlattenScale s = Scale(f);
    QImage image(s.OutputSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawObjectForOutput(p, o, s);
    return image;
}

} // namespace

TEST(OutputTest, TalkBalloonIsDrawnScaled)
{
    TPhotoObject o = NewBalloonObject(btTalk); // 180 x 120, body 180 x 100
    o.Position = QPoint(100, 50);
    ObjectRules::SetBalloonColor(o, Fill);
    o.Shape.LineWidth = 5;
    o.Look.Text = QStringLiteral("Hi");
    ASSERT_EQ(o.Bounds(), QRect(100, 50, 180, 120));
    ASSERT_EQ(o.Shape.Focus, bfBottom);

    const QImage out = Output(o, 2.0);
    // Body at (200, 100)-(560, 300) in the output, pointer strip 40 below it.
    EXPECT_TRUE(Near(out.pixel(300, 130), Fill.rgb(), 10));
    EXPECT_TRUE(Near(out.pixel(380, 320), Fill.rgb(), 10)); // inside the pointer
    EXPECT_TRUE(Near(out.pixel(190, 200), qRgb(255, 255, 255), 10));
    EXPECT_TRUE(Near(out.pixel(300, 330), qRgb(255, 255, 255), 10));
    // The line is as wide as scaled (5 x 2), inside the body's left edge.
    int dark = 0, first = 0;
    for (int x = 195; x < 230; ++x)
        if (IsDark(out.pixel(x, 200))) {
            first = dark++ ? first : x;
        }
    EXPECT_GE(dark, 9);
    EXPECT_LE(dark, 11);
    EXPECT_GE(first, 200);
    // The text is drawn, larger than on screen.
    const QRect text = BoundsOfColour(out, QColor(Qt::black), 60).intersected(QRect(230, 120, 300, 160));
    EXPECT_FALSE(text.isEmpty());
    SaveArtifact(out.copy(150, 50, 500, 350), QStringLiteral("output-talk-2x.png"));
}

TEST(OutputTest, UnscaledObjectsKeepTheirPlaceOnThePhoto)
{
    TPhotoObject o = NewBalloonObject(btText);
    o.SetBounds(QRect(10, 20, 100, 50));
    ObjectRules::SetBalloonColor(o, Fill);
    const QImage out = Output(o, 1.0);
    EXPECT_TRUE(Near(out.pixel(10, 20), Fill.rgb(), 10)); // filled to the edge, no outline
    EXPECT_TRUE(Near(out.pixel(109, 69), Fill.rgb(), 10));
    EXPECT_TRUE(Near(out.pixel(110, 70), qRgb(255, 255, 255), 10));
    // An unfilled text field without a line colour leaves no frame in the photo.
    ObjectRules::SetTransparent(o, true);
    const QImage plain = Output(o, 1.0);
    EXPECT_EQ(CountColour(plain, plain.rect(), Qt::white, 0), plain.width() * plain.height());
}

TEST(OutputTest, TextFitIsTestedAtTheOutputSize)
{
    TPhotoObject o = NewBalloonObject(btTalk);
    QString many;
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("word ");
    o.Look.Text = many;
    EXPECT_FALSE(TextFitsForOutput(o, Scale(1.0)));
    EXPECT_TRUE(TextFitsForOutput(o, Scale(4.0)));
    o.Look.Text = QStringLiteral("Hi");
    EXPECT_TRUE(TextFitsForOutput(o, Scale(1.0)));
}

TEST(OutputTest, PictureWithBorderAndTransparency)
{
    QImage picture = SolidImage(20, 10, Qt::green);
    picture.setPixel(1, 1, qRgb(255, 0, 255));
    for (int x = 10; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            picture.setPixel(x, y, qRgb(255, 0, 255));
    picture.setPixel(0, 9, qRgb(0, 0, 255));
    TPhotoObject o = NewPictureObject(picture, QString());
    ObjectRules::SetBorderVisible(o, true);
    ObjectRules::SetLineColor(o, Qt::red);
    o.SetBounds(QRect(50, 40, 100, 50));
    const QImage out = Output(o, 2.0);
    EXPECT_TRUE(Near(out.pixel(100, 80), qRgb(255, 0, 0), 60)); // the frame's corner
    EXPECT_TRUE(Near(out.pixel(150, 80), qRgb(255, 0, 0), 60));
    EXPECT_TRUE(Near(out.pixel(140, 130), qRgb(0, 255, 0), 10));  // picture, left half
    EXPECT_TRUE(Near(out.pixel(250, 130), qRgb(255, 0, 255), 10)); // right half

    ObjectRules::SetTransparent(o, true); // leaves out the magenta picked at (1, 1)
    const QImage keyed = Output(o, 2.0);
    EXPECT_TRUE(Near(keyed.pixel(250, 130), qRgb(255, 255, 255), 10));
    EXPECT_TRUE(Near(keyed.pixel(140, 130), qRgb(0, 255, 0), 10));
}

// The editor saves through the document: every kind of object, made as the photo window
// makes them on a photo shown at its own size, drawn into the saved file.
TEST(SavedPhoto, CarriesEveryKindOfObject)
{
    EnsureFonts();
    TSandbox Sandbox;
    TPhotoDocument doc;
    ASSERT_TRUE(doc.Open(MakeTestPhoto(Sandbox.Path("gradient.bmp"), 1024, 768))) << doc.LastError().toStdString();
    const auto made = [](TBalloonType type, const QRect& bounds, TBalloonFocus focus) {
        TPhotoObject o = CreatedBalloonObject();
        ObjectRules::SetType(o, type);
        o.SetBounds(bounds);
        ObjectRules::SetFocus(o, focus);
        return o;
    };
    TPhotoObject talk = made(btTalk, QRect(40, 40, 200, 100), bfBottom);
    ObjectRules::SetBalloonColor(talk, Qt::white);
    talk.Look.Text = QStringLiteral("Saved with the photo!");
    TPhotoObject think = made(btThink, QRect(600, 60, 240, 130), bfBottomLeft);
    ObjectRules::SetBalloonColor(think, QColor(230, 240, 255));
    think.Look.Text = QStringLiteral("I wonder...");
    TPhotoObject stress = made(btScreem, QRect(330, 420, 320, 160), bfNone);
    ObjectRules::SetBalloonColor(stress, QColor(255, 220, 0));
    stress.Look.FontColor = QColor(200, 0, 0);
    stress.Look.Text = QStringLiteral("KAPOW!");
    TPhotoObject text = made(btText, QRect(40, 650, 300, 80), bfNone);
    text.Look.FontColor = Qt::white;
    text.Look.Text = QStringLiteral("A caption without a frame");
    TPhotoObject picture = NewPictureObject(SolidImage(60, 40, QColor(0, 160, 80)), QString());
    ObjectRules::SetBorderVisible(picture, true);
    picture.SetBounds(QRect(800, 500, 120, 80));
    for (const TPhotoObject& o : {talk, think, stress, text, picture})
        doc.AddObject(o);

    const QString file = Sandbox.Path("saved.bmp");
    ASSERT_TRUE(doc.Save(file)) << doc.LastError().toStdString();
    const TDecodeResult saved = DecodeImageFile(file);
    ASSERT_TRUE(saved.Ok());
    ASSERT_EQ(saved.Image.size(), QSize(1024, 768));
    // The photo under the objects is a colour gradient with no white and nothing near the
    // balloons' colours, so each colour counted below comes from an object. The talk body
    // (40, 40)-(220, 140) is white with black text; the think body, around (610, 65)-(820,
    // 190), light blue with black text; the caption is white text without a frame.
    const struct {
        const char* Name;
        QRect Area;
        QColor Fill;
        int MinFill; // pixels of the fill colour the area holds at least
        QColor Text;
        int MinText;
    } parts[] = {
        { "talk", QRect(50, 50, 160, 80), Qt::white, 160 * 80 / 2, Qt::black, 100 },
        { "think", QRect(630, 90, 170, 80), QColor(230, 240, 255), 170 * 80 / 3, Qt::black, 100 },
        { "caption", QRect(50, 655, 290, 70), QColor(), 0, Qt::white, 300 },
    };
    const QImage original = DecodeImageFile(Sandbox.Path("gradient.bmp")).Image;
    for (const auto& part : parts) {
        SCOPED_TRACE(part.Name);
        if (part.Fill.isValid()) {
            EXPECT_EQ(CountColour(original, part.Area, part.Fill, 20), 0);
            EXPECT_GE(CountColour(saved.Image, part.Area, part.Fill, 10), part.MinFill);
        }
        EXPECT_EQ(CountColour(original, part.Area, part.Text, 30), 0);
        EXPECT_GE(CountColour(saved.Image, part.Area, part.Text, 30), part.MinText);
    }
    EXPECT_TRUE(Near(saved.Image.pixel(370, 445), qRgb(255, 220, 0), 10)); // the stress balloon
    EXPECT_TRUE(Near(saved.Image.pixel(860, 540), qRgb(0, 160, 80), 10));
    EXPECT_TRUE(Near(saved.Image.pixel(800, 500), qRgb(0, 0, 0), 60)); // the picture's frame
    SaveArtifact(saved.Image, QStringLiteral("saved-photo-with-objects.png"));
}

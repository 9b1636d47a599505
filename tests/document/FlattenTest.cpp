// The document's saved photo against the card's: the same scene of a photo, a talk balloon
// and a picture object, saved by the image card with its object controls and by the
// document without any window, gives the same pixels.
#include "DocumentTestSupport.h"

#include "canvas/BitmapHelpers.h"
#include "canvas/Codecs.h"
#include "canvas/ImageCard.h"
#include "objects/ImageBalloon.h"
#include "objects/TextBalloon.h"
#include "platform/Fonts.h"
#include "support/Sandbox.h"

#include <QDir>

#include <functional>
#include <gtest/gtest.h>

using namespace DocTest;

namespace {

QImage PicturePattern()
{
    QImage picture(90, 60, QImage::Format_RGB888);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            picture.setPixel(x, y, x < 45 ? qRgb(0, 160, 80) : qRgb(230, 20 + y * 3, 200));
    return picture;
}

// The document object of a control on the card, in photo pixels: the card shows the photo
// Scale times smaller than its own size.
TPhotoObject FromControl(const TClientTextBalloon& control, const TClientImageCard& card, int scale)
{
    TPhotoObject o;
    const TBalloonData data = control.Data();
    o.Kind = dynamic_cast<const TImageBaloon*>(&control) ? okPicture : okBalloon;
    o.Shape = data.Shape;
    o.Look = data.Look;
    o.Transparent = control.Transparent();
    o.Position = (control.pos() - QPoint(card.ImageLeft(), card.ImageTop())) * scale;
    o.Shape.Width *= scale;
    o.Shape.Height *= scale;
    o.Shape.FocusSize *= scale;
    o.Shape.FocusLeft *= scale;
    o.Shape.FocusTop *= scale;
    o.Shape.FocusRight *= scale;
    o.Shape.FocusBottom *= scale;
    o.Shape.CornerDegree *= scale;
    o.Shape.LineWidth *= scale;
    if (const auto* picture = dynamic_cast<const TImageBaloon*>(&control)) {
        o.Source = picture->SourceBitmap();
        o.Level = picture->Level();
        o.PickX = picture->PickX;
        o.PickY = picture->PickY;
        o.BlackWhite = picture->BlackWhite();
    }
    return o;
}

struct TScene {
    const char* Name;
    int Scale;          // photo pixels per displayed pixel
    const char* Suffix; // the saved file's extension
    bool BlackWhite;
    bool Transparent;   // the picture's colour key
};

void PrintTo(const TScene& scene, std::ostream* out) { *out << scene.Name; }

class FlattenTest : public ::testing::TestWithParam<TScene> {
protected:
    void SetUp() override
    {
        Fonts::InstallSubstitutions();
        TClientImageCard::SetScreenSize(QSize(1024, 768));
    }
    void TearDown() override { TClientImageCard::SetScreenSize(QSize()); }
    TSandbox Sandbox;
};

} // namespace

TEST_P(FlattenTest, DocumentSavesWhatTheCardSaves)
{
    const TScene scene = GetParam();
    const QString photoFile = Sandbox.Path(QStringLiteral("photo.bmp"));
    ASSERT_TRUE(WriteBmp24(FramedPhoto(1024 * scene.Scale, 768 * scene.Scale), photoFile));

    // The card as the editor has it, with the objects as its controls.
    TImageCard card;
    card.resize(1100, 850);
    card.ShowProgress = false;
    card.SequenceOrder = true;
    card.show();
    card.SetFilename(photoFile);
    card.LoadImage();
    ASSERT_FALSE(card.Broken());
    ASSERT_EQ(QSize(card.ImageWidth(), card.ImageHeight()), QSize(1024, 768));
    const QPoint origin(card.ImageLeft(), card.ImageTop());
    if (scene.BlackWhite) {
        card.Threshold = 110;
        card.BackupBitmap();
        card.SetBlackWhite(true);
    }
    auto* talk = new TTextBaloon(&card);
    talk->setGeometry(origin.x() + 120, origin.y() + 90, 200, 100);
    talk->SetBalloonFocus(bfBottom);
    talk->SetBalloonColor(QColor(255, 250, 210));
    talk->SetLineColor(QColor(20, 20, 120));
    talk->SetLineWidth(3); // the pointer's base is laid out wider when drawn larger than shown
    talk->SetText(QStringLiteral("Saved without a window"));
    talk->SetSequence(1);
    auto* picture = new TImageBaloon(&card);
    picture->SetSourceBitmap(PicturePattern());
    picture->SetBorderVisible(true);
    picture->SetLineColor(Qt::red);
    picture->setGeometry(origin.x() + 260, origin.y() + 150, 180, 120);
    picture->PickX = 60;
    picture->PickY = 10;
    picture->SetTransparent(scene.Transparent);
    picture->SetSequence(0); // under the balloon, though made after it

    const QString cardFile = Sandbox.Path(QStringLiteral("card.") + scene.Suffix);
    ASSERT_TRUE(card.Save(cardFile)) << card.LastError().toStdString();

    // The same scene in a document.
    TPhotoDocument doc;
    ASSERT_TRUE(doc.Open(photoFile)) << doc.LastError().toStdString();
    doc.SetShownScale(scene.Scale);
    if (scene.BlackWhite) {
        ASSERT_TRUE(doc.SetBlackWhite(true, 110));
    }
    const int talkId = doc.AddObject(FromControl(*talk, card, scene.Scale));
    const int pictureId = doc.AddObject(FromControl(*picture, card, scene.Scale));
    ASSERT_TRUE(doc.SendObjectToBack(pictureId));
    ASSERT_EQ(doc.DrawingOrder(), (QList<int>{pictureId, talkId}));
    const QString docFile = Sandbox.Path(QStringLiteral("document.") + scene.Suffix);
    ASSERT_TRUE(doc.Save(docFile)) << doc.LastError().toStdString();

    ASSERT_EQ(ImageKindOf(docFile), ImageKindOf(cardFile));
    const TDecodeResult fromCard = DecodeImageFile(cardFile);
    const TDecodeResult fromDoc = DecodeImageFile(docFile);
    ASSERT_TRUE(fromCard.Ok());
    ASSERT_TRUE(fromDoc.Ok());
    ASSERT_EQ(fromDoc.Image.size(), fromCard.Image.size());
    EXPECT_EQ(fromDoc.Image.size(), LimitPixelCount(QSize(1024, 768) * scene.Scale));
    int differing = 0, worst = 0;
    for (int y = 0; y < fromDoc.Image.height(); ++y)
        for (int x = 0; x < fromDoc.Image.width(); ++x) {
            const QRgb a = fromDoc.Image.pixel(x, y), b = fromCard.Image.pixel(x, y);
            if (a == b)
                continue;
            ++differing;
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_EQ(differing, 0) << "largest channel difference " << worst;
    // Both really carry the objects: the balloon's fill and the picture's green.
    const QImage original = DecodeImageFile(photoFile).Image;
    EXPECT_NE(fromDoc.Image, StretchBitmap(original, fromDoc.Image.size()));
    EXPECT_FALSE(doc.IsModified());
    const QString artifacts = ArtifactsDir();
    fromDoc.Image.save(QDir(artifacts).filePath(QStringLiteral("document-%1.png").arg(QLatin1String(scene.Name))));
}

INSTANTIATE_TEST_SUITE_P(Scenes, FlattenTest,
                         ::testing::Values(TScene{"shown_at_full_size_bmp", 1, "bmp", false, false},
                                           TScene{"shown_at_full_size_jpg", 1, "jpg", false, true},
                                           TScene{"twice_the_shown_size_jpg", 2, "JPG", false, false},
                                           TScene{"twice_the_shown_size_bw_bmp", 2, "bmp", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The rules of the document's objects give the shapes and places the object controls give
// for the same changes.
TEST(ObjectRulesMatchTheControls, SameChangesSameShapes)
{
    TSandbox sandbox;
    TClientImageCard::SetScreenSize(QSize(1024, 768));
    TImageCard card;
    card.resize(800, 600);
    card.show();
    using TTextChange = std::function<void(TTextBaloon&, TPhotoObject&)>;
    const struct {
        const char* Name;
        TTextChange Change;
    } steps[] = {
        {"pointer up", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocus(bfTop); ObjectRules::SetFocus(o, bfTop); }},
        {"pointer size", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocusSize(35.7); ObjectRules::SetFocusSize(o, 35.7); }},
        {"pointer left", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocus(bfLeft); ObjectRules::SetFocus(o, bfLeft); }},
        {"pointer size left", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocusSize(10); ObjectRules::SetFocusSize(o, 10); }},
        {"pointer hidden", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocusVisible(false); ObjectRules::SetFocusVisible(o, false); }},
        {"pointer bottom left", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocus(bfBottomLeft); ObjectRules::SetFocus(o, bfBottomLeft); }},
        {"border off", [](TTextBaloon& w, TPhotoObject& o) { w.SetBorderVisible(false); ObjectRules::SetBorderVisible(o, false); }},
        {"text turned", [](TTextBaloon& w, TPhotoObject& o) { w.SetRotateType(rt90); ObjectRules::SetRotateType(o, rt90); }},
        {"text turned back", [](TTextBaloon& w, TPhotoObject& o) { w.SetRotateType(rt180); ObjectRules::SetRotateType(o, rt180); }},
        {"stress", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonType(btScreem); ObjectRules::SetType(o, btScreem); }},
        {"filled", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonColor(Qt::yellow); ObjectRules::SetBalloonColor(o, Qt::yellow); }},
        {"unfilled", [](TTextBaloon& w, TPhotoObject& o) { w.SetTransparent(true); ObjectRules::SetTransparent(o, true); }},
        {"line", [](TTextBaloon& w, TPhotoObject& o) { w.SetLineColor(Qt::red); ObjectRules::SetLineColor(o, Qt::red); }},
        {"text field", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonType(btText); ObjectRules::SetType(o, btText); }},
    };
    for (TBalloonType type : {btTalk, btThink, btScreem, btText}) {
        // As the photo window adds a balloon: made, sized 200 x 100, typed, pointed.
        TTextBaloon control(&card);
        control.setGeometry(100, 100, 200, 100);
        control.SetBalloonType(type);
        control.SetBalloonFocus(type == btTalk ? bfBottom : type == btThink ? bfBottomRight : bfNone);
        TPhotoObject object = NewBalloonObject(type);
        auto compare = [&](const char* when) {
            SCOPED_TRACE(std::string(when) + " of type " + std::to_string(int(type)));
            EXPECT_EQ(object.Bounds().translated(100, 100), control.geometry());
            const TBalloonShape a = object.Shape, b = control.Shape();
            EXPECT_EQ(a.Focus, b.Focus);
            EXPECT_EQ(a.FocusSize, b.FocusSize);
            EXPECT_EQ(QList<double>({a.FocusLeft, a.FocusTop, a.FocusRight, a.FocusBottom}),
                      QList<double>({b.FocusLeft, b.FocusTop, b.FocusRight, b.FocusBottom}));
            EXPECT_EQ(object.Look.ColorSet, control.ColorSet());
            EXPECT_EQ(object.Look.LineColor, control.LineColor());
            EXPECT_EQ(object.Look.BorderVisible, control.BorderVisible());
        };
        compare("new");
        for (const auto& step : steps) {
            step.Change(control, object);
            compare(step.Name);
        }
    }
    // Pictures: made as an inserted photo, then turned.
    TImageBaloon picture(&card);
    picture.setGeometry(300, 200, picture.width(), picture.height());
    picture.SetBalloonFocus(bfNone);
    picture.SetSourceBitmap(PicturePattern());
    picture.resize(200, 200);
    picture.FitToPicture();
    TPhotoObject object = NewPictureObject(PicturePattern(), QString());
    EXPECT_EQ(object.Bounds().size(), picture.size());
    EXPECT_EQ(object.Look.BorderVisible, picture.BorderVisible());
    object.Position = picture.pos();
    picture.RotatePicture90();
    ObjectRules::RotatePicture90(object);
    EXPECT_EQ(object.Bounds(), picture.geometry());
    EXPECT_EQ(object.Picture(), picture.Picture());
    TClientImageCard::SetScreenSize(QSize());
}

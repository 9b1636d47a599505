// The document's saved photo of a scene: a photo, a talk balloon and a picture object under
// it, flattened into one file without any window, at the photo's size and reduced, in colour
// and black and white, with and without the picture's colour key.
#include "DocumentTestSupport.h"

#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "photoview/ImageBalloon.h"
#include "photoview/TextBalloon.h"
#include "platform/Fonts.h"
#include "support/Pixels.h"
#include "support/Sandbox.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

using namespace DocTest;

namespace {

const QRgb PictureGreen = qRgb(0, 160, 80);
const QColor BalloonFill(255, 250, 210);

// Green left half, so the colour key (the bottom-left pixel's colour) takes it out; the
// right half goes from magenta to pink down the rows.
QImage PicturePattern()
{
    QImage picture(90, 60, QImage::Format_RGB888);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            picture.setPixel(x, y, x < 45 ? PictureGreen : qRgb(230, 20 + y * 3, 200));
    return picture;
}

struct TScene {
    const char* Name;
    int Scale;          // photo pixels per displayed pixel
    const char* Suffix; // the saved file's extension
    bool BlackWhite;
    bool Transparent;   // the picture's colour key
};

void PrintTo(const TScene& scene, std::ostream* out) { *out << scene.Name; }

std::string Name(QRgb c) { return QColor(c).name().toStdString(); }

class FlattenTest : public ::testing::TestWithParam<TScene> {
protected:
    void SetUp() override { Fonts::InstallSubstitutions(); }
    TSandbox Sandbox;
};

} // namespace

TEST_P(FlattenTest, SavedPhotoCarriesTheObjectsInStackingOrder)
{
    const TScene scene = GetParam();
    const int s = scene.Scale;
    const QString photoFile = Sandbox.Path(QStringLiteral("photo.bmp"));
    ASSERT_TRUE(WriteBmp24(FramedPhoto(1024 * s, 768 * s), photoFile));

    TPhotoDocument doc;
    ASSERT_TRUE(doc.Open(photoFile)) << doc.LastError().toStdString();
    doc.SetShownScale(s);
    if (scene.BlackWhite) {
        ASSERT_TRUE(doc.SetBlackWhite(true, 110));
    }
    // Made as the photo window makes them on a photo shown S times smaller, in photo pixels.
    TPhotoObject talk = CreatedBalloonObject();
    ObjectRules::SetFocus(talk, bfBottom);
    ObjectRules::SetBalloonColor(talk, BalloonFill);
    ObjectRules::SetLineColor(talk, QColor(20, 20, 120));
    talk.Shape.LineWidth = 3; // the pointer's base is laid out wider when drawn larger than shown
    talk.Look.Text = QStringLiteral("Saved without a window");
    ScaleShownLengths(talk, s, s);
    talk.Position = QPoint(120, 90) * s;
    TPhotoObject picture = NewPictureObject(PicturePattern(), QString());
    ObjectRules::SetBorderVisible(picture, true);
    ObjectRules::SetLineColor(picture, Qt::red);
    ScaleShownLengths(picture, s, s);
    picture.SetBounds(QRect(QPoint(260, 150) * s, QSize(180, 120) * s));
    ObjectRules::SetTransparent(picture, scene.Transparent);
    const int talkId = doc.AddObject(talk);
    const int pictureId = doc.AddObject(picture);
    ASSERT_TRUE(doc.SendObjectToBack(pictureId)); // under the balloon, though made after it
    ASSERT_EQ(doc.DrawingOrder(), (QList<int>{pictureId, talkId}));

    const QString docFile = Sandbox.Path(QStringLiteral("document.") + scene.Suffix);
    ASSERT_TRUE(doc.Save(docFile)) << doc.LastError().toStdString();
    EXPECT_FALSE(doc.IsModified());
    const bool jpeg = QString::fromLatin1(scene.Suffix).compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0;
    EXPECT_EQ(ImageKindOf(docFile), jpeg ? TImageKind::Jpeg : TImageKind::Bmp);
    const TDecodeResult saved = DecodeImageFile(docFile);
    ASSERT_TRUE(saved.Ok()) << saved.Error.toStdString();
    const QImage& out = saved.Image;
    ASSERT_EQ(out.size(), LimitPixelCount(QSize(1024, 768) * s));
    if (!jpeg) {
        EXPECT_EQ(out.convertToFormat(QImage::Format_RGB888), doc.Flatten(out.size()).convertToFormat(QImage::Format_RGB888));
    }
    const QString artifacts = ArtifactsDir();
    out.save(QDir(artifacts).filePath(QStringLiteral("document-%1.png").arg(QLatin1String(scene.Name))));

    // Probes in the shown photo's pixels (1024 x 768), mapped onto the saved photo.
    const double f = double(out.width()) / 1024;
    const auto at = [&](int x, int y) { return out.pixel(int(x * f), int(y * f)); };
    const int tolerance = jpeg ? 12 : 0;
    const struct {
        const char* Name;
        QPoint Where;
        std::function<bool(QRgb)> Expected;
    } probes[] = {
        // The balloon's body, beside its text, over the photo and over the picture.
        {"balloon over the photo", {140, 130}, [&](QRgb c) { return Near(c, BalloonFill.rgb(), tolerance); }},
        {"balloon over the picture", {300, 160}, [&](QRgb c) { return Near(c, BalloonFill.rgb(), tolerance); }},
        // The picture below the balloon: its green left half, or the photo through it where
        // the colour key takes the green out; the right half is drawn either way.
        {"picture, left half", {300, 240},
         [&](QRgb c) { return scene.Transparent ? !Near(c, PictureGreen, 30) : Near(c, PictureGreen, tolerance); }},
        {"picture, right half", {400, 250}, [&](QRgb c) { return qRed(c) > 200 && qBlue(c) > 170 && qGreen(c) > 120; }},
        // The photo outside the objects, stretched, in black and white when on.
        {"photo", {700, 600}, [&](QRgb c) {
             if (scene.BlackWhite)
                 return c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255);
             return !Near(c, BalloonFill.rgb(), 20) && !Near(c, PictureGreen, 20);
         }},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(p.Expected(at(p.Where.x(), p.Where.y()))) << p.Name << ": " << Name(at(p.Where.x(), p.Where.y()));
    // The balloon's line and its text are there.
    int line = 0, text = 0;
    for (int y = int(85 * f); y < int(200 * f); ++y)
        for (int x = int(115 * f); x < int(325 * f); ++x) {
            const QRgb c = out.pixel(x, y);
            line += Near(c, qRgb(20, 20, 120), 30 + tolerance);
            text += Near(c, qRgb(0, 0, 0), 40 + tolerance);
        }
    EXPECT_GE(line, int(300 * f)) << "line pixels";
    EXPECT_GE(text, int(100 * f * f)) << "text pixels";
    // The black and white photo is pure black and white beyond the objects.
    if (scene.BlackWhite) {
        for (int y = 0; y < out.height(); y += 5)
            for (int x = int(500 * f); x < out.width(); x += 5)
                ASSERT_TRUE(out.pixel(x, y) == qRgb(0, 0, 0) || out.pixel(x, y) == qRgb(255, 255, 255)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, FlattenTest,
                         ::testing::Values(TScene{"shown_at_full_size_bmp", 1, "bmp", false, false},
                                           TScene{"shown_at_full_size_jpg", 1, "jpg", false, true},
                                           TScene{"twice_the_shown_size_jpg", 2, "JPG", false, false},
                                           TScene{"twice_the_shown_size_bw_bmp", 2, "bmp", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

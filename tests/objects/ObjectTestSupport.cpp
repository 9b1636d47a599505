/*
 * Prepares a shown card with a loaded white photo for each CardTest, and gives tests the means to
 * render widgets and measure the result by colour. SetUp fixes the screen size before it shows the
 * card and loads the photo; TearDown takes that shared setting back.
 */
#include "ObjectTestSupport.h"

#include "platform/Fonts.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

namespace ObjectTest {

void EnsureFonts()
{
    static bool done = false;
    if (!done) {
        Fonts::InstallSubstitutions();
        done = true;
    }
}

QString ArtifactDir() { return ArtifactsDir(); }

void SaveArtifact(const QImage& image, const QString& name)
{
    const QString path = QDir(ArtifactDir()).filePath(name);
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

QImage RenderWidget(QWidget* widget, QColor background)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(background);
    // With DrawChildren as the only flag, the widget's own background is left out, so the given
    // colour shows wherever nothing is painted.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage SolidImage(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Dark means a channel average below 110: a sum of 329 counts, 330 does not.
bool IsDark(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 3 * 110; }

QRect BoundsOfColour(const QImage& image, QColor colour, int tolerance)
{
    // Starts null, so the first match becomes the bounds; without a match the null rectangle is
    // returned.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixel(x, y), colour.rgb(), tolerance))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

int CountColour(const QImage& image, const QRect& area, QColor colour, int tolerance)
{
    int n = 0;
    // Clipping keeps pixel() inside the image; an area wholly outside counts 0.
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (Near(image.pixel(x, y), colour.rgb(), tolerance))
                ++n;
    return n;
}

} // namespace ObjectTest

void CardTest::SetUp()
{
    ObjectTest::EnsureFonts();
    TDisplayCopy::SetScreenSize(QSize(1024, 768));
    Card.resize(1100, 850);
    Card.show();
    LoadPhoto(ObjectTest::SolidImage(1024, 768, Qt::white));
}

void CardTest::TearDown() { TDisplayCopy::SetScreenSize(QSize()); }

void CardTest::LoadPhoto(const QImage& photo)
{
    // Named by width alone, so a second photo of equal width replaces the first file.
    const QString path = Sandbox.Path(QStringLiteral("photo%1.bmp").arg(photo.width()));
    ASSERT_TRUE(WriteBmp24(photo, path));
    Card.SetFilename(path);
    Card.LoadImage();
    Card.ShowPhoto(photo);
    ASSERT_FALSE(Card.Broken());
    ASSERT_NE(Card.InnerPanel(), nullptr);
}

/*
 * Keeps the picture of a picture object and paints it stretched to the control over the base
 * class's painting. ShowPicture stores the picture and raises a version number; PaintObject
 * compares that number, the inner size and the transparency with those of its stretched copy and
 * stretches again when one of them differs. Without a picture it paints a dashed frame and a word,
 * which are left out in print.
 */
#include "photoview/ImageBalloon.h"

#include "common/ResourceText.h"
#include "objects/PictureRules.h"

#include <QPainter>

#include <algorithm>

namespace {
// The largest stretched copy kept for painting (a 4096 x 4096 picture).
constexpr qint64 MaxPaintCopyPixels = qint64(4096) * 4096;
} // namespace

TImageBaloon::TImageBaloon(TClientImageCard* card)
    : TClientTextBalloon(card)
{
    FTransparent = false;
}

void TImageBaloon::ShowPicture(const QImage& picture)
{
    FPicture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB888);
    ++FPictureVersion;
    Repaint();
}

void TImageBaloon::PaintObject(QPainter& painter)
{
    if (!MouseIsDown())
        TClientTextBalloon::PaintObject(painter);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int w = width(), h = height();
    int b = 0;
    if (BorderVisible()) {
        painter.setPen(QPen(LineColor(), 1, Qt::SolidLine));
        // A one-pixel pen reaches one pixel past the rectangle's size: at w = 100 the frame covers
        // columns 0 to 99.
        painter.drawRect(QRect(0, 0, w - 1, h - 1));
        b = 1;
    }
    if (FPicture.isNull()) {
        if (!Printing()) {
            painter.setPen(QPen(LineColor(), 1, Qt::DashLine));
            painter.drawRect(QRect(b, b, w - 2 * b - 1, h - 2 * b - 1));
            QFont font(QStringLiteral("MS Sans Serif"));
            font.setPixelSize(8); // 6 points
            painter.setFont(font);
            painter.setPen(LineColor());
            painter.drawText(QPoint(2, 1 + QFontMetrics(font).ascent()), Res::Text("EmptyPictureWord"));
        }
        return;
    }
    const QSize inner(w - 2 * b, h - 2 * b);
    if (inner.isEmpty())
        return;
    // Widened first, because 50000 x 50000 would overflow an int.
    if (qint64(inner.width()) * inner.height() > MaxPaintCopyPixels) {
        // Far larger than any screen: a stretched copy of the whole would not fit in memory,
        // so the painter stretches only what the paint clip lets through.
        FPaintCopy = QImage();
        // Versions count up from 0, so -1 matches none and the next paint below the limit
        // stretches afresh.
        FPaintCopyKey = -1;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(QPoint(b, b), inner), DrawnPicture(FPicture, Transparent()));
        return;
    }
    if (FPaintCopyKey != FPictureVersion || FPaintCopySize != inner || FPaintCopyTransparent != Transparent()) {
        FPaintCopy = DrawnPicture(FPicture, Transparent())
                         .scaled(inner, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        FPaintCopySize = inner;
        FPaintCopyTransparent = Transparent();
        FPaintCopyKey = FPictureVersion;
    }
    painter.drawImage(QPoint(b, b), FPaintCopy);
}

/*
 * Paints two pictures of fixed size in code, each a background with the same mark on top. DrawMark
 * takes its measures from the box it gets, and each call renders a new image.
 */
#include "screensaver/Logo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

// A camera lens over a strip of film.
void DrawMark(QPainter& p, const QRectF& box)
{
    // The shorter side is the measure for everything: a box of 280 x 200 gives a strip 88 high,
    // holes of 12 and a lens of radius 60.
    const qreal unit = qMin(box.width(), box.height());
    const QPointF centre = box.center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x33, 0x72));
    const QRectF strip(box.left(), centre.y() - unit * 0.22, box.width(), unit * 0.44);
    p.drawRect(strip);
    p.setBrush(QColor(0xF0, 0xE6, 0xC8));
    const qreal hole = unit * 0.06;
    // Stops before a hole would reach the right edge. In the logo's box holes start at 32, 62 and
    // so on up to 272, nine in each row.
    for (qreal x = box.left() + hole; x + hole < box.right(); x += hole * 2.5) {
        p.drawRect(QRectF(x, strip.top() + hole * 0.5, hole, hole));
        p.drawRect(QRectF(x, strip.bottom() - hole * 1.5, hole, hole));
    }
    QRadialGradient lens(centre, unit * 0.3, centre - QPointF(unit * 0.08, unit * 0.08));
    lens.setColorAt(0, QColor(0x8A, 0xB4, 0xFF));
    lens.setColorAt(0.6, QColor(0x41, 0x6E, 0xAF));
    lens.setColorAt(1, QColor(0x10, 0x18, 0x30));
    p.setBrush(lens);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), unit * 0.03));
    p.drawEllipse(centre, unit * 0.3, unit * 0.3);
}

} // namespace

QImage LogoPicture()
{
    QImage image(320, 240, QImage::Format_RGB888);
    // A new QImage holds undefined pixels, so the background must be filled before the mark is
    // drawn.
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawMark(p, QRectF(20, 20, 280, 200));
    return image;
}

QImage ProgramPicture()
{
    QImage image(360, 270, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0, QColor(0x41, 0x6E, 0xAF));
    sky.setColorAt(1, QColor(0x0C, 0x10, 0x20));
    p.fillRect(image.rect(), sky);
    DrawMark(p, QRectF(30, 20, 300, 200));
    return image;
}

/*
 * Calculates sizes that keep a picture's proportions; only the one-argument ShrinkToScreen asks Qt
 * for anything, the primary screen's size.
 */
#include "common/SizeFit.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

QSize FitInBox(QSize picture, int maxWidth, int maxHeight)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return {maxWidth, maxHeight};
    // The smaller ratio decides: 4000x3000 in 800x800 gives 0.2 and 0.267, so 800x600. Small
    // pictures are enlarged.
    const double rx = double(maxWidth) / picture.width();
    const double ry = double(maxHeight) / picture.height();
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    if (rx >= ry)
        return {int(std::nearbyint(picture.width() * ry)), maxHeight};
    return {maxWidth, int(std::nearbyint(picture.height() * rx))};
}

QSize FitImageToPictureSize(QSize control, QSize picture)
{
    // 64-bit values keep the products below from overflowing int.
    const qint64 w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0)
        return control;
    if (w < h)
        return {int(w * control.height() / h), control.height()};
    return {control.width(), int(h * control.width() / w)};
}

QSize ShrinkToScreen(QSize picture, QSize screen)
{
    int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0 || screen.width() <= 0 || screen.height() <= 0)
        return {w, h};
    // Each round takes 1% and cuts the fraction, so the result can end just under the screen: a
    // width of 1010 becomes 999 for 1000.
    while (w > screen.width() || h > screen.height()) {
        w = int(static_cast<long double>(w) * 0.99L);
        h = int(static_cast<long double>(h) * 0.99L);
    }
    return {w, h};
}

QSize ShrinkToScreen(QSize picture)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return ShrinkToScreen(picture, screen ? screen->size() : QSize(1024, 768));
}

/*
 * Works out sizes and key-colour transparency for pictures laid on a photo, with no state kept
 * between calls. InsertedPictureSize and InsertedPictureCover pick the leading side by the same
 * test, so change the two together.
 */
#include "objects/PictureRules.h"

#include <algorithm>

QSize InsertedPictureSize(QSize fileSize, QSize displayedSize, QSize photoSize)
{
    if (fileSize.width() <= 0 || fileSize.height() <= 0)
        return {};
    const double fw = fileSize.width(), fh = fileSize.height();
    int c, b;
    if (displayedSize.height() < displayedSize.width()) {
        c = std::min(photoSize.width(), MaxInsertedSide);
        b = static_cast<int>(fh / fw * c);
    } else {
        b = std::min(photoSize.height(), MaxInsertedSide);
        c = static_cast<int>(fw / fh * b);
    }
    // The product is taken in 64 bits because a very narrow file can make the other side huge. A
    // square file at 1600 x 1600 is cut step by step to 1384 x 1384, or 1,915,456 pixels.
    while (qint64(c) * b > MaxInsertedPixels) {
        c = static_cast<int>(c * 0.99);
        b = static_cast<int>(b * 0.99);
    }
    if (c <= 0 || b <= 0)
        return {};
    return QSize(c, b);
}

QSize InsertedPictureCover(QSize displayedSize, QSize photoSize)
{
    if (displayedSize.height() < displayedSize.width())
        return QSize(std::max(1, std::min(photoSize.width(), MaxInsertedSide)), 1);
    return QSize(1, std::max(1, std::min(photoSize.height(), MaxInsertedSide)));
}

QSize FitSizeToPicture(QSize objectSize, QSize pictureSize)
{
    const int pw = pictureSize.width(), ph = pictureSize.height();
    if (pw <= 0 || ph <= 0)
        return objectSize;
    if (pw < ph)
        return QSize(static_cast<int>(double(pw) * objectSize.height() / ph), objectSize.height());
    return QSize(objectSize.width(), static_cast<int>(double(ph) * objectSize.width() / pw));
}

QRect QuarterTurnBounds(const QRect& r)
{
    const int w = r.width(), h = r.height();
    // A 100 x 40 box at (0, 0) becomes 40 x 100 at (30, -30), so the centre stays at (50, 20).
    return QRect(r.x() + (w - h) / 2, r.y() + (h - w) / 2, h, w);
}

QImage DrawnPicture(const QImage& picture, bool transparent)
{
    if (!transparent || picture.isNull())
        return picture;
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque on both sides of the comparison, so only red, green and blue
    // decide a match.
    const QRgb key = keyed.pixel(0, keyed.height() - 1) | 0xFF000000u;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
    }
    return keyed;
}

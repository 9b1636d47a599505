/*
 * Builds a synthetic photo and compares two captured document states. Snap copies a document's
 * state out through its getters, and Differences turns two such snapshots into one readable line,
 * so a test can snap before and after a step and print what changed.
 */
#include "DocumentTestSupport.h"

#include <sstream>

namespace DocTest {

QImage FramedPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Red runs 40 to 239, green 60 to 239 and blue 90 to 189, so no gradient pixel is as
            // dark as the black frame.
            row[3 * x] = uchar(40 + x * 200 / width);
            row[3 * x + 1] = uchar(60 + y * 180 / height);
            row[3 * x + 2] = uchar(90 + (x + y) % 100);
        }
    }
    // A black rectangle frame, so the background fill from (1, 1) stops at it.
    const QRect frame(width / 4, height / 4, width / 2, height / 2);
    // QRect's right() is left + width - 1, hence the inclusive bounds: at width 1024 the frame
    // covers columns 256 to 767.
    for (int x = frame.left(); x <= frame.right(); ++x) {
        image.setPixel(x, frame.top(), qRgb(0, 0, 0));
        image.setPixel(x, frame.bottom(), qRgb(0, 0, 0));
    }
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        image.setPixel(frame.left(), y, qRgb(0, 0, 0));
        image.setPixel(frame.right(), y, qRgb(0, 0, 0));
    }
    return image;
}

TSnapshot Snap(const TPhotoDocument& d)
{
    // Positional, so the order must match TSnapshot's fields; swapping the two images would still
    // compile.
    return TSnapshot{d.Photo(), d.ColorPhoto(), d.BlackWhite(), d.Threshold(), d.BackgroundColor(), d.Objects()};
}

std::string Differences(const TSnapshot& a, const TSnapshot& b)
{
    std::ostringstream out;
    if (a.Photo != b.Photo)
        out << "photo " << a.Photo.width() << "x" << a.Photo.height() << " vs " << b.Photo.width() << "x"
            << b.Photo.height() << (a.Photo.size() == b.Photo.size() ? " (pixels differ)" : "") << "; ";
    if (a.ColorPhoto != b.ColorPhoto)
        out << "colour photo; ";
    if (a.BlackWhite != b.BlackWhite)
        out << "black and white; ";
    // The threshold counts only while a is black and white.
    if (a.BlackWhite && a.Threshold != b.Threshold)
        out << "threshold; ";
    if (a.Background != b.Background)
        out << "background; ";
    if (a.Objects.size() != b.Objects.size()) {
        out << "object count " << a.Objects.size() << " vs " << b.Objects.size() << "; ";
    } else {
        // Equal counts keep at(i) in range for both lists; objects are paired by position, so a
        // reordering shows up as differences.
        for (qsizetype i = 0; i < a.Objects.size(); ++i)
            if (!SameObject(a.Objects.at(i), b.Objects.at(i)))
                out << "object " << i << "; ";
    }
    return out.str();
}

} // namespace DocTest

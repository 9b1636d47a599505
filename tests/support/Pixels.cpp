/*
 * Makes a picture whose colours follow from the pixel position and compares colours channel by
 * channel, alpha left out.
 */
#include "support/Pixels.h"

#include <algorithm>
#include <cstdlib>

QImage GradientPhoto(int width, int height, int blue)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // A width of 5 gives 0, 63, 127, 191, 255; the max keeps a one-pixel width from
            // dividing by zero.
            row[3 * x] = uchar(x * 255 / std::max(1, width - 1));
            row[3 * x + 1] = uchar(y * 255 / std::max(1, height - 1));
            row[3 * x + 2] = uchar(blue);
        }
    }
    return image;
}

bool Near(const QColor& a, const QColor& b, int tolerance)
{
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance
        && std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

#include "document/GreyTones.h"

QImage GreyTones(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    QImage grey = picture.format() == QImage::Format_RGB888 ? picture.copy() : picture.convertToFormat(QImage::Format_RGB888);
    if (grey.isNull())
        return grey;
    const int w = grey.width();
    for (int y = 0; y < grey.height(); ++y) {
        uchar* p = grey.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            // In thousandths, rounded: the weights add up to 1000, so a grey stays as it is.
            const uchar v = uchar((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
            p[0] = p[1] = p[2] = v;
        }
    }
    return grey;
}

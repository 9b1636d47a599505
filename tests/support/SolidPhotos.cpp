/*
 * Makes flat test pictures in memory and saves them through the project's own encoders, so a test
 * can compare pixels with colours it chose. Both writers end in WritePhoto, which picks the format
 * by extension and turns a failed write into a test failure, yet still returns the path.
 */
#include "support/SolidPhotos.h"

#include "imaging/Codecs.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

QString WritePhoto(const QString& path, const QImage& image)
{
    QDir().mkpath(QFileInfo(path).path());
    QString error;
    const bool ok = path.endsWith(".bmp", Qt::CaseInsensitive) ? WriteBmp24(image, path, &error)
                                                               : EncodeJpegFile(image, path, 100, &error);
    EXPECT_TRUE(ok) << path.toStdString() << ": " << error.toStdString();
    return path;
}

} // namespace

QString WriteSolidPhoto(const QString& path, int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(color);
    return WritePhoto(path, image);
}

QString WriteSplitPhoto(const QString& path, int width, int height, QColor left, QColor right)
{
    QImage image(width, height, QImage::Format_RGB888);
    // The right colour fills everything first, then the left width / 2 columns are painted over
    // it: at width 5, columns 0 and 1 are left and 2 to 4 are right.
    image.fill(right);
    QPainter(&image).fillRect(0, 0, width / 2, height, left);
    return WritePhoto(path, image);
}

std::string Describe(QRgb pixel)
{
    return QString("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).toStdString();
}

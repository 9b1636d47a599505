#pragma once
// Photos of one colour (or two halves), written as JPEG or BMP, and naming a pixel in messages.
#include "support/Pixels.h"

#include <QColor>
#include <QImage>
#include <QString>

// A JPEG (quality 100) or BMP, by the name's extension, of one colour.
QString WriteSolidPhoto(const QString& path, int width, int height, QColor color);
// Left half Left, right half Right.
QString WriteSplitPhoto(const QString& path, int width, int height, QColor left, QColor right);
std::string Describe(QRgb pixel);

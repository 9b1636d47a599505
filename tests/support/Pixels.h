#pragma once
// Test pictures and comparing pixels with what a test expects.
#include <QColor>
#include <QImage>

// A Width x Height RGB888 picture whose red rises from 0 to 255 left to right, its green top to
// bottom, its blue Blue throughout.
QImage GradientPhoto(int width, int height, int blue = 128);

// Whether red, green and blue each differ by at most Tolerance; an invalid colour is near
// nothing. A QRgb or a Qt::GlobalColor passed here becomes its QColor.
bool Near(const QColor& a, const QColor& b, int tolerance);

#pragma once
// Comparing pixels with what a test expects.
#include <QColor>

// Whether red, green and blue each differ by at most Tolerance; an invalid colour is near
// nothing. A QRgb or a Qt::GlobalColor passed here becomes its QColor.
bool Near(const QColor& a, const QColor& b, int tolerance);

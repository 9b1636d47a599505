#pragma once
// Colours as the suite stores them: TColor is 0x00BBGGRR, or a system-colour constant
// (0x80000000 | index) that follows the desktop's palette.
#include <QColor>

QColor ColorFromTColor(unsigned color);
unsigned TColorFromColor(const QColor& color);

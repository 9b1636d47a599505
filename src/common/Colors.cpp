/*
 * Converts between stored colour numbers and QColor. With the top bit set, the low byte picks a
 * role from the current palette; otherwise the three low bytes are red, green and blue, so
 * 0x00FF8000 gives red 0, green 128, blue 255.
 */
#include "common/Colors.h"

#include <QGuiApplication>
#include <QPalette>

QColor ColorFromTColor(unsigned color)
{
    if (color & 0x80000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (color & 0xFF) {
        case 5: // window
            return pal.color(QPalette::Base);
        case 8: // window text
            return pal.color(QPalette::Text);
        case 13: // highlight
            return pal.color(QPalette::Highlight);
        case 14: // highlight text
            return pal.color(QPalette::HighlightedText);
        case 18: // button text
            return pal.color(QPalette::ButtonText);
        default: // button face and the rest
            return pal.color(QPalette::Button);
        }
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Alpha is dropped, and a system colour comes back as plain RGB.
unsigned TColorFromColor(const QColor& color)
{
    return unsigned(color.red()) | (unsigned(color.green()) << 8) | (unsigned(color.blue()) << 16);
}

#pragma once
// Laying out a balloon's text: word wrapping, the search for the largest font size that
// fits and the layout cache kept per object. Needs fonts but no window.
#include "objects/BalloonTypes.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

inline constexpr int MaxBalloonFontSize = 70;   // points; the search starts here
inline constexpr int MinReadableFontSize = 8;   // a text below this does not "fit"
inline constexpr int MaxLayoutLines = 101;      // lines the layout cache keeps

// The font at a point size, sized in pixels at 96 dots per inch so the layout is the same
// on screen and in a saved photo.
QFont BalloonFontAt(const QFont& base, int pointSize);

// Wraps at word boundaries within Width pixels as a multi-line edit box does: explicit line
// breaks (\n, \r or \r\n) are kept, a word wider than the box is broken between characters.
// An empty text is one empty line.
QStringList WrapBalloonText(const QString& text, const QFont& font, int width);

struct TFontFit {
    int FontSize = 0;      // the size chosen (0 when even 2 points does not fit)
    int TotalHeight = 0;   // height of the text block (the box height when nothing fits)
    int LineHeight = 0;
    QStringList Lines;     // the text wrapped at the last size tried
    bool Fits() const { return FontSize >= MinReadableFontSize; }
};
// From 70 points down in steps of 2 while at least 2: the first size at which the wrapped
// lines times the line height fit into Height.
TFontFit FindFontSize(const QString& text, const QFont& font, int width, int height);

// The text layout cache of one object.
struct TTextLayout {
    int Width = -1;
    int Height = -1;
    QString Text;
    QFont Font;
    TRotateType RotateType = rtNone;
    int TotalHeight = 0;
    int FontSize = 0;
    int LineCount = 0;          // every wrapped line, also beyond the cached ones
    QStringList Lines;          // at most MaxLayoutLines
    QList<QPoint> Positions;    // where each cached line is drawn, relative to the area
    bool Dirty = true;          // forces a new layout
    bool Busy = false;          // the text is being drawn (re-entry guard)
};

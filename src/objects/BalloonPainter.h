#pragma once
// The painters of the text objects: the talk balloon with its pointer, the thought balloon
// with its bubbles, the stress balloon, the plain text frame, and the text itself at the
// largest size that fits. They serve the object's own paint (area origin (0, 0)) and the
// saving of a photo (area origin at the object's place in the output). They read the data
// and never change an object's size; only the layout cache is written.
#include "objects/BalloonGeometry.h"
#include "objects/BalloonText.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QString>

class QPainter;

// What the painters read of an object besides its shape.
struct TBalloonLook {
    QColor BalloonColor = Qt::white;
    QColor LineColor = Qt::black;
    bool ColorSet = false;      // filled with BalloonColor
    bool LineColorSet = false;  // a line colour was chosen
    bool BorderVisible = true;
    bool MouseIsDown = false;   // dragged: drawn unfilled and without text
    bool PaintLock = false;     // set while the object is drawn into a saved photo
    bool Printing = false;
    TRotateType RotateType = rtNone;
    QString Text;
    QFont Font;
    QColor FontColor = Qt::black;
};

struct TBalloonData {
    TBalloonShape Shape;
    TBalloonLook Look;
};

// Pen in LineColor, solid, PenWidth wide; brush solid BalloonColor when the object is filled
// and not being dragged, else none.
void PrepareBalloonPainter(QPainter& painter, const TBalloonData& data, int penWidth);

// The painter of the data's BalloonType. Area: origin and the object's width and height.
// Returns whether the text fits at a readable size (true when no text was laid out).
bool DrawBalloon(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area);

bool DrawTalkBalloon(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area);
bool DrawThinkBalloon(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area);
bool DrawScreamBalloon(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area);
bool DrawTextFrame(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area);
void DrawThoughtBubbles(QPainter& painter, const TBalloonData& data, const QRect& area);
bool DrawBalloonText(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area);

// A shape drawn into a saved photo carries in ScalePerc how many of its pixels one shown pixel
// is. Its text is then laid out as the window shows it and scaled, so the saved photo shows
// the window's lines, size and margins: ShownShapeOf gives the shape as shown, ShownTextFit
// the shown layout (its FontSize in shown points), DrawnBalloonFont the font drawn.
double ShownScaleOf(const TBalloonShape& shape);
TBalloonShape ShownShapeOf(const TBalloonShape& shape);
TFontFit ShownTextFit(const TBalloonShape& shape, const TBalloonLook& look);
QFont DrawnBalloonFont(const QFont& base, int pointSize, double shownScale);

// The talk balloon's outline: the rounded body joined with its pointer, so the pointer opens
// into the body. Coordinates are pixel centres for an area whose origin has been moved by
// the line width, kept inside Area.
QPainterPath TalkOutlinePath(const TBalloonShape& shape, const QRect& area);
// Whether the text frame of a text object is drawn.
bool TextFrameVisible(const TBalloonLook& look);

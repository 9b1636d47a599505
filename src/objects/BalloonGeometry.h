#pragma once
// The pure geometry of balloons: the size model with its pointer strip, the pointer and
// thought-bubble points, the stress outline and the text boxes. No window code here, so the
// tests and the command-line tools use it directly.
#include "objects/BalloonTypes.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QPolygon>
#include <QRect>
#include <QSize>

// Everything about an object's shape that the painters and the size model read.
struct TBalloonShape {
    int Width = 200;
    int Height = 100;
    int LineWidth = 1;
    int CornerDegree = 60;          // diameter of the corner rounding of a talk balloon
    TBalloonType Type = btTalk;
    TBalloonFocus Focus = bfNone;
    double FocusSize = 20.0;        // pointer length, strip width, spike depth
    // The strip on each side reserved for the pointer: 0 or FocusSize.
    double FocusLeft = 0.0;
    double FocusTop = 0.0;
    double FocusRight = 0.0;
    double FocusBottom = 0.0;
    double ScalePerc = 1.0;         // above 1 while drawn enlarged into a saved photo
    // A pointer whose point the user dragged: it leaves the body's edge facing Tip, at any
    // angle and length. Tip is relative to the object's top-left; the strip is then empty
    // (Focus is bfNone) and the bounds are the body alone.
    bool FreeTip = false;
    QPoint Tip;

    int Fs() const { return static_cast<int>(FocusSize); }
    int Lm() const { return static_cast<int>(FocusLeft); }
    int Tm() const { return static_cast<int>(FocusTop); }
    int Rm() const { return static_cast<int>(FocusRight); }
    int Bm() const { return static_cast<int>(FocusBottom); }
};

// Moves the pointer strip to NewFocus. Position and the shape's Width/Height are the
// object's bounds (strip included); the body keeps its place and size. While the object is
// being created (Initial) nothing is removed first and a left strip does not grow the bounds.
void ChangeFocus(TBalloonShape& shape, QPoint& position, TBalloonFocus newFocus, bool initial = false);

// The shape of an object drawn Fx by Fy times its size into an output of OutputSize, its
// top-left at Position scaled alike: the pointer follows the scale along the output's longer
// side, corners and lines grow with the larger factor. Area receives the place in the output.
// ScalePerc is left for the caller.
TBalloonShape ScaleShapeForOutput(TBalloonShape shape, QPoint position, QSize size, double fx, double fy,
                                  QSize outputSize, QRect& area);

// Where the pointer meets the body (Base1, Base2) and its point (Tip), relative to the
// object. AreaHeight is the height value of the draw area (the bottom edge for the three
// bottom directions). Valid is false for bfNone.
struct TTailPoints {
    QPoint Base1;
    QPoint Base2;
    QPoint Tip;
    bool Valid = false;
};
TTailPoints ComputeTail(const TBalloonShape& shape, int areaHeight);

// A free pointer (FreeTip): a wedge from the body's edge to the tip. The line from the body's
// middle to the tip leaves the body at Edge; Base1 and Base2 lie across that line on either
// side of Edge, Width apart (the width of the directed pointer of the same size and line), and
// Inner1, Inner2 carry the base into the body so the joined outline has no seam. Pixel-centre
// coordinates relative to the object's top-left; Tip is the tip kept outside the body.
struct TFreeTail {
    QPointF Edge;
    QPointF Base1;
    QPointF Base2;
    QPointF Inner1;
    QPointF Inner2;
    QPointF Tip;
    double Width = 0.0;
    bool Valid = false;
};
// The body a free pointer leaves: the talk balloon's rounded box or the think balloon's
// ellipse (Elliptic), in pixel-centre coordinates relative to the object's top-left.
QRectF FreeTailBody(const TBalloonShape& shape, bool* elliptic = nullptr);
// Tip moved out of the body along the line from the body's middle when it lies inside (or
// closer to the edge than a pointer can be drawn); other tips stay.
QPoint TipOutsideBody(const TBalloonShape& shape, QPoint tip);
TFreeTail ComputeFreeTail(const TBalloonShape& shape);
// The think balloon's bubbles along the line from the body's edge to a free tip, largest
// first; the last one ends at the tip.
QList<QRectF> FreeThoughtBubbles(const TBalloonShape& shape);
// Where the pointer's point is, relative to the object (the directed pointer's tip or the free
// tip); false when the object has no pointer a user can drag (no pointer, a stress balloon or a
// text field).
bool TailTipOf(const TBalloonShape& shape, QPoint& tip);

// A box given by two opposite corners as the painter receives them (they may be reversed).
struct TCornerBox {
    QPoint A;
    QPoint B;
    QRect Normalized() const; // the covered pixels: min corner inclusive, max corner exclusive
};

// The two thought bubbles of a think balloon, in canvas coordinates for a draw area whose
// origin is Origin. Valid only for the four diagonal directions.
struct TThoughtBubbles {
    TCornerBox Large;
    TCornerBox Small;
    bool Valid = false;
};
TThoughtBubbles ComputeThoughtBubbles(const TBalloonShape& shape, QPoint origin, int areaHeight);

// The 25 points of the stress outline for Area (origin and object size) and spike depth.
QPolygon StressPolygon(const QRect& area, int spike);

// The text box (width p, height q) the painter lays the text out in; swapped for the two
// quarter turns.
QSize DrawTextBox(const TBalloonShape& shape, TRotateType rotate);
// The text box of the readability test used when saving.
QSize FitTextBox(const TBalloonShape& shape);

// The talk body's corners (x1, y1) - (x2, y2) for an area whose origin has already been moved
// by the line width; x2 and y2 are exclusive like every box here.
TCornerBox TalkBodyBox(const TBalloonShape& shape, QPoint movedOrigin);
// A box of whole pixels (max corner exclusive) as the path through its outer pixels' centres.
QRectF PixelPathBox(const TCornerBox& box);
// Lines wider than two pixels are drawn inside the object's bounds: the outline's path runs
// half a line inside the box a one-pixel line takes. Thinner lines keep the boxes below.
inline bool WideLine(const TBalloonShape& shape) { return shape.LineWidth > 2; }
// The path of the talk body's rounded box and of the think body's ellipse (and the text
// frame), in pixel-centre coordinates for an area whose origin is Origin.
QRectF TalkOutlineBox(const TBalloonShape& shape, QPoint origin);
QRectF ThinkOutlineBox(const TBalloonShape& shape, QPoint origin);

// The think body's ellipse box and the text frame's rectangle for an area origin.
TCornerBox ThinkBodyBox(const TBalloonShape& shape, QPoint origin);
TCornerBox TextFrameBox(const TBalloonShape& shape, QPoint origin);

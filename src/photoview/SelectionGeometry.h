#pragma once
// The geometry of the selection frame: where its eight handles sit around an object, the
// rubber band while a handle is dragged, the bounds a drag gives and the steps of the arrow
// keys. Everything is in display pixels of the widget the object lies on. No window code
// here, so the tests use it directly.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

#include <array>

// A handle's number is its tag: clockwise from the top-left corner.
enum THandleNumber : int {
    hnTopLeft = 1,
    hnTop = 2,
    hnTopRight = 3,
    hnRight = 4,
    hnBottomRight = 5,
    hnBottom = 6,
    hnBottomLeft = 7,
    hnLeft = 8
};
inline constexpr int HandleCount = 8;
inline constexpr int HandleSize = 8;       // each handle is a square of this side
inline constexpr int OutlineThickness = 2; // the bars of the rubber band
inline constexpr int DefaultMinSize = 10;  // smallest width and height a resize can give

bool IsHandleNumber(int handle);
bool IsCornerHandle(int handle);

// The handle's square for an object with these bounds; an empty rectangle for a number
// outside 1..8.
QRect HandleRect(int handle, const QRect& bounds);
std::array<QRect, HandleCount> HandleRects(const QRect& bounds);
Qt::CursorShape HandleCursor(int handle);

// The distances between the corner handles: from the top-left to the top-right handle and
// from the top-right to the bottom-right one (width + 5, height + 5).
QSize HandleSpans(const QRect& bounds);

// The four bars of the rubber band drawn for Band: top, right, bottom, left. A band turned
// inside out by a drag across the opposite edge gives bars of no size on that axis.
std::array<QRect, 4> OutlineBars(const QRect& band);

// The rubber band after handle Handle, pressed on an object with bounds Orig, has been
// dragged by Delta. A side handle changes one dimension (the left and top ones move that
// edge too). A corner handle takes the width from the mouse and makes the height follow it
// so that the spans between the corner handles keep the ratio they had at the press (Spans,
// from HandleSpans); the top corners also move the top edge with the mouse. The band may be
// narrower than the minimum, or inside out, until the handle is released. No movement gives
// Orig back.
QRect DragBounds(int handle, const QRect& orig, const QSize& spans, const QPoint& delta);

// The bounds an object takes when the handle is released: the band with width and height at
// least MinSize (a band inside out becomes MinSize wide or high at its left or top).
QRect ReleasedBounds(const QRect& band, int minSize);

// How far an arrow key moves the selected object: one pixel, ten with Shift. Nothing for
// other keys or with Ctrl, Alt or Meta held (those combinations belong to shortcuts).
QPoint ArrowKeyStep(int key, Qt::KeyboardModifiers modifiers);

// Delta cut so that an object with Bounds does not leave Area by the move, as a mouse drag
// never takes an object off its parent. An object already beyond an edge is not pushed
// further out, but may move back in.
QPoint ClampedMove(const QRect& bounds, const QPoint& delta, const QRect& area);

// An object that is not entirely on the displayed photo (Image) is cut off when the photo is
// saved; the frame then shows the warning colour. Objects and Image in the same coordinates.
inline constexpr int fcNormal = 0;
inline constexpr int fcWarning = 1;
bool OutsideImage(const QRect& object, const QRect& image);
int FrameColorFor(const QList<QRect>& objects, const QRect& image);

/*
 * Works out the frame's rectangles and moves by integer arithmetic alone; no state is kept, so
 * each result depends only on the arguments. HandleRect fixes the offsets of the handles and
 * HandleSpans measures between those same handles, so a changed offset carries over into the
 * proportional resize. DragBounds applies the whole movement since the press to the bounds and
 * spans taken at the press, so rounding does not add up over a drag; ReleasedBounds then enforces
 * the minimum size. Far edges are x plus width, one past QRect::right().
 */
#include "photoview/SelectionGeometry.h"

#include <algorithm>
#include <cstdint>

namespace {

bool HandleIn(int handle, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), handle) != set.end();
}

// The height that keeps the spans between the corner handles in their ratio at the press
// when the object becomes Width wide. The spans exceed the object's size by a fixed amount,
// so an unchanged width gives the original height back exactly.
int ProportionalHeight(int width, const QRect& orig, const QSize& spans)
{
    // The span is the width plus 5, so an object of width -5 would otherwise divide by zero below.
    if (spans.width() == 0)
        return orig.height();
    // An object of 100 by 50 has spans of 105 by 55. At width 200 the span is 205, 205 * 55 / 105
    // truncates to 107, and the height becomes 102. The product is taken in 64 bits because it
    // could overflow an int.
    const std::int64_t spanX = std::int64_t(width) + (spans.width() - orig.width());
    const std::int64_t spanY = spanX * spans.height() / spans.width(); // truncates towards zero
    return int(spanY - (spans.height() - orig.height()));
}

// One axis of ClampedMove: Lo and Hi are the object's edges, AreaLo and AreaHi the area's.
int ClampAxis(int delta, int lo, int hi, int areaLo, int areaHi)
{
    // The signs are handled apart because std::clamp needs a lower bound that is not above the
    // upper one. With 5 pixels left to the edge a delta of 10 becomes 5; an object already 10 past
    // the edge gives -10, clamped to 0.
    if (delta > 0)
        return std::clamp(areaHi - hi, 0, delta);
    if (delta < 0)
        return std::clamp(areaLo - lo, delta, 0);
    return 0;
}

} // namespace

bool IsHandleNumber(int handle) { return handle >= hnTopLeft && handle <= hnLeft; }

bool IsCornerHandle(int handle) { return HandleIn(handle, {hnTopLeft, hnTopRight, hnBottomRight, hnBottomLeft}); }

QRect HandleRect(int handle, const QRect& bounds)
{
    const int l = bounds.x();
    const int t = bounds.y();
    const int w = bounds.width();
    const int h = bounds.height();
    // With x 100 and width 50 the left handles cover 93 to 100 and the right ones 148 to 155, so
    // they overlap the object by one pixel at the left and top and by two at the right and bottom.
    const int left = l - 7;
    const int middle = l + w / 2 - 1;
    const int right = l + w - 2;
    const int top = t - 7;
    const int centre = t + h / 2 - 2;
    const int bottom = t + h - 2;
    QPoint at;
    switch (handle) {
    case hnTopLeft: at = {left, top}; break;
    case hnTop: at = {middle, top}; break;
    case hnTopRight: at = {right, top}; break;
    case hnRight: at = {right, centre}; break;
    case hnBottomRight: at = {right, bottom}; break;
    case hnBottom: at = {middle, bottom}; break;
    case hnBottomLeft: at = {left, bottom}; break;
    case hnLeft: at = {left, centre}; break;
    default: return {};
    }
    return {at, QSize(HandleSize, HandleSize)};
}

std::array<QRect, HandleCount> HandleRects(const QRect& bounds)
{
    std::array<QRect, HandleCount> rects;
    for (int k = hnTopLeft; k <= hnLeft; ++k)
        rects[k - 1] = HandleRect(k, bounds);
    return rects;
}

Qt::CursorShape HandleCursor(int handle)
{
    switch (handle) {
    case hnTopLeft:
    case hnBottomRight: return Qt::SizeFDiagCursor;
    case hnTopRight:
    case hnBottomLeft: return Qt::SizeBDiagCursor;
    case hnTop:
    case hnBottom: return Qt::SizeVerCursor;
    case hnRight:
    case hnLeft: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

QSize HandleSpans(const QRect& bounds)
{
    return {HandleRect(hnTopRight, bounds).x() - HandleRect(hnTopLeft, bounds).x(),
            HandleRect(hnBottomRight, bounds).y() - HandleRect(hnTopRight, bounds).y()};
}

std::array<QRect, 4> OutlineBars(const QRect& band)
{
    const int nl = band.x();
    const int nt = band.y();
    // Only the lengths of the bars are floored at zero; the right and bottom bars still stand at
    // the band's signed far edge.
    const int nw = std::max(0, band.width());
    const int nh = std::max(0, band.height());
    const int d = OutlineThickness;
    return {QRect(nl - d, nt - d, nw, d), QRect(nl + band.width() - d, nt - d, d, nh),
            QRect(nl - d, nt + band.height() - d, nw, d), QRect(nl - d, nt - d, d, nh)};
}

QRect DragBounds(int handle, const QRect& orig, const QSize& spans, const QPoint& delta)
{
    if (!IsHandleNumber(handle) || delta.isNull())
        return orig;
    int left = orig.x();
    int top = orig.y();
    int width = orig.width();
    int height = orig.height();
    // The edge takes the movement and the width gives it up, so the right edge stays: x 10 and
    // width 100 dragged by 30 give x 40 and width 70.
    if (HandleIn(handle, {hnTopLeft, hnBottomLeft, hnLeft})) {
        left = orig.x() + delta.x();
        width = orig.width() - delta.x();
    }
    if (HandleIn(handle, {hnTopLeft, hnTop, hnTopRight})) {
        top = orig.y() + delta.y();
        height = orig.height() - delta.y();
    }
    if (HandleIn(handle, {hnTopRight, hnRight, hnBottomRight}))
        width = orig.width() + delta.x();
    if (HandleIn(handle, {hnBottomRight, hnBottom, hnBottomLeft}))
        height = orig.height() + delta.y();
    // Replaces the height computed above from the vertical movement. Dragging the top-left corner
    // of a 100 by 50 object by (-20, 0) gives width 120 and height 60 with the top unchanged, so
    // here the bottom edge moves.
    if (IsCornerHandle(handle))
        height = ProportionalHeight(width, orig, spans);
    return {left, top, width, height};
}

QRect ReleasedBounds(const QRect& band, int minSize)
{
    return {band.x(), band.y(), std::max(band.width(), minSize), std::max(band.height(), minSize)};
}

QPoint ArrowKeyStep(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag has to pass: Qt sets it for arrows on the numeric keypad and, on macOS, for
    // the ordinary arrow keys too.
    if (modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return {};
    const int step = (modifiers & Qt::ShiftModifier) ? 10 : 1;
    switch (key) {
    case Qt::Key_Left: return {-step, 0};
    case Qt::Key_Right: return {step, 0};
    case Qt::Key_Up: return {0, -step};
    case Qt::Key_Down: return {0, step};
    default: return {};
    }
}

QPoint ClampedMove(const QRect& bounds, const QPoint& delta, const QRect& area)
{
    // Each axis is cut by itself, so an object stopped at one edge can still slide along it.
    return {ClampAxis(delta.x(), bounds.x(), bounds.x() + bounds.width(), area.x(), area.x() + area.width()),
            ClampAxis(delta.y(), bounds.y(), bounds.y() + bounds.height(), area.y(), area.y() + area.height())};
}

bool OutsideImage(const QRect& object, const QRect& image)
{
    // An object flush with an edge counts as inside: x 60 and width 40 on a photo from 0 to 100
    // compares 100 > 100.
    return object.x() < image.x() || object.y() < image.y()
        || object.x() + object.width() > image.x() + image.width()
        || object.y() + object.height() > image.y() + image.height();
}

int FrameColorFor(const QList<QRect>& objects, const QRect& image)
{
    for (const QRect& object : objects)
        if (OutsideImage(object, image))
            return fcWarning;
    return fcNormal;
}

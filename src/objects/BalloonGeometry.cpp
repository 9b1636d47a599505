/*
 * Works out where a balloon's pointer, body and text go, in plain numbers and without drawing.
 * ChangeFocus keeps a shape's outer size, its position and its FocusLeft to FocusBottom fields in
 * step with the side the pointer leaves on, and ComputeTail and FitTextBox read those fields as
 * they stand. ComputeThoughtBubbles builds its two bubbles on the points from ComputeTail.
 * ScaleShapeForOutput runs ChangeFocus again when the pointer's size changes, so that the fields
 * match the new FocusSize.
 */
#include "objects/BalloonGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

int Trunc(double v) { return static_cast<int>(v); } // toward zero

bool IsDiagonal(TBalloonFocus f)
{
    return f == bfTopLeft || f == bfTopRight || f == bfBottomLeft || f == bfBottomRight;
}

} // namespace

// Takes the old pointer's strip off the outer box, then adds one for the new side, so the body
// stays where it is. Example with initial set: Height 100, pos.y 50 and Fs() 20 become Height 120
// and pos.y 30 for bfTop, and the lower edge stays at 150.
void ChangeFocus(TBalloonShape& s, QPoint& pos, TBalloonFocus newFocus, bool initial)
{
    if (!initial) {
        // Read before the Focus fields are reset below, while the shape still describes the old
        // side.
        const int l = s.Lm(), t = s.Tm(), r = s.Rm(), b = s.Bm();
        // Only strips at the left and top move pos; those at the right and bottom change the size
        // alone, because the box's origin stays put.
        switch (s.Focus) {
        case bfTopLeft: s.Width -= l; pos.rx() += l; s.Height -= t; pos.ry() += t; break;
        case bfTop: s.Height -= t; pos.ry() += t; break;
        case bfTopRight: s.Width -= r; s.Height -= t; pos.ry() += t; break;
        case bfLeft: s.Width -= l; pos.rx() += l; break;
        case bfRight: s.Width -= r; break;
        case bfBottomLeft: s.Width -= l; pos.rx() += l; s.Height -= b; break;
        case bfBottom: s.Height -= b; break;
        case bfBottomRight: s.Width -= r; s.Height -= b; break;
        case bfNone: break;
        }
    }
    s.Focus = newFocus;
    s.FocusLeft = s.FocusTop = s.FocusRight = s.FocusBottom = 0.0;
    // The Focus fields take FocusSize with its fraction, while size and position move by the whole
    // number f.
    const double fs = s.FocusSize;
    const int f = s.Fs();
    switch (newFocus) {
    case bfTopLeft:
        s.FocusLeft = s.FocusTop = fs;
        s.Width += f; pos.rx() -= f; s.Height += f; pos.ry() -= f;
        break;
    case bfTop:
        s.FocusTop = fs;
        s.Height += f; pos.ry() -= f;
        break;
    case bfTopRight:
        s.FocusRight = s.FocusTop = fs;
        s.Width += f; s.Height += f; pos.ry() -= f;
        break;
    case bfLeft:
        s.FocusLeft = fs;
        // On an initial call the left side only records its strip; Width and pos stay as they were
        // passed in.
        if (!initial) { s.Width += f; pos.rx() -= f; }
        break;
    case bfRight:
        s.FocusRight = fs;
        s.Width += f;
        break;
    case bfBottomLeft:
        s.FocusLeft = s.FocusBottom = fs;
        s.Width += f; pos.rx() -= f; s.Height += f;
        break;
    case bfBottom:
        s.FocusBottom = fs;
        s.Height += f;
        break;
    case bfBottomRight:
        s.FocusRight = s.FocusBottom = fs;
        s.Width += f; s.Height += f;
        break;
    case bfNone:
        break;
    }
}

// The points are relative to the balloon's own top left corner. Without a pointer the result comes
// back with Valid unset, so callers have to check it before using the points.
TTailPoints ComputeTail(const TBalloonShape& s, int areaHeight)
{
    TTailPoints t;
    if (s.Focus == bfNone)
        return t;
    const int lw = s.LineWidth, fs = s.Fs(), cd2 = s.CornerDegree / 2;
    const int W = s.Width, H = s.Height;
    int c;
    if (s.Focus == bfTopLeft || s.Focus == bfTop || s.Focus == bfTopRight || s.Focus == bfLeft) {
        c = fs + lw - 2;
    } else {
        // Drawn enlarged, the lower and right pointers widen with the line.
        const int k = s.ScalePerc > 1.0 ? 1 : lw;
        // With fs 20 and lw 3, c is 20 at normal size and 22 when enlarged.
        c = fs + lw - k;
    }
    // Straight pointers reach h to both sides of the middle, so an odd c loses a pixel: 21 gives a
    // base 20 wide.
    const int h = c / 2;
    const int tm = s.Tm(), lm = s.Lm(), rm = s.Rm();
    // The base of a lower pointer lies two pixels above its strip, inside the body: areaHeight 120
    // and FocusBottom 20 give 98.
    const int y = Trunc(areaHeight - s.FocusBottom - 2);
    switch (s.Focus) {
    case bfTopLeft:
        // Half of CornerDegree moves the base away from the corner. With lw 2, c 20 and cd2 10 the
        // base runs from x 31 to 51 and the tip is at x 1.
        t.Base1 = {lw - 1 + c + cd2, tm}; t.Base2 = {t.Base1.x() + c, tm}; t.Tip = {lw - 1, 0};
        break;
    case bfTop:
        t.Base1 = {W / 2 - h, tm}; t.Base2 = {W / 2 + h, tm}; t.Tip = {W / 2, 0};
        break;
    case bfTopRight:
        // Counted from the right edge inward, so Base2 lies to the left of Base1 here, as it does
        // at the bottom right.
        t.Base1 = {W - c - cd2, tm}; t.Base2 = {t.Base1.x() - c, tm}; t.Tip = {W, 0};
        break;
    case bfLeft:
        t.Base1 = {lm, H / 2 - h}; t.Base2 = {lm, H / 2 + h}; t.Tip = {0, H / 2};
        break;
    case bfRight:
        t.Base1 = {W - rm - 2, H / 2 - h}; t.Base2 = {W - rm - 2, H / 2 + h}; t.Tip = {W, H / 2};
        break;
    case bfBottomLeft:
        t.Base1 = {lw + c + cd2, y}; t.Base2 = {t.Base1.x() + c, y}; t.Tip = {lw - 1, H};
        break;
    case bfBottom:
        t.Base1 = {W / 2 - h, y}; t.Base2 = {W / 2 + h, y}; t.Tip = {W / 2, H};
        break;
    case bfBottomRight:
        t.Base1 = {W - c - cd2, y}; t.Base2 = {t.Base1.x() - c, y}; t.Tip = {W, H};
        break;
    case bfNone:
        return t;
    }
    t.Valid = true;
    return t;
}

// The corners may come in any order. The size is the plain difference: (10,10) and (30,20) give 20
// by 10, so the larger corner itself is just outside the QRect.
QRect TCornerBox::Normalized() const
{
    const int x1 = std::min(A.x(), B.x()), x2 = std::max(A.x(), B.x());
    const int y1 = std::min(A.y(), B.y()), y2 = std::max(A.y(), B.y());
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

// Lines up two boxes from the tip towards the body, for diagonal pointers only; other sides return
// with Valid unset. Example: a tip at (1,0) and a base at (36,20) give xa 11, xb 31 and yb 50, so
// Small is 10 by 20 and Large 20 by 30.
TThoughtBubbles ComputeThoughtBubbles(const TBalloonShape& s, QPoint origin, int areaHeight)
{
    TThoughtBubbles b;
    if (!IsDiagonal(s.Focus))
        return b;
    const TTailPoints t = ComputeTail(s, areaHeight);
    const int x1 = t.Base1.x() + origin.x(), y1 = t.Base1.y() + origin.y();
    const int xt = t.Tip.x() + origin.x(), yt = t.Tip.y() + origin.y();
    const int xa = Trunc(xt + (x1 - xt) / 3.5);
    const int xb = 3 * xa - 2 * xt;
    // At the bottom y1 - yt is negative, so Large grows upward. Its corners then come reversed,
    // which TCornerBox allows and Normalized sorts out.
    const int yb = Trunc(y1 + 1.5 * (y1 - yt));
    b.Large = {{xb, yb}, {xa, y1}};
    b.Small = {{xa, y1}, {xt, yt}};
    b.Valid = true;
    return b;
}

// A closed jagged outline, clockwise from the left edge: points on the rectangle's border
// alternate with points set s inward, and the last point repeats the first.
QPolygon StressPolygon(const QRect& area, int s)
{
    const int L = area.left(), T = area.top(), W = area.width(), H = area.height();
    // L + W and T + H are used because QRect's own right() and bottom() are one less.
    const int R = L + W, B = T + H, g = L + W / 2, m = T + H / 2;
    QPolygon p;
    p << QPoint(L, T + H / 3) << QPoint(L + s, T + H / 4) << QPoint(L, T)
      << QPoint(L + W / 4, T + s) << QPoint(L + W / 3, T) << QPoint(g, T + s)
      << QPoint(g + W / 6, T) << QPoint(g + W / 4, T + s) << QPoint(R, T)
      << QPoint(R - s, T + H / 4) << QPoint(R, T + H / 3) << QPoint(R - s, m)
      << QPoint(R, m + H / 6) << QPoint(R - s, m + H / 4) << QPoint(R, B)
      << QPoint(g + W / 4, B - s) << QPoint(g + W / 6, B) << QPoint(g, B - s)
      << QPoint(L + W / 3, B) << QPoint(L + W / 4, B - s) << QPoint(L, B)
      << QPoint(L + s, m + H / 4) << QPoint(L, m + H / 6) << QPoint(L + s, m)
      << QPoint(L, T + H / 3);
    return p;
}

// The room for drawing the text, by balloon type. Nothing is clamped, so a balloon smaller than
// its deductions gives a negative size.
QSize DrawTextBox(const TBalloonShape& s, TRotateType rotate)
{
    const double W = s.Width, H = s.Height, FS = s.FocusSize;
    const int lm = s.Lm(), tm = s.Tm(), rm = s.Rm();
    int p = 0, q = 0;
    switch (s.Type) {
    // The pointer's strip is off the body on whichever side it leaves, also at the bottom,
    // so a text never reaches into a talk balloon's outline.
    case btTalk: q = Trunc(H - tm - s.Bm() - FS - 5); p = Trunc(W - lm - rm - 2 * FS); break;
    case btThink: q = Trunc(H - tm - 2 * FS); p = Trunc(W - lm - rm - 2 * FS - 20); break;
    case btScreem: q = Trunc(H - 2 * FS); p = Trunc(W - 2 * FS); break;
    case btText: q = s.Height; p = s.Width - 2 * s.Fs(); break;
    }
    // A text turned by a quarter runs along the other side: a btScreem of 200 by 120 with
    // FocusSize 20 gives 160 by 80, and 80 by 160 at rt90.
    if (rotate == rt90 || rotate == rt270)
        std::swap(p, q);
    return QSize(p, q);
}

// Unlike DrawTextBox this ignores rotation and subtracts the Focus fields with their fractions,
// cutting once at the end. A btTalk of 200 by 120 with its pointer at the top and FocusSize 20
// gives 160 by 80.
QSize FitTextBox(const TBalloonShape& s)
{
    const double W = s.Width, H = s.Height, FS = s.FocusSize;
    int p = 0, q = 0;
    switch (s.Type) {
    case btTalk: q = Trunc(H - s.FocusTop - s.FocusBottom - FS); p = Trunc(W - s.FocusLeft - s.FocusRight - 2 * FS); break;
    case btThink: q = Trunc(H - s.FocusTop - 2 * FS); p = Trunc(W - s.FocusLeft - s.FocusRight - 2 * FS); break;
    case btScreem: q = Trunc(H - 2 * FS); p = Trunc(W - 2 * FS); break;
    case btText: q = s.Height; p = s.Width - Trunc(FS); break;
    }
    return QSize(p, q);
}

// The second corner is the body's last pixel, hence the -1: width 200 at origin 0 with Rm() 0
// gives x 199.
TCornerBox TalkBodyBox(const TBalloonShape& s, QPoint o)
{
    return {{o.x() + s.Lm(), o.y() + s.Tm()},
            {o.x() + s.Width - s.Rm() - 1, o.y() + s.Height - s.Bm() - 1}};
}

// The first corner moves in by the line width less one, so a line of 3 shifts it by 2, while the
// second lies one past the last pixel, unlike in TalkBodyBox.
TCornerBox ThinkBodyBox(const TBalloonShape& s, QPoint o)
{
    const int lw = s.LineWidth;
    return {{o.x() + s.Lm() + lw - 1, o.y() + s.Tm() + lw - 1},
            {o.x() + s.Width - s.Rm(), o.y() + s.Height - s.Bm()}};
}

TCornerBox TextFrameBox(const TBalloonShape& s, QPoint o)
{
    return ThinkBodyBox(s, o);
}

// Works on its own copy of the shape and returns it; area receives the scaled place. At factor 1
// the shape's own Width and Height are used and size is not looked at.
TBalloonShape ScaleShapeForOutput(TBalloonShape s, QPoint position, QSize size, double fx, double fy,
                                  QSize outputSize, QRect& area)
{
    if (fx == 1.0 && fy == 1.0) {
        area = QRect(position, QSize(s.Width, s.Height));
        return s;
    }
    // The pointer has a single size, so one factor must do: fx for a landscape output, fy for an
    // upright or square one.
    const bool landscape = outputSize.width() > outputSize.height();
    const double tail = s.FocusSize * (landscape ? fx : fy);
    if (tail != s.FocusSize) {
        s.FocusSize = std::trunc(tail);
        QPoint unused;
        // Called with the side unchanged, just to refresh the Focus fields from the new FocusSize.
        // What it does to the size is overwritten below, so it has to come first, and its shift of
        // the position is dropped.
        ChangeFocus(s, unused, s.Focus);
    }
    s.Width = Trunc(size.width() * fx);
    s.Height = Trunc(size.height() * fy);
    const double k = std::max(fx, fy);
    s.CornerDegree = Trunc(s.CornerDegree * k);
    // Shrinking must not make the line vanish: 2 at a factor of 0.3 would cut to 0 and is kept at
    // 1.
    s.LineWidth = std::max(1, Trunc(s.LineWidth * k));
    area = QRect(Trunc(position.x() * fx), Trunc(position.y() * fy), s.Width, s.Height);
    return s;
}

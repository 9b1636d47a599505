/*
 * Paints balloons and text frames with a QPainter and lays their text out inside them.
 * PrepareBalloonPainter sets the shared pen and brush; DrawBalloon then picks the painter for the
 * type, which draws the body from the geometry functions and hands over to DrawBalloonText.
 * Whole-pixel boxes and points are turned into pixel centres on the way. The layout cache is the
 * state kept between calls: unrotated text reuses its lines and positions until the size, text,
 * font, rotation or Dirty flag calls for new ones. For scaled output the text is fitted at its
 * shown size first and scaled afterwards.
 */
#include "objects/BalloonPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

int Trunc(double v) { return static_cast<int>(v); }

// A box of whole pixels (max corner exclusive) as the path through its outer pixels' centres.
QRectF PixelBox(const TCornerBox& box)
{
    const QRect r = box.Normalized();
    // A box from 0 to 10 gives a path from 0.5 to 9.5, so a one-pixel line covers exactly pixels 0
    // to 9. The max keeps an empty box from turning inside out.
    const double x2 = std::max(r.left() + 0.5, r.left() + r.width() - 0.5);
    const double y2 = std::max(r.top() + 0.5, r.top() + r.height() - 0.5);
    return QRectF(QPointF(r.left() + 0.5, r.top() + 0.5), QPointF(x2, y2));
}

// A pixel's centre, kept on the area's pixels (a pointer tip may name the pixel just past
// the object's edge).
QPointF PixelPoint(QPoint p, const QRect& area)
{
    // With left 0 and width 100, x = 100 becomes 100.5 and is held at 99.5. Taking at least 1 for
    // the width keeps the lower bound from passing the upper one, which std::clamp requires.
    const double x = std::clamp(p.x() + 0.5, area.left() + 0.5, area.left() + std::max(1, area.width()) - 0.5);
    const double y = std::clamp(p.y() + 0.5, area.top() + 0.5, area.top() + std::max(1, area.height()) - 0.5);
    return QPointF(x, y);
}

bool Filled(const TBalloonLook& look) { return look.ColorSet && !look.MouseIsDown; }

} // namespace

// Call this before the body painters: the talk and think bodies and the bubbles are drawn with
// whatever pen and brush are set here.
void PrepareBalloonPainter(QPainter& painter, const TBalloonData& data, int penWidth)
{
    QPen pen(data.Look.LineColor, std::max(1, penWidth), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Limits how far a sharp corner may reach beyond its point, so narrow pointers and spikes do
    // not grow long needles with wide lines.
    pen.setMiterLimit(4.0);
    painter.setPen(pen);
    if (Filled(data.Look))
        painter.setBrush(QBrush(data.Look.BalloonColor, Qt::SolidPattern));
    else
        painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

bool DrawBalloon(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area)
{
    switch (data.Shape.Type) {
    case btTalk: return DrawTalkBalloon(painter, data, layout, area);
    case btThink: return DrawThinkBalloon(painter, data, layout, area);
    case btScreem: return DrawScreamBalloon(painter, data, layout, area);
    case btText: return DrawTextFrame(painter, data, layout, area);
    }
    return true;
}

QPainterPath TalkOutlinePath(const TBalloonShape& s, const QRect& area)
{
    const int lw = s.LineWidth;
    // A one-pixel line leaves the origin in place; a line of 3 moves it by 2. The tail points get
    // the same shift below, so pointer and body stay together.
    const QPoint o(area.left() + lw - 1, area.top() + lw - 1);
    const QRectF body = PixelBox(TalkBodyBox(s, o));
    QPainterPath path;
    const double radius = std::max(0, s.CornerDegree) / 2.0;
    path.addRoundedRect(body, radius, radius);
    const TTailPoints t = ComputeTail(s, area.height());
    if (!t.Valid)
        return path;
    const QPointF b1 = PixelPoint(t.Base1 + o, area);
    const QPointF b2 = PixelPoint(t.Base2 + o, area);
    const QPointF tip = PixelPoint(t.Tip + o, area);
    // The pointer's base reaches into the body past the corner rounding, so the joined
    // outline has no seam where the base meets the curve.
    QPointF in;
    double room;
    // The inward direction is away from the pointer's side. The default serves the bottom
    // directions, since bfNone has already returned through Valid.
    switch (s.Focus) {
    case bfLeft: in = {1, 0}; room = body.width() / 2; break;
    case bfRight: in = {-1, 0}; room = body.width() / 2; break;
    case bfTopLeft: case bfTop: case bfTopRight: in = {0, 1}; room = body.height() / 2; break;
    default: in = {0, -1}; room = body.height() / 2; break;
    }
    // With the default corner of 60 and a line of 1 this is 30 + 1 + 2 = 33, cut to half the body
    // so the base cannot come out on the far side.
    const double depth = std::max(0.0, std::min(radius + lw + 2.0, room));
    QPainterPath pointer;
    pointer.moveTo(tip);
    pointer.lineTo(b1);
    pointer.lineTo(b1 + in * depth);
    pointer.lineTo(b2 + in * depth);
    pointer.lineTo(b2);
    pointer.closeSubpath();
    // Uniting the two shapes removes the edge between them; drawn separately, the line would cut
    // the pointer off from the body.
    return path.united(pointer).simplified();
}

bool DrawTalkBalloon(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area)
{
    if (!data.Look.BorderVisible)
        return true;
    painter.drawPath(TalkOutlinePath(data.Shape, area));
    const int lw = data.Shape.LineWidth;
    // Only the origin moves, by the same amount as the body, so the text follows the outline while
    // the size used for placing it stays the same.
    const QRect moved(area.left() + lw - 1, area.top() + lw - 1, area.width(), area.height());
    return DrawBalloonText(painter, data, layout, moved);
}

void DrawThoughtBubbles(QPainter& painter, const TBalloonData& data, const QRect& area)
{
    const TThoughtBubbles b = ComputeThoughtBubbles(data.Shape, area.topLeft(), area.height());
    if (!b.Valid)
        return;
    painter.drawEllipse(PixelBox(b.Large));
    painter.drawEllipse(PixelBox(b.Small));
}

bool DrawThinkBalloon(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area)
{
    painter.drawEllipse(PixelBox(ThinkBodyBox(data.Shape, area.topLeft())));
    DrawThoughtBubbles(painter, data, area);
    return DrawBalloonText(painter, data, layout, area);
}

bool DrawScreamBalloon(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area)
{
    // Starts from the current pen so that its width and join are kept; only colour and style are
    // set.
    QPen pen = painter.pen();
    pen.setColor(data.Look.LineColor);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    const QPolygon points = StressPolygon(area, data.Shape.Fs());
    QPolygonF outline;
    for (const QPoint& p : points)
        outline << PixelPoint(p, area);
    painter.drawPolygon(outline);
    return DrawBalloonText(painter, data, layout, area);
}

bool TextFrameVisible(const TBalloonLook& look)
{
    // With neither colour chosen the frame shows only when the object is neither drawn into a
    // photo nor printed. Either colour makes it visible everywhere.
    return (!look.PaintLock || look.ColorSet || look.LineColorSet)
        && (!look.Printing || look.LineColorSet || look.ColorSet);
}

bool DrawTextFrame(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area)
{
    const TBalloonLook& look = data.Look;
    if (TextFrameVisible(look)) {
        // The dotted case turns antialiasing off and the brush may change, so the state is
        // restored before the text is drawn.
        painter.save();
        QPen pen = painter.pen();
        pen.setColor(look.LineColor);
        pen.setWidth(std::max(1, data.Shape.LineWidth));
        pen.setJoinStyle(Qt::MiterJoin);
        bool dotted = false;
        if (!Filled(look)) {
            dotted = !look.LineColorSet;
            painter.setBrush(Qt::NoBrush);
        } else {
            // A filled frame without a chosen line colour has no outline in a saved photo, but
            // keeps the dotted one otherwise.
            if (!look.LineColorSet && look.PaintLock)
                pen.setStyle(Qt::NoPen);
            else
                dotted = !look.LineColorSet;
            painter.setBrush(QBrush(look.BalloonColor, Qt::SolidPattern));
        }
        if (dotted) {
            // The editing aid: a crisp one-pixel dotted line.
            pen.setStyle(Qt::DotLine);
            pen.setWidth(1);
            painter.setRenderHint(QPainter::Antialiasing, false);
        } else if (pen.style() != Qt::NoPen) {
            pen.setStyle(Qt::SolidLine);
        }
        painter.setPen(pen);
        const QRectF box = PixelBox(TextFrameBox(data.Shape, area.topLeft()));
        // Without antialiasing the line needs whole coordinates: 0.5 to 9.5 becomes 0 to 9, which
        // names the first and last pixel.
        if (dotted)
            painter.drawRect(box.adjusted(-0.5, -0.5, -0.5, -0.5));
        else if (pen.style() == Qt::NoPen)
            painter.drawRect(box.adjusted(-0.5, -0.5, 0.5, 0.5)); // the fill alone covers whole pixels
        else
            painter.drawRect(box);
        painter.restore();
    }
    return DrawBalloonText(painter, data, layout, area);
}

namespace {

// Drawn at the smallest size tried when nothing fits, so the text stays inside its box.
int DrawnPointSize(int fontSize) { return fontSize > 0 ? fontSize : 2; }

// Marks the layout as busy for one scope and clears it on every way out, exceptions included. It
// always resets to false, so create it only after checking that the flag was clear. A copy would
// clear the flag too early, hence none is allowed.
class TBusyGuard {
public:
    explicit TBusyGuard(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TBusyGuard() { FFlag = false; }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    bool& FFlag;
};

} // namespace

double ShownScaleOf(const TBalloonShape& shape)
{
    const double k = shape.ScalePerc;
    // Zero, negative, infinite and NaN scales count as 1, so callers can divide by the result.
    return k > 0.0 && std::isfinite(k) ? k : 1.0;
}

TBalloonShape ShownShapeOf(const TBalloonShape& shape)
{
    const double k = ShownScaleOf(shape);
    if (k == 1.0)
        return shape;
    QRect unused;
    const QSize size(shape.Width, shape.Height);
    // A scale of 2.5 gives factors of 0.4. ScalePerc is not changed by the call, so it is reset
    // below; otherwise the result would be scaled down again if passed back in.
    TBalloonShape shown = ScaleShapeForOutput(shape, QPoint(), size, 1.0 / k, 1.0 / k, size, unused);
    shown.ScalePerc = 1.0;
    return shown;
}

TFontFit ShownTextFit(const TBalloonShape& shape, const TBalloonLook& look)
{
    const QSize box = DrawTextBox(ShownShapeOf(shape), look.RotateType);
    return FindFontSize(look.Text, look.Font, box.width(), box.height());
}

QFont DrawnBalloonFont(const QFont& base, int pointSize, double shownScale)
{
    QFont font = BalloonFontAt(base, pointSize);
    // Scales the rounded pixel size of the shown font, not the point size: 12 points are 16
    // pixels, and at scale 2.5 the drawn font has 40.
    if (shownScale != 1.0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * shownScale))));
    return font;
}

bool DrawBalloonText(QPainter& painter, const TBalloonData& data, TTextLayout& layout, const QRect& area)
{
    // A call that arrives while the same layout is being drawn must not touch the half-written
    // cache, so it gives up.
    if (layout.Busy)
        return false;
    const TBalloonLook& look = data.Look;
    if (look.MouseIsDown)
        return true;
    TBusyGuard guard(layout.Busy);

    const TBalloonShape& s = data.Shape;
    const TRotateType rotate = look.RotateType;
    const QSize box = DrawTextBox(s, rotate);
    const int p = box.width(), q = box.height();

    // The type, pointer strips and ScalePerc are not compared although the layout depends on them,
    // so code that changes one of those must set Dirty.
    const bool stale = layout.Width != s.Width || layout.Height != s.Height || layout.Text != look.Text
        || layout.RotateType != rotate || layout.Font != look.Font || layout.Dirty;
    const bool relayout = stale || rotate != rtNone;
    // Drawn larger or smaller than shown (into a saved photo): the text is laid out as the
    // window shows it, the same lines at the same size against the object, and scaled.
    const double k = ShownScaleOf(s);
    if (relayout) {
        TFontFit fit = k == 1.0 ? FindFontSize(look.Text, look.Font, p, q) : ShownTextFit(s, look);
        if (k != 1.0) {
            const QFontMetrics scaled(DrawnBalloonFont(look.Font, DrawnPointSize(fit.FontSize), k));
            // Font heights are rounded, so the block is measured again with the scaled font
            // instead of multiplying by k. When nothing fits it takes the box height, as
            // FindFontSize does.
            fit.TotalHeight = fit.FontSize > 0 ? int(fit.Lines.size()) * scaled.height() : q;
        }
        layout.FontSize = fit.FontSize;
        layout.TotalHeight = fit.TotalHeight;
        // Counted before the list is cut, so the line step below still divides the height by the
        // full number of lines.
        layout.LineCount = static_cast<int>(fit.Lines.size());
        if (fit.Lines.size() > MaxLayoutLines)
            fit.Lines.resize(MaxLayoutLines);
        layout.Lines = fit.Lines;
        layout.Positions.clear();
    }
    layout.Width = s.Width;
    layout.Height = s.Height;
    layout.Text = look.Text;
    layout.Font = look.Font;
    layout.RotateType = rotate;

    const QFont font = DrawnBalloonFont(look.Font, DrawnPointSize(layout.FontSize), k);
    const QFontMetrics fm(font);
    const int lineCount = std::max(1, layout.LineCount);
    // When nothing fits, TotalHeight is the box height, which squeezes the lines together: 10
    // lines in a height of 60 are 6 apart.
    const int step = layout.TotalHeight / lineCount;
    const double fs = s.FocusSize;

    painter.save();
    painter.setFont(font);
    painter.setPen(look.FontColor);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    if (rotate == rtNone) {
        if (relayout || layout.Positions.size() != layout.Lines.size()) {
            layout.Positions.clear();
            // Centres the block on the body without its strip. With height 100, a top strip of 20
            // and text 40 high: 120 / 2 - 20 = 40, so the text runs from 40 to 80 around the
            // body's middle at 60.
            double v = Trunc(s.Height + s.FocusTop - s.FocusBottom) / 2 - layout.TotalHeight / 2;
            const double extra = s.Type == btThink ? 10.0 : 0.0;
            for (const QString& line : layout.Lines) {
                const int x = Trunc(p / 2 - fm.horizontalAdvance(line) / 2 + fs + s.FocusLeft + extra);
                layout.Positions << QPoint(x, Trunc(v));
                v += step;
            }
        }
        for (int i = 0; i < layout.Lines.size(); ++i) {
            // Cached positions are relative to the object, so the same layout can be drawn at
            // another origin.
            const QPoint at = layout.Positions.at(i) + area.topLeft();
            // Positions hold the top of a line while drawText expects the baseline, hence the
            // ascent.
            painter.drawText(QPointF(at.x(), at.y() + fm.ascent()), layout.Lines.at(i));
        }
    } else {
        // In a quarter turn the lines are stacked across the object's width instead of its height.
        const double sideTop = rotate == rt180 ? s.Height : s.Width;
        double u = Trunc(sideTop + s.FocusTop - s.FocusBottom - 5) / 2 - layout.TotalHeight / 2;
        for (const QString& line : layout.Lines) {
            const int o = p / 2 - fm.horizontalAdvance(line) / 2 + Trunc(fs + s.FocusLeft);
            QPointF at;
            double angle = 0;
            // The offset o runs along the line and u across the lines. At rt90 text reads upwards
            // and lines advance to the right; at rt180 it starts at the right and lines advance
            // upwards; otherwise it reads downwards and lines advance to the left.
            switch (rotate) {
            case rt90:
                at = QPointF(area.left() + Trunc(u), area.top() + Trunc(s.Height - o));
                angle = -90;
                break;
            case rt180:
                at = QPointF(Trunc(area.left() + area.width() - o), area.top() + area.height() - Trunc(u));
                angle = 180;
                break;
            default:
                at = QPointF(Trunc(area.left() + area.width() - u), area.top() + o);
                angle = 90;
                break;
            }
            painter.save();
            // Moving before rotating makes the line's start the pivot; the other order would swing
            // the position around the painter's origin.
            painter.translate(at);
            painter.rotate(angle);
            painter.drawText(QPointF(0, fm.ascent()), line);
            painter.restore();
            u += step - 1;
        }
    }
    painter.restore();
    layout.Dirty = false;
    // Readability is judged at the drawn size: 6 shown points at scale 2 count as 12.
    return layout.FontSize * k >= MinReadableFontSize;
}

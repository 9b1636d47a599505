/*
 * Builds photo objects, changes them by rule and draws them into a saved photo, all on plain
 * TPhotoObject data. The creators start from one common balloon object and pass it through the
 * ObjectRules setters, so bounds, pointer strip and flags change together. The order of those
 * calls matters, because several setters move or resize the bounds that later lines overwrite. An
 * imported picture stays unturned in Source; mirror, turns, black and white and the colour key are
 * worked out again when it is shown. For output, a TFlattenScale turns the stored shape into an
 * output shape, which both the drawing and the text check use.
 */
#include "document/PhotoObject.h"

#include "imaging/BitmapHelpers.h"
#include "objects/PictureRules.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The tip counts only when both pointers are free, so a leftover Tip on a directed pointer does
// not make two shapes differ.
bool SameShape(const TBalloonShape& a, const TBalloonShape& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.LineWidth == b.LineWidth
        && a.CornerDegree == b.CornerDegree && a.Type == b.Type && a.Focus == b.Focus && a.FocusSize == b.FocusSize
        && a.FocusLeft == b.FocusLeft && a.FocusTop == b.FocusTop && a.FocusRight == b.FocusRight
        && a.FocusBottom == b.FocusBottom && a.ScalePerc == b.ScalePerc && a.FreeTip == b.FreeTip
        && (!a.FreeTip || a.Tip == b.Tip);
}

bool SameLook(const TBalloonLook& a, const TBalloonLook& b)
{
    return a.BalloonColor == b.BalloonColor && a.LineColor == b.LineColor && a.ColorSet == b.ColorSet
        && a.LineColorSet == b.LineColorSet && a.BorderVisible == b.BorderVisible && a.MouseIsDown == b.MouseIsDown
        && a.PaintLock == b.PaintLock && a.Printing == b.Printing && a.RotateType == b.RotateType && a.Text == b.Text
        && a.Font == b.Font && a.FontColor == b.FontColor;
}

} // namespace

void TPhotoObject::SetBounds(const QRect& bounds)
{
    // The strip margins in Shape are not adjusted here; the rectangle is taken as the full bounds,
    // strip included. An inverted rectangle gives zero sides, not negative ones.
    Position = bounds.topLeft();
    Shape.Width = std::max(0, bounds.width());
    Shape.Height = std::max(0, bounds.height());
}

QImage TPhotoObject::OrientedSource() const
{
    // Without a mirror or turn the source is returned in its own format. Any other result is
    // RGB888, which the mirror and turn helpers are given.
    if (Source.isNull() || (!PictureMirrored && PictureTurns % 4 == 0))
        return Source;
    QImage picture = Source.convertToFormat(QImage::Format_RGB888);
    if (PictureMirrored)
        MirrorBitmap(picture);
    // The double remainder brings negative turns into 0 to 3: -1 gives 3, the same as one turn
    // back. Mirroring has to come before this, because FlipPicture computes its turns for that
    // order.
    switch (((PictureTurns % 4) + 4) % 4) {
    case 1: RotateBitmap90(picture); break;
    case 2: RotateBitmap180(picture); break;
    case 3: RotateBitmap270(picture); break;
    default: break;
    }
    return picture;
}

QImage TPhotoObject::Picture() const
{
    const QImage source = OrientedSource();
    if (source.isNull())
        return source;
    QImage shown;
    // Black and white wins when both flags are set. The pick position refers to the turned
    // picture, so the colour key has to run on the oriented source, not on Source.
    if (BlackWhite)
        ThresholdBlackWhite(source, TPixelPick{0, 0, Level}, shown);
    else if (Transparent)
        MakeColorTransparent(source, TPixelPick{PickX, PickY, Level}, shown);
    else
        shown = source;
    return shown;
}

bool SameObject(const TPhotoObject& a, const TPhotoObject& b)
{
    // Two pictures loaded separately from the same file have different cache keys and so count as
    // different, while copies sharing their pixels count as equal without a pixel comparison.
    return a.Id == b.Id && a.Kind == b.Kind && a.Position == b.Position && SameShape(a.Shape, b.Shape)
        && SameLook(a.Look, b.Look) && a.BalloonFocusVisible == b.BalloonFocusVisible
        && a.Transparent == b.Transparent && a.BlackWhite == b.BlackWhite && a.Sequence == b.Sequence
        && a.Source.cacheKey() == b.Source.cacheKey() && a.PictureFile == b.PictureFile && a.Level == b.Level
        && a.PickX == b.PickX && a.PickY == b.PickY && a.PictureMirrored == b.PictureMirrored
        && a.PictureTurns == b.PictureTurns;
}

TPhotoObject CreatedBalloonObject()
{
    TPhotoObject o;
    o.Shape = TBalloonShape();
    o.Shape.Width = 200;
    o.Shape.Height = 100;
    o.Shape.Focus = bfRight;
    ChangeFocus(o.Shape, o.Position, bfRight, true);
    o.Look.Font = QFont(QStringLiteral("Comic Sans MS"));
    o.Look.BorderVisible = true;
    o.Look.BalloonColor = Qt::white;
    o.Look.ColorSet = false;
    o.Look.LineColor = Qt::black;
    o.Look.LineColorSet = false;
    o.Transparent = true;
    return o;
}

TPhotoObject NewBalloonObject(TBalloonType type)
{
    TPhotoObject o = CreatedBalloonObject();
    o.Kind = okBalloon;
    // The right strip's 20 pixels remain in the margins while the width goes back to 200, so the
    // next layout takes them off. A talk balloon becomes 200 - 20 = 180 wide and gains a bottom
    // strip, 100 + 20 = 120 high.
    o.Shape.Width = 200;   // the window sizes it after creation; the strip stays recorded
    o.Shape.Height = 100;
    o.Shape.LineWidth = 1;
    ObjectRules::SetType(o, type);
    // A stress balloon or text field gets no pointer. Its strip is already gone after SetType, so
    // the second SetFocus has nothing left to remove.
    const TBalloonFocus focus = type == btTalk ? bfBottom : type == btThink ? bfBottomRight : bfNone;
    ObjectRules::SetFocus(o, focus);
    return o;
}

TPhotoObject NewPictureObject(const QImage& source, const QString& file)
{
    TPhotoObject o = CreatedBalloonObject();
    o.Kind = okPicture;
    o.Transparent = false;
    // Hiding the border shrinks the bounds and moves them by a pixel, and dropping the pointer
    // changes them again. Size and position are therefore set only after both calls.
    ObjectRules::SetBorderVisible(o, false);
    ObjectRules::SetFocus(o, bfNone);
    o.Source = source.isNull() ? QImage() : source.convertToFormat(QImage::Format_RGB888);
    o.PictureFile = file;
    o.Shape.Width = 200;
    o.Shape.Height = 200;
    // Needs Source and the 200 x 200 box to be in place. With a null source the box stays square.
    ObjectRules::FitToPicture(o);
    ObjectRules::SetTransparent(o, false);
    o.Position = QPoint();
    return o;
}

void ScaleShownLengths(TPhotoObject& o, double px, double py)
{
    // Lengths are cut, not rounded: a line of 1 at 2.5 becomes 2. Horizontal margins follow px and
    // vertical ones py, while pointer size, corner and line have one value each and take px.
    // Position is left alone.
    auto whole = [](double v) { return static_cast<int>(v); };
    o.Shape.Width = whole(o.Shape.Width * px);
    o.Shape.Height = whole(o.Shape.Height * py);
    o.Shape.FocusSize = std::trunc(o.Shape.FocusSize * px);
    o.Shape.FocusLeft = std::trunc(o.Shape.FocusLeft * px);
    o.Shape.FocusRight = std::trunc(o.Shape.FocusRight * px);
    o.Shape.FocusTop = std::trunc(o.Shape.FocusTop * py);
    o.Shape.FocusBottom = std::trunc(o.Shape.FocusBottom * py);
    o.Shape.CornerDegree = whole(o.Shape.CornerDegree * px);
    // A photo shown enlarged has px below 1, which would cut a thin line to 0; it stays at least
    // 1.
    o.Shape.LineWidth = std::max(1, whole(o.Shape.LineWidth * px));
}

TPhotoObject InsertedPictureObject(const QImage& decoded, const QString& file, QSize shownSize, QSize photoSize)
{
    return InsertedPictureObject(decoded, decoded.size(), file, shownSize, photoSize);
}

TPhotoObject InsertedPictureObject(const QImage& decoded, QSize fileSize, const QString& file, QSize shownSize,
                                   QSize photoSize)
{
    // An unknown shown size means the photo counts as shown at scale 1.
    if (shownSize.isEmpty())
        shownSize = photoSize;
    if (fileSize.isEmpty())
        fileSize = decoded.size();
    const QSize stored = decoded.isNull() ? QSize() : InsertedPictureSize(fileSize, shownSize, photoSize);
    // Leaving here on an empty photo also protects the divisions below: past this point shownSize
    // is not empty, since an empty one was replaced by photoSize.
    if (stored.isEmpty() || photoSize.isEmpty()) {
        TPhotoObject none = NewPictureObject(QImage(), file);
        return none;
    }
    const double px = double(photoSize.width()) / shownSize.width();
    const double py = double(photoSize.height()) / shownSize.height();
    TPhotoObject o = NewPictureObject(decoded.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), file);
    o.Shape.LineWidth = std::max(1, static_cast<int>(o.Shape.LineWidth * px));
    // The square made by NewPictureObject was in shown pixels, so it is set again in photo pixels
    // before fitting. A photo 4000 wide shown 1000 wide has px 4 and starts with a width of 800.
    o.Shape.Width = static_cast<int>(200 * px);
    o.Shape.Height = static_cast<int>(200 * py);
    ObjectRules::FitToPicture(o);
    o.Position = QPoint();
    return o;
}

namespace ObjectRules {

void SetFocus(TPhotoObject& o, TBalloonFocus focus)
{
    // A direction (or none) replaces a dragged pointer.
    o.Shape.FreeTip = false;
    // Cleared before the new layout, which is why SetFocusSize saves both values before it calls
    // this method.
    o.Shape.Tip = QPoint();
    ChangeFocus(o.Shape, o.Position, focus, false);
    o.Shape.Width = std::max(0, o.Shape.Width);
    o.Shape.Height = std::max(0, o.Shape.Height);
}

void SetFocusSize(TPhotoObject& o, double size)
{
    // Infinite and NaN sizes are ignored; a negative one becomes 0 below. The comparison is with
    // the stored whole size, so 20.7 on a size of 20 passes but is cut to 20 again.
    if (size == o.Shape.FocusSize || !std::isfinite(size))
        return;
    // The strip of the old size is removed by its margins, then laid out at the new size.
    o.Shape.FocusSize = std::trunc(std::max(0.0, size));
    const bool free = o.Shape.FreeTip;
    const QPoint tip = o.Shape.Tip;
    SetFocus(o, o.Shape.Focus);
    // A dragged pointer keeps its point and takes the new width.
    o.Shape.FreeTip = free && o.Shape.Type != btText;
    o.Shape.Tip = o.Shape.FreeTip ? tip : QPoint();
}

void SetFreeTip(TPhotoObject& o, QPoint tip)
{
    // Pictures, stress balloons and text fields are left unchanged.
    if (o.Kind != okBalloon || (o.Shape.Type != btTalk && o.Shape.Type != btThink))
        return;
    // The strip of a directed pointer goes; the body stays where it is.
    if (o.Shape.Focus != bfNone)
        ChangeFocus(o.Shape, o.Position, bfNone, false);
    o.BalloonFocusVisible = true;
    o.Shape.FreeTip = true;
    // Tip is stored relative to Position. It is worked out after the strip is removed, because
    // taking away a left or top strip moves the top-left corner of the bounds.
    o.Shape.Tip = TipOutsideBody(o.Shape, tip - o.Position);
}

void SetFocusVisible(TPhotoObject& o, bool on)
{
    if (on == o.BalloonFocusVisible)
        return;
    // Switching the pointer on again does not bring back its former direction; the caller has to
    // set one with SetFocus.
    o.BalloonFocusVisible = on;
    SetFocus(o, bfNone);
}

void SetType(TPhotoObject& o, TBalloonType type)
{
    if (type == o.Shape.Type)
        return;
    // Set before the calls below, because SetFocusSize looks at the new type to decide whether a
    // dragged tip may stay.
    o.Shape.Type = type;
    if (type == btScreem)
        SetFocus(o, bfNone);
    if (type == btText)
        SetFocusSize(o, 0.0);
}

void SetBalloonColor(TPhotoObject& o, const QColor& color)
{
    o.Look.BalloonColor = color;
    o.Look.ColorSet = true;
}

void SetLineColor(TPhotoObject& o, const QColor& color)
{
    o.Look.LineColorSet = true;
    o.Look.LineColor = color;
}

void SetTransparent(TPhotoObject& o, bool on)
{
    o.Transparent = on;
    // ColorSet is kept opposite to Transparent. Code that restores the two flags separately has to
    // assign them directly.
    o.Look.ColorSet = !on;
}

void SetBlackWhite(TPhotoObject& o, bool on)
{
    // Switching black and white off does not switch the colour key back on.
    o.BlackWhite = on;
    if (on)
        SetTransparent(o, false); // the two modes exclude each other
}

void SetBorderVisible(TPhotoObject& o, bool on)
{
    if (on == o.Look.BorderVisible)
        return;
    o.Look.BorderVisible = on;
    // The content keeps its place while the frame around it comes or goes: 200 x 100 at (0, 0)
    // without its border is 198 x 98 at (1, 1). The early return above keeps repeated calls from
    // shrinking it further.
    const QRect g = o.Bounds();
    if (on)
        o.SetBounds(QRect(g.x() - 1, g.y() - 1, g.width() + 2, g.height() + 2));
    else
        o.SetBounds(QRect(g.x() + 1, g.y() + 1, std::max(0, g.width() - 2), std::max(0, g.height() - 2)));
}

void SetRotateType(TPhotoObject& o, TRotateType type)
{
    const auto quarter = [](TRotateType t) { return t == rt90 || t == rt270; };
    // The swap of the old turn is undone before the new one is applied. From rt90 to rt270 the
    // sides swap twice and stay as they were; from no turn to rt90, 200 x 100 becomes 100 x 200.
    if (quarter(o.Look.RotateType))
        std::swap(o.Shape.Width, o.Shape.Height);
    o.Look.RotateType = type;
    if (quarter(type))
        std::swap(o.Shape.Width, o.Shape.Height);
}

void FlipPicture(TPhotoObject& o, char axis)
{
    // Shown = turns(mirror(source)). A mirror after that is turns reversed after a mirror
    // more; an upside-down flip is a mirror and a half turn.
    const int t = ((o.PictureTurns % 4) + 4) % 4;
    if (axis == 'H') {
        o.PictureMirrored = !o.PictureMirrored;
        // One quarter turn becomes three, and none or two stay as they are.
        o.PictureTurns = (4 - t) % 4;
    } else if (axis == 'V') {
        o.PictureMirrored = !o.PictureMirrored;
        // The extra half turn is added here: no turn becomes 2, while 1 stays 1 and 3 stays 3. Any
        // other axis letter changes nothing.
        o.PictureTurns = (6 - t) % 4;
    }
}

void RotatePicture90(TPhotoObject& o)
{
    // The stored turns are brought into 0 to 3 first, so the count wraps from 3 to 0 and a
    // negative value is repaired.
    o.PictureTurns = (((o.PictureTurns % 4) + 4) % 4 + 1) % 4;
    o.SetBounds(QuarterTurnBounds(o.Bounds()));
}

void FitToPicture(TPhotoObject& o)
{
    // The turned picture is measured, so after a quarter turn its swapped sides set the aspect.
    // Without a picture the bounds stay.
    const QImage shown = o.OrientedSource();
    if (shown.isNull())
        return;
    const QSize size = FitSizeToPicture(QSize(o.Shape.Width, o.Shape.Height), shown.size());
    o.Shape.Width = size.width();
    o.Shape.Height = size.height();
}

} // namespace ObjectRules

TFlattenScale FlattenScaleFor(QSize photoSize, QSize outputSize, double photoPerShown)
{
    TFlattenScale s;
    // Zero, negative and non-finite ratios fall back to 1, as do the factors of a photo without
    // width or height. A 4000 x 3000 photo saved at 2000 x 1500 gives 0.5 for both.
    s.PhotoPerShown = photoPerShown > 0.0 && std::isfinite(photoPerShown) ? photoPerShown : 1.0;
    s.Fx = photoSize.width() > 0 ? double(outputSize.width()) / photoSize.width() : 1.0;
    s.Fy = photoSize.height() > 0 ? double(outputSize.height()) / photoSize.height() : 1.0;
    s.OutputSize = outputSize;
    return s;
}

TBalloonShape OutputShapeOf(const TPhotoObject& o, const TFlattenScale& scale, QRect& area)
{
    TBalloonShape s = ScaleShapeForOutput(o.Shape, o.Position, QSize(o.Shape.Width, o.Shape.Height), scale.Fx,
                                          scale.Fy, scale.OutputSize, area);
    // The scale against the screen: above 1 while the object is drawn larger than shown.
    s.ScalePerc = std::max(scale.Fx, scale.Fy) * scale.PhotoPerShown;
    return s;
}

void DrawObjectForOutput(QPainter& output, const TPhotoObject& o, const TFlattenScale& scale)
{
    QRect area;
    const TBalloonShape shape = OutputShapeOf(o, scale, area);
    output.save();
    if (o.Kind == okBalloon) {
        TBalloonData data;
        data.Shape = shape;
        // The look is copied, so the view flags changed below do not reach the object.
        data.Look = o.Look;
        data.Look.PaintLock = true; // what a saved photo shows: no editing aids
        data.Look.MouseIsDown = false;
        data.Look.Printing = false;
        TTextLayout layout;
        // The outline at the output's scale, as wide against the photo as the window shows it.
        PrepareBalloonPainter(output, data, shape.LineWidth);
        DrawBalloon(output, data, layout, area);
    } else {
        // As a picture object draws itself into a saved photo: the picture stretched inside
        // the one-pixel border, the border in the line colour.
        const int b = o.Look.BorderVisible ? 1 : 0;
        // An area too small for its border leaves inner empty; the picture is then skipped and the
        // border is still drawn.
        const QRect inner(area.x() + b, area.y() + b, area.width() - 2 * b, area.height() - 2 * b);
        const QImage picture = o.Picture();
        if (!picture.isNull() && !inner.isEmpty()) {
            output.setRenderHint(QPainter::SmoothPixmapTransform, true);
            output.drawImage(inner, DrawnPicture(picture, o.DrawnTransparent()));
        }
        if (b) {
            output.setRenderHint(QPainter::Antialiasing, true);
            output.setBrush(Qt::NoBrush);
            output.setPen(QPen(o.Look.LineColor, std::clamp(shape.LineWidth, 1, 2), Qt::SolidLine, Qt::SquareCap,
                               Qt::MiterJoin));
            // The half-pixel inset puts the pen's centre on pixel centres, so a line one pixel
            // wide covers exactly the outermost pixels of the area.
            output.drawRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    output.restore();
}

bool TextFitsForOutput(const TPhotoObject& o, const TFlattenScale& scale)
{
    if (o.Kind != okBalloon)
        return true;
    // Measured as it is drawn: the text as the window shows it, scaled to the output.
    QRect area;
    const TBalloonShape output = OutputShapeOf(o, scale, area);
    const QSize box = FitTextBox(ShownShapeOf(output));
    const TFontFit fit = FindFontSize(o.Look.Text, o.Look.Font, box.width(), box.height());
    // The size found at the shown scale is converted to output pixels before it is compared with
    // the limit. A size of 0 counts as text that does not fit.
    return fit.FontSize > 0 && fit.FontSize * ShownScaleOf(output) >= MinReadableFontSize;
}

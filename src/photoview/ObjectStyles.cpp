/*
 * Turns an object's look into a style kept per kind, and puts a kept style on another object.
 * Remember goes through StyleOf to the settings, and ApplyRemembered comes back from them. Line
 * widths are divided by the photo's scale on the way in and multiplied by it on the way out.
 */
#include "photoview/ObjectStyles.h"

#include <QFont>

#include <algorithm>
#include <cmath>

namespace ObjectStyles {

namespace {

// A zero, negative, infinite or NaN scale counts as 1, which keeps the divisions and products
// below usable.
double Scale(double photoPerShown) { return photoPerShown > 0.0 && std::isfinite(photoPerShown) ? photoPerShown : 1.0; }

} // namespace

VimoSettings::TStyleKind KindOf(const TPhotoObject& o)
{
    if (o.Kind == okPicture)
        return VimoSettings::skPicture;
    return o.Shape.Type == btText ? VimoSettings::skText : VimoSettings::skBalloon;
}

VimoSettings::TObjectStyle StyleOf(const TPhotoObject& o, double photoPerShown)
{
    VimoSettings::TObjectStyle s;
    s.Transparent = o.Transparent;
    s.Fill = o.Look.BalloonColor;
    s.Line = o.Look.LineColor;
    s.LineColorSet = o.Look.LineColorSet;
    // One photo pixel at 3 per shown pixel rounds to 0 and is raised to 1.
    s.LineWidth = std::clamp(int(std::lround(o.Shape.LineWidth / Scale(photoPerShown))), 1, MaxShownLineWidth);
    s.Border = o.Look.BorderVisible;
    s.FontColor = o.Look.FontColor;
    if (o.Kind == okBalloon)
        s.Font = o.Look.Font.toString();
    return s;
}

void Remember(const TPhotoObject& o, double photoPerShown)
{
    const VimoSettings::TStyleKind kind = KindOf(o);
    const VimoSettings::TObjectStyle style = StyleOf(o, photoPerShown);
    if (VimoSettings::ObjectStyle(kind) != style)
        VimoSettings::SetObjectStyle(kind, style);
}

void ApplyRemembered(TPhotoObject& o, double photoPerShown)
{
    const std::optional<VimoSettings::TObjectStyle> kept = VimoSettings::ObjectStyle(KindOf(o));
    if (!kept)
        return;
    const VimoSettings::TObjectStyle& s = *kept;
    o.Look.LineColor = s.Line;
    o.Look.LineColorSet = s.LineColorSet;
    if (o.Kind == okPicture) {
        ObjectRules::SetBorderVisible(o, s.Border);
        ObjectRules::SetTransparent(o, s.Transparent);
        return;
    }
    o.Look.BalloonColor = s.Fill;
    ObjectRules::SetTransparent(o, s.Transparent);
    o.Shape.LineWidth = std::max(1, int(std::lround(std::min(s.LineWidth, MaxShownLineWidth) * Scale(photoPerShown))));
    o.Look.FontColor = s.FontColor;
    // Parsed into a copy, so a kept string that is no font leaves the object's own font.
    QFont font = o.Look.Font;
    if (!s.Font.isEmpty() && font.fromString(s.Font))
        o.Look.Font = font;
}

} // namespace ObjectStyles

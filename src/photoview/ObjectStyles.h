#pragma once
// The look new objects take: that of the last object of their kind (balloon, text field,
// picture) the user changed in the properties window, kept in Vimo.ini, so the balloons of a
// dialogue look alike without restyling each. Nothing kept: the object keeps its defaults.
#include "common/VimoSettings.h"
#include "document/PhotoObject.h"

namespace ObjectStyles {

VimoSettings::TStyleKind KindOf(const TPhotoObject& o);
// The object's look, its line in shown pixels for a photo shown at PhotoPerShown.
VimoSettings::TObjectStyle StyleOf(const TPhotoObject& o, double photoPerShown);
// Keeps the object's look for its kind (written only when it differs from the one kept).
void Remember(const TPhotoObject& o, double photoPerShown);
// Gives a new object the look kept for its kind.
void ApplyRemembered(TPhotoObject& o, double photoPerShown);

} // namespace ObjectStyles

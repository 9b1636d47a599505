#pragma once
// The card's own texts, shown in place of a photo that cannot be shown.
#include "common/ResourceText.h"

namespace CanvasText {
inline QString LoadError() { return Res::Text("CardError"); }
inline QString TooLarge() { return Res::Text("CardTooLarge"); }
inline QString CannotOpenHint(const QString& name) { return Res::FormatText("CardCannotOpen", name); }
inline QString TooLargeHint(const QString& name) { return Res::FormatText("CardTooLargeToEdit", name); }
} // namespace CanvasText

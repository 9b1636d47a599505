#pragma once
// The card's own texts, shown in place of a photo that cannot be shown.
#include <QString>

namespace CanvasText {
inline QString LoadError() { return QStringLiteral("ERROR"); }
inline QString TooLarge() { return QStringLiteral("Too large"); }
inline QString CannotOpenHint() { return QStringLiteral(" can not be opened"); }
inline QString TooLargeHint() { return QStringLiteral(" too large to edit"); }
} // namespace CanvasText

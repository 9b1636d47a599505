#pragma once
// Texts of the editor's slideshow windows: the editor's string table, whichever table is
// installed (the slideshow library is also built into the player and the screensaver, whose
// tables do not hold them). Texts every program shares come from Res::Text.
#include "common/ResourceText.h"

#include <QString>

namespace SlideshowTexts {

inline QString EditorText(const char* id)
{
    return Res::EditorStringTable().value(QString::fromLatin1(id));
}
inline QString EditorFormat(const char* id, const QString& arg)
{
    return Res::Format(EditorText(id), arg);
}

} // namespace SlideshowTexts

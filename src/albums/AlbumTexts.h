#pragma once
// Texts the album storage shows: the editor's string table, whichever table is installed.
#include "common/ResourceText.h"

#include <QString>

namespace AlbumTexts {

inline QString EditorText(const char* id)
{
    return Res::EditorStringTable().value(QString::fromLatin1(id));
}

inline QString ImportingPhotos()
{
    return EditorText("ImportingPhotos");
}
inline QString OverwriteQuestion(const QString& photo)
{
    return Res::Format(EditorText("PhotoExistsOverwrite"), photo);
}
inline QString ImportedCount(int count)
{
    return Res::Format(EditorText("PhotosImported"), QString::number(count));
}
// Captions of the platform's own boxes.
inline QString ConfirmCaption()
{
    return Res::Text("Confirm");
}
inline QString ErrorCaption()
{
    return Res::Text("Error");
}

} // namespace AlbumTexts

/*
 * Fetches the messages of a photo import by name from the editor's string table and fills in their
 * values. The table is asked anew at each call, so no text is held here.
 */
#pragma once
// Texts the album storage shows: the editor's string table, whichever table is installed.
#include "common/ResourceText.h"

#include <QString>
#include <QStringList>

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
    // The number goes in as plain digits without group separators, so 1200 stays "1200".
    return Res::Format(EditorText("PhotosImported"), QString::number(count));
}
inline QString NothingImported()
{
    return EditorText("NoPhotosImported");
}
inline QString NotImportedBecause(int count, const QString& reason)
{
    // This text takes two values, passed as a list in this order: the count, then the reason.
    return Res::Format(EditorText("PhotosNotImported"), QStringList { QString::number(count), reason });
}
inline QString AndMore(int count)
{
    return Res::Format(EditorText("AndMorePhotos"), QString::number(count));
}
inline QString ImportCancelled()
{
    return EditorText("ImportCancelled");
}
// Why a photo was not imported.
inline QString ReasonUnreadable()
{
    return EditorText("ImportReasonUnreadable");
}
inline QString ReasonAlbumGone(const QString& folder)
{
    // The one reason here that carries a value: the folder is put into the sentence.
    return Res::Format(EditorText("ImportReasonAlbumGone"), folder);
}
inline QString ReasonReadOnly()
{
    return EditorText("ImportReasonReadOnly");
}
inline QString ReasonNoRoom()
{
    return EditorText("ImportReasonNoRoom");
}
inline QString ReasonNotWritten()
{
    return EditorText("ImportReasonNotWritten");
}
inline QString ReasonDamaged()
{
    return EditorText("ImportReasonDamaged");
}
inline QString ReasonTooLarge()
{
    return EditorText("ImportReasonTooLarge");
}
// Captions of the platform's own boxes.
inline QString ConfirmCaption()
{
    // The captions come from Res::Text, not from the table EditorText reads.
    return Res::Text("Confirm");
}
inline QString ErrorCaption()
{
    return Res::Text("Error");
}

} // namespace AlbumTexts

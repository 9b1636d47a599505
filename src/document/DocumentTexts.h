/*
 * Undo names are looked up by key through Res::Text at each call, while the error texts are fixed
 * English literals. TPhotoDocument copies a name into its step, which hands it to QUndoCommand as
 * the command's text, and puts errors into FLastError.
 */
#pragma once
// The names of the undo steps (shown after "Undo" and "Redo") and the document's errors.
#include "common/ResourceText.h"

#include <QString>

namespace DocumentText {
inline QString AddObject() { return Res::Text("UndoAddObject"); }
inline QString DeleteObject() { return Res::Text("UndoDeleteObject"); }
// Also names a SetObjectBounds call that leaves the size alone. Merged steps keep the first one's
// name, since Absorb takes over only the After list.
inline QString MoveObject() { return Res::Text("UndoMoveObject"); }
inline QString ResizeObject() { return Res::Text("UndoResizeObject"); }
inline QString SendToBack() { return Res::Text("UndoSendToBack"); }
inline QString BringToFront() { return Res::Text("UndoBringToFront"); }
inline QString ChangeObject() { return Res::Text("UndoChangeObject"); }
inline QString TurnPhoto() { return Res::Text("UndoTurnPhoto"); }
inline QString FlipPhoto() { return Res::Text("UndoFlipPhoto"); }
inline QString BlackWhite() { return Res::Text("UndoBlackWhite"); }
inline QString ResizePhoto() { return Res::Text("UndoResizePhoto"); }
inline QString BackgroundColor() { return Res::Text("UndoBackgroundColor"); }
inline QString NewPhoto() { return Res::Text("UndoNewPhoto"); }

inline QString NoPhoto() { return QStringLiteral("There is no photo"); }
inline QString NoSuchObject() { return QStringLiteral("There is no such object on the photo"); }
inline QString NeedsSize() { return QStringLiteral("A photo needs a width and a height"); }
inline QString TooLarge(int w, int h) { return QStringLiteral("A %1 x %2 photo is too large").arg(w).arg(h); }
inline QString NoMemory(int w, int h)
{
    return QStringLiteral("Not enough memory for a %1 x %2 photo").arg(w).arg(h);
}
inline QString NoMemoryToTurn(int w, int h)
{
    // ApplyTurn must put FPhoto back before calling this, because the size is read from it and it
    // is null during the turn.
    return QStringLiteral("Not enough memory to turn the %1 x %2 photo; the photo is unchanged").arg(w).arg(h);
}
inline QString BadTurn() { return QStringLiteral("A photo turns by 90, 180 or 270 degrees, or flips left to right (H) or upside down (V)"); }
inline QString BadThreshold() { return QStringLiteral("The threshold is 0 to 255"); }
inline QString CannotWriteFormat(const QString& name, const QString& formats)
{
    // Both texts go in with one arg call: chained calls would replace a "%2" inside a file name
    // such as "a%2.gif" with the formats.
    return QStringLiteral("%1 cannot be saved: photos are saved as %2").arg(name, formats);
}
inline QString Damaged() { return QStringLiteral("the file is damaged"); }
inline QString BadColor() { return QStringLiteral("Not a valid colour"); }
} // namespace DocumentText

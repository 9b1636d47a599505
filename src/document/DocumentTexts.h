#pragma once
// The names of the undo steps (shown after "Undo" and "Redo") and the document's errors.
#include <QString>

namespace DocumentText {
inline QString AddObject() { return QStringLiteral("Add object"); }
inline QString DeleteObject() { return QStringLiteral("Delete object"); }
inline QString MoveObject() { return QStringLiteral("Move object"); }
inline QString ResizeObject() { return QStringLiteral("Resize object"); }
inline QString SendToBack() { return QStringLiteral("Send to back"); }
inline QString BringToFront() { return QStringLiteral("Bring to front"); }
inline QString ChangeObject() { return QStringLiteral("Change object"); }
inline QString TurnPhoto() { return QStringLiteral("Turn photo"); }
inline QString FlipPhoto() { return QStringLiteral("Flip photo"); }
inline QString BlackWhite() { return QStringLiteral("Black and white"); }
inline QString ResizePhoto() { return QStringLiteral("Resize photo"); }
inline QString BackgroundColor() { return QStringLiteral("Background color"); }
inline QString NewPhoto() { return QStringLiteral("New photo"); }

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
    return QStringLiteral("Not enough memory to turn the %1 x %2 photo; the photo is unchanged").arg(w).arg(h);
}
inline QString BadTurn() { return QStringLiteral("A photo turns by 90, 180 or 270 degrees"); }
inline QString BadAxis() { return QStringLiteral("A photo flips left to right (H) or upside down (V)"); }
inline QString BadThreshold() { return QStringLiteral("The threshold is 0 to 255"); }
inline QString Damaged() { return QStringLiteral("the file is damaged"); }
inline QString BadColor() { return QStringLiteral("Not a valid colour"); }
} // namespace DocumentText

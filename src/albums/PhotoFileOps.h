#pragma once
// Changes the album windows make to photo files, without a window.
#include "objects/Turn.h"

#include <QString>
#include <QStringList>

// Turns one photo file. A bitmap is rewritten as a 24-bit bitmap in place; any other photo is
// written as a JPEG (quality 90) named like the photo with the extension ".jpg": a photo
// named ".jpg" (in any letter case) is replaced, one named ".jpeg" keeps its file and gains a
// turned ".jpg" beside it. Answers the file written, or empty with Error set.
QString TurnPhotoFile(const QString& path, TTurn turn, QString* error = nullptr);

// Deletes the files; answers those that could not be deleted.
QStringList DeletePhotoFiles(const QStringList& paths);

// The photo files of a folder in listing order (every entry whose name is taken for a photo).
QStringList ListPhotoFiles(const QString& folder);

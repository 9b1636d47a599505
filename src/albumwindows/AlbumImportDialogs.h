#pragma once
// The editor's user interface for an import into an album: progress window with Cancel,
// collision question, count message. The file work is ImportPhotos (albums/AlbumImport.h).
#include "albums/AlbumImport.h"

#include <QString>

// The editor's import: progress window with Cancel, the platform's confirmation box for
// collisions (unless Ask is given), the suite message with the count, or the report of what
// was not imported. Always true.
bool ImportPhotosIntoAlbum(const QString& selection, const QString& albumPath, TOverwriteQuestion ask = {});
// The parts of that interface, for callers that replace only some of them.
TImportUi DefaultImportUi();
TImportAnswer AskOverwriteInBox(const QString& photoName);

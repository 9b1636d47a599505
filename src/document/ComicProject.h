#pragma once
// A project file: one portable file with what is needed to go on editing a photo with objects
// on another machine, and a preview for people and file managers.
//
// Layout (all numbers little-endian):
//   "GLIMPRJ" 0x01                 8 bytes: the format and its version
//   records until the end, each:   tag (4 ASCII bytes), length (8 bytes), that many bytes
//     "PREV"  the preview: a JPEG of the photo with its objects drawn in, at most
//             PreviewSide pixels on its longer side; always the first record, so it starts
//             at byte 20
//     "FILE"  one file of a kept working state (document/ComicStore.h): name length (2 bytes),
//             the name (letters, digits, '.', '-', '_'), then its bytes. The files are
//             state.ini, photo.png (the unflattened photo), scene.ini (the objects) and the
//             scene's pictures.
// Unknown tags are skipped, so later versions can add records that older readers ignore.
// A project is outside data: the reader checks every length and name and reads the state
// with the store's reader, which refuses a damaged one with a reason.
#include "document/ComicStore.h"

#include <QByteArray>
#include <QString>

namespace ComicProject {

inline constexpr int PreviewSide = 512;
inline constexpr char Magic[] = "GLIMPRJ\x01";
inline constexpr char Extension[] = ".glimproj";
// Bytes of a project read at most (the photo is kept lossless).
inline constexpr qint64 MaxProjectBytes = qint64(2) << 30;

// Whether the file starts as a project does.
bool IsProjectFile(const QString& file);

// Writes the state and a preview rendered from it as File, through a temporary file renamed
// over it when complete. "" or why nothing was written. The preview also goes into the user's
// thumbnail cache ($XDG_CACHE_HOME/thumbnails/large, as the freedesktop thumbnail standard
// names it), so a file manager on this machine shows it without knowing the format.
QString Write(const QString& file, const TComicState& state);
// The cache file of that standard for File (large: 256 pixels).
QString ThumbnailPath(const QString& file);

// Reads a project: Found with State, or Damaged with Reason (None when the file is no project).
TComicLookup Read(const QString& file, TComicState& state, QString* reason = nullptr,
                  qint64 maxPixels = TComicStore::DefaultMaxPixels);

// The preview stored in the project (a JPEG's bytes); empty when there is none.
QByteArray Preview(const QString& file);

// The photo of the state with its objects drawn in, as a save of it would be.
QImage Render(const TComicState& state);

} // namespace ComicProject

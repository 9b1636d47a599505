#pragma once
// Scene files: objects placed on a photo from a settings-style text file, for rendering
// from the command line. One section per object in stacking order ([object1], [object2],
// ...; the list ends at the first section without a "type"). Positions and lengths are in
// the photo's own pixels. Keys:
//   type       talk | think | stress | text | picture
//   left, top, width, height   bounds, pointer strip included
//   focus      none | topleft | top | topright | left | right | bottomleft | bottom | bottomright
//   tipx, tipy the point of a dragged pointer (talk, think); left..height are then the body's
//   focussize, linewidth, corner   lengths (a balloon's line at most 12 shown pixels wide)
//   text       the text; "|" breaks the line
//   fill, line, fontcolor   #RRGGBB (fill makes the object filled)
//   border     1 | 0
//   rotate     0 | 90 | 180 | 270 (clockwise, text fields)
//   font, bold, italic
//   sequence   stacking order in a saved photo (default: the section's place)
//   pictures:  file (relative to the scene file's folder), transparent, level, pickx, picky
//              (a pixel of the picture file), blackwhite
// Missing keys keep the objects' defaults: the sizes a new object has on screen, so they
// depend on the scale the photo is shown at.
//
// Exact keys, written by WriteSceneObjects so that an object reads back as it was (each one
// overrides only its own property, after the keys above):
//   textcode   the text percent-encoded (UTF-8), line breaks and "|" included
//   fontspec   the font percent-encoded as QFont::toString() (size, weight, style, ...)
//   balloon    #RRGGBB the fill colour, also when unfilled; filled 1 | 0
//   linecolorset, focusvisible, transparent   1 | 0
//   focuslength, focusleft, focustop, focusright, focusbottom   the pointer and its strips
//   pictures:  kept 1 (the file is a lossless picture, PNG or BMP, taken as the object's own
//              picture at its size, not fitted to the photo), picturefile (percent-encoded:
//              the file it was once inserted from), mirrored 1 | 0, turns 0..3
#include "imaging/Codecs.h"
#include "document/PhotoObject.h"

#include <QList>
#include <QSize>
#include <QString>

// The photo a scene is read for: its own size and the size it is shown at (the same size
// when nobody looks at it).
struct TSceneTarget {
    QSize Photo;
    QSize Shown;
    qint64 MaxPixels = DefaultMaxPixels; // of each picture file
};

// Reads the scene's objects as document objects in photo pixels, in the file's order, each
// with the Sequence of its "sequence" key. Returns "" on success, otherwise a message naming
// the section and key; Objects is then empty.
QString ReadSceneObjects(const QString& sceneFile, const TSceneTarget& target, QList<TPhotoObject>& objects);

// Writes Objects, in their order, as a scene file with every property (the exact keys), each
// picture beside it as "<scene name>-picture<N>.png". Returns "" on success, otherwise why
// (nothing is left half-written under the scene's name).
QString WriteSceneObjects(const QString& sceneFile, const QList<TPhotoObject>& objects);

// A lossless picture file (PNG or BMP) read as it is, converted to Format: null when it cannot
// be read or holds more than MaxPixels pixels (the header is checked before any pixel is read).
QImage ReadKeptPicture(const QString& file, qint64 maxPixels, QImage::Format format = QImage::Format_RGB888);
// Writes Image as PNG through a file opened unbuffered, renamed into place when complete.
bool WriteKeptPicture(const QImage& image, const QString& file, QString* error = nullptr);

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
#include "document/PhotoObject.h"

#include <QList>
#include <QSize>
#include <QString>

// The photo a scene is read for: its own size and the size it is shown at (the same size
// when nobody looks at it).
struct TSceneTarget {
    QSize Photo;
    QSize Shown;
};

// Reads the scene's objects as document objects in photo pixels, in the file's order, each
// with the Sequence of its "sequence" key. Returns "" on success, otherwise a message naming
// the section and key; Objects is then empty.
QString ReadSceneObjects(const QString& sceneFile, const TSceneTarget& target, QList<TPhotoObject>& objects);

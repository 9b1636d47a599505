#pragma once
// An object on a photo as plain data: a balloon or text field, or an inserted picture, with
// its place and size in the photo's own pixels. The rules of the object setters work on this
// data, so the document, its undo steps and the saved photo need no window.
#include "objects/BalloonPainter.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

enum TObjectKind : int { okBalloon = 0, okPicture = 1 };

// The widest outline of a balloon or text field, in shown pixels.
inline constexpr int MaxShownLineWidth = 12;

struct TPhotoObject {
    int Id = 0;                    // given by the document; the same through undo and redo
    TObjectKind Kind = okBalloon;
    QPoint Position;               // top-left of the bounds
    TBalloonShape Shape;           // Width and Height are the bounds, pointer strip included
    TBalloonLook Look;             // MouseIsDown, PaintLock and Printing belong to views
    bool BalloonFocusVisible = true;
    bool Transparent = true;       // balloons: unfilled; pictures: the key colour is left out
    bool BlackWhite = false;       // pictures only
    int Sequence = 0;              // drawing order in a saved photo, 0 = bottom

    // Pictures: the picture as imported, and how it is shown.
    QImage Source;
    QString PictureFile;
    int Level = 25;                // colour distance of the key colour, threshold of black and white
    int PickX = 1;                 // the pixel (of the turned picture) whose colour becomes see-through
    int PickY = 1;
    bool PictureMirrored = false;  // mirrored left to right first,
    int PictureTurns = 0;          // then turned clockwise this many quarter turns

    QRect Bounds() const { return QRect(Position, QSize(Shape.Width, Shape.Height)); }
    void SetBounds(const QRect& bounds);

    // The picture turned and mirrored as shown; Picture() also applies black and white or the
    // colour key (which takes the bottom-left pixel's colour, left out when drawn).
    QImage OrientedSource() const;
    QImage Picture() const;
    // Whether the key colour is left out when drawn (black and white excludes it).
    bool DrawnTransparent() const { return Transparent && !BlackWhite; }
};

// Field by field; pictures compare by identity of their pixels (QImage::cacheKey).
bool SameObject(const TPhotoObject& a, const TPhotoObject& b);

// New objects as the photo windows make them, in display pixels at scale 1: a balloon of
// Type 200 x 100 with the type's pointer (a talk balloon 180 x 120, a think balloon 200 x 120,
// a stress balloon and a text field 180 x 100); a picture object 200 x 200 with the picture's
// aspect, without border or pointer, opaque.
TPhotoObject NewBalloonObject(TBalloonType type);
// What making any object gives, before a window sizes and types it: 200 x 100 with a
// 20-pixel pointer strip on the right (220 wide), bordered, white, unfilled, black line,
// "Comic Sans MS".
TPhotoObject CreatedBalloonObject();
TPhotoObject NewPictureObject(const QImage& source, const QString& file);
// A new object's on-screen lengths (bounds, pointer, corner, line) in photo pixels, for a
// photo shown at Px x Py photo pixels per shown pixel.
void ScaleShownLengths(TPhotoObject& o, double px, double py);
// The picture object a photo window makes of a picture file read as Decoded: the picture
// kept at the size that suits a photo of PhotoSize shown at ShownSize, 200 x 200 shown
// pixels fitted to its aspect, at the photo's top-left. Kind okPicture with a null Source
// when there is nothing to keep.
TPhotoObject InsertedPictureObject(const QImage& decoded, const QString& file, QSize shownSize, QSize photoSize);
// The same for a file of FileSize pixels decoded reduced (Decoded covering
// InsertedPictureCover): the kept size is the one the whole file gives.
TPhotoObject InsertedPictureObject(const QImage& decoded, QSize fileSize, const QString& file, QSize shownSize,
                                   QSize photoSize);

// The setters' rules on the data (each leaves the object as it was when nothing changes).
namespace ObjectRules {
void SetFocus(TPhotoObject& o, TBalloonFocus focus);       // the body keeps its place; no dragged tip
void SetFocusSize(TPhotoObject& o, double size);           // truncated; the strip follows
void SetFocusVisible(TPhotoObject& o, bool on);            // also points nowhere
// The pointer's point dragged to Tip (photo pixels): the directed pointer's strip goes, the
// body stays, the tip is kept outside the body. Talk and think balloons only.
void SetFreeTip(TPhotoObject& o, QPoint tip);
void SetType(TPhotoObject& o, TBalloonType type);          // stress: no pointer; text: size 0
void SetBalloonColor(TPhotoObject& o, const QColor& color); // also makes it filled
void SetLineColor(TPhotoObject& o, const QColor& color);
void SetTransparent(TPhotoObject& o, bool on);              // a balloon is then unfilled
void SetBlackWhite(TPhotoObject& o, bool on);               // switches the colour key off
void SetBorderVisible(TPhotoObject& o, bool on);            // one pixel more on every side
void SetRotateType(TPhotoObject& o, TRotateType type);      // a quarter turn swaps the sides
void FlipPicture(TPhotoObject& o, char axis);               // 'H' or 'V'
void RotatePicture90(TPhotoObject& o);                      // about the object's centre
void FitToPicture(TPhotoObject& o);
} // namespace ObjectRules

// How the photo's pixels map onto a saved photo of OutputSize.
struct TFlattenScale {
    double Fx = 1.0;
    double Fy = 1.0;
    QSize OutputSize;
    // Photo pixels per pixel on screen. A pointer drawn larger than it is shown is laid out
    // one pen width wider at its base, as the objects draw themselves into a saved photo.
    double PhotoPerShown = 1.0;
};
TFlattenScale FlattenScaleFor(QSize photoSize, QSize outputSize, double photoPerShown = 1.0);

// The object's shape drawn into the output: bounds, corner, line and pointer scaled as a save
// does; Area receives the draw area in the output.
TBalloonShape OutputShapeOf(const TPhotoObject& o, const TFlattenScale& scale, QRect& area);
// Draws the object into the output with the objects' painters.
void DrawObjectForOutput(QPainter& output, const TPhotoObject& o, const TFlattenScale& scale);
// Whether its text stays readable at that scale (always true for pictures).
bool TextFitsForOutput(const TPhotoObject& o, const TFlattenScale& scale);

#pragma once
// Pixel routines on 24-bit bitmaps (QImage::Format_RGB888), shared by the card, the picture
// objects, the image-operation dialogs, the overview and printing. They keep no state, work
// through scan lines and touch each pixel once. A null source does nothing. A bitmap in
// another format is made 24-bit first.
#include "imaging/PlainPixels.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

class QPainter;

// A pixel of the source picture and a colour distance or threshold (0..255 per channel).
struct TPixelPick {
    int X = 0;
    int Y = 0;
    int Level = 0;
};

// New bitmaps made here (the quarter turns and StretchBitmap) larger than this many bytes
// fail as when memory runs out: a quarter turn throws std::bad_alloc and leaves the bitmap
// as it was, a stretch gives a null bitmap. 0, the default, sets no limit but the machine's.
// A program can cap the memory of one picture with it; it is how running out is shown.
void SetBitmapMemoryLimit(qint64 bytes);
qint64 BitmapMemoryLimit();

// Turned clockwise; the 90 and 270 degree turns swap width and height. A quarter turn needs
// a second bitmap and throws std::bad_alloc, with Bitmap unchanged, when it cannot be had.
void RotateBitmap90(QImage& bitmap);
void RotateBitmap180(QImage& bitmap);
void RotateBitmap270(QImage& bitmap);
// Left to right.
void MirrorBitmap(QImage& bitmap);
// Upside down (row order reversed).
void FlipBitmap(QImage& bitmap);

// Target := a 24-bit copy where a pixel is white when all three channels are above
// Pick.Level, else black. Source and target may be the same image.
void ThresholdBlackWhite(const QImage& source, const TPixelPick& pick, QImage& target);
// Target := a 24-bit copy in which every pixel within Pick.Level of pixel (X, Y) in each
// channel takes the transparency key colour (the bottom-left pixel). A pick outside the
// picture changes no pixel.
void MakeColorTransparent(const QImage& source, const TPixelPick& pick, QImage& target);
// The transparency key colour of a bitmap: its bottom-left pixel.
QRgb TransparentKeyColor(const QImage& bitmap);

// Both sides cut to 99 % (truncated) until width x height <= MaxSavePixels.
inline constexpr qint64 MaxSavePixels = Plain::MaxSavePixels;
QSize LimitPixelCount(QSize picture);

// The bitmap (made 24-bit) copied stretched onto Rect of the painter's device.
void DrawBitmapStretched(QPainter& canvas, const QRect& rect, const QImage& bitmap);

// Fills the 4-connected area around Start that holds no pixel of BorderColor with FillColor
// (colours as 0xRRGGBB). Nothing happens when Start lies outside or on the border colour.
void FloodFillToBorder(QImage& bitmap, QPoint start, QRgb fillColor, QRgb borderColor);

// Draws Source (any format) stretched over the whole of Target (24-bit, kept at its size):
// area averaging where a side shrinks, linear interpolation where it grows. Works row by
// row, so no full-size intermediate copy is made.
void StretchBitmapInto(const QImage& source, QImage& target);
// The rows of StretchBitmap's result made one at a time, so a caller that writes them out as
// they come never holds the stretched bitmap whole. Rows are asked for in any order.
class TStretchRows {
public:
    TStretchRows(const QImage& source, QSize size); // Source not null, Size not empty
    ~TStretchRows();
    TStretchRows(const TStretchRows&) = delete;
    TStretchRows& operator=(const TStretchRows&) = delete;
    bool Valid() const { return FState != nullptr; }
    QSize Size() const { return FSize; }
    // Writes row Y (Size.width() x 3 bytes, RGB) to Out.
    void Row(int y, uchar* out);

private:
    struct TState;
    QSize FSize;
    std::unique_ptr<TState> FState;
};
// A new 24-bit bitmap of Size with Source drawn stretched over it; null when Size is empty
// or the memory cannot be had.
QImage StretchBitmap(const QImage& source, QSize size);

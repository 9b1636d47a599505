#pragma once
// Sizing and transparency rules of picture objects that need no window.
#include <QImage>
#include <QRect>
#include <QSize>

// Inserted photos are stored at most at this many pixels, and at most this wide or high.
inline constexpr qint64 MaxInsertedPixels = 1'920'000;
inline constexpr int MaxInsertedSide = 1600;

// The size a photo file of FileSize is stored at when inserted into a photo of PhotoSize
// that is displayed at DisplayedSize: the photo's own resolution along the displayed
// photo's longer side (at most 1600), the other side in the file's aspect, then cut in 1 %
// steps to at most 1,920,000 pixels. Empty when the file has no pixels.
QSize InsertedPictureSize(QSize fileSize, QSize displayedSize, QSize photoSize);

// What a decode of the file must at least give so that the side InsertedPictureSize takes from
// the photo is not enlarged (the other side follows the file's aspect): a size for a decoder
// that reduces as far as it still covers it.
QSize InsertedPictureCover(QSize displayedSize, QSize photoSize);

// The object's size with the picture's aspect: a portrait picture adjusts the width, any
// other the height.
QSize FitSizeToPicture(QSize objectSize, QSize pictureSize);

// Bounds turned a quarter about their centre.
QRect QuarterTurnBounds(const QRect& bounds);

// The picture as drawn: with Transparent every pixel of its key colour (the bottom-left
// pixel's) becomes see-through.
QImage DrawnPicture(const QImage& picture, bool transparent);

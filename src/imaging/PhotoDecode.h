#pragma once
// What the decoders do to a photo beyond reading its pixels, each rule in one place:
// - its EXIF orientation (read with exiv2) is applied, so every picture comes out upright;
// - an embedded colour profile (ICC) is converted to sRGB with Little CMS;
// - PNG, WebP and TIFF are read through Qt's image plugins, HEIC/HEIF and AVIF through libheif.
// Codecs.cpp calls these from DecodeImageFile; nothing else needs them.
#include "imaging/SavedMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>

struct TDecodeOptions;
struct TDecodeResult;

// ExifOrientation (1..8 from an EXIF block) is in SavedMetadata.h.

// Orientations 5..8 stand the picture on its side: width and height swap.
inline bool OrientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}
inline QSize OrientedSize(QSize size, int orientation)
{
    return OrientationSwapsSides(orientation) ? size.transposed() : size;
}
// The 24-bit picture turned as the orientation says (a null image when memory runs out).
QImage ApplyOrientation(const QImage& rgb888, int orientation);

// A conversion from an embedded profile to sRGB, shared between decodes of photos with the
// same profile. Apply may run on many threads at once.
class TColourToSrgb {
public:
    enum class TInput { Rgb, Cmyk, InvertedCmyk };
    // Null when the profile is unreadable, is not of that input's colour space, or already is
    // sRGB (the pixels need nothing).
    static std::shared_ptr<const TColourToSrgb> For(const QByteArray& icc, TInput input);
    // Width pixels of the input (3 or 4 bytes each) to RGB; In may be Out for RGB input.
    void Apply(const unsigned char* in, unsigned char* out, int width) const;
    ~TColourToSrgb();
    TColourToSrgb(void* transform) : FTransform(transform) {}

private:
    void* FTransform;
};
// Converts every row of the 24-bit picture in place; false when nothing was to be done.
bool ConvertToSrgb(QImage& rgb888, const QByteArray& icc);

// The kinds read here besides JPEG and BMP, by their first bytes.
enum class TOtherKind { None, Png, Webp, Tiff, Heif };
TOtherKind OtherKindOf(const unsigned char* data, size_t size);
// Decodes such a file's bytes (upright, sRGB, 24 bits; transparency over white).
TDecodeResult DecodeOtherBytes(TOtherKind kind, const unsigned char* data, size_t size, const TDecodeOptions& options);
// Its upright size from its header alone.
bool ReadOtherSize(TOtherKind kind, const unsigned char* data, size_t size, QSize& out);

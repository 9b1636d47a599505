#pragma once
// A photo's metadata (EXIF, XMP, IPTC) and colour profile, read from a JPEG's bytes with
// exiv2 and written again into the JPEG a save makes: the orientation said to be 1 (the
// saved pixels stand upright), the pixel size tags those of the saved picture, the embedded
// thumbnail left out (it would show the old picture). Nothing here throws; outside data that
// exiv2 cannot read is no metadata.
#include "imaging/Codecs.h"

#include <QByteArray>
#include <QSize>
#include <QString>

struct TPhotoMetadata {
    QByteArray Exif; // the EXIF block as a TIFF structure (what follows "Exif\0\0")
    QByteArray Xmp;  // the XMP packet
    QByteArray Iptc; // the IPTC records
    QByteArray Icc;  // the embedded ICC colour profile
    bool Empty() const { return Exif.isEmpty() && Xmp.isEmpty() && Iptc.isEmpty() && Icc.isEmpty(); }
};

// The metadata of a JPEG file's bytes; empty for anything else or what cannot be read.
TPhotoMetadata ReadJpegMetadata(const QByteArray& bytes);
// The same read from the file (only its start, where a JPEG keeps its metadata).
TPhotoMetadata ReadJpegMetadataFile(const QString& fileName);

// The colour profile the decoded pixels of a photo with that metadata are in: the decoders
// convert an embedded profile's colours to sRGB, so an sRGB profile then; the photo's own
// profile where it already was sRGB or could not be read; none for a grey profile.
QByteArray PixelProfileOf(const TPhotoMetadata& metadata);
// An sRGB profile, for pixels the decoder converted into sRGB.
QByteArray SrgbProfile();

// The segments a saved JPEG of that size carries: the metadata with orientation 1, the pixel
// size tags set and no thumbnail, and PixelProfile (the profile the saved pixels are in;
// empty: none). A block too large for its segment is left out.
TJpegExtras JpegExtrasFor(const TPhotoMetadata& metadata, const QByteArray& pixelProfile, QSize size);

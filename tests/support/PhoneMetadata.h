#pragma once
// A phone photo's metadata for tests: written into a JPEG with exiv2 and read back from one.
#include <QByteArray>
#include <QString>

namespace PhoneMetadata {

// A small ICC profile exiv2 accepts (its size field and signature right), not a real one.
QByteArray TestIccProfile();
// Writes into the JPEG File what a phone writes: EXIF with Make, Model, DateTimeOriginal,
// GPS, the orientation Orientation and a thumbnail, XMP (a title and the orientation), IPTC
// (a caption) and, WithProfile, the ICC profile. False when exiv2 cannot write it.
bool Write(const QString& file, int orientation = 6, bool withProfile = true);

// What a test checks of a saved file, read with exiv2 ("" for a tag that is not there).
struct TReadBack {
    bool Read = false;
    QString Make, Model, DateTaken, GpsLatitude;
    int Orientation = -1; // -1: no tag
    long PixelX = -1, PixelY = -1;
    long ThumbnailBytes = 0;
    QString XmpTitle, XmpOrientation, IptcCaption;
    QByteArray Icc;
};
TReadBack Read(const QString& file);

} // namespace PhoneMetadata

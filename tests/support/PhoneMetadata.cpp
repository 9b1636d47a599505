/*
 * Writes a fixed set of EXIF, XMP, IPTC and ICC data into an image file with exiv2 and reads the
 * same tags back into a plain struct. A test typically writes, lets the program process the file,
 * then reads the result and compares. Both directions set up the library first and turn its
 * exceptions into a plain result: false from Write, an unset Read flag from Read.
 */
#include "support/PhoneMetadata.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

namespace PhoneMetadata {

namespace {

void Init()
{
    // The static's initialiser runs once even with several threads calling, which matters because
    // the XMP toolkit's setup is not itself thread-safe.
    static const bool once = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        return true;
    }();
    (void)once;
}

// An 8 x 8 grey JPEG, for the thumbnail.
const unsigned char Thumb[] = {
    0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09,
    0x09, 0x08, 0x0A, 0x0C, 0x14, 0x0D, 0x0C, 0x0B, 0x0B, 0x0C, 0x19, 0x12, 0x13, 0x0F, 0x14, 0x1D, 0x1A, 0x1F,
    0x1E, 0x1D, 0x1A, 0x1C, 0x1C, 0x20, 0x24, 0x2E, 0x27, 0x20, 0x22, 0x2C, 0x23, 0x1C, 0x1C, 0x28, 0x37, 0x29,
    0x2C, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1F, 0x27, 0x39, 0x3D, 0x38, 0x32, 0x3C, 0x2E, 0x33, 0x34, 0x32, 0xFF,
    0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09,
    0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x2A, 0x9F, 0xFF, 0xD9};

} // namespace

// The content is the same on each call, so a test can compare it byte for byte with what Read
// returns.
QByteArray TestIccProfile()
{
    QByteArray icc(200, '\0');
    // The size goes in big-endian, as ICC headers require: 200 is 0x000000C8, so the first three
    // bytes are 0 and the fourth is 0xC8. Changing the array length changes the field with it.
    const quint32 size = quint32(icc.size());
    icc[0] = char(size >> 24);
    icc[1] = char(size >> 16);
    icc[2] = char(size >> 8);
    icc[3] = char(size);
    icc.replace(36, 4, "acsp");
    // Fills what follows the 128-byte header with a pattern that wraps at 256: byte 128 gets 0x80,
    // byte 129 gets 0x87. A shifted or cut copy thus differs from the original.
    for (int i = 128; i < icc.size(); ++i)
        icc[i] = char(i * 7);
    return icc;
}

bool Write(const QString& file, int orientation, bool withProfile)
{
    Init();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        image->readMetadata();
        // Starts empty and later replaces the file's EXIF as a whole, so tags the file had before
        // do not survive; XMP and IPTC below are handled the same way.
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Phonemaker";
        exif["Exif.Image.Model"] = "P 12";
        // The integer type chosen here decides the stored EXIF type: 16 bits give a SHORT, 32 bits
        // a LONG.
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
        exif["Exif.Photo.DateTimeOriginal"] = "2026:05:01 10:20:30";
        // These dimensions are fixed and need not match the real picture.
        exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(3000);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        Exiv2::URationalValue lat;
        // Degrees, minutes and seconds as fractions: 52° 22' 30", or 52.375 degrees.
        lat.read("52/1 22/1 30/1");
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &lat);
        // The thumbnail is put into exif itself, so this must come before setExifData copies it
        // into the image.
        Exiv2::ExifThumb(exif).setJpegThumbnail(Thumb, sizeof Thumb);
        image->setExifData(exif);
        Exiv2::XmpData xmp;
        xmp["Xmp.dc.title"] = "lang=\"x-default\" Beach";
        xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
        image->setXmpData(xmp);
        Exiv2::IptcData iptc;
        iptc["Iptc.Application2.Caption"] = "At the beach";
        image->setIptcData(iptc);
        if (withProfile) {
            QByteArray icc = TestIccProfile();
            Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte*>(icc.constData()), long(icc.size()));
            // With true, exiv2 compares the profile's size field with the buffer length and throws
            // on a mismatch, which ends in false.
            image->setIccProfile(buf, true);
        }
        // Only this call changes the file; an exception before it leaves the file as it was.
        image->writeMetadata();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Check Read first: it is set last, so after an exception midway the fields already filled keep
// their values while Read stays false.
TReadBack Read(const QString& file)
{
    Init();
    TReadBack r;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        auto text = [&](const char* key) {
            // findKey leaves the data alone, whereas operator[] would add a missing tag.
            auto it = exif.findKey(Exiv2::ExifKey(key));
            return it == exif.end() ? QString() : QString::fromStdString(it->toString());
        };
        auto number = [&](const char* key) {
            auto it = exif.findKey(Exiv2::ExifKey(key));
            return it == exif.end() ? -1L : long(it->toLong());
        };
        r.Make = text("Exif.Image.Make");
        r.Model = text("Exif.Image.Model");
        r.DateTaken = text("Exif.Photo.DateTimeOriginal");
        r.GpsLatitude = text("Exif.GPSInfo.GPSLatitude");
        r.Orientation = int(number("Exif.Image.Orientation"));
        r.PixelX = number("Exif.Photo.PixelXDimension");
        r.PixelY = number("Exif.Photo.PixelYDimension");
        r.ThumbnailBytes = Exiv2::ExifThumbC(exif).copy().size_;
        Exiv2::XmpData& xmp = image->xmpData();
        auto title = xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
        // Index 0 of a language alternative gives the bare default text, "Beach", without the lang
        // qualifier that toString() would put before it.
        if (title != xmp.end())
            r.XmpTitle = QString::fromStdString(title->toString(0));
        auto orientation = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
        if (orientation != xmp.end())
            r.XmpOrientation = QString::fromStdString(orientation->toString());
        Exiv2::IptcData& iptc = image->iptcData();
        auto caption = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
        if (caption != iptc.end())
            r.IptcCaption = QString::fromStdString(caption->toString());
        if (image->iccProfileDefined())
            r.Icc = QByteArray(reinterpret_cast<const char*>(image->iccProfile()->pData_), image->iccProfile()->size_);
        r.Read = true;
    } catch (const std::exception&) {
    }
    return r;
}

} // namespace PhoneMetadata

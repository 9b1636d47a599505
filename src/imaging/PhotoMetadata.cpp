#include "imaging/PhotoMetadata.h"
#include "imaging/PhotoDecode.h"

#include <QColorSpace>
#include <QFile>

#include <exiv2/exiv2.hpp>

#include <jpeglib.h>

#include <mutex>

namespace {

// The XMP toolkit is set up once for the process, before any thread parses a packet.
void InitExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

QByteArray Bytes(const Exiv2::byte* data, long size)
{
    return data && size > 0 ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)) : QByteArray();
}

// The segment headers of the blocks in a JPEG.
const QByteArray ExifHeader("Exif\0\0", 6);
const QByteArray XmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray PhotoshopHeader("Photoshop 3.0\0", 14);
constexpr int MaxSegment = 65533; // a segment's bytes after its length

// The block a metadatum's key names, set to Value where it is there (or always with Add).
template <typename TData, typename TKey>
void SetIf(TData& data, const char* key, const std::string& value, bool add)
{
    const TKey k(key);
    auto it = data.findKey(k);
    if (it != data.end())
        it->setValue(value);
    else if (add)
        data[key] = value;
}

} // namespace

TPhotoMetadata ReadJpegMetadata(const QByteArray& bytes)
{
    TPhotoMetadata meta;
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8)
        return meta;
    InitExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        if (!image.get() || image->imageType() != Exiv2::ImageType::jpeg)
            return meta;
        image->readMetadata();
        if (!image->exifData().empty()) {
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, image->exifData());
            meta.Exif = Bytes(blob.data(), long(blob.size()));
        }
        if (!image->xmpPacket().empty())
            meta.Xmp = QByteArray::fromStdString(image->xmpPacket());
        if (!image->iptcData().empty()) {
            const Exiv2::DataBuf iptc = Exiv2::IptcParser::encode(image->iptcData());
            meta.Iptc = Bytes(iptc.pData_, iptc.size_);
        }
        if (image->iccProfileDefined())
            meta.Icc = Bytes(image->iccProfile()->pData_, image->iccProfile()->size_);
    } catch (const std::exception&) {
        return TPhotoMetadata();
    }
    return meta;
}

TPhotoMetadata ReadJpegMetadataFile(const QString& fileName)
{
    // A JPEG's metadata comes before its picture data: first the start of the file, the whole
    // file when that was not enough. Read, never mapped: the file may change meanwhile.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    constexpr qint64 Start = qint64(1) << 20;
    QByteArray bytes = file.read(Start);
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8)
        return {};
    if (file.atEnd())
        return ReadJpegMetadata(bytes);
    // The start alone, closed by an end marker, is a readable JPEG as far as metadata goes.
    TPhotoMetadata meta = ReadJpegMetadata(bytes + QByteArray("\xFF\xD9", 2));
    if (!meta.Empty())
        return meta;
    bytes += file.readAll();
    return ReadJpegMetadata(bytes);
}

QByteArray PixelProfileOf(const TPhotoMetadata& metadata)
{
    const QByteArray& icc = metadata.Icc;
    if (icc.size() < 20)
        return {};
    const QByteArray space = icc.mid(16, 4);
    // The decoder converts an RGB profile's colours to sRGB unless they already are (or the
    // profile cannot be read): then the photo's own profile still says what the pixels are.
    if (space == "RGB ")
        return TColourToSrgb::For(icc, TColourToSrgb::TInput::Rgb) ? SrgbProfile() : icc;
    // A CMYK photo's pixels were converted through its profile into sRGB.
    if (space == "CMYK")
        return SrgbProfile();
    // A grey profile does not describe the RGB pixels that are saved; one the decoder could not
    // read changed nothing, so it still says what the photo's own pixels are.
    return space == "GRAY" ? QByteArray() : icc;
}

QByteArray SrgbProfile()
{
    static const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    return profile;
}

TJpegExtras JpegExtrasFor(const TPhotoMetadata& metadata, const QByteArray& pixelProfile, QSize size)
{
    TJpegExtras extras;
    extras.IccProfile = pixelProfile;
    if (metadata.Exif.isEmpty() && metadata.Xmp.isEmpty() && metadata.Iptc.isEmpty())
        return extras;
    InitExiv2();
    const std::string width = std::to_string(size.width()), height = std::to_string(size.height());
    try {
        if (!metadata.Exif.isEmpty()) {
            Exiv2::ExifData exif;
            const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
                exif, reinterpret_cast<const Exiv2::byte*>(metadata.Exif.constData()), uint32_t(metadata.Exif.size()));
            // The old thumbnail shows the picture as it was.
            Exiv2::ExifThumb(exif).erase();
            exif["Exif.Image.Orientation"] = uint16_t(1);
            exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
            exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
            SetIf<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.ImageWidth", width, false);
            SetIf<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.ImageLength", height, false);
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order, exif);
            const QByteArray segment = ExifHeader + Bytes(blob.data(), long(blob.size()));
            if (!blob.empty() && segment.size() <= MaxSegment)
                extras.Markers.push_back({JPEG_APP0 + 1, segment});
        }
        if (!metadata.Xmp.isEmpty()) {
            Exiv2::XmpData xmp;
            if (Exiv2::XmpParser::decode(xmp, metadata.Xmp.toStdString()) == 0) {
                SetIf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.tiff.Orientation", "1", false);
                SetIf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.exif.PixelXDimension", width, false);
                SetIf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.exif.PixelYDimension", height, false);
                SetIf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.tiff.ImageWidth", width, false);
                SetIf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.tiff.ImageLength", height, false);
                std::string packet;
                const auto format = Exiv2::XmpParser::useCompactFormat;
                if (Exiv2::XmpParser::encode(packet, xmp, format) == 0 && !packet.empty()) {
                    const QByteArray segment = XmpHeader + QByteArray::fromStdString(packet);
                    if (segment.size() <= MaxSegment)
                        extras.Markers.push_back({JPEG_APP0 + 1, segment});
                }
            }
        }
        if (!metadata.Iptc.isEmpty()) {
            Exiv2::IptcData iptc;
            if (Exiv2::IptcParser::decode(iptc, reinterpret_cast<const Exiv2::byte*>(metadata.Iptc.constData()),
                    uint32_t(metadata.Iptc.size())) == 0) {
                const Exiv2::DataBuf irb = Exiv2::Photoshop::setIptcIrb(nullptr, 0, iptc);
                const QByteArray segment = PhotoshopHeader + Bytes(irb.pData_, irb.size_);
                if (irb.size_ > 0 && segment.size() <= MaxSegment)
                    extras.Markers.push_back({JPEG_APP0 + 13, segment});
            }
        }
    } catch (const std::exception&) {
        // What was made before the failure stays; the rest is left out.
    }
    return extras;
}

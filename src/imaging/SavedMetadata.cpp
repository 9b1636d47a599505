/*
 * Takes the metadata blocks out of a JPEG and rebuilds them as segments for a saved picture of a
 * new size. ReadJpegMetadataBytes fills a TRawMetadata with raw blocks, which
 * SavedMetadataSegments parses again, adjusts and wraps in their segment headers. ExifOrientation
 * stands apart and reads a single tag from a bare EXIF block. Each of the three sets up exiv2
 * through the once-only functions before using it, and turns exiv2's exceptions into an empty,
 * default or partial result.
 */
#include "imaging/SavedMetadata.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <mutex>

namespace {

// Null data or a size of zero or less gives an empty string, which the rest of the code takes as
// "no such block".
std::string Bytes(const Exiv2::byte* data, long size)
{
    return data && size > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(size)) : std::string();
}

// The segment headers of the blocks in a JPEG.
const std::string ExifHeader("Exif\0\0", 6);
// The lengths are given because these headers end in a zero byte, where a plain C string would
// stop: 28 characters and the zero make 29.
const std::string XmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string PhotoshopHeader("Photoshop 3.0\0", 14);
// A segment's 16-bit length counts its own two bytes, so 65535 - 2 remain.
constexpr size_t MaxSegment = 65533; // a segment's bytes after its length
constexpr int App1 = 0xE1, App13 = 0xED;

// The block a metadatum's key names, set to Value where it is there (or always with Add).
template <typename TData, typename TKey>
void SetIf(TData& data, const char* key, const std::string& value, bool add)
{
    // An existing value is changed in place and keeps its type, the text being parsed into it.
    // Without Add a missing key stays missing, so the saved picture gains no tag through this that
    // its source lacked.
    const TKey k(key);
    auto it = data.findKey(k);
    if (it != data.end())
        it->setValue(value);
    else if (add)
        data[key] = value;
}

} // namespace

void InitMetadataLibrary()
{
    static std::once_flag once;
    // Threads arriving during the first call wait until it has finished, so none goes on with the
    // messages still unmuted.
    std::call_once(once, [] {
        // exiv2 prints its complaints about damaged data to standard error by default.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

void InitXmpToolkit()
{
    // The XMP toolkit is made once, before any thread parses a packet; making it costs a few
    // milliseconds, so only metadata that holds XMP pays for it.
    InitMetadataLibrary();
    // A flag of its own, because the library may long have been set up when the first XMP turns
    // up.
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

TRawMetadata ReadJpegMetadataBytes(const unsigned char* data, size_t size)
{
    TRawMetadata meta;
    // A JPEG starts with the bytes FF D8; anything else is turned away before exiv2 is set up.
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return meta;
    InitMetadataLibrary();
    static const std::string xmpNamespace("http://ns.adobe.com/xap/1.0/");
    // This must come before readMetadata, which parses any XMP it finds. The search covers all the
    // bytes, so a chance match costs only the setup.
    if (std::search(data, data + size, xmpNamespace.begin(), xmpNamespace.end()) != data + size)
        InitXmpToolkit();
    try {
        auto image = Exiv2::ImageFactory::open(data, long(size));
        if (!image.get() || image->imageType() != Exiv2::ImageType::jpeg)
            return meta;
        image->readMetadata();
        if (!image->exifData().empty()) {
            Exiv2::Blob blob;
            // The block is written anew in little-endian order whatever the file used; its TIFF
            // header states the order for later readers.
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, image->exifData());
            meta.Exif = Bytes(blob.data(), long(blob.size()));
        }
        meta.Xmp = image->xmpPacket();
        if (!image->iptcData().empty()) {
            const Exiv2::DataBuf iptc = Exiv2::IptcParser::encode(image->iptcData());
            meta.Iptc = Bytes(iptc.pData_, iptc.size_);
        }
        if (image->iccProfileDefined())
            meta.Icc = Bytes(image->iccProfile()->pData_, image->iccProfile()->size_);
    } catch (const std::exception&) {
        // A fresh object, so a failure halfway also drops the blocks already read.
        return TRawMetadata();
    }
    return meta;
}

int ExifOrientation(const unsigned char* data, size_t size)
{
    // A TIFF structure opens with an 8-byte header, so anything shorter holds no tags.
    if (!data || size < 8)
        return 1;
    InitMetadataLibrary();
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, data, uint32_t(size));
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it == exif.end() || it->count() < 1)
            return 1;
        const long value = it->toLong(0);
        // Only 1 to 8 are defined orientations; a stored 0 or 9 counts as 1.
        return value >= 1 && value <= 8 ? int(value) : 1;
    } catch (...) {
        // A damaged block says nothing about the picture's turn.
        return 1;
    }
}

std::vector<TMetadataSegment> SavedMetadataSegments(const TRawMetadata& metadata, unsigned width, unsigned height)
{
    std::vector<TMetadataSegment> segments;
    // A colour profile alone gives no segments, since Icc is not looked at here.
    if (metadata.Exif.empty() && metadata.Xmp.empty() && metadata.Iptc.empty())
        return segments;
    if (metadata.Xmp.empty())
        InitMetadataLibrary();
    else
        InitXmpToolkit();
    const std::string w = std::to_string(width), h = std::to_string(height);
    try {
        if (!metadata.Exif.empty()) {
            Exiv2::ExifData exif;
            // The byte order found is kept for the encoding below, where little-endian stands in
            // only if none was recognised.
            const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
                exif, reinterpret_cast<const Exiv2::byte*>(metadata.Exif.data()), uint32_t(metadata.Exif.size()));
            // The old thumbnail shows the picture as it was.
            Exiv2::ExifThumb(exif).erase();
            // Orientation 1 means the rows are shown as stored. It and the two pixel dimensions
            // are written even where the source had none, unlike ImageWidth and ImageLength below.
            exif["Exif.Image.Orientation"] = uint16_t(1);
            exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
            exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
            SetIf<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.ImageWidth", w, false);
            SetIf<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.ImageLength", h, false);
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order, exif);
            const std::string segment = ExifHeader + Bytes(blob.data(), long(blob.size()));
            // The 6 header bytes count too, so the block itself may have at most 65527 bytes.
            if (!blob.empty() && segment.size() <= MaxSegment)
                segments.push_back({App1, segment});
        }
        if (!metadata.Xmp.empty()) {
            Exiv2::XmpData xmp;
            // Decoding reports failure by a nonzero result as well as by exceptions; such a packet
            // is skipped and the IPTC below still gets its turn.
            if (Exiv2::XmpParser::decode(xmp, metadata.Xmp) == 0) {
                SetIf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.tiff.Orientation", "1", false);
                SetIf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.exif.PixelXDimension", w, false);
                SetIf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.exif.PixelYDimension", h, false);
                SetIf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.tiff.ImageWidth", w, false);
                SetIf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.tiff.ImageLength", h, false);
                std::string packet;
                // The compact form makes the packet shorter, so more of them fit the 65504 bytes
                // left after the header.
                if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) == 0 && !packet.empty()) {
                    const std::string segment = XmpHeader + packet;
                    if (segment.size() <= MaxSegment)
                        segments.push_back({App1, segment});
                }
            }
        }
        if (!metadata.Iptc.empty()) {
            Exiv2::IptcData iptc;
            if (Exiv2::IptcParser::decode(iptc, reinterpret_cast<const Exiv2::byte*>(metadata.Iptc.data()),
                    uint32_t(metadata.Iptc.size())) == 0) {
                // With no existing block to merge into, the result is a Photoshop resource block
                // holding just these IPTC records, the form an APP13 segment carries.
                const Exiv2::DataBuf irb = Exiv2::Photoshop::setIptcIrb(nullptr, 0, iptc);
                const std::string segment = PhotoshopHeader + Bytes(irb.pData_, irb.size_);
                if (irb.size_ > 0 && segment.size() <= MaxSegment)
                    segments.push_back({App13, segment});
            }
        }
    } catch (const std::exception&) {
        // What was made before the failure stays; the rest is left out.
    }
    return segments;
}

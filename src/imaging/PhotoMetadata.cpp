#include "imaging/PhotoMetadata.h"
#include "imaging/PhotoDecode.h"
#include "imaging/SavedMetadata.h"

#include <QColorSpace>
#include <QFile>


namespace {

QByteArray Bytes(const std::string& data)
{
    return QByteArray::fromStdString(data);
}

} // namespace

TPhotoMetadata ReadJpegMetadata(const QByteArray& bytes)
{
    const TRawMetadata raw =
        ReadJpegMetadataBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
    return {Bytes(raw.Exif), Bytes(raw.Xmp), Bytes(raw.Iptc), Bytes(raw.Icc)};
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
    const TRawMetadata raw {metadata.Exif.toStdString(), metadata.Xmp.toStdString(), metadata.Iptc.toStdString(), {}};
    for (const TMetadataSegment& segment : SavedMetadataSegments(raw, unsigned(size.width()), unsigned(size.height())))
        extras.Markers.push_back({segment.Code, QByteArray::fromStdString(segment.Data)});
    return extras;
}

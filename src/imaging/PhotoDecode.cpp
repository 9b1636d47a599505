// Orientation, colour and the other formats of the one decode path (see PhotoDecode.h).
#include "imaging/PhotoDecode.h"
#include "imaging/Codecs.h"

#include <QBuffer>
#include <QtEndian>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>
#include <list>
#include <type_traits>
#include <utility>

#include <dlfcn.h>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>
#include <libheif/heif.h>

namespace {

// ---- Orientation ----

// The pixel of the stored picture (W x H) that lands at (X, Y) of the upright one.
inline void SourceOf(int orientation, int x, int y, int w, int h, int& sx, int& sy)
{
    // The values are EXIF orientations; w and h are the stored sizes, and for 5 to 8 the axes
    // swap, so x runs to h - 1 and y to w - 1. With orientation 6 and a stored 4 x 3 picture, the
    // upright one is 3 x 4: its (0, 0) comes from stored (0, 2), its (2, 3) from stored (3, 0).
    switch (orientation) {
    case 2: sx = w - 1 - x; sy = y; break;
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;
    case 4: sx = x; sy = h - 1 - y; break;
    case 5: sx = y; sy = x; break;
    case 6: sx = y; sy = h - 1 - x; break;
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;
    case 8: sx = w - 1 - y; sy = x; break;
    default: sx = x; sy = y; break;
    }
}

// ---- Colour ----

// Profiles are compared by their bytes' digest; a handful of them covers a folder of photos
// from a few cameras and phones.
struct TCachedTransform {
    // The SHA-1 of the profile's bytes plus one byte for the input kind, so one profile used for
    // plain and for inverted CMYK has two entries.
    QByteArray Key;
    // May be null: a profile that gives no transform is remembered too, so it is not parsed again
    // for the next photo.
    std::shared_ptr<const TColourToSrgb> Transform;
};
// Guards Transforms. TColourToSrgb::For holds it while it looks up and also while it makes a
// transform.
QMutex TransformMutex;
// Most recently used first: a hit moves to the front, and the entry at the back is the one
// dropped.
std::list<TCachedTransform> Transforms;
// Dropping an entry only gives up the list's share; a decode still using that transform keeps it
// alive through its own shared_ptr.
constexpr size_t MaxCachedTransforms = 8;

cmsHPROFILE SrgbProfile()
{
    // Little CMS profiles may be read from many threads once made.
    static const cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    return srgb;
}

bool NearXyz(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag)
{
    // The tag's data belongs to the profile, so it is not freed here and must not be used after
    // the profile is closed.
    const auto* x = static_cast<const cmsCIEXYZ*>(cmsReadTag(a, tag));
    const auto* y = static_cast<const cmsCIEXYZ*>(cmsReadTag(b, tag));
    // A missing tag counts as different, which leads to a conversion instead of skipping one that
    // was needed.
    if (!x || !y)
        return false;
    // A red X of 0.4361 against 0.4375 passes (0.0014 apart), against 0.4385 it does not (0.0024).
    constexpr double Near = 0.002;
    return std::abs(x->X - y->X) < Near && std::abs(x->Y - y->Y) < Near && std::abs(x->Z - y->Z) < Near;
}

bool NearCurve(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag)
{
    const auto* x = static_cast<const cmsToneCurve*>(cmsReadTag(a, tag));
    const auto* y = static_cast<const cmsToneCurve*>(cmsReadTag(b, tag));
    if (!x || !y)
        return false;
    // Compares the curves at 17 points, 0, 1/16 and so on to 1. Each may differ by half an 8-bit
    // step at most, 0.5 / 255 or about 0.00196.
    for (int i = 0; i <= 16; ++i) {
        const float v = float(i) / 16.0f;
        if (std::abs(cmsEvalToneCurveFloat(x, v) - cmsEvalToneCurveFloat(y, v)) > 0.5f / 255.0f)
            return false;
    }
    return true;
}

// A matrix-and-curves RGB profile with sRGB's primaries and curves (what most phones embed):
// converting through it would change nothing but cost time.
bool IsSrgbLike(cmsHPROFILE profile)
{
    // A profile with lookup tables is converted through those, so its matrix and curves would not
    // tell whether it acts like sRGB.
    if (!cmsIsMatrixShaper(profile) || cmsIsCLUT(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT))
        return false;
    const cmsHPROFILE srgb = SrgbProfile();
    return NearXyz(profile, srgb, cmsSigRedColorantTag) && NearXyz(profile, srgb, cmsSigGreenColorantTag)
        && NearXyz(profile, srgb, cmsSigBlueColorantTag) && NearCurve(profile, srgb, cmsSigRedTRCTag)
        && NearCurve(profile, srgb, cmsSigGreenTRCTag) && NearCurve(profile, srgb, cmsSigBlueTRCTag);
}

std::shared_ptr<const TColourToSrgb> MakeTransform(const QByteArray& icc, TColourToSrgb::TInput input)
{
    // A null result covers a profile that cannot be opened, one for another colour space, one
    // close to sRGB and a failed transform alike; callers then leave the pixels as they are. The
    // profile must have at least 20 bytes for the read of its colour space below, which For makes
    // sure of.
    cmsHPROFILE profile = cmsOpenProfileFromMemTHR(nullptr, icc.constData(), cmsUInt32Number(icc.size()));
    if (!profile)
        return nullptr;
    // The colour space as the header's bytes 16..19 spell it: a damaged profile may hold any
    // value there, which the library's enumeration cannot stand for.
    const quint32 space = qFromBigEndian<quint32>(icc.constData() + 16);
    const bool rgb = input == TColourToSrgb::TInput::Rgb;
    cmsHTRANSFORM transform = nullptr;
    // The profile's colour space has to match the channels of the rows: three bytes a pixel for
    // RGB, four for CMYK. The sRGB shortcut exists for RGB only, since CMYK rows need converting
    // whatever their profile.
    if ((rgb && space == quint32(cmsSigRgbData) && !IsSrgbLike(profile)) || (!rgb && space == quint32(cmsSigCmykData))) {
        // In inverted CMYK 255 means no ink and 0 full ink; the _REV format turns the values round
        // as they are read, so no separate pass over the rows is needed.
        const cmsUInt32Number inFormat = rgb ? TYPE_RGB_8
            : input == TColourToSrgb::TInput::InvertedCmyk ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
        // No cache inside the transform: one transform serves many threads.
        transform = cmsCreateTransformTHR(nullptr, profile, inFormat, SrgbProfile(), TYPE_RGB_8,
            INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    }
    // The transform does not need its input profile once it is made, so the profile is closed on
    // both ways, with or without a transform.
    cmsCloseProfile(profile);
    if (!transform)
        return nullptr;
    // The object takes over the transform, and its destructor deletes it.
    return std::make_shared<const TColourToSrgb>(transform);
}

// ---- Other formats ----

bool HasBrand(const unsigned char* data, size_t size)
{
    // An ISO base media file: a "ftyp" box first, with a major brand of the HEIF family.
    if (size < 12 || std::memcmp(data + 4, "ftyp", 4) != 0)
        return false;
    // Only the major brand at bytes 8..11 is compared, four characters without a terminator, so
    // the first 12 bytes of a file settle the answer.
    static const char* const Brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis"};
    for (const char* brand : Brands)
        if (std::memcmp(data + 8, brand, 4) == 0)
            return true;
    return false;
}

QByteArray QtFormatOf(TOtherKind kind)
{
    // Both callers sort out HEIF and None beforehand, so the empty format of the default case does
    // not reach a reader.
    switch (kind) {
    case TOtherKind::Png: return "png";
    case TOtherKind::Webp: return "webp";
    case TOtherKind::Tiff: return "tiff";
    default: return {};
    }
}

// A picture with transparency is shown over white, as a page would show it.
QImage ToRgb888(QImage image)
{
    if (image.hasAlphaChannel()) {
        // When there is no memory for it, flat stays null and is returned so, which DecodeQt
        // reports as out of memory. Black at half opacity comes out as middle grey here, where
        // merely dropping the alpha channel would leave it black.
        QImage flat(image.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        return flat;
    }
    if (image.format() != QImage::Format_RGB888)
        image.convertTo(QImage::Format_RGB888);
    return image;
}

void Fail(TDecodeResult& result, const QString& why)
{
    // The image is cleared so that an error never comes with half a picture. FullSize is left
    // alone: a size found before the failure still reaches the caller.
    result.Image = QImage();
    result.Status = TDecodeStatus::Error;
    result.Error = why;
}

// The EXIF orientation a PNG (its eXIf chunk, which comes before the picture data) or WebP (its
// EXIF chunk, announced in its VP8X header) carries; Qt's readers of both leave it unapplied.
// The block itself is read by exiv2 (ExifOrientation). 1 when there is none; Known false when
// the file announces a block beyond the bytes given.
int ContainerOrientation(TOtherKind kind, const unsigned char* data, size_t size, bool& known)
{
    // Stays true for each definite answer, including "no orientation"; only a walk that runs out
    // of bytes sets it to false.
    known = true;
    const auto be32 = [data](size_t at) { return qFromBigEndian<quint32>(data + at); };
    const auto le32 = [data](size_t at) { return qFromLittleEndian<quint32>(data + at); };
    if (kind == TOtherKind::Png) {
        // After the 8-byte signature each chunk is a big-endian length, a type, the data and a
        // 4-byte checksum. The loop condition makes sure that length and type can be read.
        for (size_t at = 8; at + 8 <= size;) {
            const size_t length = be32(at);
            const unsigned char* type = data + at + 4;
            if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
                return 1;
            if (std::memcmp(type, "eXIf", 4) == 0) {
                // Written as a subtraction because size - at - 8 cannot wrap under the loop's
                // condition, while a sum with a length from the file could where size_t has 32
                // bits.
                if (length > size - at - 8)
                    break;
                return ExifOrientation(data + at + 8, length);
            }
            // The chunk's data and its checksum must both lie within the bytes given before the
            // walk steps over them.
            if (length > size - at - 8 || size - at - 8 - length < 4)
                break;
            // 12 is the length, type and checksum. A header chunk of 13 bytes at 8 puts the next
            // chunk at 8 + 12 + 13 = 33.
            at += 12 + length;
        }
        // The bytes ended before the picture data or an EXIF chunk came up. ReadOtherSize then
        // gives no size, while DecodeQt goes on with 1.
        known = false;
        return 1;
    }
    // The VP8X chunk takes bytes 12..29: type and length first, then 10 bytes of data. The first
    // of these, at 20, holds the flags, and 0x08 is the one for EXIF.
    if (kind == TOtherKind::Webp) {
        // Only the extended form has metadata, and its header says whether EXIF follows.
        if (size < 30 || std::memcmp(data + 12, "VP8X", 4) != 0 || !(data[20] & 0x08))
            return 1;
        // Chunks start after the 12-byte RIFF header. Unlike in PNG, the type comes before the
        // length, the length is little-endian and there is no checksum.
        for (size_t at = 12; at + 8 <= size;) {
            const size_t length = le32(at + 4);
            if (std::memcmp(data + at, "EXIF", 4) == 0) {
                if (length > size - at - 8)
                    break;
                const unsigned char* block = data + at + 8;
                size_t blockSize = length;
                // Some writers keep the JPEG segment's "Exif\0\0" before the block.
                if (blockSize >= 6 && std::memcmp(block, "Exif\0\0", 6) == 0) {
                    // ExifOrientation is to get the block from its TIFF header on, as it does for
                    // the PNG chunk.
                    block += 6;
                    blockSize -= 6;
                }
                return ExifOrientation(block, blockSize);
            }
            if (length > size - at - 8)
                break;
            // RIFF chunks are padded to an even length, and the pad byte is not in the stored
            // length: 5 bytes of data take 8 + 5 + 1 = 14.
            at += 8 + length + (length & 1);
        }
        // The header's flag promised an EXIF chunk, but none was found in the bytes given.
        known = false;
        return 1;
    }
    return 1;
}

TDecodeResult DecodeQt(TOtherKind kind, const unsigned char* data, size_t size, const TDecodeOptions& options)
{
    TDecodeResult result;
    // Wraps the caller's bytes without copying them, so data must stay valid until the read is
    // done; buffer and reader do not outlive this call.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QtFormatOf(kind));
    reader.setDecideFormatFromContent(false);
    // With this on, read() applies the transformation that the reader reports. The choice of turn
    // below relies on it.
    reader.setAutoTransform(true);
    // The pixel limit is the bound: Qt's own allocation limit (128 MB in Qt 6.4, 256 MB in later
    // ones) stops a picture of some 33 or 67 million pixels, far below it. Eight bytes a pixel,
    // as a 16-bit RGBA picture is read.
    const qint64 limitMb = (std::max<qint64>(options.MaxPixels, 1) * 8 >> 20) + 1;
    // A MaxPixels of 100,000,000 gives 762 + 1 = 763 MB. The + 1 makes up for what the shift cuts
    // off and keeps the value above 0, which Qt takes as no limit at all.
    reader.setAllocationLimit(int(std::min<qint64>(limitMb, std::numeric_limits<int>::max())));
    // The size before any turn, asked for ahead of read() so that the pixel limit can refuse a
    // picture before its pixels are decoded.
    const QSize stored = reader.size();
    if (stored.isEmpty()) {
        Fail(result, reader.errorString());
        return result;
    }
    // A turn Qt's reader does not apply itself is applied after the read.
    bool known = true;
    // The container is asked only when the reader reports no transformation; otherwise the picture
    // would be turned twice.
    const int turn = reader.transformation() == QImageIOHandler::TransformationNone
        ? ContainerOrientation(kind, data, size, known)
        : 1;
    // Qt's flag for 90 degrees is also set in its values for 270 degrees and for the mirrored
    // quarter turns, so this one test finds each swap of width and height. A stored 4000 x 3000
    // picture with turn 6 is 3000 x 4000.
    result.FullSize = (reader.transformation() & QImageIOHandler::TransformationRotate90) || turn >= 5
        ? stored.transposed()
        : stored;
    // FullSize is set by now, so the caller learns how large the refused picture is.
    if (Plain::AbovePixelLimit(stored.width(), stored.height(), options.MaxPixels)) {
        result.Status = TDecodeStatus::TooLarge;
        result.Error = QStringLiteral("picture too large");
        return result;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        Fail(result, reader.errorString());
        return result;
    }
    // Taken before ToRgb888, which moves the image away and, for a picture with transparency,
    // paints into a new one that has no profile.
    const QByteArray icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
    result.Image = ToRgb888(std::move(image));
    if (turn > 1 && !result.Image.isNull())
        result.Image = ApplyOrientation(result.Image, turn);
    if (result.Image.isNull()) {
        Fail(result, QStringLiteral("out of memory"));
        return result;
    }
    // The tag describes the pixels as they were read and would be wrong once they are converted to
    // sRGB.
    result.Image.setColorSpace(QColorSpace());
    // The result is not looked at: with a profile that gives no transform the pixels stay as read,
    // and the decode still counts as Ok.
    if (!icc.isEmpty())
        ConvertToSrgb(result.Image, icc);
    result.FullSize = result.Image.size();
    result.Status = TDecodeStatus::Ok;
    return result;
}

// libheif with its HEVC and AV1 codecs costs every process some 7 ms of loading at start-up,
// so it is opened the first time a HEIF file is read.
struct THeifApi {
    // True only when every function below was found. When false, some of the pointers may be null
    // and none is to be called.
    bool Loaded = false;
    // The pointer types are taken from libheif's header at compile time, which needs no link to
    // the library itself.
    decltype(&heif_context_alloc) context_alloc = nullptr;
    decltype(&heif_context_free) context_free = nullptr;
    decltype(&heif_context_get_primary_image_handle) context_get_primary_image_handle = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy = nullptr;
    decltype(&heif_decode_image) decode_image = nullptr;
    decltype(&heif_decoding_options_alloc) decoding_options_alloc = nullptr;
    decltype(&heif_decoding_options_free) decoding_options_free = nullptr;
    decltype(&heif_image_get_height) image_get_height = nullptr;
    decltype(&heif_image_get_plane_readonly) image_get_plane_readonly = nullptr;
    decltype(&heif_image_get_width) image_get_width = nullptr;
    decltype(&heif_image_handle_get_color_profile_type) image_handle_get_color_profile_type = nullptr;
    decltype(&heif_image_handle_get_height) image_handle_get_height = nullptr;
    decltype(&heif_image_handle_get_raw_color_profile) image_handle_get_raw_color_profile = nullptr;
    decltype(&heif_image_handle_get_raw_color_profile_size) image_handle_get_raw_color_profile_size = nullptr;
    decltype(&heif_image_handle_get_width) image_handle_get_width = nullptr;
    decltype(&heif_image_handle_release) image_handle_release = nullptr;
    decltype(&heif_image_release) image_release = nullptr;
};

const THeifApi& Heif()
{
    // A static is set up once even when several threads ask at the same time. A failed load is
    // kept as well and is not tried again while the process runs.
    static const THeifApi api = [] {
        THeifApi api;
        // The library is not closed after a successful load, because the function pointers have to
        // stay valid for the life of the process.
        void* lib = dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return api;
        bool all = true;
        const auto Load = [&](auto& fn, const char* name) {
            // dlsym gives null for a name the installed library lacks; a single one is enough to
            // leave Loaded false.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn;
        };
        Load(api.context_alloc, "heif_context_alloc");
        Load(api.context_free, "heif_context_free");
        Load(api.context_get_primary_image_handle, "heif_context_get_primary_image_handle");
        Load(api.context_read_from_memory_without_copy, "heif_context_read_from_memory_without_copy");
        Load(api.decode_image, "heif_decode_image");
        Load(api.decoding_options_alloc, "heif_decoding_options_alloc");
        Load(api.decoding_options_free, "heif_decoding_options_free");
        Load(api.image_get_height, "heif_image_get_height");
        Load(api.image_get_plane_readonly, "heif_image_get_plane_readonly");
        Load(api.image_get_width, "heif_image_get_width");
        Load(api.image_handle_get_color_profile_type, "heif_image_handle_get_color_profile_type");
        Load(api.image_handle_get_height, "heif_image_handle_get_height");
        Load(api.image_handle_get_raw_color_profile, "heif_image_handle_get_raw_color_profile");
        Load(api.image_handle_get_raw_color_profile_size, "heif_image_handle_get_raw_color_profile_size");
        Load(api.image_handle_get_width, "heif_image_handle_get_width");
        Load(api.image_handle_release, "heif_image_handle_release");
        Load(api.image_release, "heif_image_release");
        api.Loaded = all;
        return api;
    }();
    return api;
}

// Owns what one HEIF read allocates, so each early return in DecodeHeif and ReadOtherSize frees
// just what exists by then.
struct THeif {
    heif_context* Context = nullptr;
    heif_image_handle* Handle = nullptr;
    heif_image* Image = nullptr;
    heif_decoding_options* Options = nullptr;
    // The picture and its handle go before the context they came from. The null tests also cover a
    // library that is not loaded: all four members are null then, and no missing function is
    // called.
    ~THeif()
    {
        if (Options)
            Heif().decoding_options_free(Options);
        if (Image)
            Heif().image_release(Image);
        if (Handle)
            Heif().image_handle_release(Handle);
        if (Context)
            Heif().context_free(Context);
    }
    // Reads the container and finds the primary picture; Error says why not.
    bool Open(const unsigned char* data, size_t size, QString& error)
    {
        if (!Heif().Loaded) {
            error = QStringLiteral("HEIF pictures need libheif (libheif1), which is not installed");
            return false;
        }
        Context = Heif().context_alloc();
        if (!Context) {
            error = QStringLiteral("out of memory");
            return false;
        }
        // The context goes on reading from the caller's memory, so data must outlive this object,
        // through the decode as well.
        heif_error e = Heif().context_read_from_memory_without_copy(Context, data, size, nullptr);
        // The second step runs only after the first worked, so e holds the first error met and
        // Handle stays null after a failure.
        if (e.code == heif_error_Ok)
            e = Heif().context_get_primary_image_handle(Context, &Handle);
        if (e.code != heif_error_Ok) {
            error = QString::fromUtf8(e.message ? e.message : "unreadable HEIF file");
            return false;
        }
        return true;
    }
    // The primary picture's size as shown (after its rotation), from the container alone.
    QSize Size() const { return QSize(Heif().image_handle_get_width(Handle), Heif().image_handle_get_height(Handle)); }
};

TDecodeResult DecodeHeif(const unsigned char* data, size_t size, const TDecodeOptions& options)
{
    TDecodeResult result;
    THeif heif;
    QString error;
    if (!heif.Open(data, size, error)) {
        Fail(result, error);
        return result;
    }
    const QSize full = heif.Size();
    // Set before the checks, so a picture refused as too large still reports its size.
    result.FullSize = full;
    if (full.isEmpty()) {
        Fail(result, QStringLiteral("unreadable HEIF picture size"));
        return result;
    }
    // By the picture's own size, before anything of it is decoded.
    if (Plain::AbovePixelLimit(full.width(), full.height(), options.MaxPixels)) {
        result.Status = TDecodeStatus::TooLarge;
        result.Error = QStringLiteral("picture too large");
        return result;
    }
    // Held in heif, so the destructor frees it on every way out.
    heif.Options = Heif().decoding_options_alloc();
    // Rotation and mirroring as the container says (libheif's default), so the picture is upright.
    const heif_error e = Heif().decode_image(heif.Handle, &heif.Image, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
        heif.Options);
    if (e.code != heif_error_Ok) {
        Fail(result, QString::fromUtf8(e.message ? e.message : "cannot decode HEIF picture"));
        return result;
    }
    // The decoded picture's own size, not the container's, because it bounds the rows copied
    // below.
    const int w = Heif().image_get_width(heif.Image, heif_channel_interleaved);
    const int h = Heif().image_get_height(heif.Image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = Heif().image_get_plane_readonly(heif.Image, heif_channel_interleaved, &stride);
    // A stride below three bytes a pixel would make the row copy read beyond its row, and after
    // the last one beyond the plane.
    if (!plane || w <= 0 || h <= 0 || stride < w * 3) {
        Fail(result, QStringLiteral("cannot decode HEIF picture"));
        return result;
    }
    QImage image = NewRgb888Image(w, h);
    if (image.isNull()) {
        Fail(result, QStringLiteral("out of memory"));
        return result;
    }
    // Row by row, because either side may pad its rows: at a width of 1001 just 3003 bytes are
    // copied, whatever the two strides are.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), plane + qsizetype(y) * stride, size_t(w) * 3);
    const heif_color_profile_type type = Heif().image_handle_get_color_profile_type(heif.Handle);
    // These two types carry an ICC profile; other colour descriptions hold no ICC bytes to convert
    // from, and their pixels are kept as decoded.
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const size_t iccSize = Heif().image_handle_get_raw_color_profile_size(heif.Handle);
        // The size comes from the file, so it is held below 16 MB before memory is taken for it. A
        // larger profile is passed over and the picture kept unconverted.
        if (iccSize > 0 && iccSize < (size_t(16) << 20)) {
            QByteArray icc(qsizetype(iccSize), '\0');
            if (Heif().image_handle_get_raw_color_profile(heif.Handle, icc.data()).code == heif_error_Ok)
                ConvertToSrgb(image, icc);
        }
    }
    // From here on FullSize is the size of the pixels actually delivered.
    result.FullSize = image.size();
    result.Image = std::move(image);
    result.Status = TDecodeStatus::Ok;
    return result;
}

} // namespace

QImage ApplyOrientation(const QImage& source, int orientation)
{
    // 1 and values outside EXIF's range return the source as it is, in its own format and sharing
    // its pixels.
    if (orientation < 2 || orientation > 8 || source.isNull())
        return source;
    // The loops below copy three bytes a pixel, so other formats are converted first.
    const QImage src = source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
    const int w = src.width(), h = src.height();
    const QSize upright = OrientedSize(src.size(), orientation);
    QImage out = NewRgb888Image(upright.width(), upright.height());
    // A null image tells the caller that there was no memory; DecodeQt turns it into an error.
    if (out.isNull())
        return out;
    // In tiles, so the reads that cross the rows of the stored picture stay in the cache.
    constexpr int Tile = 64;
    const int ow = upright.width(), oh = upright.height();
    const uchar* base = src.constBits();
    const qsizetype bpl = src.bytesPerLine();
    // For a quarter turn, one upright row takes a pixel from each of many stored rows. A tile
    // keeps that to 64 rows at a time; the last tile is cut at the edge, so a width of 200 makes
    // three tiles of 64 and one of 8.
    for (int ty = 0; ty < oh; ty += Tile) {
        const int yEnd = std::min(oh, ty + Tile);
        for (int tx = 0; tx < ow; tx += Tile) {
            const int xEnd = std::min(ow, tx + Tile);
            for (int y = ty; y < yEnd; ++y) {
                uchar* row = out.scanLine(y);
                for (int x = tx; x < xEnd; ++x) {
                    int sx, sy;
                    SourceOf(orientation, x, y, w, h, sx, sy);
                    // Widened before multiplying: row 30,000 at 90,000 bytes a row lies
                    // 2,700,000,000 bytes in, beyond what an int holds.
                    const uchar* p = base + qsizetype(sy) * bpl + qsizetype(sx) * 3;
                    row[3 * x] = p[0];
                    row[3 * x + 1] = p[1];
                    row[3 * x + 2] = p[2];
                }
            }
        }
    }
    return out;
}

TColourToSrgb::~TColourToSrgb()
{
    // No null test is needed for the objects made here: MakeTransform creates one only around a
    // transform that exists.
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(FTransform));
}

void TColourToSrgb::Apply(const unsigned char* in, unsigned char* out, int width) const
{
    // width counts pixels: in has three or four bytes for each, depending on the TInput the
    // transform was made for, and out has three. A negative width would turn into a huge count in
    // the cast.
    if (width > 0)
        cmsDoTransform(static_cast<cmsHTRANSFORM>(FTransform), in, out, cmsUInt32Number(width));
}

std::shared_ptr<const TColourToSrgb> TColourToSrgb::For(const QByteArray& icc, TInput input)
{
    if (icc.size() < 132) // an ICC header is 128 bytes and a tag count
        return nullptr;
    QByteArray key = QCryptographicHash::hash(icc, QCryptographicHash::Sha1);
    key.append(char(input));
    QMutexLocker lock(&TransformMutex);
    for (auto it = Transforms.begin(); it != Transforms.end(); ++it) {
        if (it->Key == key) {
            // splice relinks the entry without copying it, so the iterator stays valid and can
            // still be read on the next line.
            Transforms.splice(Transforms.begin(), Transforms, it);
            return it->Transform;
        }
    }
    // Made with the lock held: other threads wait meanwhile, but threads that start on photos with
    // the same profile build its transform once.
    auto transform = MakeTransform(icc, input);
    Transforms.push_front({key, transform});
    // The ninth entry pushes out the one unused for longest.
    if (Transforms.size() > MaxCachedTransforms)
        Transforms.pop_back();
    return transform;
}

bool ConvertToSrgb(QImage& image, const QByteArray& icc)
{
    // Null for a profile close to sRGB as well, so a false result means that the pixels were left
    // unchanged, not that the photo is faulty.
    const auto transform = TColourToSrgb::For(icc, TColourToSrgb::TInput::Rgb);
    if (!transform || image.format() != QImage::Format_RGB888)
        return false;
    // Each row is converted in place, which works because a pixel has three bytes before and
    // after. scanLine first detaches the image from copies sharing its pixels, so those keep their
    // old colours.
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        transform->Apply(row, row, image.width());
    }
    return true;
}

TOtherKind OtherKindOf(const unsigned char* data, size_t size)
{
    // 12 bytes are what the longest tests need: WebP's name and the HEIF brand both end at byte
    // 11.
    if (!data || size < 12)
        return TOtherKind::None;
    if (std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return TOtherKind::Png;
    // RIFF is also the container of sound and video files, so the name at byte 8 decides; the four
    // bytes between are a length.
    if (std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return TOtherKind::Webp;
    // The two byte orders of TIFF: II is little-endian, MM big-endian, and the number 42, which is
    // the character *, is stored accordingly.
    if (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0)
        return TOtherKind::Tiff;
    if (HasBrand(data, size))
        return TOtherKind::Heif;
    return TOtherKind::None;
}

TDecodeResult DecodeOtherBytes(TOtherKind kind, const unsigned char* data, size_t size, const TDecodeOptions& options)
{
    switch (kind) {
    case TOtherKind::Png:
    case TOtherKind::Webp:
    case TOtherKind::Tiff:
        return DecodeQt(kind, data, size, options);
    case TOtherKind::Heif:
        return DecodeHeif(data, size, options);
    case TOtherKind::None:
        break;
    }
    TDecodeResult result;
    result.Error = QStringLiteral("not a picture file");
    return result;
}

bool ReadOtherSize(TOtherKind kind, const unsigned char* data, size_t size, QSize& out)
{
    // libheif gives the size with the rotation already applied, so no orientation is looked up
    // here. Nothing is decoded for it.
    if (kind == TOtherKind::Heif) {
        THeif heif;
        QString error;
        if (!heif.Open(data, size, error))
            return false;
        out = heif.Size();
        return !out.isEmpty();
    }
    if (kind == TOtherKind::None)
        return false;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QtFormatOf(kind));
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isEmpty())
        return false;
    bool known = true;
    // The same choice of turn as in DecodeQt, so the size given here agrees with the FullSize of a
    // later decode.
    const int turn = reader.transformation() == QImageIOHandler::TransformationNone
        ? ContainerOrientation(kind, data, size, known)
        : 1;
    // An EXIF block announced further on: the caller gives more of the file.
    if (!known)
        return false;
    out = (reader.transformation() & QImageIOHandler::TransformationRotate90) || turn >= 5 ? stored.transposed() : stored;
    return true;
}

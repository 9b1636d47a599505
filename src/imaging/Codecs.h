#pragma once
// Photo codecs: JPEG through libjpeg-turbo (libjpeg API), BMP read through Qt with an
// allocation limit and written by our own 24-bit writer. No call here ever exits the
// process or allocates beyond the pixel limit; every failure comes back as a result.
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

#include "common/Result.h"
#include "imaging/PlainPixels.h"

// Pictures beyond this many pixels are refused after their header has been read, by their
// own size (the header's width x height), whatever reduction is asked for.
inline constexpr qint64 DefaultMaxPixels = Plain::MaxPicturePixels;

// Sees a JPEG's 24-bit rows as the decoder makes them, top to bottom: Start with the output
// size, then every row once, then End, also when the decode fails. The rows may be read until
// End returns, not after. None of them may throw.
class TRowSink {
public:
    virtual ~TRowSink() = default;
    virtual void Start(QSize size) = 0;
    virtual void Rows(const uchar* const* rows, int first, int count) = 0;
    virtual void End() = 0;
};

struct TDecodeOptions {
    int ScaleDenom = 1;         // 1, 2, 4 or 8: reduced JPEG decode
    bool Fast = false;          // fast integer DCT and no fancy upsampling (thumbnails)
    qint64 MaxPixels = DefaultMaxPixels; // against the picture's own size, not the reduced one
    TRowSink* Sink = nullptr;   // a JPEG's rows are also handed to it (not a bitmap's)
};

enum class TDecodeStatus { Ok, Error, TooLarge };

struct TDecodeResult {
    TDecodeStatus Status = TDecodeStatus::Error;
    QImage Image;               // Format_RGB888 on success
    QSize FullSize;             // the picture's own size when the header could be read
    bool CorruptData = false;   // the decoder warned about damaged data but produced a picture
    QString Warning;            // with CorruptData: the decoder's first warning ("Premature end of JPEG file")
    QString Error;              // a short reason when Status != Ok
    QImage DisplayCopy;         // made alongside the decode by its caller's sink (may be null)
    bool Ok() const { return Status == TDecodeStatus::Ok; }
};

// A new 24-bit image (uninitialised); a large one has huge-page-backed rows, which fresh
// memory is faulted in much faster through. Null when the memory cannot be had.
QImage NewRgb888Image(int width, int height);

// By content: JPEG (FF D8), BMP ("BM"), PNG, WebP, TIFF, HEIF/AVIF; anything else is an error.
// Every picture comes out upright (its EXIF or container orientation applied) and in sRGB
// (an embedded colour profile converted); FullSize is the upright size.
TDecodeResult DecodeImageFile(const QString& fileName, const TDecodeOptions& options = {});
TDecodeResult DecodeJpegFile(const QString& fileName, const TDecodeOptions& options = {});
TDecodeResult DecodeJpegData(const QByteArray& data, const TDecodeOptions& options = {});
TDecodeResult DecodeBmpFile(const QString& fileName, qint64 maxPixels = DefaultMaxPixels);
// What the file holds, by its first bytes.
enum class TImageKind { Unknown, Jpeg, Bmp, Png, Webp, Tiff, Heif };
TImageKind ImageKindOf(const QString& fileName);
// Reads only the header; the upright size. False when it is not a readable picture.
bool ReadImageSize(const QString& fileName, QSize& size);

// What a saved JPEG carries besides its pixels: APP segments (marker code JPEG_APP0 + n and
// the segment's bytes, written in order right after the start of the file; an EXIF APP1
// among them replaces the JFIF header) and an ICC colour profile (APP2, in chunks).
struct TJpegMarker {
    int Code = 0;
    QByteArray Data;
};
struct TJpegExtras {
    std::vector<TJpegMarker> Markers;
    QByteArray IccProfile;
    bool Empty() const { return Markers.empty() && IccProfile.isEmpty(); }
};

// Writes beside the target and renames over it, so a failure leaves an existing file intact.
// Quality 100 also turns chroma subsampling off; Huffman tables are always optimised.
bool EncodeJpegFile(const QImage& image, const QString& fileName, int quality, QString* error = nullptr,
    const TJpegExtras* extras = nullptr);
QByteArray EncodeJpegData(const QImage& image, int quality, QString* error = nullptr);
// The same for a picture made row by row as the encoder asks (RowAt writes row Y, width x 3
// bytes RGB, to Row), so the picture is never held whole.
bool EncodeJpegRows(QSize size, const std::function<void(int y, uchar* row)>& rowAt, const QString& fileName,
    int quality, QString* error = nullptr, const TJpegExtras* extras = nullptr);
bool WriteBmp24(const QImage& image, const QString& fileName, QString* error = nullptr);
// A PNG of the picture's 24-bit pixels, written as the encoders above write.
bool EncodePngFile(const QImage& image, const QString& fileName, QString* error = nullptr);

// What a photo is saved as, by its name's extension (any case): .jpg .jpeg .jpe .jfif JPEG,
// .png PNG, .bmp or none BMP; None for any other extension: such a name is refused, never
// written as another format under it.
enum class TSaveFormat { None, Jpeg, Png, Bmp };
TSaveFormat SaveFormatForName(const QString& fileName);
// The extension a format is saved with when the name has none of its own (".jpg", ".png",
// ".bmp"; empty for None).
QString SaveFormatExtension(TSaveFormat format);
// "JPEG", "PNG", "BMP".
QString SaveFormatName(TSaveFormat format);
// What can be written, for a message: "JPEG (.jpg, .jpeg, .jpe, .jfif), PNG (.png) or BMP
// (.bmp or no extension)".
QString WritableFormatsText();

// The utility unit's conversions; a failure names the file and the reason ("FileProblem").
// ConvertBmpToJpg: FileName with its extension replaced by ".bmp" -> ".jpg", quality 90.
TResult ConvertBmpToJpg(const QString& fileName);
// ConvertJpgToBmp: SourceName as ".jpg" -> DestName as ".bmp", 24-bit.
TResult ConvertJpgToBmp(const QString& sourceName, const QString& destName);

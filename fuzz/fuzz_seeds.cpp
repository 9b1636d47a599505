// fuzz_seeds FOLDER: writes a small valid seed corpus for every fuzz target into FOLDER/<target>/
// (replacing what was there), made with the suite's own writers (and libjpeg for the JPEG
// variants our writer never makes: greyscale, progressive, CMYK, restart markers, arithmetic).
// Every file is a few KB at most, except the slideshow containers, whose directory alone is
// 60 800 bytes (one of them holds a photo and a sound beyond 64 KB).
#include "FuzzSupport.h"

#include "albums/AlbumIndex.h"
#include "imaging/Codecs.h"
#include "imaging/PhotoMetadata.h"
#include "imaging/ThumbnailCache.h"
#include "common/IniFile.h"
#include "common/StartupGlobals.h"
#include "common/Paths.h"
#include "document/ComicProject.h"
#include "document/ComicStore.h"
#include "platform/InstanceGuard.h"
#include "platform/Registry.h"
#include "slideshow/PictureList.h"
#include "uninstaller/InstallList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTimeZone>
#include <QtEndian>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <QColorSpace>

#include <jpeglib.h>

#include <exiv2/exiv2.hpp>

namespace {

// GOut is set once in main, as an absolute path, before the first Put, which builds its paths from
// it. GCount goes up by one with each Put and is printed at the end.
QString GOut;
int GCount = 0;

// The seeds of one run only: a target's folder is emptied before its first seed.
void Put(const QString& target, const QString& name, const QByteArray& bytes)
{
    // Lives for the whole process, so a later seed function can add to a target that an earlier
    // one began without emptying it again. The folder of a target that gets no Put in this run is
    // left as it was.
    static QStringList started;
    if (!started.contains(target)) {
        QDir(GOut + "/" + target).removeRecursively();
        started << target;
    }
    // removeRecursively takes the target's folder itself away with its contents, so it has to be
    // made again before the file is written.
    QDir().mkpath(GOut + "/" + target);
    Fuzz::WriteFile(GOut + "/" + target + "/" + name, bytes);
    ++GCount;
}

// Brings a file made in the scratch folder into the corpus. Several callers ignore the result of
// the writer that made the file, so the check for empty bytes is where such a failure shows.
void Copy(const QString& target, const QString& name, const QString& from)
{
    const QByteArray bytes = Fuzz::ReadFile(from);
    if (bytes.isEmpty())
        Fuzz::Fail(__FILE__, __LINE__, "seed source", from);
    Put(target, name, bytes);
}

// Red grows from left to right, green from top to bottom, and blue comes from both coordinates.
// Since x stays below width, the quotient stays below 255: at width 16 the last column gives 15 *
// 255 / 16 = 239. A size of zero divides nothing, as the loops don't run.
QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 255) / width, (y * 255) / height, ((x ^ y) * 37) % 256));
    return image;
}

// ---- JPEG ----

struct TJpegErr {
    // Must stay the first member: libjpeg hands back a pointer to Pub, and JpegFail casts it to
    // the whole TJpegErr to reach Jump.
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
};

// libjpeg calls this for a fatal error and must not get control back. It prints the message and
// jumps to the setjmp in LibJpeg, which then returns an empty array.
[[noreturn]] void JpegFail(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::fprintf(stderr, "fuzz_seeds: libjpeg: %s\n", message);
    std::longjmp(reinterpret_cast<TJpegErr*>(cinfo->err)->Jump, 1);
}

// One JPEG for LibJpeg to make. In is the layout of the samples handed to libjpeg, and Stored may
// differ from it, in which case libjpeg converts while writing. RestartRows counts rows of coded
// blocks, not of pixels, and 0 means no restart markers.
struct TJpegVariant {
    const char* Name;
    int Width, Height;
    J_COLOR_SPACE In;      // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK
    J_COLOR_SPACE Stored;  // what the file holds
    bool Progressive;
    int RestartRows;
    bool Arithmetic;
};

// All buffers live outside the setjmp frame's scope of change, so nothing is skipped.
QByteArray LibJpeg(const TJpegVariant& v)
{
    // Has to agree with In, since it sizes the sample buffer and is also passed on as
    // input_components: 1 for grey, 4 for CMYK, 3 for RGB.
    const int components = v.In == JCS_GRAYSCALE ? 1 : v.In == JCS_CMYK ? 4 : 3;
    std::vector<JSAMPLE> pixels(size_t(v.Width) * v.Height * components);
    // Samples are interleaved by pixel. With width 8 and 3 components, pixel (2, 1) starts at (1 *
    // 8 + 2) * 3 = 30, and its first sample is 2 * 31 + 17 = 79.
    for (int y = 0; y < v.Height; ++y)
        for (int x = 0; x < v.Width; ++x)
            for (int c = 0; c < components; ++c)
                pixels[(size_t(y) * v.Width + x) * components + c] = JSAMPLE((x * 31 + y * 17 + c * 71) % 256);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct cinfo;
    TJpegErr err;
    // The error handler goes in before jpeg_create_compress, so that a failure in that call is
    // handled as well. jpeg_std_error fills in the defaults, whose error_exit ends the process, so
    // the replacement must follow it.
    cinfo.err = jpeg_std_error(&err.Pub);
    err.Pub.error_exit = JpegFail;
    // Zero on the direct call, so the encoding below runs. After a libjpeg error JpegFail comes
    // back here with 1, and the caller gets an empty array.
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(v.Width);
    cinfo.image_height = JDIMENSION(v.Height);
    cinfo.input_components = components;
    cinfo.in_color_space = v.In;
    // Needs in_color_space already set, because the defaults depend on it. It also resets the
    // coding options, so everything the variant asks for has to come after it.
    jpeg_set_defaults(&cinfo);
    // Overrides the stored colour space the defaults chose. They would turn RGB input into YCbCr
    // and leave CMYK as it is, so the RGB-stored and YCCK variants depend on this call.
    jpeg_set_colorspace(&cinfo, v.Stored);
    jpeg_set_quality(&cinfo, 75, TRUE);
    // The scan script is built from the components and colour space as they are now, so this has
    // to follow jpeg_set_colorspace.
    if (v.Progressive)
        jpeg_simple_progression(&cinfo);
    // In the restart variant, 16 x 32 with the default halved chroma, a coded block covers 16 x 16
    // pixels. That makes two rows of one block, with one restart marker between them.
    cinfo.restart_in_rows = v.RestartRows;
    // A libjpeg built without arithmetic coding reports an error for this, which ends in the empty
    // result that JpegSeeds skips.
    cinfo.arith_code = v.Arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline is advanced by jpeg_write_scanlines itself, so the loop has no counter of
        // its own. The row points straight into pixels, without a copy.
        JSAMPROW row = &pixels[size_t(cinfo.next_scanline) * v.Width * components];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress. The bytes are copied here,
    // because the buffer was allocated by libjpeg's memory destination and has to be freed by this
    // function.
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// The JPEG with its frame header claiming another size.
QByteArray ClaimSize(QByteArray jpeg, int width, int height)
{
    // Starts behind the two-byte start marker and changes the first frame header it finds: marker
    // (2 bytes), length (2), precision (1), height (2), width (2). Height therefore comes first,
    // at i + 5, and the loop bound keeps i + 8 inside the array. Without such a header the JPEG
    // comes back unchanged.
    for (qsizetype i = 2; i + 8 < jpeg.size(); ++i) {
        const uchar m = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
            // Big-endian, as JPEG stores its numbers: 4000 is 0x0FA0, written as 0F A0.
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            break;
        }
    }
    return jpeg;
}

// One byte picks the reader (0 EXIF, 1 colour profile, 2 HEIF, 3 PNG, 4 WebP), the rest is its
// input.
void PhotoMetaSeeds()
{
    // The length is passed because the bytes contain zeros; without it QByteArray would stop at
    // the first one.
    const QByteArray exif("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
    Put("photometa", "exif-orientation-6", QByteArray(1, '\0') + exif);
    Put("photometa", "icc-srgb", QByteArray(1, '\1') + QColorSpace(QColorSpace::SRgb).iccProfile());
    Put("photometa", "icc-adobe", QByteArray(1, '\1') + QColorSpace(QColorSpace::AdobeRgb).iccProfile());
    // The literal is split after \x18 because a hex escape takes every hex digit that follows, and
    // the f of ftyp would be read as part of it.
    Put("photometa", "heif-box", QByteArray(1, '\2') + QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24));
    QImage small(4, 3, QImage::Format_RGB888);
    small.fill(Qt::red);
    // The format's first letter picks the reader byte, 3 for PNG and 4 for WebP. Where Qt has no
    // writer for a format, save returns false and that seed is left out without stopping the run.
    for (const char* format : {"png", "webp"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (small.save(&buffer, format))
            Put("photometa", format, QByteArray(1, format[0] == 'p' ? '\3' : '\4') + bytes);
    }
}

void JpegSeeds()
{
    QString error;
    Put("jpeg", "rgb-q90.jpg", EncodeJpegData(Pattern(16, 16), 90, &error));
    Put("jpeg", "rgb-q100-odd.jpg", EncodeJpegData(Pattern(17, 9), 100, &error));
    // Several sizes are no multiple of a coded block, such as 9 x 9, so the last blocks of a row
    // and column are partly padding.
    const TJpegVariant variants[] = {
        {"grey.jpg", 8, 8, JCS_GRAYSCALE, JCS_GRAYSCALE, false, 0, false},
        {"progressive.jpg", 24, 16, JCS_RGB, JCS_YCbCr, true, 0, false},
        {"cmyk.jpg", 16, 8, JCS_CMYK, JCS_CMYK, false, 0, false},
        {"ycck-progressive.jpg", 9, 9, JCS_CMYK, JCS_YCCK, true, 0, false},
        {"restart.jpg", 16, 32, JCS_RGB, JCS_YCbCr, false, 1, false},
        {"arithmetic.jpg", 16, 16, JCS_RGB, JCS_YCbCr, false, 0, true},
        {"rgb-stored.jpg", 8, 16, JCS_RGB, JCS_RGB, false, 0, false},
    };
    for (const TJpegVariant& v : variants) {
        // An empty result is no fatal error here: an option missing from this libjpeg costs one
        // seed, and the others are still written.
        const QByteArray bytes = LibJpeg(v);
        if (bytes.isEmpty())
            std::fprintf(stderr, "fuzz_seeds: %s skipped: this libjpeg cannot write it\n", v.Name);
        else
            Put("jpeg", v.Name, bytes);
    }
    // A few hundred bytes claiming a size beyond the limit, baseline and progressive: 32000 x
    // 32000, and 4000 x 4000, whose 1/8 reduction would be within the targets' limit.
    for (const int edge : {32000, 4000}) {
        // The coded data stays that of a 16 x 16 picture; the header alone lies. 4000 x 4000 is 16
        // million pixels, but at 1/8 it is 500 x 500, or 250 000, so this seed tells a check of
        // the full size from one of the reduced size.
        Put("jpeg", QStringLiteral("claims-%1-baseline.jpg").arg(edge),
            ClaimSize(EncodeJpegData(Pattern(16, 16), 90, &error), edge, edge));
        Put("jpeg", QStringLiteral("claims-%1-progressive.jpg").arg(edge),
            ClaimSize(LibJpeg({"", 16, 16, JCS_RGB, JCS_YCbCr, true, 0, false}), edge, edge));
    }
}

// ---- BMP ----

void Le16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
// Low half first, and Le16 puts the low byte first within each half: 0x12345678 becomes 78 56 34
// 12.
void Le32(QByteArray& b, quint32 v) { Le16(b, quint16(v & 0xFFFF)); Le16(b, quint16(v >> 16)); }

// A bitmap file: the info header (12 bytes for the old core header, else 40), Extra (palette,
// masks) and the pixel bytes as given.
QByteArray Bmp(int infoSize, int width, int height, int bpp, int compression, const QByteArray& extra, const QByteArray& pixels)
{
    QByteArray info;
    Le32(info, quint32(infoSize));
    // The core header has 16-bit dimensions and no fields for compression or data size, so the
    // compression argument has no effect in this form.
    if (infoSize == 12) {
        Le16(info, quint16(width));
        Le16(info, quint16(height));
        Le16(info, 1);
        Le16(info, quint16(bpp));
    } else {
        Le32(info, quint32(width));
        // A negative height keeps its two's complement bits, -2 becoming 0xFFFFFFFE. This is how
        // the format marks rows stored from the top down.
        Le32(info, quint32(height));
        Le16(info, 1);
        Le16(info, quint16(bpp));
        Le32(info, quint32(compression));
        Le32(info, quint32(pixels.size()));
        Le32(info, 2835);
        Le32(info, 2835);
        Le32(info, 0);
        Le32(info, 0);
    }
    QByteArray file("BM");
    // The pixels start behind the 14-byte file header, the info header and Extra. For the 4-bit
    // seed that is 14 + 40 + 64 = 118, and with 12 pixel bytes the file size is 130.
    const quint32 offset = quint32(14 + info.size() + extra.size());
    Le32(file, offset + quint32(pixels.size()));
    Le32(file, 0);
    Le32(file, offset);
    return file + info + extra + pixels;
}

// Entries are blue, green, red, with a fourth zero byte for the 40-byte header and none for the
// core header. Larger values wrap to a byte: entry 3 has red 3 * 90 = 270, stored as 14.
QByteArray Palette(int entries, int bytesPerEntry)
{
    QByteArray p;
    for (int i = 0; i < entries; ++i) {
        p.append(char(i * 40)).append(char(255 - i * 30)).append(char(i * 90));
        if (bytesPerEntry == 4)
            p.append('\0');
    }
    return p;
}

// JPEGs with the metadata blocks a phone writes, made through the save's own segments.
void MetadataSeeds(const QString& scratch)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Phonemaker";
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.DateTimeOriginal"] = "2026:05:01 10:20:30";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::Blob blob;
    // Turns the tags into the raw EXIF block that TPhotoMetadata carries; blob must outlive the
    // copy made into metadata.Exif below.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Caption"] = "At the beach";
    const Exiv2::DataBuf records = Exiv2::IptcParser::encode(iptc);
    TPhotoMetadata metadata;
    metadata.Exif = QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    metadata.Xmp = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                   "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:Orientation=\"6\"/></rdf:RDF></x:xmpmeta>"
                   "<?xpacket end=\"w\"?>";
    metadata.Iptc = QByteArray(reinterpret_cast<const char*>(records.pData_), qsizetype(records.size_));
    const QString file = scratch + "/metadata.jpg";
    // The size given here matches the 16 x 16 picture encoded below, and the empty array means no
    // colour profile is passed.
    const TJpegExtras extras = JpegExtrasFor(metadata, QByteArray(), QSize(16, 16));
    QString error;
    // The exception is caught in main, which ends the run with status 1. Seeds already written
    // stay in place.
    if (!EncodeJpegFile(Pattern(16, 16), file, 90, &error, &extras))
        throw std::runtime_error(error.toStdString());
    Put("metadata", "phone.jpg", Fuzz::ReadFile(file));
    // The counterpart without any extras passed to the encoder.
    Put("metadata", "plain.jpg", EncodeJpegData(Pattern(8, 8), 90, &error));
}

void BmpSeeds(const QString& scratch)
{
    QString error;
    // A row of 5 pixels takes 15 bytes and is padded to 16, as BMP rows are filled up to a
    // multiple of 4.
    WriteBmp24(Pattern(5, 3), scratch + "/24.bmp", &error);
    Copy("bmp", "24-ours.bmp", scratch + "/24.bmp");
    // What Qt's writer makes of other depths.
    QImage indexed = Pattern(6, 4).convertToFormat(QImage::Format_Indexed8);
    indexed.save(scratch + "/8.bmp", "BMP");
    Copy("bmp", "8-qt.bmp", scratch + "/8.bmp");
    // Nine one-bit pixels need a second byte in every row, of which a single bit is used, followed
    // by padding to 4 bytes.
    Pattern(9, 3).convertToFormat(QImage::Format_Mono).save(scratch + "/1.bmp", "BMP");
    Copy("bmp", "1-qt.bmp", scratch + "/1.bmp");
    Pattern(3, 3).convertToFormat(QImage::Format_ARGB32).save(scratch + "/32.bmp", "BMP");
    Copy("bmp", "32-qt.bmp", scratch + "/32.bmp");
    // By hand: the forms our writer and Qt's never make.
    Put("bmp", "core-24.bmp", Bmp(12, 2, 2, 24, 0, {}, QByteArray("\x10\x20\x30\x40\x50\x60\0\0\x70\x80\x90\xA0\xB0\xC0\0\0", 16)));
    // Three one-byte pixels and one byte of padding. The indices 0, 1 and 3 all lie within the
    // four palette entries.
    Put("bmp", "core-8.bmp", Bmp(12, 3, 1, 8, 0, Palette(4, 3), QByteArray("\x00\x01\x03\x00", 4)));
    // Two pixels share a byte, the left one in the high half. Three pixels take 2 bytes, padded to
    // 4, so three rows make the 12 bytes given.
    Put("bmp", "4-bit.bmp", Bmp(40, 3, 3, 4, 0, Palette(16, 4), QByteArray("\x01\x23\0\0\x45\x67\0\0\x89\xAB\0\0", 12)));
    // 3 pixels of 3 bytes are 9, padded to 12 per row, so two rows need 24 bytes.
    Put("bmp", "top-down-24.bmp", Bmp(40, 3, -2, 24, 0, {}, QByteArray(24, '\x7F')));
    // RLE8: a run of 3, an absolute run of 3 (padded), end of line; a run of 6; end of picture.
    Put("bmp", "rle8.bmp", Bmp(40, 6, 2, 8, 1, Palette(4, 4),
                                QByteArray("\x03\x01\x00\x03\x02\x03\x01\x00\x00\x00\x06\x02\x00\x01", 14)));
    // RLE4 with a delta.
    Put("bmp", "rle4.bmp", Bmp(40, 6, 2, 4, 2, Palette(16, 4),
                                QByteArray("\x06\x12\x00\x00\x00\x02\x01\x00\x04\x34\x00\x01", 12)));
    // 16 bits with explicit 5-6-5 masks.
    QByteArray masks;
    // The masks go in the order red, green, blue, and compression 3 below says that they are
    // there. The pixels are little-endian words: 1F 00 is 0x001F, full blue, then come full green,
    // full red and white.
    Le32(masks, 0xF800);
    Le32(masks, 0x07E0);
    Le32(masks, 0x001F);
    Put("bmp", "16-bitfields.bmp", Bmp(40, 2, 2, 16, 3, masks, QByteArray("\x1F\x00\xE0\x07\x00\xF8\xFF\xFF", 8)));
}

// ---- WAV ----

QByteArray Chunk(const char* id, const QByteArray& body, qint64 claimed = -1)
{
    // The id must have four characters, hence the space in "fmt ". A negative claimed writes the
    // true body size; another value goes into the size field as it is and leaves the body alone.
    QByteArray c(id, 4);
    Le32(c, quint32(claimed < 0 ? body.size() : claimed));
    c += body;
    // RIFF chunks start at even offsets. The padding byte is not counted in the size field: a body
    // of 33 bytes says 33 and takes 8 + 33 + 1 = 42 bytes.
    if (body.size() % 2)
        c += '\0';
    return c;
}

QByteArray Format(int tag, int channels, int rate, int bits, bool extensible = false)
{
    QByteArray f;
    // In the extensible form this field holds a fixed mark, and the real format tag moves into the
    // first two bytes of the sub-format GUID below.
    Le16(f, quint16(extensible ? 0xFFFE : tag));
    Le16(f, quint16(channels));
    Le32(f, quint32(rate));
    // Bytes per second, then bytes per frame: 22050 Hz in 8-bit stereo gives 44100 and 2.
    Le32(f, quint32(rate * channels * bits / 8));
    Le16(f, quint16(channels * bits / 8));
    Le16(f, quint16(bits));
    if (extensible) {
        // The size of what follows: 2 bytes of valid bits, 4 of speaker mask and 16 of GUID make
        // 22.
        Le16(f, 22);
        Le16(f, quint16(bits));
        Le32(f, 3); // front left and right
        Le16(f, quint16(tag)); // sub-format GUID, its first two bytes the format tag
        f += QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return f;
}

// The whole file is one RIFF chunk whose body begins with WAVE, so its size field is the file size
// less 8. For the 16-bit mono seed that is 4 + 24 + 72 = 100 in a file of 108 bytes.
QByteArray Wav(const QList<QByteArray>& chunks)
{
    QByteArray body("WAVE");
    for (const QByteArray& c : chunks)
        body += c;
    return Chunk("RIFF", body);
}

// A fixed sequence rather than random data, so every run writes the same bytes. Values wrap at
// 256: sample 20 is 260, stored as 4.
QByteArray Samples(int bytes)
{
    QByteArray s;
    for (int i = 0; i < bytes; ++i)
        s.append(char((i * 13) & 0xFF));
    return s;
}

void WavSeeds()
{
    Put("wav", "pcm16-mono.wav", Wav({Chunk("fmt ", Format(1, 1, 8000, 16)), Chunk("data", Samples(64))}));
    // The LIST body is 15 bytes and the sound 33, so both chunks get a padding byte. At 2 bytes a
    // frame the sound also ends in the middle of a frame.
    Put("wav", "pcm8-stereo-list.wav", Wav({Chunk("fmt ", Format(1, 2, 22050, 8)), Chunk("LIST", QByteArray("INFOISFT\x03\0\0\0ab", 14) + '\0'),
                                            Chunk("data", Samples(33))}));
    Put("wav", "float32.wav", Wav({Chunk("fmt ", Format(3, 2, 44100, 32)), Chunk("data", Samples(64))}));
    // 32-bit stereo takes 8 bytes a frame, so the 48 bytes are 6 whole frames.
    Put("wav", "extensible-pcm32.wav", Wav({Chunk("fmt ", Format(1, 2, 48000, 32, true)), Chunk("data", Samples(48))}));
    // A recorder that never went back to write the size.
    Put("wav", "open-size.wav", Wav({Chunk("fmt ", Format(1, 1, 11025, 16)), Chunk("data", Samples(40), 0xFFFFFFFFLL)}));
}

// ---- slideshow containers ----

void ShwSeeds(const QString& scratch)
{
    QString error;
    const QString photo = scratch + "/photo.jpg", picture = scratch + "/picture.bmp", sound = scratch + "/sound.wav";
    EncodeJpegFile(Pattern(12, 8), photo, 80, &error);
    WriteBmp24(Pattern(4, 3), picture, &error);
    Fuzz::WriteFile(sound, Wav({Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", Samples(21))}));

    const QString full = scratch + "/full.shw";
    {
        // The inner scope destroys the list before Copy reads the file, so the container is read
        // after its writer is done with it.
        TSoundPictureList list(full);
        list.AppendPictureWithSound(photo, sound);
        list.AppendPicture(picture);
        list.AppendPictureWithSound(picture, QString());
    }
    Copy("shw", "pictures-and-sound.shw", full);
    // 2000 bytes end well inside the directory, so neither the rest of the records nor any picture
    // data is there.
    Put("shw", "truncated.shw", Fuzz::ReadFile(full).left(2000));
    Put("shw", "empty.shw", QByteArray(Slide::DirectorySize, '\0'));

    // Beyond 64 KB: a real photo and a sound the player can play, bound to it.
    const QString bigPhoto = scratch + "/big.jpg", bigSound = scratch + "/big.wav", big = scratch + "/big.shw";
    EncodeJpegFile(Pattern(160, 120), bigPhoto, 100, &error);
    Fuzz::WriteFile(bigSound, Wav({Chunk("fmt ", Format(1, 2, 22050, 16)), Chunk("data", Samples(40000))}));
    {
        TSoundPictureList list(big);
        list.AppendPictureWithSound(bigPhoto, bigSound);
        list.AppendPicture(picture);
    }
    Copy("shw", "photo-and-sound-beyond-64k.shw", big);
    // A sparse container of 700 MiB whose records claim a sound and a picture beyond any real
    // one (the trailer asks fuzz_shw for the hole; see there).
    QByteArray sparse = Fuzz::ReadFile(full);
    // Patches the numbers at offset 4 of records 2 and 3, counted from 0, to one more than
    // MaxEntrySize, the smallest value beyond that limit. Record 3 also gets 1000 as its first
    // number. All are 32-bit little-endian.
    qToLittleEndian<qint32>(qint32(Slide::MaxEntrySize + 1), sparse.data() + 2 * Slide::RecordSize + 4);
    qToLittleEndian<qint32>(qint32(1000), sparse.data() + 3 * Slide::RecordSize);
    qToLittleEndian<qint32>(qint32(Slide::MaxEntrySize + 1), sparse.data() + 3 * Slide::RecordSize + 4);
    QByteArray trailer(4, '\0');
    // The hole's size is given in KiB: 700 * 1024 = 716 800 KiB, which is 700 MiB. These four
    // bytes and the eight letters after them end the file.
    qToLittleEndian<quint32>(700 * 1024, trailer.data());
    Put("shw", "sparse-oversized-entries.shw", sparse + trailer + "SHWSPARS");
}

// ---- thumbnail cache entries ----

// A PNG of the picture with Texts right after its header (the photo named by the placeholders
// fuzz_thumbcache puts the real names in for).
QByteArray PngWith(const QImage& picture, const QList<QByteArray>& texts)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "png");
    }
    // The header chunk is the first, 25 bytes after the signature.
    QByteArray out = png.left(8 + 25);
    for (const QByteArray& t : texts)
        out += t;
    return out + png.mid(8 + 25);
}

void ThumbCacheSeeds(const QString& scratch)
{
    const QImage picture = Pattern(32, 24);
    const auto text = [](const QByteArray& key, const QByteArray& value) { return Fuzz::PngChunk("tEXt", key + '\0' + value); };
    // After the key and its zero come the compression flag and method, both 0 for plain text, then
    // the language and an empty translated key, each ended by a zero.
    const auto itext = [](const QByteArray& key, const QByteArray& value) {
        return Fuzz::PngChunk("iTXt", key + '\0' + '\0' + '\0' + "en" + '\0' + '\0' + value);
    };
    // qCompress puts a 4-byte length before the zlib stream. PNG wants the bare stream, so mid(4)
    // drops it. The second zero is the compression method.
    const auto ztext = [](const QByteArray& key, const QByteArray& value) {
        return Fuzz::PngChunk("zTXt", key + '\0' + '\0' + qCompress(value, 9).mid(4));
    };
    Put("thumbcache", "entry.png", PngWith(picture, {text("Thumb::URI", "@URI@"), text("Thumb::MTime", "@MTIME@"),
                                                       text("Thumb::Image::Width", "40"), text("Thumb::Image::Height", "30")}));
    Put("thumbcache", "itxt-keys.png", PngWith(picture, {itext("Thumb::URI", "@URI@"), itext("Thumb::MTime", "@MTIME@")}));
    // 2 << 20 is 2 097 152 equal bytes, which compress to a few KB: a small file whose comment
    // grows about a thousandfold when read.
    Put("thumbcache", "compressed-comment.png", PngWith(picture, {text("Thumb::URI", "@URI@"), text("Thumb::MTime", "@MTIME@"),
                                                                    ztext("Comment", QByteArray(2 << 20, 'c'))}));
    Put("thumbcache", "fail-mark.png", PngWith(QImage(1, 1, QImage::Format_ARGB32), {text("Thumb::URI", "@URI@"), text("Thumb::MTime", "@MTIME@")}));
    // What the cache itself writes (for another photo: names from the writer, not placeholders).
    const QString photo = scratch + "/thumb-photo.jpg";
    QString error;
    EncodeJpegFile(Pattern(64, 48), photo, 80, &error);
    const TThumbnailCache cache(scratch + "/thumbnails");
    // The result is not looked at here; the Copy below stops the run if the entry turns out empty.
    cache.Write(QFileInfo(photo), TThumbnailSize::Normal, Pattern(64, 48), QSize(64, 48), &error);
    Copy("thumbcache", "written.png", cache.EntryPath(photo, TThumbnailSize::Normal));
}

// ---- single-instance messages ----

void InstanceSeeds()
{
    // The first byte chooses the piece sizes the message arrives in.
    Put("instance", "two-photos.msg", QByteArray(1, '\0') + *InstanceMessage::Encode({"/home/ann/a.jpg", "/home/ann/b c.JPG"}));
    // Two encoded messages back to back, the first with a name that is not ASCII, so a piece
    // boundary can fall inside a character or between the messages.
    Put("instance", "in-pieces.msg", QByteArray(1, '\x07') + *InstanceMessage::Encode({QString::fromUtf8("/p/\xC3\xA9t\xC3\xA9.bmp")})
            + *InstanceMessage::Encode({"/p/second.jpg"}));
    Put("instance", "empty.msg", QByteArray(1, '\x01') + "\n");
    // Built by hand rather than with Encode, because the last line has to lack its newline.
    Put("instance", "unterminated.msg", QByteArray(1, '\x03') + "/p/a.jpg\n/p/b.jpg");
}

// ---- album index ----

void AlbumSeeds(const QString& scratch)
{
    // ProgramDir is global and tells the album functions where to work. It points into the scratch
    // folder for the calls below and is put back at the end, so the seeds made later see the old
    // value.
    const QString saved = ProgramDir;
    ProgramDir = scratch + "/album-program";
    QDir().mkpath(ProgramDir);
    ReadAlbumIndex(); // the first call writes the example album
    Copy("album", "example.avq", AlbumIndexFile());
    CreateAlbum("Holiday");
    CreateAlbum(QString::fromUtf8("Garden \xC3\x84\xC3\x96")); // Windows-1252 can hold it
    CreateAlbum(QString::fromUtf8("Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC")); // stored as UTF-8
    // Renaming and deleting follow the creations, so the index copied next has been through every
    // kind of change and not just additions.
    RenameAlbum("Holiday", "Holiday 2024");
    DeleteAlbum(QString::fromUtf8("Garden \xC3\x84\xC3\x96"));
    Copy("album", "four-albums.avq", AlbumIndexFile());
    // A complete index followed by five bytes more, as if a further entry had broken off.
    Put("album", "torn.avq", Fuzz::ReadFile(AlbumIndexFile()) + QByteArray("\x05Torn", 5));
    ProgramDir = saved;
}

// ---- INI files and scenes ----

void IniSeeds(const QString& scratch)
{
    const QString file = scratch + "/Vimo.ini";
    // The starting text gives the writes below three cases: new sections (Albums, Reopen), a
    // second key in a section just made (File2), and the replacement of an existing value
    // (Language).
    Fuzz::WriteFile(file, "; settings of the editor\n\n[Options]\nLanguage=English\n");
    WriteIniValue(file, "Albums", "album", "/home/user/Albums/album1/");
    WriteIniValue(file, "Reopen", "File1", "\"/home/user/photo one.jpg\"");
    WriteIniValue(file, "Reopen", "File2", "/home/user/photo two.jpg");
    WriteIniValue(file, "Options", "Language", "Deutsch");
    Copy("ini", "vimo.ini", file);
    // The bytes C4 and D6 are letters in Latin-1 but do not form valid UTF-8 here, so the reader
    // has to cope with an older encoding as well as with CRLF line ends.
    Put("ini", "crlf-latin1.ini", QByteArray("[Install]\r\nPath = C:\\Programme\\Orvan \xC4\xD6\r\n;comment=no\r\nKey=\"\"\r\n"));
    Put("ini", "odd.ini", QByteArray("key before any section=1\n[ spaced ]\n  k = v \n[unclosed\nx=[y]\n[Options]\nLanguage\n=empty key\n"));
}

void SceneSeeds()
{
    Put("scene", "text-objects.ini",
        "[object1]\ntype=talk\nleft=10\ntop=20\nwidth=120\nheight=60\nfocus=bottomleft\nfocussize=15\n"
        "text=Hello|there\nfill=#FFFFC0\nline=#000080\nlinewidth=2\nfontcolor=#200000\nfont=Comic Sans MS\nbold=1\n"
        "\n[object2]\ntype=think\nleft=150\ntop=10\nwidth=100\nheight=70\nfocus=left\ntext=Hmm\nitalic=1\n"
        "\n[object3]\ntype=stress\nleft=40\ntop=120\nwidth=150\nheight=80\nfocus=topright\ntext=Bang!\ncorner=40\n"
        "\n[object4]\ntype=text\nleft=200\ntop=150\nwidth=90\nheight=40\ntext=Caption\nrotate=90\nborder=0\nsequence=0\n");
    // The two file names are those that fuzz_scene writes beside its scene file at start. Change
    // them there and here together, or these objects no longer find their pictures.
    Put("scene", "picture.ini",
        "[object1]\ntype=picture\nfile=picture.bmp\nleft=5\ntop=5\nwidth=40\nheight=30\ntransparent=1\npickx=0\npicky=0\n"
        "level=50\nblackwhite=1\n\n[object2]\ntype=picture\nfile=photo.jpg\nleft=100\ntop=100\nborder=1\n");
    // The first object is complete and the second has a kind that none of the other scenes use.
    // fuzz_scene demands an empty list from a refused scene, so the first object must not be left
    // in it.
    Put("scene", "refused.ini", "[object1]\ntype=talk\ntext=fine\n\n[object2]\ntype=cloud\n");
}

// ---- kept working states ----

// The files of a state folder joined as fuzz_comicstate reads them.
QByteArray PackState(const QString& folder, int pictures)
{
    // The order is fixed: state, scene, photo, then the pictures numbered from 1. The separator
    // stands between the parts, with none after the last.
    QList<QByteArray> files{Fuzz::ReadFile(folder + "/state.ini"), Fuzz::ReadFile(folder + "/scene.ini"),
                            Fuzz::ReadFile(folder + "/photo.png")};
    for (int i = 1; i <= pictures; ++i)
        files << Fuzz::ReadFile(folder + QStringLiteral("/scene-picture%1.png").arg(i));
    return files.join(QByteArray(Fuzz::PartSeparator));
}

void ComicStateSeeds(const QString& scratch)
{
    QImage photo(24, 18, QImage::Format_RGB888);
    // The factors keep the colours in range for 24 x 18: at most 23 * 10 = 230 and 17 * 14 = 238.
    // A larger photo would go beyond 255, which QColor does not accept.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixelColor(x, y, QColor(x * 10, y * 14, 90));
    TComicState state;
    state.Photo = photo;
    state.SavedPath = QStringLiteral("/home/user/Albums/album1/comic strip.jpg");
    state.SavedSize = 1234;
    state.SavedHash = QByteArray(64, 'a');
    // A fixed time in UTC, so the seed does not depend on the clock or the time zone of the
    // machine.
    state.SavedAt = QDateTime(QDate(2026, 5, 1), QTime(10, 30), QTimeZone::utc());
    state.ShownScale = 1.25;
    TPhotoObject talk = NewBalloonObject(btTalk);
    talk.Look.Text = QStringLiteral("Hi|there\nyou");
    ObjectRules::SetBalloonColor(talk, QColor(255, 255, 192));
    TPhotoObject text = NewBalloonObject(btText);
    text.Position = QPoint(3, 4);
    text.Look.Text = QStringLiteral("caption");
    ObjectRules::SetRotateType(text, rt90);
    TPhotoObject picture = NewPictureObject(photo.scaled(8, 6), QStringLiteral("/home/user/stamp.bmp"));
    ObjectRules::FlipPicture(picture, 'V');
    // The number is how many scene-picture files PackState has to join, and it is kept by hand:
    // picture.state has one picture object but two such files. The names decay to const char*, so
    // the three tuples have one type, as the braced list requires.
    for (const auto& [name, objects, pictures] :
         {std::tuple{"balloons.state", QList<TPhotoObject>{talk, text}, 0},
          std::tuple{"picture.state", QList<TPhotoObject>{talk, picture}, 2},
          std::tuple{"no-objects.state", QList<TPhotoObject>{}, 0}}) {
        const QString folder = scratch + "/state-" + name;
        // Clears what an earlier run may have left, so that no old picture file gets packed into
        // the new seed.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        TComicState s = state;
        s.Objects = objects;
        const QString error = TComicStore::WriteState(folder, s);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        Put("comicstate", name, PackState(folder, pictures));
    }
    // A project file holds the same files in records.
    TComicState project = state;
    // Uses the same objects as picture.state, so both forms of the same content are in the corpus.
    project.Objects = {talk, picture};
    const QString file = scratch + "/comic.glimproj";
    const QString error = ComicProject::Write(file, project);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    Copy("comicstate", "comic.glimproj", file);
}

// ---- registry hives ----

void RegistrySeeds(const QString& scratch)
{
    ::setenv("ORVAN_ROOT", qPrintable(scratch + "/orvan"), 1);
    const THive hive = THive::CurrentUser;
    Registry::WriteString(hive, "Software\\Orvan Software\\Glimmora", "InstallPath", "/home/user/.local/opt/Glimmora");
    // An empty name stands for the key's default value, the one written with @ in the hand-made
    // hive below.
    Registry::WriteString(hive, "Software\\Orvan Software\\Glimmora", "", "default value");
    // Quotes and backslashes in both the name and the data, since the text hive has to escape them
    // in either place.
    Registry::WriteString(hive, "Software\\Orvan Software\\Glimmora\\Settings", "Quote \"and\" back\\slash", "C:\\Path\\\"x\"");
    // A key without any value, which has to survive in the hive by its header alone.
    Registry::CreateKey(hive, "Software\\Orvan Software\\Reelvane");
    Registry::WriteString(hive, "Control Panel\\Desktop", "SCRNSAVE.EXE", "/usr/bin/quilme");
    Copy("registry", "written.reg", Registry::HiveFile(hive));
    // Covers what the writer does not produce: a value ahead of any key, mixed slashes in a key
    // path, names that differ only in case, a value without quotes, a name that never closes, the
    // same key opened twice, and a key with no name.
    Put("registry", "by-hand.reg",
        "REGEDIT4\n; a comment\n\"outside\"=\"ignored\"\n[HKEY\\Mixed/Slashes\\]\n@=\"default\"\n\"Dup\"=\"1\"\n\"dup\"=\"2\"\n"
        "\"bad\"=unquoted\n\"open=\"x\n\n[mixed\\slashes]\n\"Later\"=\"merged\"\n[]\n\"x\"=\"y\"\n");
}

} // namespace

// ---- the installation's list ----

void InstallListSeeds()
{
    // Folders end in a slash and come after the files and folders inside them, as with
    // Albums/Album1/Example.jpg, then Albums/Album1/, then Albums/.
    Put("installlist", "written.lst",
        Uninstall::InstallListText({"Glimmora", "Uninstall.ini", "Help/PhotoHelp.html", "Help/", "Albums/Album1/Example.jpg",
            "Albums/Album1/", "Albums/"}));
    // Paths that leave the installation folder directly, by an absolute name or by way of Help,
    // next to odd spellings of ordinary entries and an empty line at the end.
    Put("installlist", "hostile.lst",
        "# made by hand\n../outside/keep.txt\n/etc/hostname\nout/keep.txt\nout/sub/\nHelp/../../outside/sub/keep.txt\n"
        "./Glimmora\nHelp//PhotoHelp.html\nout\nuser.txt\n\n");
    Put("installlist", "crlf.lst", QByteArray("Glimmora\r\nHelp/\r\n\xff\xfe bad bytes\r\n"));
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    Fuzz::EnsureApplication(false);
    // Made absolute once, so every later path is independent of the current folder.
    GOut = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString scratch = Fuzz::WorkDir("seeds");
    // RegistrySeeds changes ORVAN_ROOT for the whole process and does not put it back, so seeds
    // that depend on that variable belong before it.
    try {
        JpegSeeds();
        PhotoMetaSeeds();
        MetadataSeeds(scratch);
        BmpSeeds(scratch);
        WavSeeds();
        ShwSeeds(scratch);
        ThumbCacheSeeds(scratch);
        InstanceSeeds();
        AlbumSeeds(scratch);
        IniSeeds(scratch);
        SceneSeeds();
        ComicStateSeeds(scratch);
        RegistrySeeds(scratch);
        InstallListSeeds();
    } catch (const std::exception& e) {
        // Status 1 means a seed could not be made and the corpus is incomplete; 2 is kept for
        // wrong arguments.
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    std::printf("fuzz_seeds: %d seed files in %s\n", GCount, qPrintable(GOut));
    return 0;
}

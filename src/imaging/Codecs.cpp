// JPEG through the libjpeg API, BMP read through Qt and written by our own 24-bit writer.
#include "imaging/Codecs.h"
#include "imaging/PhotoDecode.h"
#include "platform/AtomicWrite.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <sys/mman.h> // the huge-page-backed rows

namespace {

// A progressive file with more scans than this is treated as damaged: a crafted file with
// thousands of tiny scans would otherwise keep the decoder busy for minutes.
constexpr int MaxProgressiveScans = 500;

struct TJpegError {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    char FirstWarning[JMSG_LENGTH_MAX]; // the decoder's first complaint about the data
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    std::longjmp(err->Jump, 1);
}

void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    // Warnings count and the first is kept for the caller; nothing is printed.
    if (level < 0) {
        if (cinfo->err->num_warnings == 0) {
            auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
            (*cinfo->err->format_message)(cinfo, err->FirstWarning);
        }
        cinfo->err->num_warnings++;
    }
}

void JpegOutputMessage(j_common_ptr) {}

void JpegProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->progressive_mode && d->input_scan_number > MaxProgressiveScans) {
        auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
        std::snprintf(err->Message, sizeof err->Message, "too many scans");
        std::longjmp(err->Jump, 1);
    }
}

void InitError(TJpegError& err)
{
    jpeg_std_error(&err.Pub);
    err.Pub.error_exit = JpegErrorExit;
    err.Pub.emit_message = JpegEmitMessage;
    err.Pub.output_message = JpegOutputMessage;
    err.Message[0] = 0;
    err.FirstWarning[0] = 0;
}

// The file's bytes (at most Limit of them), read into memory. A file mapped instead would
// kill the process with SIGBUS when it shrinks while it is decoded; read, a file that
// changes meanwhile is only a shorter or damaged picture.
class TFileBytes {
public:
    explicit TFileBytes(const QString& fileName, qint64 limit = -1) : FFile(fileName)
    {
        if (!FFile.open(QIODevice::ReadOnly))
            return;
        const qint64 size = FFile.size();
        const qint64 want = limit >= 0 ? std::min(limit, size) : size;
        if (want > 0)
            FCopy.resize(qsizetype(want));
        qint64 got = 0;
        // Until the file ends, however long it was said to be.
        while (got < want) {
            const qint64 n = FFile.read(FCopy.data() + got, want - got);
            if (n <= 0)
                break;
            got += n;
        }
        FCopy.truncate(qsizetype(got));
        FComplete = got >= size;
    }
    bool Opened() const { return FFile.isOpen(); }
    const uchar* Data() const { return FCopy.isEmpty() ? nullptr : reinterpret_cast<const uchar*>(FCopy.constData()); }
    qint64 Size() const { return FCopy.size(); }
    // Every byte of the file was read (not cut at the limit).
    bool Complete() const { return FComplete; }

private:
    QFile FFile;
    QByteArray FCopy;
    bool FComplete = false;
};

// A full-size photo is written row by row into fresh memory, and faulting it in 4 KiB pages
// costs more than decoding it on some machines; large pictures get huge-page-backed rows.
constexpr size_t HugeImageBytes = size_t(4) << 20;
constexpr size_t HugePage = size_t(2) << 20;

struct TMapping {
    void* Base;
    size_t Size;
};

void FreeMapping(void* info)
{
    auto* mapping = static_cast<TMapping*>(info);
    munmap(mapping->Base, mapping->Size);
    delete mapping;
}

QImage AllocateRgb888(int width, int height)
{
    const qsizetype bpl = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    const size_t bytes = size_t(bpl) * size_t(height);
    if (bytes >= HugeImageBytes) {
        const size_t size = bytes + HugePage;
        void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base != MAP_FAILED) {
            auto* rows = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(base) + HugePage - 1) & ~(HugePage - 1));
            madvise(rows, bytes, MADV_HUGEPAGE);
            return QImage(rows, width, height, bpl, QImage::Format_RGB888, FreeMapping, new TMapping{base, size});
        }
    }
    return QImage(width, height, QImage::Format_RGB888);
}

// Adobe CMYK files store inverted values; others store plain CMYK.
void CmykRowToRgb(const uchar* in, uchar* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = uchar(c * k / 255);
        out[1] = uchar(m * k / 255);
        out[2] = uchar(y * k / 255);
    }
}

// The orientation of the EXIF block the decoder kept (1 when there is none).
int SavedOrientation(const jpeg_decompress_struct& cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 14 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(m->data + 6, m->data_length - 6);
    return 1;
}

// The conversion of the embedded colour profile to sRGB, when the picture has one that needs it.
std::shared_ptr<const TColourToSrgb> ProfileTransform(jpeg_decompress_struct& cinfo, bool cmyk)
{
    JOCTET* icc = nullptr;
    unsigned int length = 0;
    if (!jpeg_read_icc_profile(&cinfo, &icc, &length) || !icc)
        return nullptr;
    const QByteArray profile(reinterpret_cast<const char*>(icc), qsizetype(length));
    std::free(icc);
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE)
        return nullptr;
    using TInput = TColourToSrgb::TInput;
    return TColourToSrgb::For(profile, !cmyk ? TInput::Rgb : cinfo.saw_Adobe_marker ? TInput::InvertedCmyk : TInput::Cmyk);
}

// A turned picture reaches the sink whole, after the decode.
void FeedSink(TRowSink& sink, const QImage& image)
{
    sink.Start(image.size());
    constexpr int Band = 32;
    const uchar* rows[Band];
    for (int first = 0; first < image.height(); first += Band) {
        const int count = std::min(Band, image.height() - first);
        for (int i = 0; i < count; ++i)
            rows[i] = image.constScanLine(first + i);
        sink.Rows(rows, first, count);
    }
    sink.End();
}

// Everything libjpeg touches lives in this frame or in plain C structs, so the longjmp of
// the error handler skips no destructor.
TDecodeResult DecodeJpegBytes(const uchar* data, qint64 size, const TDecodeOptions& options)
{
    TDecodeResult result;
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        result.Error = QStringLiteral("not a JPEG file");
        return result;
    }
    const int denom = (options.ScaleDenom == 2 || options.ScaleDenom == 4 || options.ScaleDenom == 8)
        ? options.ScaleDenom : 1;

    QImage image;
    std::vector<uchar> cmykRow;
    std::shared_ptr<const TColourToSrgb> colour;
    jpeg_decompress_struct cinfo;
    TJpegError err;
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    progress.progress_monitor = JpegProgress;
    InitError(err);
    cinfo.err = &err.Pub;

    if (setjmp(err.Jump)) {
        if (options.Sink)
            options.Sink->End();
        jpeg_destroy_decompress(&cinfo);
        result.Image = QImage();
        result.Status = TDecodeStatus::Error;
        result.Error = QString::fromLatin1(err.Message);
        return result;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // The EXIF block (its orientation) and the colour profile are kept by the decoder.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    const int orientation = SavedOrientation(cinfo);
    // Rows go to the sink as they are decoded only when they need no turning.
    TRowSink* const sink = orientation == 1 ? options.Sink : nullptr;
    result.FullSize = OrientedSize(QSize(int(cinfo.image_width), int(cinfo.image_height)), orientation);
    // By the picture's own size, before jpeg_start_decompress: a progressive decode takes its
    // coefficient buffer for the whole picture whatever the reduction.
    if (Plain::AbovePixelLimit(cinfo.image_width, cinfo.image_height, options.MaxPixels)) {
        jpeg_destroy_decompress(&cinfo);
        result.Status = TDecodeStatus::TooLarge;
        result.Error = QStringLiteral("picture too large");
        return result;
    }

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denom);
    if (options.Fast) {
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
        cinfo.do_block_smoothing = FALSE;
    } else {
        cinfo.dct_method = JDCT_ISLOW;
    }
    jpeg_calc_output_dimensions(&cinfo);
    colour = ProfileTransform(cinfo, cmyk);

    jpeg_start_decompress(&cinfo);
    image = AllocateRgb888(int(cinfo.output_width), int(cinfo.output_height));
    if (image.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        result.Error = QStringLiteral("out of memory");
        return result;
    }
    if (sink)
        sink->Start(image.size());
    if (cmyk) {
        cmykRow.resize(size_t(cinfo.output_width) * 4);
        const bool inverted = cinfo.saw_Adobe_marker;
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = cmykRow.data();
            const int y = int(cinfo.output_scanline);
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                break;
            uchar* rgb = image.scanLine(y);
            if (colour)
                colour->Apply(cmykRow.data(), rgb, int(cinfo.output_width));
            else
                CmykRowToRgb(cmykRow.data(), rgb, int(cinfo.output_width), inverted);
            if (sink)
                sink->Rows(&rgb, y, 1);
        }
    } else {
        // Straight into the image's rows, several at a time.
        JSAMPROW rows[16];
        while (cinfo.output_scanline < cinfo.output_height) {
            const int first = int(cinfo.output_scanline);
            const int count = std::min<int>(16, int(cinfo.output_height) - first);
            for (int i = 0; i < count; ++i)
                rows[i] = image.scanLine(first + i);
            const int made = int(jpeg_read_scanlines(&cinfo, rows, JDIMENSION(count)));
            if (made == 0)
                break;
            if (colour)
                for (int i = 0; i < made; ++i)
                    colour->Apply(rows[i], rows[i], int(cinfo.output_width));
            if (sink)
                sink->Rows(rows, first, made);
        }
    }
    jpeg_finish_decompress(&cinfo);
    if (sink)
        sink->End();
    result.CorruptData = err.Pub.num_warnings > 0;
    if (result.CorruptData)
        result.Warning = QString::fromLocal8Bit(err.FirstWarning);
    jpeg_destroy_decompress(&cinfo);
    if (orientation != 1) {
        image = ApplyOrientation(image, orientation);
        if (image.isNull()) {
            if (options.Sink)
                options.Sink->End();
            result.Error = QStringLiteral("out of memory");
            return result;
        }
        if (options.Sink)
            FeedSink(*options.Sink, image);
    }
    result.Image = std::move(image);
    result.Status = TDecodeStatus::Ok;
    return result;
}

bool ReadJpegSize(const uchar* data, qint64 size, QSize& out)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    jpeg_decompress_struct cinfo;
    TJpegError err;
    InitError(err);
    cinfo.err = &err.Pub;
    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    out = OrientedSize(QSize(int(cinfo.image_width), int(cinfo.image_height)), SavedOrientation(cinfo));
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct TJpegDest {
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    ~TJpegDest() { std::free(Buffer); }
};

// A JPEG written straight into a file through a small buffer, so a save holds no second copy
// of the encoded picture. A write error stops the encoder through its error handler.
constexpr size_t FileChunk = size_t(64) << 10;

struct TFileDest {
    jpeg_destination_mgr Pub;
    TAtomicFile* File;
    JOCTET Buffer[FileChunk];
};

void FileDestInit(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<TFileDest*>(cinfo->dest);
    dest->Pub.next_output_byte = dest->Buffer;
    dest->Pub.free_in_buffer = FileChunk;
}

boolean FileDestEmpty(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<TFileDest*>(cinfo->dest);
    if (!dest->File->Write(dest->Buffer, FileChunk)) {
        auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
        std::snprintf(err->Message, sizeof err->Message, "%s", dest->File->ErrorText().c_str());
        std::longjmp(err->Jump, 1);
    }
    dest->Pub.next_output_byte = dest->Buffer;
    dest->Pub.free_in_buffer = FileChunk;
    return TRUE;
}

void FileDestTerm(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<TFileDest*>(cinfo->dest);
    const qint64 rest = qint64(FileChunk - dest->Pub.free_in_buffer);
    if (rest > 0 && !dest->File->Write(dest->Buffer, size_t(rest))) {
        auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
        std::snprintf(err->Message, sizeof err->Message, "%s", dest->File->ErrorText().c_str());
        std::longjmp(err->Jump, 1);
    }
}

// Rows of an RGB888 image handed to libjpeg, into memory (Mem) or a file (File): exactly one
// of the two is set.
// A row of the picture to encode: a pointer to its RGB bytes, either the picture's own row or
// Scratch (one row's worth) filled with it.
using TRowAt = std::function<const uchar*(int y, uchar* scratch)>;

TRowAt ImageRows(const QImage& rgb)
{
    return [&rgb](int y, uchar*) { return rgb.constScanLine(y); };
}

bool EncodeJpegBytes(QSize size, const TRowAt& rowAt, int quality, TJpegDest* mem, TFileDest* file, QString& error,
    const TJpegExtras* extras = nullptr)
{
    jpeg_compress_struct cinfo;
    TJpegError err;
    InitError(err);
    cinfo.err = &err.Pub;
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        error = QString::fromLocal8Bit(err.Message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    if (mem) {
        jpeg_mem_dest(&cinfo, &mem->Buffer, &mem->Size);
    } else {
        file->Pub.init_destination = FileDestInit;
        file->Pub.empty_output_buffer = FileDestEmpty;
        file->Pub.term_destination = FileDestTerm;
        cinfo.dest = &file->Pub;
    }
    cinfo.image_width = JDIMENSION(size.width());
    cinfo.image_height = JDIMENSION(size.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
    if (quality >= 100) {
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    if (extras) {
        // EXIF belongs first after the start of the file; readers take it for the JFIF header.
        for (const TJpegMarker& m : extras->Markers)
            if (m.Code == JPEG_APP0 + 1 && m.Data.startsWith(QByteArray("Exif\0\0", 6)))
                cinfo.write_JFIF_header = FALSE;
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (extras) {
        for (const TJpegMarker& m : extras->Markers)
            if (!m.Data.isEmpty() && m.Data.size() <= 65533)
                jpeg_write_marker(&cinfo, m.Code, reinterpret_cast<const JOCTET*>(m.Data.constData()),
                    unsigned(m.Data.size()));
        if (!extras->IccProfile.isEmpty())
            jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(extras->IccProfile.constData()),
                unsigned(extras->IccProfile.size()));
    }
    // The scratch rows come from libjpeg's own pool, so they go with the compressor however
    // it ends.
    constexpr int Band = 16;
    const JDIMENSION rowBytes = JDIMENSION(size.width()) * 3;
    JSAMPARRAY scratch = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, rowBytes, Band);
    JSAMPROW rows[Band];
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg does not write through the row pointers.
        const int first = int(cinfo.next_scanline);
        const int count = std::min<int>(Band, int(cinfo.image_height) - first);
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<uchar*>(rowAt(first + i, scratch[i]));
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

void PutLe16(QByteArray& out, int pos, quint16 v)
{
    out[pos] = char(v & 0xFF);
    out[pos + 1] = char(v >> 8);
}

void PutLe32(QByteArray& out, int pos, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[pos + i] = char((v >> (8 * i)) & 0xFF);
}

// The name with its last extension replaced; a name without one gets Ext appended.
QString ChangeFileExt(const QString& name, const QString& ext)
{
    const int slash = name.lastIndexOf(u'/');
    const int dot = name.lastIndexOf(u'.');
    if (dot > slash)
        return name.left(dot) + ext;
    return name + ext;
}

} // namespace

QImage NewRgb888Image(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    return AllocateRgb888(width, height);
}

TDecodeResult DecodeJpegData(const QByteArray& data, const TDecodeOptions& options)
{
    return DecodeJpegBytes(reinterpret_cast<const uchar*>(data.constData()), data.size(), options);
}

TDecodeResult DecodeJpegFile(const QString& fileName, const TDecodeOptions& options)
{
    TFileBytes bytes(fileName);
    if (!bytes.Opened()) {
        TDecodeResult result;
        result.Error = QStringLiteral("cannot open file");
        return result;
    }
    return DecodeJpegBytes(bytes.Data(), bytes.Size(), options);
}

// The size a bitmap file's header claims, read by hand: Qt's reader refuses large headers
// outright, and the size has to be known to report a picture as too large.
static bool ReadBmpHeaderSize(const QString& fileName, QSize& size)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = file.read(26);
    if (h.size() < 26 || h[0] != 'B' || h[1] != 'M')
        return false;
    auto u16 = [&](int at) { return quint32(uchar(h[at])) | quint32(uchar(h[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    const quint32 infoSize = u32(14);
    qint64 w = 0, hgt = 0;
    if (infoSize == 12) { // the old core header
        w = u16(18);
        hgt = u16(20);
    } else if (infoSize >= 40) {
        w = qint32(u32(18));
        hgt = qint32(u32(22));
        hgt = hgt < 0 ? -hgt : hgt; // top-down rows
    } else {
        return false;
    }
    if (w <= 0 || hgt <= 0 || w > INT_MAX || hgt > INT_MAX)
        return false;
    size = QSize(int(w), int(hgt));
    return true;
}

// The bytes an uncompressed bitmap's rows end at, by its header; 0 when it cannot be told
// (compressed rows, an unknown header).
static qint64 BmpExpectedBytes(const QByteArray& h, QSize size)
{
    if (h.size() < 30)
        return 0;
    auto u16 = [&](int at) { return quint32(uchar(h[at])) | quint32(uchar(h[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    const quint32 infoSize = u32(14);
    const qint64 offset = u32(10);
    quint32 bits = 0, compression = 0;
    if (infoSize == 12) {
        bits = u16(24);
    } else if (h.size() >= 34) {
        bits = u16(28);
        compression = u32(30);
    } else {
        return 0;
    }
    // Plain rows, or plain rows with bit masks.
    if ((compression != 0 && compression != 3 && compression != 6) || bits == 0 || bits > 32)
        return 0;
    const qint64 stride = ((qint64(size.width()) * bits + 31) / 32) * 4;
    return offset + stride * size.height();
}

TDecodeResult DecodeBmpFile(const QString& fileName, qint64 maxPixels)
{
    TDecodeResult result;
    QSize size;
    if (!ReadBmpHeaderSize(fileName, size)) {
        result.Error = QStringLiteral("not a BMP file");
        return result;
    }
    result.FullSize = size;
    if (Plain::AbovePixelLimit(size.width(), size.height(), maxPixels)) {
        result.Status = TDecodeStatus::TooLarge;
        result.Error = QStringLiteral("picture too large");
        return result;
    }
    // Read into memory first: the file may change while it is decoded, and a file shorter
    // than its header says would leave Qt's reader rows it never wrote. Those rows are read
    // as mid-grey instead, and the picture is reported damaged.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = QStringLiteral("cannot open file");
        return result;
    }
    QByteArray bytes = file.readAll();
    file.close();
    const qint64 expected = BmpExpectedBytes(bytes.left(34), size);
    if (expected > 0 && bytes.size() < expected) {
        // Only rows the header's size allows are made up (the pixel limit bounds them): a file
        // whose pixels would start beyond its end has none to show, whatever its header says.
        const qint64 start = bytes.size() >= 14 ? qint64(qFromLittleEndian<quint32>(bytes.constData() + 10)) : 0;
        if (start > bytes.size()) {
            result.Error = QStringLiteral("the file ends before its picture starts");
            return result;
        }
        result.CorruptData = true;
        result.Warning = QStringLiteral("the file ends before its picture does");
        bytes.append(QByteArray(qsizetype(expected - bytes.size()), char(0x80)));
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    // The pixel limit above is the bound: Qt's own allocation limit stops pictures of some 34
    // million pixels (an A4 page scanned at 600 dpi), far below it.
    const qint64 limitMb = (std::max<qint64>(maxPixels, 1) * 4 >> 20) + 1;
    reader.setAllocationLimit(int(std::min<qint64>(limitMb, INT_MAX)));
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        result.Error = reader.errorString();
        return result;
    }
    buffer.close();
    bytes = QByteArray(); // before the conversion's copy
    result.Image = image.convertToFormat(QImage::Format_RGB888);
    result.Status = TDecodeStatus::Ok;
    return result;
}

namespace {

TImageKind KindOfBytes(const uchar* magic, qint64 size)
{
    if (size >= 2 && magic[0] == 0xFF && magic[1] == 0xD8)
        return TImageKind::Jpeg;
    if (size >= 2 && magic[0] == 'B' && magic[1] == 'M')
        return TImageKind::Bmp;
    switch (OtherKindOf(magic, size_t(std::max<qint64>(0, size)))) {
    case TOtherKind::Png: return TImageKind::Png;
    case TOtherKind::Webp: return TImageKind::Webp;
    case TOtherKind::Tiff: return TImageKind::Tiff;
    case TOtherKind::Heif: return TImageKind::Heif;
    case TOtherKind::None: break;
    }
    return TImageKind::Unknown;
}

TOtherKind OtherKind(TImageKind kind)
{
    switch (kind) {
    case TImageKind::Png: return TOtherKind::Png;
    case TImageKind::Webp: return TOtherKind::Webp;
    case TImageKind::Tiff: return TOtherKind::Tiff;
    case TImageKind::Heif: return TOtherKind::Heif;
    default: return TOtherKind::None;
    }
}

} // namespace

TImageKind ImageKindOf(const QString& fileName)
{
    uchar magic[16] = {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TImageKind::Unknown;
    return KindOfBytes(magic, file.read(reinterpret_cast<char*>(magic), sizeof magic));
}

TDecodeResult DecodeImageFile(const QString& fileName, const TDecodeOptions& options)
{
    const TImageKind kind = ImageKindOf(fileName);
    switch (kind) {
    case TImageKind::Jpeg:
        return DecodeJpegFile(fileName, options);
    case TImageKind::Bmp:
        return DecodeBmpFile(fileName, options.MaxPixels);
    case TImageKind::Png:
    case TImageKind::Webp:
    case TImageKind::Tiff:
    case TImageKind::Heif: {
        TFileBytes bytes(fileName);
        if (!bytes.Opened()) {
            TDecodeResult result;
            result.Error = QStringLiteral("cannot open file");
            return result;
        }
        return DecodeOtherBytes(OtherKind(kind), bytes.Data(), size_t(bytes.Size()), options);
    }
    case TImageKind::Unknown:
        break;
    }
    TDecodeResult result;
    result.Error = QStringLiteral("not a picture file this program reads");
    return result;
}

bool ReadImageSize(const QString& fileName, QSize& size)
{
    // A JPEG's frame header follows its metadata, mostly within the first few kilobytes: the
    // file is read from its start until the header can be read, the whole file at most. The
    // other formats' readers get more of the file in the same steps when a part is too little.
    for (qint64 limit = qint64(64) << 10;; limit *= 4) {
        TFileBytes bytes(fileName, limit);
        if (bytes.Size() < 4)
            return false;
        if (bytes.Data()[0] == 'B' && bytes.Data()[1] == 'M')
            return ReadBmpHeaderSize(fileName, size);
        if (bytes.Data()[0] == 0xFF && bytes.Data()[1] == 0xD8) {
            if (ReadJpegSize(bytes.Data(), bytes.Size(), size))
                return true;
        } else {
            const TOtherKind other = OtherKind(KindOfBytes(bytes.Data(), bytes.Size()));
            if (other == TOtherKind::None)
                return false;
            if (ReadOtherSize(other, bytes.Data(), size_t(bytes.Size()), size))
                return true;
        }
        if (bytes.Complete())
            return false;
    }
}

QByteArray EncodeJpegData(const QImage& image, int quality, QString* error)
{
    QString reason;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        if (error)
            *error = QStringLiteral("empty picture");
        return {};
    }
    const QImage rgb = image.format() == QImage::Format_RGB888
        ? image : image.convertToFormat(QImage::Format_RGB888);
    TJpegDest dest;
    if (!EncodeJpegBytes(rgb.size(), ImageRows(rgb), std::clamp(quality, 1, 100), &dest, nullptr, reason)) {
        if (error)
            *error = reason;
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(dest.Buffer), qsizetype(dest.Size));
}

namespace {

bool EncodeRowsToFile(QSize size, const TRowAt& rowAt, const QString& fileName, int quality, QString* error,
    const TJpegExtras* extras)
{
    TAtomicFile file(AtomicWrite::NativePath(fileName));
    if (!file.Open()) {
        if (error)
            *error = QString::fromLocal8Bit(file.ErrorText().c_str());
        return false;
    }
    // The destination with its buffer lives on the heap: 64 KiB is too much for a worker's stack.
    auto dest = std::make_unique<TFileDest>();
    std::memset(&dest->Pub, 0, sizeof dest->Pub);
    dest->File = &file;
    QString reason;
    if (!EncodeJpegBytes(size, rowAt, std::clamp(quality, 1, 100), nullptr, dest.get(), reason, extras)
        || !file.Commit()) {
        if (error)
            *error = reason.isEmpty() ? QString::fromLocal8Bit(file.ErrorText().c_str()) : reason;
        file.Discard();
        return false;
    }
    return true;
}

} // namespace

bool EncodeJpegFile(const QImage& image, const QString& fileName, int quality, QString* error, const TJpegExtras* extras)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        if (error)
            *error = QStringLiteral("empty picture");
        return false;
    }
    const QImage rgb = image.format() == QImage::Format_RGB888
        ? image : image.convertToFormat(QImage::Format_RGB888);
    return EncodeRowsToFile(rgb.size(), ImageRows(rgb), fileName, quality, error, extras);
}

bool EncodeJpegRows(QSize size, const std::function<void(int y, uchar* row)>& rowAt, const QString& fileName,
    int quality, QString* error, const TJpegExtras* extras)
{
    if (size.isEmpty() || !rowAt) {
        if (error)
            *error = QStringLiteral("empty picture");
        return false;
    }
    return EncodeRowsToFile(
        size,
        [&rowAt](int y, uchar* scratch) {
            rowAt(y, scratch);
            return static_cast<const uchar*>(scratch);
        },
        fileName, quality, error, extras);
}

bool WriteBmp24(const QImage& image, const QString& fileName, QString* error)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        if (error)
            *error = QStringLiteral("empty picture");
        return false;
    }
    const QImage rgb = image.format() == QImage::Format_RGB888
        ? image : image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    const qint64 stride = (qint64(w) * 3 + 3) & ~qint64(3);
    const qint64 pixelBytes = stride * h;
    constexpr int headerSize = 14 + 40;
    if (pixelBytes + headerSize > 0xFFFFFFFFLL) {
        if (error)
            *error = QStringLiteral("picture too large for a bitmap file");
        return false;
    }
    QByteArray header(headerSize, '\0');
    header[0] = 'B';
    header[1] = 'M';
    PutLe32(header, 2, quint32(headerSize + pixelBytes));
    PutLe32(header, 10, headerSize);
    PutLe32(header, 14, 40);
    PutLe32(header, 18, quint32(w));
    PutLe32(header, 22, quint32(h)); // positive: rows bottom-up
    PutLe16(header, 26, 1);
    PutLe16(header, 28, 24);
    PutLe32(header, 30, 0); // no compression
    PutLe32(header, 34, quint32(pixelBytes));
    // Written a band of rows at a time, so a save holds no second copy of the picture.
    TAtomicFile file(AtomicWrite::NativePath(fileName));
    auto fail = [&] {
        if (error)
            *error = QString::fromLocal8Bit(file.ErrorText().c_str());
        file.Discard();
        return false;
    };
    if (!file.Open())
        return fail();
    if (!file.Write(header.constData(), size_t(header.size())))
        return fail();
    const int bandRows = int(std::max<qint64>(1, (qint64(1) << 20) / stride));
    QByteArray band(qsizetype(stride * std::min(bandRows, h)), '\0');
    for (int top = h - 1; top >= 0;) {
        const int rows = std::min(bandRows, top + 1);
        for (int i = 0; i < rows; ++i) {
            const uchar* src = rgb.constScanLine(top - i);
            char* dst = band.data() + stride * i;
            for (int x = 0; x < w; ++x) {
                dst[3 * x] = char(src[3 * x + 2]);
                dst[3 * x + 1] = char(src[3 * x + 1]);
                dst[3 * x + 2] = char(src[3 * x]);
            }
        }
        const qint64 bytes = stride * rows;
        if (!file.Write(band.constData(), size_t(bytes)))
            return fail();
        top -= rows;
    }
    if (!file.Commit())
        return fail();
    return true;
}

bool EncodePngFile(const QImage& image, const QString& fileName, QString* error)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        if (error)
            *error = QStringLiteral("empty picture");
        return false;
    }
    const QImage rgb = image.format() == QImage::Format_RGB888
        ? image : image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(rgb)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    buffer.close();
    return WriteFileAtomically(fileName, bytes, error);
}

TSaveFormat SaveFormatForName(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (ext.isEmpty() || ext == QLatin1String("bmp"))
        return TSaveFormat::Bmp;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe")
        || ext == QLatin1String("jfif"))
        return TSaveFormat::Jpeg;
    if (ext == QLatin1String("png"))
        return TSaveFormat::Png;
    return TSaveFormat::None;
}

QString SaveFormatExtension(TSaveFormat format)
{
    switch (format) {
    case TSaveFormat::Jpeg:
        return QStringLiteral(".jpg");
    case TSaveFormat::Png:
        return QStringLiteral(".png");
    case TSaveFormat::Bmp:
        return QStringLiteral(".bmp");
    case TSaveFormat::None:
        break;
    }
    return {};
}

QString SaveFormatName(TSaveFormat format)
{
    switch (format) {
    case TSaveFormat::Jpeg:
        return QStringLiteral("JPEG");
    case TSaveFormat::Png:
        return QStringLiteral("PNG");
    case TSaveFormat::Bmp:
        return QStringLiteral("BMP");
    case TSaveFormat::None:
        break;
    }
    return {};
}

QString WritableFormatsText()
{
    return QStringLiteral("JPEG (.jpg, .jpeg, .jpe, .jfif), PNG (.png) or BMP (.bmp or no extension)");
}

TResult ConvertBmpToJpg(const QString& fileName)
{
    const QString source = ChangeFileExt(fileName, QStringLiteral(".bmp"));
    const QString target = ChangeFileExt(fileName, QStringLiteral(".jpg"));
    const TDecodeResult picture = DecodeImageFile(source);
    if (!picture.Ok())
        return TResult::Failure(QStringLiteral("FileProblem"), {source, picture.Error});
    QString error;
    if (!EncodeJpegFile(picture.Image, target, 90, &error))
        return TResult::Failure(QStringLiteral("FileProblem"), {target, error});
    return {};
}

TResult ConvertJpgToBmp(const QString& sourceName, const QString& destName)
{
    const QString source = ChangeFileExt(sourceName, QStringLiteral(".jpg"));
    const QString target = ChangeFileExt(destName, QStringLiteral(".bmp"));
    const TDecodeResult picture = DecodeImageFile(source);
    if (!picture.Ok())
        return TResult::Failure(QStringLiteral("FileProblem"), {source, picture.Error});
    QString error;
    if (!WriteBmp24(picture.Image, target, &error))
        return TResult::Failure(QStringLiteral("FileProblem"), {target, error});
    return {};
}

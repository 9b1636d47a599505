/*
 * Builds small pictures in memory as byte arrays, so that tests need no stored samples. Ordinary
 * ones are a gradient photo put through the normal encoders; single-colour JPEGs go straight to
 * libjpeg through one shared helper. Others only claim a size: their headers state dimensions that
 * the data behind them does not have.
 */
#include "TestFiles.h"

#include "imaging/Codecs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

QByteArray TestJpeg(int width, int height)
{
    return EncodeJpegData(GradientPhoto(width, height), 90);
}

QByteArray TestBmp(int width, int height)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    GradientPhoto(width, height).save(&buffer, "BMP");
    return data;
}

QByteArray JpegWithSize(QByteArray jpeg, int width, int height)
{
    // Steps byte by byte from just after the two-byte start marker to the first baseline, extended
    // or progressive frame header; without one the result is empty.
    for (int i = 2; i + 8 < jpeg.size(); ++i) {
        const uchar m = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
            // The frame header holds height before width, high byte first: a width of 1020 is
            // stored as 0x03, 0xFC.
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    return {};
}

QByteArray BmpHeader(int width, int height)
{
    QByteArray b(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15, rounded up to 16.
    const quint64 stride = (quint64(width) * 3 + 3) & ~quint64(3);
    put32(2, quint32(54 + stride * quint64(height)));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    b[26] = 1;
    b[28] = 24;
    return b;
}

namespace {

QByteArray EncodeRaw(int width, int height, int components, J_COLOR_SPACE space, const std::vector<uchar>& pixel,
    bool progressive = false)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on the input colour space, so that is set first; quality and progression
    // then adjust them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uchar> row(size_t(width) * size_t(components));
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < components; ++c)
            row[size_t(x * components + c)] = pixel[size_t(c)];
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray result(reinterpret_cast<const char*>(out), qsizetype(size));
    // jpeg_mem_dest allocated this buffer and jpeg_destroy_compress leaves it to the caller, so it
    // is freed once copied.
    std::free(out);
    return result;
}

} // namespace

QByteArray GreyJpeg(int width, int height, int level)
{
    return EncodeRaw(width, height, 1, JCS_GRAYSCALE, {uchar(level)});
}

QByteArray ClaimingJpeg(bool progressive, int width, int height)
{
    return JpegWithSize(EncodeRaw(16, 16, 3, JCS_RGB, {200, 120, 40}, progressive), width, height);
}

QByteArray AdobeCmykJpeg(int width, int height, int c, int m, int y, int k)
{
    return EncodeRaw(width, height, 4, JCS_CMYK, {uchar(c), uchar(m), uchar(y), uchar(k)});
}

// The one decode path's rules for real photos: EXIF orientation applied everywhere a picture
// is decoded, embedded colour profiles converted to sRGB, and the other formats read.
#include "imaging/Codecs.h"
#include "imaging/DisplayCopy.h"
#include "imaging/PhotoDecode.h"
#include "imaging/PhotoMetadata.h"
#include "imaging/PictureLoader.h"
#include "TestFiles.h"
#include "support/Sandbox.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QTest>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <tuple>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <jpeglib.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <zlib.h>

namespace {

// The upright picture: four quadrants of clearly different colours, so any turn or mirror
// puts a wrong colour in some corner.
const QColor Quadrant[4] = {QColor(230, 20, 20), QColor(20, 200, 20), QColor(20, 20, 230), QColor(240, 240, 240)};

// Picks the quadrant by index: 2 is added for the lower half and 1 for the right half. In a 96 x
// 64 picture pixel (50, 10) gets index 1, green, and (50, 40) gets 3, near white.
QImage UprightPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, Quadrant[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)]);
    return image;
}

// What a camera stores for the orientation: the picture that, turned as the tag says, is
// Upright. Made with Qt's own transforms, independently of the decoder's.
QImage StoredFor(const QImage& upright, int orientation)
{
    // Cases 2 to 4 return early, as a mirror or half turn keeps width and height. Cases 5 to 8
    // only fill in this transform, and the last line applies it, so their result has the sides
    // swapped: 96 x 64 becomes 64 x 96.
    QTransform t;
    switch (orientation) {
    case 2: return upright.mirrored(true, false);
    case 3: return upright.mirrored(true, true);
    case 4: return upright.mirrored(false, true);
    // This matrix sends (x, y) to (y, x). It is its own inverse, so the stored form and the shown
    // form are made by the same step.
    case 5: t = QTransform(0, 1, 1, 0, 0, 0); break;   // transposed
    // The stored picture needs the opposite turn to the one the tag asks for: a quarter
    // anticlockwise here, so that a quarter clockwise on decoding brings it back.
    case 6: t.rotate(-90); break;                       // shown turned a quarter clockwise
    case 7: t = QTransform(0, -1, -1, 0, 0, 0); break; // transversed
    case 8: t.rotate(90); break;                        // shown turned a quarter anticlockwise
    // Orientation 1 and values outside 2 to 8 mean the picture is stored as it is shown.
    default: return upright;
    }
    // transformed() shifts the result back to the origin, so the matrices need no offsets. Fast
    // transformation copies pixels without blending, which keeps the quadrant edges sharp.
    return upright.transformed(t, Qt::FastTransformation).convertToFormat(QImage::Format_RGB888);
}

void SetOrientation(const QString& path, int orientation)
{
    // Only the metadata of an existing file is rewritten here; the compressed picture data is not
    // encoded again. The file must therefore be complete before this is called.
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    // The cast to a 16-bit type makes exiv2 store the value as a SHORT, the type EXIF gives this
    // tag.
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Image.Make"] = "Testmaker";
    // The assignments above change only the copy in memory; this call puts them in the file.
    image->writeMetadata();
}

// The largest difference of the three channels, not their sum. Red (230, 20, 20) against near
// white (240, 240, 240) gives 220.
int ColourDistance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Each quadrant's centre has the upright picture's colour.
void ExpectUpright(const QImage& image, QSize expected, const char* where)
{
    // A failed ASSERT leaves only this helper, so the calling test goes on with its later checks.
    // It also keeps the pixel reads below off a null image.
    ASSERT_FALSE(image.isNull()) << where;
    ASSERT_EQ(image.size(), expected) << where;
    const int w = image.width(), h = image.height();
    // For 96 x 64 the centres are (24, 16), (72, 16), (24, 48) and (72, 48), in the order of
    // Quadrant. They lie far from the quadrant edges, where compression and scaling mix colours.
    const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    // Any two quadrant colours are at least 210 apart, so a limit of 40 forgives lossy coding and
    // scaling but cannot take one quadrant for another.
    for (int q = 0; q < 4; ++q)
        EXPECT_LT(ColourDistance(image.pixelColor(centres[q]), Quadrant[q]), 40) << where << ", quadrant " << q;
}

// The parameter is the EXIF orientation, 1 to 8. googletest builds a new fixture for each value,
// so each one works with a Box of its own.
class Orientation : public ::testing::TestWithParam<int> {
protected:
    TSandbox Box;
};

// One stored file is taken through each way of reading it in turn: header, full decode, reduced
// decodes, the editor's decode and the loader. Each must report and show the turned picture, so a
// path that skips the orientation is named by its label.
TEST_P(Orientation, EveryDecodeIsUpright)
{
    const int orientation = GetParam();
    // The sides differ on purpose: for orientations 5 to 8 a decode that forgets the turn comes
    // out as 64 x 96 and already fails on its size.
    const QSize upright(96, 64);
    const QString path = Box.Path(QStringLiteral("turned-%1.jpg").arg(orientation));
    ASSERT_TRUE(EncodeJpegFile(StoredFor(UprightPicture(upright.width(), upright.height()), orientation), path, 95));
    // The tag goes in after encoding, so the pixels stay as StoredFor made them and only the tag
    // tells how to show them.
    SetOrientation(path, orientation);

    // The size read from the header alone must already be the turned one, to agree with the full
    // decode below.
    QSize header;
    ASSERT_TRUE(ReadImageSize(path, header));
    EXPECT_EQ(header, upright);

    const TDecodeResult full = DecodeImageFile(path);
    ASSERT_TRUE(full.Ok()) << full.Error.toStdString();
    EXPECT_EQ(full.FullSize, upright);
    ExpectUpright(full.Image, upright, "full decode");

    // FullSize stays 96 x 64 whatever the reduction, while the image itself shrinks to 48 x 32 and
    // then 24 x 16.
    for (int denom : {2, 4}) {
        TDecodeOptions options;
        options.ScaleDenom = denom;
        options.Fast = true;
        const TDecodeResult reduced = DecodeImageFile(path, options);
        ASSERT_TRUE(reduced.Ok());
        EXPECT_EQ(reduced.FullSize, upright);
        ExpectUpright(reduced.Image, upright / denom, denom == 2 ? "decode at 1/2" : "decode at 1/4");
    }

    // The editor's open, with the display copy made from the decoder's rows.
    const TDecodeResult edit = DecodeForEditing(path, QSize(48, 32));
    ASSERT_TRUE(edit.Ok());
    ExpectUpright(edit.Image, upright, "editor's decode");
    ASSERT_FALSE(edit.DisplayCopy.isNull());
    // The copy's exact size is left open; it only has to be wider than tall, which an unturned
    // copy of orientations 5 to 8 would not be.
    EXPECT_EQ(edit.DisplayCopy.width() > edit.DisplayCopy.height(), true);
    ExpectUpright(edit.DisplayCopy, edit.DisplayCopy.size(), "editor's display copy");

    // The loader's thumbnail, and the entry it leaves in the desktop's thumbnail cache.
    TPictureLoader loader(1, Box.Path(QStringLiteral("thumbnails")));
    QObject owner;
    // The same request is made twice, so the answer given once an earlier request has finished is
    // held to the same rule as the first.
    for (int round = 0; round < 2; ++round) {
        TPicture got;
        bool done = false;
        TPictureRequest request;
        request.FileName = path;
        // The callback writes to locals of this round, so the wait below has to see done set
        // before the round ends and they go out of scope.
        loader.Request(request, &owner, [&](const TPicture& p) {
            got = p;
            done = true;
        });
        // qWaitFor keeps the event loop running while it waits, so a reply delivered through that
        // loop can arrive. A plain sleep would block it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
        ASSERT_TRUE(got.Ok()) << got.Error.toStdString();
        EXPECT_EQ(got.FullSize, upright);
        ExpectUpright(got.Image, got.Image.size(), round == 0 ? "thumbnail" : "thumbnail again");
    }
    // A second cache object on the same folder reads the entry, so what is checked is what was
    // stored there and not the image handed to the callback.
    const auto entry = TThumbnailCache(Box.Path(QStringLiteral("thumbnails"))).Read(QFileInfo(path), TThumbnailSize::Normal);
    ASSERT_TRUE(entry.has_value());
    ExpectUpright(entry->Image.convertToFormat(QImage::Format_RGB888), entry->Image.size(), "cache entry");
}

// Range leaves out its end, so this gives 1 to 8, the eight values EXIF defines.
INSTANTIATE_TEST_SUITE_P(AllEight, Orientation, ::testing::Range(1, 9));

TEST(OrientationReading, DamagedOrMissingExifMeansUpright)
{
    // No data at all, a null pointer with length 0, must give the upright value 1 and must not be
    // read.
    EXPECT_EQ(ExifOrientation(nullptr, 0), 1);
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    // The block stops in the middle of its data, so the reader has to keep within the size it is
    // given.
    const QByteArray junk("II*\0\x08\0\0\0\xff\xff\x12\x01\x03\0", 14);
    EXPECT_EQ(ExifOrientation(reinterpret_cast<const uchar*>(junk.constData()), size_t(junk.size())), 1);
}

// PNG and WebP keep EXIF in a chunk of their own (PNG's eXIf, WebP's EXIF): Qt's readers of
// both leave its orientation unapplied.
QByteArray OrientationBlock(int orientation)
{
    // A big-endian TIFF header and one IFD holding only the orientation.
    QByteArray block("MM\0*\0\0\0\x08", 8);
    // Only one byte varies between calls; orientations 1 to 8 fit in it. With the 8 bytes of
    // header the block is 26 bytes long.
    const char ifd[18] = {0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, char(orientation), 0, 0, 0, 0, 0, 0};
    block.append(ifd, sizeof ifd);
    return block;
}

// The CRC-32 that PNG puts after each chunk, worked out bit by bit without a table. It covers the
// chunk's type and data but not its length field; for the four letters IEND alone it gives
// AE426082.
quint32 Crc32(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        // The cast to uchar matters where char is signed: a byte above 0x7F would otherwise be
        // sign-extended and flip the upper 24 bits of c as well.
        c ^= uchar(ch);
        // 0u - (c & 1u) is all ones when the low bit is set and zero when it is not, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// PNG stores its numbers with the high byte first: 26 becomes 00 00 00 1A.
QByteArray Be32(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// RIFF, the container of WebP, stores its numbers with the low byte first: 26 becomes 1A 00 00 00.
QByteArray Le32(quint32 v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(b, 4);
}

// Gives an empty array when the writer fails, for example when Qt has no plugin for the format.
// The callers test the size before they cut the bytes up.
QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    return writer.write(image) ? bytes : QByteArray();
}

// A PNG of Stored with the orientation in an eXIf chunk right after its header chunk.
QByteArray PngWithOrientation(const QImage& stored, int orientation)
{
    // The header chunk ends at byte 33: 8 bytes of signature, then 4 of length, 4 of type, 13 of
    // data and 4 of checksum. A shorter result has no place to insert at.
    QByteArray png = Encoded(stored, "png");
    if (png.size() < 33)
        return {};
    // Type and data are kept together because the checksum covers both. The length field counts
    // the data alone, hence the 4 taken off: 30 - 4 = 26.
    const QByteArray chunk = QByteArray("eXIf") + OrientationBlock(orientation);
    png.insert(33, Be32(quint32(chunk.size() - 4)) + chunk + Be32(Crc32(chunk)));
    return png;
}

// A WebP of Stored in the extended form: a VP8X header saying EXIF follows, the picture, then
// the orientation in an EXIF chunk.
QByteArray WebpWithOrientation(const QImage& stored, int orientation)
{
    const QByteArray simple = Encoded(stored, "webp");
    // A RIFF header of 12 bytes and a chunk header of 8 are the least that can hold a picture;
    // anything shorter is not taken apart.
    if (simple.size() < 20 || !simple.startsWith("RIFF"))
        return {};
    // The extended header stores each side less one, in 24 bits with the low byte first: 96 x 64
    // is written as 95 and 63.
    const quint32 w = quint32(stored.width() - 1), h = quint32(stored.height() - 1);
    const char canvas[6] = {char(w), char(w >> 8), char(w >> 16), char(h), char(h >> 8), char(h >> 16)};
    // The 10 is the length of the VP8X data: 4 bytes of flags and 6 of canvas size. The explicit 4
    // keeps the zero bytes that a C string would drop.
    QByteArray body = QByteArray("WEBP") + "VP8X" + Le32(10) + QByteArray("\x08\0\0\0", 4) + QByteArray(canvas, 6);
    // Leaves out the first 12 bytes, the RIFF header with its size and the WEBP mark, and takes
    // over the rest of the simple file unchanged.
    body += simple.mid(12);
    const QByteArray block = OrientationBlock(orientation);
    // RIFF pads chunks of odd length to an even one. The block has 26 bytes, so no padding is
    // needed; a block of another length might need it.
    body += QByteArray("EXIF") + Le32(quint32(block.size())) + block;
    // The RIFF size counts what follows it, from the WEBP mark on, so it is written last, when
    // body is complete.
    return QByteArray("RIFF") + Le32(quint32(body.size())) + body;
}

// A PNG of W x H mid-grey RGB pixels, compressed row by row (the picture is never held whole).
QByteArray BigPng(int w, int h)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Writes length, type, data and checksum in PNG's order. Chunks appear in the file in the
    // order of the calls, and PNG wants IHDR first and IEND last.
    const auto chunk = [&png](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type, 4) + data;
        png += Be32(quint32(data.size())) + body + Be32(Crc32(body));
    };
    chunk("IHDR", Be32(quint32(w)) + Be32(quint32(h)) + QByteArray("\x08\x02\0\0\0", 5));
    z_stream z {};
    // Level 1 is zlib's fastest. The rows are all alike, so even this level makes them very small.
    if (deflateInit(&z, 1) != Z_OK)
        return {};
    // PNG puts a filter byte before each row, so a row of 8200 pixels takes 1 + 3 * 8200 = 24601
    // bytes. The same buffer serves for every row.
    QByteArray row(1 + 3 * qsizetype(w), char(0x80));
    row[0] = 0; // no filter
    QByteArray idat;
    std::vector<unsigned char> out(1 << 16);
    // Runs h + 1 times: one pass for each row, then one without input that finishes the stream.
    // Without that pass the data zlib still holds would be lost.
    for (int y = 0; y <= h; ++y) {
        const bool last = y == h;
        // deflate moves next_in and avail_in on as it reads, so both are set again for each row.
        z.next_in = last ? nullptr : reinterpret_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        // A completely filled output buffer means there may be more waiting, so deflate is called
        // until it leaves room.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", idat);
    chunk("IEND", QByteArray());
    return png;
}

// Qt's readers refuse pictures above 128 MB (Qt 6.4) or 256 MB (later Qt) by default, some 33 or
// 67 megapixels read four bytes a pixel; the suite's own pixel limit is the bound.
TEST(OtherFormatSize, APngAboveQtsAllocationLimitOpens)
{
    TSandbox box;
    // Qt counts a megabyte as 1048576 bytes, so 256 MB is 268435456, and 8200 * 8200 * 4 =
    // 268960000 is just above it. A slightly smaller picture would no longer test the larger
    // default.
    const QSize size(8200, 8200); // 67.2 megapixels: 269 MB as Qt reads it, above either default
    const QString path = box.Path(QStringLiteral("big.png"));
    ASSERT_FALSE(WriteFile(path, BigPng(size.width(), size.height())).isEmpty());
    QSize header;
    ASSERT_TRUE(ReadImageSize(path, header));
    EXPECT_EQ(header, size);
    {
        // The block ends the life of the large image before the next decode begins.
        const TDecodeResult decoded = DecodeImageFile(path);
        ASSERT_TRUE(decoded.Ok()) << decoded.Error.toStdString();
        EXPECT_EQ(decoded.Image.size(), size);
        EXPECT_EQ(decoded.Image.pixelColor(size.width() / 2, size.height() / 2), QColor(128, 128, 128));
    }
    // Its own limit still refuses it first.
    TDecodeOptions small;
    // 60 million is below the picture's 67.24 million pixels, so the refusal comes from this
    // option. The same file has just been opened without it.
    small.MaxPixels = 60'000'000;
    EXPECT_EQ(DecodeImageFile(path, small).Status, TDecodeStatus::TooLarge);
}

// Name serves as the file extension and as part of the test's name; Make builds the file's bytes
// from the stored picture and its orientation.
struct TChunkCase {
    const char* Name;
    QByteArray (*Make)(const QImage&, int);
};

// The parameter pairs a format with an orientation, so two formats and eight orientations make 16
// tests.
class ExifChunk : public ::testing::TestWithParam<std::tuple<TChunkCase, int>> {
protected:
    TSandbox Box;
};

TEST_P(ExifChunk, TurnsThePictureUpright)
{
    const auto& [format, orientation] = GetParam();
    const QSize upright(96, 64);
    const QByteArray bytes = format.Make(StoredFor(UprightPicture(upright.width(), upright.height()), orientation), orientation);
    ASSERT_FALSE(bytes.isEmpty());
    // exiv2, the field's reader, sees the orientation where it was put.
    {
        // This checks the test's own file before the decoders see it: if the chunk were built
        // wrongly, the failure would show here and not look like a decoder's.
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        image->readMetadata();
        ASSERT_EQ(image->exifData()["Exif.Image.Orientation"].toLong(), orientation);
    }
    const QString path = Box.Path(QStringLiteral("turned-%1.%2").arg(orientation).arg(QString::fromLatin1(format.Name)));
    ASSERT_FALSE(WriteFile(path, bytes).isEmpty());

    QSize header;
    ASSERT_TRUE(ReadImageSize(path, header));
    EXPECT_EQ(header, upright);
    const TDecodeResult full = DecodeImageFile(path);
    ASSERT_TRUE(full.Ok()) << full.Error.toStdString();
    EXPECT_EQ(full.FullSize, upright);
    ExpectUpright(full.Image, upright, "full decode");
    const TDecodeResult edit = DecodeForEditing(path, QSize(48, 32));
    ASSERT_TRUE(edit.Ok());
    ExpectUpright(edit.Image, upright, "editor's decode");

    // The block cut off: the picture as stored, and no crash.
    const QByteArray cut = bytes.left(format.Make == PngWithOrientation ? 40 : bytes.size() - 4);
    const QString cutPath = Box.Path(QStringLiteral("cut-%1.%2").arg(orientation).arg(QString::fromLatin1(format.Name)));
    ASSERT_FALSE(WriteFile(cutPath, cut).isEmpty());
    const TDecodeResult damaged = DecodeImageFile(cutPath);
    // Either outcome is accepted, but a decode that reports success must also bring an image.
    if (damaged.Ok())
        EXPECT_FALSE(damaged.Image.isNull());
}

INSTANTIATE_TEST_SUITE_P(PngAndWebp, ExifChunk,
    ::testing::Combine(::testing::Values(TChunkCase{"png", PngWithOrientation}, TChunkCase{"webp", WebpWithOrientation}),
        ::testing::Range(1, 9)),
    [](const auto& info) {
        // Gives names such as png6 or webp1. googletest wants them unique and made of letters,
        // digits and underscores.
        return std::string(std::get<0>(info.param).Name) + std::to_string(std::get<1>(info.param));
    });

// ---- Colour ----

// A wide-gamut RGB (Adobe RGB's primaries, gamma 2.2), made by Little CMS.
cmsHPROFILE WideProfile()
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // One curve stands for all three channels, so it is freed once. The profile holds its own
    // copy; the caller has to close the profile.
    cmsFreeToneCurve(gamma);
    return profile;
}

QByteArray ProfileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    // With no buffer the first call only reports the size needed; the second fills an array of
    // that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// Varied saturated and mid colours in sRGB.
QImage ColourPatches()
{
    QImage image(64, 64, QImage::Format_RGB888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Patches are 16 x 16 pixels, four to a row, numbered 0 to 15. Patch 5 gets (265, 525,
            // 845) modulo 256, which is (9, 13, 77).
            const int patch = (y / 16) * 4 + x / 16;
            image.setPixelColor(x, y, QColor((patch * 53) % 256, (patch * 97 + 40) % 256, (patch * 151 + 90) % 256));
        }
    return image;
}

// Gives the numbers that stand for the same colours in the target profile. Read with that profile
// they look like the input; read as sRGB they look wrong.
QImage ToProfile(const QImage& srgb, cmsHPROFILE target)
{
    cmsHPROFILE s = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_RGB_8, target, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    // The copy gives the output the input's size and format. Both must be RGB888, since the
    // transform is set up for three bytes a pixel.
    QImage out = srgb.copy();
    // Converted a row at a time because QImage may pad each row to a multiple of four bytes, which
    // a single run over all pixels would take for colour.
    for (int y = 0; y < out.height(); ++y)
        cmsDoTransform(t, srgb.constScanLine(y), out.scanLine(y), cmsUInt32Number(out.width()));
    cmsDeleteTransform(t);
    cmsCloseProfile(s);
    return out;
}

// A baseline JPEG of quality 100 without subsampling, with the profile embedded.
QByteArray JpegWithProfile(const QImage& rgb, const QByteArray& icc)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // This has to come after jpeg_set_defaults, which sets coarser sampling for the colour
    // channels. At 1 x 1 they keep full resolution and colours do not bleed across patch edges.
    for (int i = 0; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts the profile only between jpeg_start_compress and the first row. It splits a
    // long profile over several markers itself.
    jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_finish_compress sets the final buffer and size, so they are read only after it. The
    // buffer belongs to the caller, outlives the compressor and is freed once copied.
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// The mean difference per channel value, from 0 to 255. Both images must be RGB888 and b at least
// as large as a, since rows are read as raw bytes without a check.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x)
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return sum / (double(a.width()) * a.height() * 3);
}

// The extension in File decides how the test writes the picture: .jpg goes through libjpeg, the
// others through Qt's writer.
struct TColourCase {
    const char* Name;
    const char* File;
};

class EmbeddedProfile : public ::testing::TestWithParam<TColourCase> {
protected:
    TSandbox Box;
};

TEST_P(EmbeddedProfile, ComesBackInSrgb)
{
    const QImage original = ColourPatches();
    cmsHPROFILE wide = WideProfile();
    const QByteArray icc = ProfileBytes(wide);
    const QImage stored = ToProfile(original, wide);
    cmsCloseProfile(wide);
    // Shown without its profile the photo would be visibly off.
    ASSERT_GT(MeanDifference(stored, original), 8.0);

    const QString path = Box.Path(QString::fromLatin1(GetParam().File));
    if (path.endsWith(".jpg")) {
        ASSERT_FALSE(WriteFile(path, JpegWithProfile(stored, icc)).isEmpty());
    } else {
        QImage tagged = stored;
        // setColorSpace only labels the image and leaves the pixels alone, which is right here
        // because ToProfile has already converted them.
        tagged.setColorSpace(QColorSpace::fromIccProfile(icc));
        QImageWriter writer(path);
        writer.setQuality(100);
        ASSERT_TRUE(writer.write(tagged)) << writer.errorString().toStdString();
    }
    const TDecodeResult decoded = DecodeImageFile(path);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error.toStdString();
    // The sizes must agree before MeanDifference reads both images row by row.
    ASSERT_EQ(decoded.Image.size(), original.size());
    EXPECT_LT(MeanDifference(decoded.Image, original), 2.5) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(Formats, EmbeddedProfile,
    ::testing::Values(TColourCase{"Jpeg", "wide.jpg"}, TColourCase{"Png", "wide.png"}, TColourCase{"Tiff", "wide.tif"}),
    [](const auto& info) { return std::string(info.param.Name); });

// What a save embeds says what the decoded pixels are: sRGB once a wide-gamut photo's colours
// were converted (its own profile would make a viewer convert them a second time), the photo's
// own where it was sRGB already, none for a grey profile.
TEST(EmbeddedProfileRules, TheSavedProfileSaysWhatTheDecodedPixelsAre)
{
    cmsHPROFILE wide = WideProfile();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), cmsBuildGamma(nullptr, 2.2));
    const QImage original = ColourPatches();
    // Icc is what the file embeds, Saved what PixelProfileOf must return for it.
    struct TCase {
        const char* Name;
        QByteArray Icc;
        QByteArray Saved;
    };
    const TCase cases[] = {
        {"wide gamut", ProfileBytes(wide), SrgbProfile()},
        {"sRGB", ProfileBytes(srgb), ProfileBytes(srgb)},
        {"grey", ProfileBytes(grey), QByteArray()},
        {"none", QByteArray(), QByteArray()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // JpegWithProfile always writes a profile, so the case without one uses the plain encoder.
        // The same colour patches serve throughout, as only the profile counts.
        const QByteArray jpeg = c.Icc.isEmpty() ? EncodeJpegData(original, 95, nullptr) : JpegWithProfile(original, c.Icc);
        const TPhotoMetadata metadata = ReadJpegMetadata(jpeg);
        // The reader must return the embedded profile unchanged in all four cases, even the grey
        // one. Dropping or replacing it is PixelProfileOf's part, checked next.
        EXPECT_EQ(metadata.Icc, c.Icc);
        EXPECT_EQ(PixelProfileOf(metadata), c.Saved);
    }
    EXPECT_TRUE(QColorSpace::fromIccProfile(SrgbProfile()) == QColorSpace(QColorSpace::SRgb));
    cmsCloseProfile(wide);
    cmsCloseProfile(srgb);
    cmsCloseProfile(grey);
}

TEST(EmbeddedProfileRules, SrgbAndForeignProfilesChangeNothing)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // A null result means that there is nothing to convert. Pixels that are sRGB already come
    // under this rule too.
    EXPECT_EQ(TColourToSrgb::For(ProfileBytes(srgb), TColourToSrgb::TInput::Rgb), nullptr);
    // An RGB profile is no conversion for CMYK pixels.
    cmsHPROFILE wide = WideProfile();
    EXPECT_EQ(TColourToSrgb::For(ProfileBytes(wide), TColourToSrgb::TInput::Cmyk), nullptr);
    // The same profile does give a conversion for RGB pixels, so the null above is due to the kind
    // of pixels and not to the profile.
    EXPECT_NE(TColourToSrgb::For(ProfileBytes(wide), TColourToSrgb::TInput::Rgb), nullptr);
    // Bytes that are no profile at all must also end in null.
    EXPECT_EQ(TColourToSrgb::For(QByteArray(400, 'x'), TColourToSrgb::TInput::Rgb), nullptr);
    cmsCloseProfile(srgb);
    cmsCloseProfile(wide);
}

} // namespace

namespace {

// ---- Other formats ----

// A HEIF (HEVC) or AVIF (AV1) file of the picture, by libheif's own encoder at its best quality.
QByteArray HeifFile(const QImage& rgb, heif_compression_format format)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // An empty result tells the caller that this build of libheif cannot encode the format; the
    // test then fails with a message that says so.
    if (heif_context_get_encoder_for_format(context, format, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 100);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    // libheif chooses the row length and may pad it, so rows are copied one by one: stride steps
    // through the plane, while only width * 3 bytes are taken from the picture.
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    heif_encoder_release(encoder);
    heif_image_release(image);
    QByteArray bytes;
    heif_writer writer;
    writer.writer_api_version = 1;
    // The lambda captures nothing so that it can serve as a C callback. The array to fill comes in
    // through the last argument of heif_context_write, and data may arrive in several pieces.
    writer.write = [](heif_context*, const void* data, size_t size, void* out) {
        static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    heif_context_write(context, &writer, &bytes);
    heif_context_free(context);
    return bytes;
}

// File gives the format by its ending, and Kind is what detection by content must answer.
struct TFormatCase {
    const char* Name;
    const char* File;
    TImageKind Kind;
};

class OtherFormat : public ::testing::TestWithParam<TFormatCase> {
protected:
    TSandbox Box;
};

TEST_P(OtherFormat, OpensLikeAJpeg)
{
    const TFormatCase& c = GetParam();
    const QSize size(96, 64);
    const QImage picture = UprightPicture(size.width(), size.height());
    // Named ".jpg" on purpose: the content decides, never the name.
    const QString path = Box.Path(QStringLiteral("%1.jpg").arg(QString::fromLatin1(c.File)));
    if (c.Kind == TImageKind::Heif) {
        // HEIC and AVIF share one kind, so the ending in the case's name picks the codec.
        const QByteArray bytes
            = HeifFile(picture, QByteArray(c.File).endsWith("avif") ? heif_compression_AV1 : heif_compression_HEVC);
        ASSERT_FALSE(bytes.isEmpty()) << "libheif has no encoder for " << c.File;
        ASSERT_FALSE(WriteFile(path, bytes).isEmpty());
    } else {
        // The path ends in .jpg, so the writer is given the format outright: photo.tiff yields
        // tiff. Left to the name it would write a JPEG.
        QImageWriter writer(path, QByteArray(c.File).split('.').last());
        writer.setQuality(100);
        ASSERT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    }
    EXPECT_EQ(ImageKindOf(path), c.Kind);
    QSize header;
    ASSERT_TRUE(ReadImageSize(path, header));
    EXPECT_EQ(header, size);
    const TDecodeResult decoded = DecodeImageFile(path);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error.toStdString();
    EXPECT_EQ(decoded.Image.format(), QImage::Format_RGB888);
    EXPECT_EQ(decoded.FullSize, size);
    ExpectUpright(decoded.Image, size, c.Name);

    // Refused by its own size before it is decoded.
    TDecodeOptions small;
    // The picture has 96 * 64 = 6144 pixels, well above 1000.
    small.MaxPixels = 1000;
    EXPECT_EQ(DecodeImageFile(path, small).Status, TDecodeStatus::TooLarge);

    // The loader's thumbnail.
    TPictureLoader loader(1, Box.Path(QStringLiteral("thumbnails")));
    QObject owner;
    TPicture got;
    bool done = false;
    TPictureRequest request;
    request.FileName = path;
    loader.Request(request, &owner, [&](const TPicture& p) {
        got = p;
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    ASSERT_TRUE(got.Ok()) << got.Error.toStdString();
    ExpectUpright(got.Image, got.Image.size(), "thumbnail");

    // A cut file is a clear error or a damaged picture, never a crash.
    QByteArray bytes;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    // The cuts leave the first 16 bytes, a third of the file, and all but its last 10 bytes, so
    // the data ends at the start, midway and near the end.
    for (const qsizetype keep : {qsizetype(16), bytes.size() / 3, bytes.size() - 10}) {
        const QString cut = Box.Path(QStringLiteral("cut-%1").arg(keep));
        ASSERT_FALSE(WriteFile(cut, bytes.left(keep)).isEmpty());
        const TDecodeResult r = DecodeImageFile(cut);
        // A decode that succeeds on a cut file must still have the full size, and one that fails
        // must say why.
        if (r.Ok())
            EXPECT_EQ(r.Image.size(), size);
        else
            EXPECT_FALSE(r.Error.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OtherFormat,
    ::testing::Values(TFormatCase{"Png", "photo.png", TImageKind::Png}, TFormatCase{"Webp", "photo.webp", TImageKind::Webp},
        TFormatCase{"Tiff", "photo.tiff", TImageKind::Tiff}, TFormatCase{"Heic", "photo.heic", TImageKind::Heif},
        TFormatCase{"Avif", "photo.avif", TImageKind::Heif}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace

namespace {

// A CMYK profile whose inks make the plain formula's colour with red and blue swapped, so a
// decode through it is told apart from one by the formula.
cmsInt32Number SwappedInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    // The inks arrive as 0 to 65535 and are scaled to 0 to 1, where 1 is full ink.
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    // The plain formula takes red from cyan and blue from yellow; here the two change places. Full
    // cyan alone gives (1, 1, 0), yellow, instead of (0, 1, 1).
    const double rgb[3] = {(1 - y) * (1 - k), (1 - m) * (1 - k), (1 - c) * (1 - k)};
    cmsCIELab lab;
    // cargo is the transform from RGB to Lab in doubles made by SwappedCmykProfile, which must
    // keep it alive while the table is sampled.
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

QByteArray SwappedCmykProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1); // a lut16Type table: a CLUT alone
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine grid points for each of four inks make 9 * 9 * 9 * 9 = 6561 nodes with three values
    // each. Colours between the nodes are interpolated.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, SwappedInks, toLab, 0);
    // The pipeline takes over the stage here, so only the pipeline is freed below.
    cmsPipelineInsertStage(lut, cmsAT_BEGIN, clut);
    // AToB0 leads from inks to Lab, the direction a decode needs. The profile has no table for the
    // way back.
    cmsWriteTag(profile, cmsSigAToB0Tag, lut);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // The bytes are taken while the profile is still open; everything after this only releases
    // objects.
    const QByteArray bytes = ProfileBytes(profile);
    cmsPipelineFree(lut);
    cmsCloseProfile(profile);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(srgb);
    return bytes;
}

// Every pixel the given stored CMYK bytes (libjpeg writes the Adobe marker: inverted values).
QByteArray CmykJpeg(const uchar cmyk[4], const QByteArray& icc)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space, so it must be set before this call. For CMYK input
    // they keep four channels.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    // One row serves for all 16 lines. A flat picture at quality 100 loses next to nothing, so the
    // tests can look at a single pixel.
    std::vector<uchar> row(16 * 4);
    for (int x = 0; x < 16; ++x)
        std::memcpy(row.data() + 4 * x, cmyk, 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

TEST(EmbeddedProfileRules, CmykJpegGoesThroughItsProfile)
{
    // Full cyan ink, nothing else (stored inverted: 0 is full ink).
    const uchar cyan[4] = {0, 255, 255, 255};
    // Without a profile the plain formula applies: full cyan takes away red and leaves (0, 255,
    // 255).
    const TDecodeResult plain = DecodeJpegData(CmykJpeg(cyan, {}));
    ASSERT_TRUE(plain.Ok());
    EXPECT_LT(ColourDistance(plain.Image.pixelColor(8, 8), QColor(0, 255, 255)), 8);
    const TDecodeResult profiled = DecodeJpegData(CmykJpeg(cyan, SwappedCmykProfile()));
    ASSERT_TRUE(profiled.Ok());
    // Through the profile the same bytes must come out yellow. The two expected colours differ by
    // 255 in red and in blue, so the limit of 12 allows for table and rounding errors without
    // confusing them.
    EXPECT_LT(ColourDistance(profiled.Image.pixelColor(8, 8), QColor(255, 255, 0)), 12)
        << profiled.Image.pixelColor(8, 8).name().toStdString();
}

} // namespace

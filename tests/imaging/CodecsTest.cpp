/*
 * Checks decoding, encoding and conversion of JPEG and BMP files, mostly on small pictures made in
 * memory and written to a sandbox folder. Input that is cut, empty, mislabelled or claims a huge
 * size has to come back as a result with a status, never as a crash or a large allocation. The
 * cases that could kill the process or depend on its peak memory run in a child: the test starts
 * its own program again with a helper's name in the environment and reads the exit code. The
 * writing tests compare exact bytes and check that a failed write leaves the old file as it was.
 */
#include "imaging/Codecs.h"
#include "TestFiles.h"
#include "support/ChildHelper.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QProcess>

#include <QFile>
#include <QFileInfo>
#include "support/Files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>
#include <fcntl.h>

#include <atomic>
#include <thread>

#include <jpeglib.h>

namespace {

// Horizontal and vertical sampling factors for up to four components. Entries beyond Components
// stay 0, which is no valid factor.
struct TSampling {
    int Components = 0;
    int H[4] = {};
    int V[4] = {};
};

// Reads the factors with libjpeg directly, so the encoder is not checked by the suite's own
// decoder. Only the header is parsed and no pixels are decoded. The standard error handler ends
// the process on a fatal error, so the data must be a valid JPEG.
TSampling ReadSampling(const QByteArray& jpeg)
{
    TSampling s;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The handler has to be in place before the decompressor is created, because creating it can
    // already report an error.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    s.Components = cinfo.num_components;
    // The component table exists once the header is read and goes away with the decompressor, so
    // the factors are copied out here.
    for (int i = 0; i < cinfo.num_components && i < 4; ++i) {
        s.H[i] = cinfo.comp_info[i].h_samp_factor;
        s.V[i] = cinfo.comp_info[i].v_samp_factor;
    }
    jpeg_destroy_decompress(&cinfo);
    return s;
}

// Gives empty data when the file cannot be opened, so a missing file fails a comparison with
// expected bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One row of the table below. Make is a function and not ready data, so the bytes are made when
// the case runs and not while the tests are being registered.
struct TBadInput {
    const char* Name;
    const char* File;
    QByteArray (*Make)();
    TDecodeStatus Status;
    bool Corrupt;
    QSize FullSize; // empty: not checked
};

// Half the data still contains the header, so the size is known and the decoder has rows to
// deliver before the data ends.
QByteArray Truncated() { return TestJpeg(64, 48).left(TestJpeg(64, 48).size() / 2); }
QByteArray CutInHeader() { return TestJpeg(64, 48).left(60); }
QByteArray Empty() { return {}; }
QByteArray ZeroWidthJpeg() { return JpegWithSize(TestJpeg(16, 16), 0, 16); }
// 65500 x 65500 is 4,290,250,000 pixels, more than a signed 32-bit number holds, so a product
// computed in int would not give a usable value to compare with the limit.
QByteArray HugeJpeg() { return JpegWithSize(TestJpeg(16, 16), 65500, 65500); }
QByteArray HugeBmp() { return BmpHeader(65500, 65500); }
QByteArray ZeroBmp() { return BmpHeader(0, 10); }
QByteArray Text() { return "just some text, not a picture\n"; }
// This and the next one are valid pictures that the table stores under the other format's
// extension: the content has to decide, not the name.
QByteArray BmpData() { return TestBmp(5, 3); }
QByteArray JpegData() { return TestJpeg(20, 10); }

// The sandbox is a member, so each case gets a new folder.
class BadInputTest : public ::testing::TestWithParam<TBadInput> {
protected:
    TSandbox Box;
};

TEST_P(BadInputTest, ComesBackAsAResult)
{
    const TBadInput& c = GetParam();
    const QString path = Box.Path(c.File);
    WriteFile(path, c.Make());
    const TDecodeResult r = DecodeImageFile(path);
    EXPECT_EQ(r.Status, c.Status) << c.Name << ": " << r.Error.toStdString();
    EXPECT_EQ(r.CorruptData, c.Corrupt) << c.Name;
    // The default QSize is invalid and counts as empty, so rows that give none skip this check.
    if (!c.FullSize.isEmpty()) {
        EXPECT_EQ(r.FullSize, c.FullSize) << c.Name;
    }
    // There is no state in between: success gives a picture in RGB888, damaged or not, and a
    // refusal or an error gives no picture.
    if (r.Ok()) {
        EXPECT_EQ(r.Image.format(), QImage::Format_RGB888);
    } else {
        EXPECT_TRUE(r.Image.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, BadInputTest,
    ::testing::Values(
        TBadInput{"truncated data", "cut.jpg", Truncated, TDecodeStatus::Ok, true, QSize(64, 48)},
        TBadInput{"cut in header", "head.jpg", CutInHeader, TDecodeStatus::Error, false, {}},
        TBadInput{"empty file", "empty.jpg", Empty, TDecodeStatus::Error, false, {}},
        TBadInput{"zero width jpeg", "zero.jpg", ZeroWidthJpeg, TDecodeStatus::Error, false, {}},
        TBadInput{"zero width bmp", "zero.bmp", ZeroBmp, TDecodeStatus::Error, false, {}},
        TBadInput{"huge jpeg header", "huge.jpg", HugeJpeg, TDecodeStatus::TooLarge, false, QSize(65500, 65500)},
        TBadInput{"huge bmp header", "huge.bmp", HugeBmp, TDecodeStatus::TooLarge, false, QSize(65500, 65500)},
        TBadInput{"text file", "notes.jpg", Text, TDecodeStatus::Error, false, {}},
        TBadInput{"bmp named jpg", "really-bmp.jpg", BmpData, TDecodeStatus::Ok, false, QSize(5, 3)},
        TBadInput{"jpeg named bmp", "really-jpeg.bmp", JpegData, TDecodeStatus::Ok, false, QSize(20, 10)}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "zero width
        // jpeg" becomes "zero_width_jpeg". The table names must stay different after this
        // replacement.
        std::string n = info.param.Name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// A bitmap shorter than its header says: the rows in the file are read, the missing ones
// come out mid-grey (never memory the reader left unwritten), and it is reported damaged.
TEST(Codecs, ABitmapShorterThanItsHeaderOpensDamaged)
{
    TSandbox box;
    QImage red(40, 20, QImage::Format_RGB888);
    red.fill(qRgb(255, 0, 0));
    const QString whole = box.Path("whole.bmp");
    ASSERT_TRUE(WriteBmp24(red, whole));
    const QByteArray bytes = ReadFile(whole);
    // 40 pixels of 3 bytes make 120, already a multiple of 4, so the rows have no padding and the
    // whole file has 54 + 20 * 120 = 2454 bytes.
    const int stride = 40 * 3, header = 54;
    const struct {
        int Rows; // whole rows left in the file (rows are stored bottom-up)
        // Bytes of a row that was begun but not finished. Such a row counts as missing and has to
        // come out grey as a whole.
        int Extra;
    } cases[] = {{10, 0}, {0, 0}, {19, 7}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rows);
        const QString path = box.Path("cut.bmp");
        // With 10 rows and nothing extra the file keeps 54 + 1200 = 1254 bytes.
        WriteFile(path, bytes.left(header + c.Rows * stride + c.Extra));
        const TDecodeResult r = DecodeImageFile(path);
        ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
        EXPECT_TRUE(r.CorruptData);
        EXPECT_FALSE(r.Warning.isEmpty());
        ASSERT_EQ(r.Image.size(), QSize(40, 20));
        for (int y = 0; y < 20; ++y) {
            // The rows in the file start at the bottom of the picture, so 10 of them fill y = 10
            // to 19 and the upper ten are grey.
            const bool read = y >= 20 - c.Rows;
            EXPECT_EQ(r.Image.pixel(39, y), read ? qRgb(255, 0, 0) : qRgb(128, 128, 128)) << "row " << y;
        }
    }
    const TDecodeResult intact = DecodeImageFile(whole);
    ASSERT_TRUE(intact.Ok());
    EXPECT_FALSE(intact.CorruptData);
}

// An A4 page scanned at 600 dpi: beyond Qt's own allocation limit, within the suite's.
TEST(Codecs, ABitmapOfAnA4PageAt600DpiOpens)
{
    TSandbox box;
    const QString path = box.Path("page.bmp");
    {
        // 4960 x 7016 pixels take about 104 MB at three bytes each. The block around the page
        // frees it before the file is decoded, so the two pictures are not held together.
        QImage page = NewRgb888Image(4960, 7016);
        ASSERT_FALSE(page.isNull());
        page.fill(qRgb(250, 250, 250));
        for (int y = 7000; y < 7016; ++y)
            std::memset(page.scanLine(y), 0, 4960 * 3); // a black strip at the bottom
        ASSERT_TRUE(WriteBmp24(page, path));
    }
    const TDecodeResult r = DecodeImageFile(path);
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    EXPECT_FALSE(r.CorruptData);
    ASSERT_EQ(r.Image.size(), QSize(4960, 7016));
    // One light pixel near the top and a black one in the last corner: a picture that was flipped
    // or cut short would fail one of the two.
    EXPECT_EQ(r.Image.pixel(100, 100), qRgb(250, 250, 250));
    EXPECT_EQ(r.Image.pixel(4959, 7015), qRgb(0, 0, 0));
}

TEST(Codecs, MissingFileIsAnError)
{
    EXPECT_EQ(DecodeImageFile("/nonexistent/x.jpg").Status, TDecodeStatus::Error);
    QSize size;
    // Asking for the size alone must fail as well.
    EXPECT_FALSE(ReadImageSize("/nonexistent/x.jpg", size));
}

TEST(Codecs, ScaledDecodeRoundsSizesUp)
{
    const QByteArray jpeg = TestJpeg(100, 60);
    // 100 / 8 is 12.5 and 60 / 8 is 7.5, so an eighth gives 13 x 8. A reduction by 3 is not among
    // the supported ones and gives the picture in full size.
    const struct {
        int Denom;
        bool Fast;
        QSize Size;
    } cases[] = {{1, false, {100, 60}}, {2, false, {50, 30}}, {4, true, {25, 15}}, {8, true, {13, 8}}, {3, false, {100, 60}}};
    for (const auto& c : cases) {
        TDecodeOptions options;
        options.ScaleDenom = c.Denom;
        options.Fast = c.Fast;
        const TDecodeResult r = DecodeJpegData(jpeg, options);
        ASSERT_TRUE(r.Ok()) << c.Denom;
        EXPECT_EQ(r.Image.size(), c.Size) << c.Denom;
        // FullSize is the photo's own size whatever the reduction, so callers can show it next to
        // a reduced picture.
        EXPECT_EQ(r.FullSize, QSize(100, 60));
    }
}

TEST(Codecs, PixelLimitAppliesToThePicturesOwnSize)
{
    // Whatever the reduction: a photo above the limit is refused by its own size.
    const QByteArray jpeg = TestJpeg(80, 80);
    const TSandbox box;
    const QString bmp = WriteFile(box.Path("limit.bmp"), TestBmp(80, 80));
    for (int denom : {1, 2, 4, 8}) {
        TDecodeOptions options;
        options.ScaleDenom = denom;
        // 6399, one pixel below the picture's 6400. At 1/8 the output would have only 100 pixels,
        // and still it is refused.
        options.MaxPixels = 80 * 80 - 1;
        const TDecodeResult refused = DecodeJpegData(jpeg, options);
        EXPECT_EQ(refused.Status, TDecodeStatus::TooLarge) << denom;
        EXPECT_TRUE(refused.Image.isNull()) << denom;
        EXPECT_EQ(refused.FullSize, QSize(80, 80)) << denom;
        options.MaxPixels = 80 * 80;
        EXPECT_TRUE(DecodeJpegData(jpeg, options).Ok()) << denom;
    }
    EXPECT_EQ(DecodeBmpFile(bmp, 80 * 80 - 1).Status, TDecodeStatus::TooLarge);
    EXPECT_TRUE(DecodeBmpFile(bmp, 80 * 80).Ok());
}

// A few hundred bytes claiming a huge picture, baseline and progressive, at every reduction and
// both qualities: refused from the header alone, under the suite's limit and under a small one
// that the reduced output would fit.
TEST(Codecs, ClaimedHugePictureIsRefusedAtEveryScale)
{
    // 12500 x 12001 is 150,012,500 pixels; with one row fewer it would be 150,000,000. The last
    // claim sets a limit of its own that the reduced output would meet, which catches a check made
    // on the output size.
    const struct {
        QSize Claim;
        qint64 Limit;
    } claims[] = {
        {{32000, 32000}, DefaultMaxPixels},
        {{65500, 65500}, DefaultMaxPixels},
        {{12500, 12001}, DefaultMaxPixels}, // one row above the limit
        {{4000, 4000}, 1'000'000},          // even 1/8 of it (250,000 pixels) would fit
    };
    for (const bool progressive : {false, true}) {
        for (const auto& c : claims) {
            const QByteArray jpeg = ClaimingJpeg(progressive, c.Claim.width(), c.Claim.height());
            // So few bytes cannot hold such a picture, which leaves the claimed size in the header
            // as the ground for refusing it.
            ASSERT_LT(jpeg.size(), 1000);
            for (int denom : {1, 2, 4, 8}) {
                for (const bool fast : {false, true}) {
                    TDecodeOptions options;
                    options.ScaleDenom = denom;
                    options.Fast = fast;
                    options.MaxPixels = c.Limit;
                    const TDecodeResult r = DecodeJpegData(jpeg, options);
                    const std::string what = (progressive ? "progressive " : "baseline ") +
                        std::to_string(c.Claim.width()) + "x" + std::to_string(c.Claim.height()) + " 1/" +
                        std::to_string(denom) + (fast ? " fast" : "");
                    EXPECT_EQ(r.Status, TDecodeStatus::TooLarge) << what;
                    EXPECT_TRUE(r.Image.isNull()) << what;
                    // The claimed size is reported even though nothing was decoded, so a message
                    // can name it.
                    EXPECT_EQ(r.FullSize, c.Claim) << what;
                }
            }
        }
    }
    // The same claim one pixel within the limit is decoded (reduced, with its damage noted).
    TDecodeOptions options;
    options.ScaleDenom = 8;
    // Exactly the claimed 16,000,000 pixels, so the claim is let through and 4000 / 8 gives 500
    // each way.
    options.MaxPixels = 4000 * 4000;
    const TDecodeResult within = DecodeJpegData(ClaimingJpeg(true, 4000, 4000), options);
    ASSERT_TRUE(within.Ok());
    EXPECT_EQ(within.Image.size(), QSize(500, 500));
}

// The refusal comes before the decoder takes any memory for the picture: a process decoding the
// hostile files at every scale grows by a few MB at most (a progressive 32000 x 32000 decode
// would zero some 6 GB of coefficients; a baseline 1/8 one holds a 48 MB picture).
GLIM_CHILD_HELPER(DecodeClaimedHugePictures)
{
    // The peak is read before the first decode and never falls afterwards, so memory taken for a
    // moment and given back still counts.
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    for (const bool progressive : {false, true}) {
        const QByteArray jpeg = ClaimingJpeg(progressive, 32000, 32000);
        for (int denom : {1, 2, 4, 8}) {
            TDecodeOptions options;
            options.ScaleDenom = denom;
            if (DecodeJpegData(jpeg, options).Status != TDecodeStatus::TooLarge)
                return 2;
        }
    }
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is in KB on Linux, so the bound below stands for 16 MB.
    const long grownKb = after.ru_maxrss - before.ru_maxrss;
    std::fprintf(stderr, "peak grew by %ld KB\n", grownKb);
    return grownKb < 16 * 1024 ? 0 : 3;
}

TEST(Codecs, ClaimedHugePictureTakesNoMemory)
{
    // The test's own process may have reached a high peak already, which would hide the growth, so
    // a new process does the measuring.
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setProcessEnvironment(ChildHelper::Environment("DecodeClaimedHugePictures"));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "2: decoded, 3: took memory";
}

// Decodes photos while another thread keeps cutting their files short and writing them back:
// every result is a picture (perhaps damaged) or a clean error, and nothing kills the process.
GLIM_CHILD_HELPER(DecodeWhileTruncated)
{
    TSandbox box;
    QImage noise(900, 700, QImage::Format_RGB888);
    // A fixed seed gives the same noise in each run. Noise compresses badly, so the JPEG is large
    // and takes long enough to decode for the cuts to fall in the middle.
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, qRgb(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF));
        }
    const QString jpeg = box.Path("photo.jpg"), bmp = box.Path("photo.bmp");
    if (!EncodeJpegFile(noise, jpeg, 95) || !WriteBmp24(noise, bmp))
        return 4;
    for (const QString& path : {jpeg, bmp}) {
        const QByteArray whole = ReadFile(path);
        // The file stays open and is changed in place, so decoder and cutter work on the same file
        // and not on a replaced copy. Reading a memory-mapped file beyond its new end would raise
        // SIGBUS and kill the process.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        if (fd < 0)
            return 4;
        std::atomic<bool> stop {false};
        std::thread cutter([&] {
            quint32 r = 99;
            while (!stop.load()) {
                r = r * 1664525u + 1013904223u;
                // Each turn restores the whole content and then cuts it to a length between 0 and
                // one byte less than the full size, so the decoder may meet it whole, cut or
                // partly rewritten.
                if (::pwrite(fd, whole.constData(), size_t(whole.size()), 0) != whole.size())
                    break;
                if (::ftruncate(fd, off_t(r % quint32(whole.size()))) != 0)
                    break;
            }
        });
        int bad = 0;
        for (int i = 0; i < 60; ++i) {
            const TDecodeResult r = DecodeImageFile(path);
            // A success must carry a picture and a failure must carry a message; anything else is
            // counted.
            if (r.Ok() ? r.Image.isNull() : r.Error.isEmpty())
                ++bad;
            QSize size;
            // The answer is ignored because it depends on the moment; reading the size only has to
            // survive the cuts.
            ReadImageSize(path, size);
        }
        // The thread uses the descriptor and the local data, so it is stopped and joined before
        // the descriptor is closed and before any return.
        stop = true;
        cutter.join();
        ::close(fd);
        if (bad)
            return 2;
    }
    return 0;
}

TEST(Codecs, AFileCutShortWhileItIsDecodedIsNoCrash)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setProcessEnvironment(ChildHelper::Environment("DecodeWhileTruncated"));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    ASSERT_TRUE(child.waitForFinished(300000));
    // A child killed by a signal is reported here as a crash exit, which is the outcome this test
    // is about.
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << "the decoding process was killed";
    EXPECT_EQ(child.exitCode(), 0) << "2: a result neither picture nor error, 4: no fixture";
}

TEST(Codecs, ColourRoundTripStaysClose)
{
    // One flat colour leaves no detail for the compression to lose, so what remains is the
    // rounding of the colour conversion, and 3 steps are allowed for it.
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(QColor(200, 40, 90));
    const TDecodeResult r = DecodeJpegData(EncodeJpegData(image, 100));
    ASSERT_TRUE(r.Ok());
    const QColor c = r.Image.pixelColor(8, 8);
    EXPECT_NEAR(c.red(), 200, 3);
    EXPECT_NEAR(c.green(), 40, 3);
    EXPECT_NEAR(c.blue(), 90, 3);
}

TEST(Codecs, GreyscaleAndAdobeCmykDecodeToRgb)
{
    const TDecodeResult grey = DecodeJpegData(GreyJpeg(8, 8, 120));
    ASSERT_TRUE(grey.Ok());
    EXPECT_EQ(grey.Image.format(), QImage::Format_RGB888);
    const QColor g = grey.Image.pixelColor(4, 4);
    EXPECT_NEAR(g.red(), 120, 2);
    // The three channels have to be exactly equal, since a decoded grey may be slightly off in
    // brightness but must not take on a tint.
    EXPECT_EQ(g.red(), g.green());
    EXPECT_EQ(g.green(), g.blue());

    // Pure red as Adobe stores it: inverted CMYK.
    const TDecodeResult cmyk = DecodeJpegData(AdobeCmykJpeg(8, 8, 255, 0, 0, 255));
    ASSERT_TRUE(cmyk.Ok());
    const QColor c = cmyk.Image.pixelColor(4, 4);
    EXPECT_NEAR(c.red(), 255, 3);
    EXPECT_NEAR(c.green(), 0, 3);
    EXPECT_NEAR(c.blue(), 0, 3);
}

TEST(Codecs, QualityHundredTurnsChromaSubsamplingOff)
{
    QImage image(32, 32, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    // Factors of 1 x 1 throughout mean that colour is stored for each pixel. At quality 90 the
    // first component has 2 x 2, so the colour parts have half the resolution in both directions.
    const TSampling full = ReadSampling(EncodeJpegData(image, 100));
    ASSERT_EQ(full.Components, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(full.H[i], 1) << i;
        EXPECT_EQ(full.V[i], 1) << i;
    }
    const TSampling normal = ReadSampling(EncodeJpegData(image, 90));
    EXPECT_EQ(normal.H[0], 2);
    EXPECT_EQ(normal.V[0], 2);
}

TEST(Codecs, BmpWriterBytes)
{
    TSandbox box;
    QImage image(3, 2, QImage::Format_RGB888);
    image.setPixelColor(0, 0, QColor(1, 2, 3));
    image.setPixelColor(1, 0, QColor(4, 5, 6));
    image.setPixelColor(2, 0, QColor(7, 8, 9));
    image.setPixelColor(0, 1, QColor(10, 11, 12));
    image.setPixelColor(1, 1, QColor(13, 14, 15));
    image.setPixelColor(2, 1, QColor(16, 17, 18));
    const QString path = box.Path("small.bmp");
    ASSERT_TRUE(WriteBmp24(image, path));
    const QByteArray b = ReadAll(path);
    // A row of 3 pixels has 9 bytes and is padded to 12, so the file has 54 + 24 = 78.
    ASSERT_EQ(b.size(), 54 + 2 * 12);
    // BMP numbers are stored with the lowest byte first. The casts keep bytes of 0x80 and more
    // from turning negative.
    auto u16 = [&](int at) { return int(uchar(b[at])) | int(uchar(b[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(2), 78);    // file size
    EXPECT_EQ(u32(10), 54);   // pixel offset
    EXPECT_EQ(u32(14), 40);   // info header size
    EXPECT_EQ(u32(18), 3);    // width
    EXPECT_EQ(u32(22), 2);    // height, positive: bottom-up
    EXPECT_EQ(u16(26), 1);    // planes
    EXPECT_EQ(u16(28), 24);   // bits per pixel
    EXPECT_EQ(u32(30), 0);    // no compression
    EXPECT_EQ(u32(34), 24);   // pixel bytes
    // Bottom row first, blue-green-red, each row padded to 12 bytes with zeros.
    const QByteArray rows = b.mid(54);
    // The lower left pixel (10, 11, 12) comes first and is stored as 0c 0b 0a.
    const QByteArray expected = QByteArray::fromHex("0c0b0a" "0f0e0d" "121110" "000000"
                                                    "030201" "060504" "090807" "000000");
    EXPECT_EQ(rows.toHex(), expected.toHex());
    // And it reads back as the same picture.
    const TDecodeResult r = DecodeImageFile(path);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.Image, image);
}


TEST(Codecs, FailedWriteLeavesTheOldFileIntact)
{
    TSandbox box;
    const QString jpg = box.Path("keep.jpg");
    const QString bmp = box.Path("keep.bmp");
    WriteFile(jpg, "old jpeg");
    WriteFile(bmp, "old bmp");
    // As a bitmap this takes 270,054 bytes, far over the limit of 1000 set below, so the write
    // fails after it has begun.
    QImage big(300, 300, QImage::Format_RGB888);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            big.setPixelColor(x, y, QColor(x % 256, y % 256, (x * y) % 256));
    {
        // The limit lasts to the end of this block, so the writes further down fail for their own
        // reasons and not because of it.
        TFileSizeLimit limit(1000);
        QString error;
        EXPECT_FALSE(EncodeJpegFile(big, jpg, 100, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(WriteBmp24(big, bmp));
    }
    EXPECT_EQ(ReadAll(jpg), QByteArray("old jpeg"));
    EXPECT_EQ(ReadAll(bmp), QByteArray("old bmp"));
    EXPECT_FALSE(WriteBmp24(big, box.Path("no/such/folder/x.bmp")));
    // Root may write whatever the permission bits say, so this part makes sense only for other
    // users.
    if (geteuid() != 0) {
        // The bitmap itself stays writable and only its folder is closed: the write must fail
        // instead of falling back to overwriting the old file in place.
        QFile::setPermissions(box.ProgramFolder(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(WriteBmp24(big, bmp));
        // The write right is given back so that the sandbox folder can be changed again
        // afterwards.
        QFile::setPermissions(box.ProgramFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(ReadAll(bmp), QByteArray("old bmp"));
    }
}

TEST(Codecs, RowsMadeOnRequestEncodeAsTheWholePicture)
{
    TSandbox box;
    // 37 pixels make 111 bytes, which QImage pads to 112, so this width also shows whether padding
    // gets into the encoded rows.
    const QSize sizes[] = { { 37, 21 }, { 300, 170 } }; // less than one band of rows, and several
    for (QSize size : sizes) {
        QImage picture(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixelColor(x, y, QColor(x % 256, (y * 3) % 256, (x * y) % 256));
        ASSERT_TRUE(EncodeJpegFile(picture, box.Path("whole.jpg"), 100));
        QList<int> asked;
        QString error;
        ASSERT_TRUE(EncodeJpegRows(
            size,
            [&](int y, uchar* row) {
                asked << y;
                // Copies the pixels only, without the padding at the end of a QImage row.
                std::memcpy(row, picture.constScanLine(y), size_t(size.width()) * 3);
            },
            box.Path("rows.jpg"), 100, &error))
            << error.toStdString();
        // Equal byte for byte, not just similar, because both ways are given the same rows and the
        // same quality.
        EXPECT_EQ(ReadAll(box.Path("rows.jpg")), ReadAll(box.Path("whole.jpg")));
        // Together with the loop below this shows that each row is asked for once and from top to
        // bottom, so a caller can make the rows one after another.
        ASSERT_EQ(asked.size(), size.height());
        for (int y = 0; y < size.height(); ++y)
            EXPECT_EQ(asked.at(y), y);
    }
    QString error;
    EXPECT_FALSE(EncodeJpegRows({ 10, 10 }, [](int, uchar*) {}, box.Path("no/such/folder/x.jpg"), 100, &error));
    EXPECT_FALSE(error.isEmpty());
    // An empty size is refused before a file is created.
    EXPECT_FALSE(EncodeJpegRows({}, [](int, uchar*) {}, box.Path("empty.jpg"), 100));
    EXPECT_FALSE(QFile::exists(box.Path("empty.jpg")));
}

TEST(Codecs, ConversionsReplaceTheExtension)
{
    TSandbox box;
    WriteFile(box.Path("photo.bmp"), TestBmp(7, 5));
    // The given extension is replaced on both sides: photo.xyz makes it read photo.bmp and write
    // photo.jpg.
    ASSERT_TRUE(ConvertBmpToJpg(box.Path("photo.xyz")).Ok());
    const TDecodeResult jpg = DecodeImageFile(box.Path("photo.jpg"));
    ASSERT_TRUE(jpg.Ok());
    EXPECT_EQ(jpg.Image.size(), QSize(7, 5));
    EXPECT_EQ(ImageKindOf(box.Path("photo.jpg")), TImageKind::Jpeg);
    EXPECT_TRUE(QFileInfo::exists(box.Path("photo.bmp")));

    // A name without an extension gets one, and the target's .png becomes .bmp, so the content
    // always matches the name.
    ASSERT_TRUE(ConvertJpgToBmp(box.Path("photo"), box.Path("copy.png")).Ok());
    EXPECT_EQ(ImageKindOf(box.Path("copy.bmp")), TImageKind::Bmp);
    const TDecodeResult bmp = DecodeImageFile(box.Path("copy.bmp"));
    ASSERT_TRUE(bmp.Ok());
    // The bitmap stores the decoded pixels without loss, so both pictures are equal although the
    // JPEG step before was lossy.
    EXPECT_EQ(bmp.Image, jpg.Image);

    // A failure names the file it could not read, then why.
    const TResult noBmp = ConvertBmpToJpg(box.Path("missing.jpg"));
    EXPECT_FALSE(noBmp.Ok());
    // The message names missing.bmp, the file that was looked for, and not the missing.jpg that
    // was passed in.
    EXPECT_TRUE(noBmp.Text().startsWith(box.Path("missing.bmp") + ": ")) << noBmp.Text().toStdString();
    const TResult noJpg = ConvertJpgToBmp(box.Path("missing.jpg"), box.Path("out.bmp"));
    EXPECT_FALSE(noJpg.Ok());
    EXPECT_TRUE(noJpg.Text().startsWith(box.Path("missing.jpg") + ": ")) << noJpg.Text().toStdString();
    EXPECT_FALSE(QFileInfo::exists(box.Path("out.bmp")));
}

} // namespace

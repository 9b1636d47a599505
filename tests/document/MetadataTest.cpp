// A saved JPEG keeps the photo's EXIF, XMP and IPTC data and its colour profile, says
// orientation 1 and its own pixel size, and carries no thumbnail of the old picture.
#include "imaging/Codecs.h"
#include "imaging/PhotoMetadata.h"
#include "document/PhotoDocument.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/PhoneMetadata.h"
#include "support/Sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A phone's photo of that size with the phone's metadata.
QString PhonePhoto(TSandbox& box, const QString& name, int w, int h)
{
    const QString file = box.Path(name);
    EXPECT_TRUE(EncodeJpegFile(GradientPhoto(w, h, 90), file, 90));
    EXPECT_TRUE(PhoneMetadata::Write(file));
    const PhoneMetadata::TReadBack written = PhoneMetadata::Read(file);
    EXPECT_EQ(written.Orientation, 6);
    EXPECT_GT(written.ThumbnailBytes, 0);
    EXPECT_EQ(written.PixelX, 4000);
    EXPECT_EQ(written.XmpOrientation, "6");
    return file;
}

void ExpectKeptAndUpdated(const QString& file, QSize size, const QByteArray& icc)
{
    const PhoneMetadata::TReadBack r = PhoneMetadata::Read(file);
    ASSERT_TRUE(r.Read);
    EXPECT_EQ(r.Make, "Phonemaker");
    EXPECT_EQ(r.Model, "P 12");
    EXPECT_EQ(r.DateTaken, "2026:05:01 10:20:30");
    EXPECT_EQ(r.GpsLatitude, "52/1 22/1 30/1");
    EXPECT_EQ(r.Orientation, 1);
    EXPECT_EQ(r.PixelX, size.width());
    EXPECT_EQ(r.PixelY, size.height());
    EXPECT_EQ(r.ThumbnailBytes, 0);
    EXPECT_EQ(r.XmpTitle, "Beach");
    EXPECT_EQ(r.XmpOrientation, "1");
    EXPECT_EQ(r.IptcCaption, "At the beach");
    EXPECT_EQ(r.Icc, icc);
}

} // namespace

TEST(DocumentMetadata, ASavedJpegKeepsThePhotosMetadata)
{
    const struct {
        const char* Name;
        QSize Photo;
        bool BlackWhite; // the flattened path instead of the streamed rows
        QSize Saved; // the phone's photo stands sideways (orientation 6): saved upright
    } cases[] = {
        {"streamed", {300, 200}, false, {200, 300}},
        {"flattened", {300, 200}, true, {200, 300}},
        {"cut to the limit", {2000, 1500}, false, {1193, 1594}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSandbox box;
        const QString file = PhonePhoto(box, "phone.jpg", c.Photo.width(), c.Photo.height());
        TPhotoDocument doc;
        ASSERT_TRUE(doc.Open(file));
        EXPECT_FALSE(doc.Metadata().Exif.isEmpty());
        EXPECT_EQ(doc.PixelProfile(), PhoneMetadata::TestIccProfile());
        ASSERT_TRUE(c.BlackWhite ? doc.SetBlackWhite(true, 128) : doc.TurnPhoto(tnMirror));
        const QString saved = box.Path("saved.jpg");
        ASSERT_TRUE(doc.Save(saved)) << doc.LastError().toStdString();
        QSize size;
        ASSERT_TRUE(ReadImageSize(saved, size));
        EXPECT_EQ(size, c.Saved);
        ExpectKeptAndUpdated(saved, c.Saved, PhoneMetadata::TestIccProfile());
    }
}

// The profile saved is the one the document says its pixels are in.
TEST(DocumentMetadata, TheSavedProfileIsTheDocumentsPixelProfile)
{
    TSandbox box;
    const QString file = PhonePhoto(box, "phone.jpg", 120, 80);
    TPhotoDocument doc;
    ASSERT_TRUE(doc.Open(file));
    QByteArray other = PhoneMetadata::TestIccProfile();
    other[150] = 'x';
    doc.SetPixelProfile(other);
    ASSERT_TRUE(doc.TurnPhoto(tnUpsideDown));
    ASSERT_TRUE(doc.Save(box.Path("a.jpg")));
    EXPECT_EQ(PhoneMetadata::Read(box.Path("a.jpg")).Icc, other);
    doc.SetPixelProfile(QByteArray());
    ASSERT_TRUE(doc.TurnPhoto(tnUpsideDown));
    ASSERT_TRUE(doc.Save(box.Path("b.jpg")));
    const PhoneMetadata::TReadBack b = PhoneMetadata::Read(box.Path("b.jpg"));
    EXPECT_TRUE(b.Icc.isEmpty());
    EXPECT_EQ(b.Make, "Phonemaker");
}

// Photos without metadata, and metadata exiv2 cannot make sense of, save as before.
TEST(DocumentMetadata, NoOrUnreadableMetadataSavesThePixels)
{
    TSandbox box;
    const QString plain = box.Path("plain.jpg");
    ASSERT_TRUE(EncodeJpegFile(GradientPhoto(64, 48, 90), plain, 90));
    // An EXIF segment of garbage right after the start of the file.
    QByteArray bytes = ReadFile(plain);
    QByteArray junk("Exif\0\0II*\0\x08\0\0\0\xff\xff", 16);
    junk += QByteArray(300, '\x5a');
    QByteArray segment("\xFF\xE1", 2);
    segment += char((junk.size() + 2) >> 8);
    segment += char((junk.size() + 2) & 0xFF);
    segment += junk;
    const QString garbled = WriteFile(box.Path("garbled.jpg"), bytes.left(2) + segment + bytes.mid(2));
    for (const QString& file : {plain, garbled}) {
        SCOPED_TRACE(file.toStdString());
        TPhotoDocument doc;
        ASSERT_TRUE(doc.Open(file));
        ASSERT_TRUE(doc.TurnPhoto(tnMirror));
        const QString saved = box.Path("saved.jpg");
        ASSERT_TRUE(doc.Save(saved)) << doc.LastError().toStdString();
        const TDecodeResult r = DecodeImageFile(saved);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r.Image.size(), QSize(64, 48));
    }
    // Straight from the reader: nothing for a file that is no JPEG.
    EXPECT_TRUE(ReadJpegMetadata(QByteArray("BM\0\0\0\0", 6)).Empty());
    EXPECT_TRUE(ReadJpegMetadata(QByteArray()).Empty());
}

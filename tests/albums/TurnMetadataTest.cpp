// A photo turned in the album keeps its metadata, says orientation 1 and its new size.
#include "albums/PhotoFileOps.h"
#include "imaging/Codecs.h"
#include "support/PhoneMetadata.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

TEST(AlbumTurn, ATurnedPhotoKeepsItsMetadata)
{
    TSandbox box;
    const QString file = box.Path("phone.jpg");
    QImage photo(60, 40, QImage::Format_RGB888);
    photo.fill(qRgb(20, 120, 220));
    ASSERT_TRUE(EncodeJpegFile(photo, file, 90));
    ASSERT_TRUE(PhoneMetadata::Write(file, 6));
    ASSERT_GT(PhoneMetadata::Read(file).ThumbnailBytes, 0);
    QString error;
    ASSERT_EQ(TurnPhotoFile(file, tnTurn90, &error), file) << error.toStdString();
    QSize size;
    ASSERT_TRUE(ReadImageSize(file, size));
    // Stored sideways (orientation 6), the photo shows upright as 40 x 60; turned a quarter from
    // there it is 60 x 40.
    EXPECT_EQ(size, QSize(60, 40));
    const PhoneMetadata::TReadBack r = PhoneMetadata::Read(file);
    ASSERT_TRUE(r.Read);
    EXPECT_EQ(r.Make, "Phonemaker");
    EXPECT_EQ(r.DateTaken, "2026:05:01 10:20:30");
    EXPECT_EQ(r.GpsLatitude, "52/1 22/1 30/1");
    EXPECT_EQ(r.Orientation, 1);
    EXPECT_EQ(r.XmpOrientation, "1");
    EXPECT_EQ(r.PixelX, 60);
    EXPECT_EQ(r.PixelY, 40);
    EXPECT_EQ(r.ThumbnailBytes, 0);
    EXPECT_EQ(r.IptcCaption, "At the beach");
    EXPECT_EQ(r.Icc, PhoneMetadata::TestIccProfile());
}

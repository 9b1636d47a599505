// The sizing rules of inserted pictures.
#include "objects/PictureRules.h"

#include <gtest/gtest.h>

TEST(PictureRules, InsertedSize)
{
    // Landscape display: the photo's width, the file's aspect.
    EXPECT_EQ(InsertedPictureSize({3000, 2000}, {1024, 768}, {1024, 768}), QSize(1024, 682));
    // At most 1600 along the side and 1,920,000 pixels in all.
    const QSize big = InsertedPictureSize({3000, 2000}, {1024, 683}, {4000, 2667});
    EXPECT_EQ(big.width(), 1600);
    EXPECT_EQ(big.height(), 1066);
    const QSize portrait = InsertedPictureSize({3000, 2000}, {576, 768}, {1536, 2048});
    EXPECT_LE(qint64(portrait.width()) * portrait.height(), MaxInsertedPixels);
    EXPECT_NEAR(double(portrait.width()) / portrait.height(), 1.5, 0.01);
    EXPECT_TRUE(InsertedPictureSize({0, 10}, {10, 10}, {10, 10}).isEmpty());
}

TEST(PictureRules, InsertedCoverHoldsTheSideTakenFromThePhoto)
{
    const struct {
        QSize Displayed, Photo, Cover;
    } cases[] = {
        {{1024, 768}, {1024, 768}, {1024, 1}},  // landscape: the photo's width
        {{1024, 683}, {4000, 2667}, {1600, 1}}, // at most 1600
        {{576, 768}, {1536, 2048}, {1, 1600}},  // portrait: the photo's height
        {{300, 300}, {300, 300}, {1, 300}},     // square counts as portrait
        {{10, 5}, {0, 0}, {1, 1}},              // never an empty size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Displayed.width() << "x" << c.Displayed.height());
        EXPECT_EQ(InsertedPictureCover(c.Displayed, c.Photo), c.Cover);
        // The side the kept size takes from the photo never exceeds what the cover asks for.
        const QSize kept = InsertedPictureSize({3000, 2000}, c.Displayed, c.Photo);
        if (kept.isEmpty())
            continue;
        if (c.Cover.width() > 1)
            EXPECT_LE(kept.width(), c.Cover.width());
        else
            EXPECT_LE(kept.height(), c.Cover.height());
    }
}

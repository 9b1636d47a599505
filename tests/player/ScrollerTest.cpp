#include "Fixtures.h"

#include "common/ButtonPanel.h"
#include "player/ImageScroller.h"
#include "player/PrivateFolder.h"
#include "slideshow/PictureList.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList MakePictures(const TSandbox& box, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i)
        files.append(MakeTestPhoto(box.Path(QString("list/p%1.jpg").arg(i)), PictureSize(i).width(), PictureSize(i).height()));
    return files;
}

void Press(QWidget* button)
{
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
}
void Release(QWidget* button)
{
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace

TEST(ClientImageScroller, IndexStaysWithinTheList)
{
    TSandbox box;
    TPlayerTexts texts;
    TClientImageScroller scroller;
    scroller.resize(400, 300);
    scroller.show();
    scroller.SetFilenames(MakePictures(box, 3));
    scroller.SetImageIndex(1);
    ASSERT_EQ(scroller.ImageIndex(), 1);
    ASSERT_EQ(scroller.Card()->FullPicture.size(), PictureSize(1));

    struct TCase {
        int Index;
        int Expected;
        QSize Shown;
    };
    const TCase cases[] = {
        {-1, 1, PictureSize(1)},
        {3, 1, PictureSize(1)},
        {99, 1, PictureSize(1)},
        {2, 2, PictureSize(2)},
        {0, 0, PictureSize(0)},
    };
    for (const TCase& c : cases) {
        scroller.SetImageIndex(c.Index);
        EXPECT_EQ(scroller.ImageIndex(), c.Expected) << "index " << c.Index;
        EXPECT_EQ(scroller.Card()->FullPicture.size(), c.Shown) << "index " << c.Index;
    }
    // At the first picture only the forward arrow works, at the last only the back arrow.
    EXPECT_FALSE(scroller.BackButton()->isEnabled());
    EXPECT_TRUE(scroller.ForwardButton()->isEnabled());
    scroller.SetImageIndex(2);
    EXPECT_TRUE(scroller.BackButton()->isEnabled());
    EXPECT_FALSE(scroller.ForwardButton()->isEnabled());
}

TEST(ClientImageScroller, HeldForwardButtonRepeatsAndStopsAtTheLast)
{
    TSandbox box;
    TPlayerTexts texts;
    TClientImageScroller scroller;
    scroller.resize(400, 300);
    scroller.show();
    scroller.SetFilenames(MakePictures(box, 4));
    scroller.SetImageIndex(0);

    Press(scroller.ForwardButton());
    EXPECT_EQ(scroller.ImageIndex(), 1) << "one step at once";
    ASSERT_NE(scroller.RepeatTimer(), nullptr);
    EXPECT_EQ(scroller.RepeatTimer()->interval(), 500);
    QMetaObject::invokeMethod(scroller.RepeatTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(scroller.ImageIndex(), 2);
    ASSERT_NE(scroller.RepeatTimer(), nullptr);
    EXPECT_EQ(scroller.RepeatTimer()->interval(), 200) << "then every 200 ms";
    QMetaObject::invokeMethod(scroller.RepeatTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(scroller.ImageIndex(), 3);
    // The last picture disables the arrow, which ends the repeat.
    EXPECT_EQ(scroller.RepeatTimer(), nullptr);
    Release(scroller.ForwardButton());
    EXPECT_EQ(scroller.ImageIndex(), 3);

    Press(scroller.BackButton());
    EXPECT_EQ(scroller.ImageIndex(), 2);
    ASSERT_NE(scroller.RepeatTimer(), nullptr);
    Release(scroller.BackButton());
    EXPECT_EQ(scroller.RepeatTimer(), nullptr) << "releasing the button frees the timer";
    EXPECT_EQ(scroller.ImageIndex(), 2);
}

TEST(ClientImageScroller, HiddenArrowsNeitherShowNorStep)
{
    TSandbox box;
    TPlayerTexts texts;
    TClientImageScroller scroller;
    scroller.resize(400, 300);
    scroller.show();
    scroller.SetFilenames(MakePictures(box, 3));
    scroller.SetImageIndex(0);
    scroller.SetButtonVisible(false);
    EXPECT_FALSE(scroller.ForwardButton()->isVisible());
    EXPECT_FALSE(scroller.BackButton()->isVisible());
    // The card takes the whole width then.
    EXPECT_EQ(scroller.Card()->width(), scroller.contentsRect().width());
    Press(scroller.ForwardButton());
    Release(scroller.ForwardButton());
    EXPECT_EQ(scroller.ImageIndex(), 0);
}

TEST(ClientImageScroller, PictureThatDoesNotDecodeShowsTheCardError)
{
    TSandbox box;
    TPlayerTexts texts;
    QStringList files = MakePictures(box, 2);
    QFile broken(box.Path("list/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xFF\xD8 not really a picture");
    broken.close();
    files.insert(1, broken.fileName());
    TClientImageScroller scroller;
    scroller.resize(400, 300);
    scroller.show();
    scroller.SetFilenames(files);
    scroller.SetImageIndex(1);
    EXPECT_EQ(scroller.ImageIndex(), 1);
    EXPECT_EQ(scroller.Card()->ImageText().toStdString(), "ERROR");
    scroller.SetImageIndex(2);
    EXPECT_EQ(scroller.Card()->FullPicture.size(), PictureSize(1));
    EXPECT_TRUE(scroller.Card()->ImageText().isEmpty());
}

// Records: picture 0, picture 1, sound of 1, picture 2.
TEST(PictureListScroller, ShowsPicturesByNumberExtractingEachIntoItsFolderOnly)
{
    TSandbox box;
    TPlayerTexts texts;
    const QString container = MakeSlideshow(box.Path("show.SHW"), 3, {1});
    TPrivateFolder folder("ScrollerTest");
    ASSERT_FALSE(folder.Path().isEmpty()) << folder.Error().toStdString();
    const QStringList around = FilesIn(box.ProgramFolder());

    TPictureListScroller scroller;
    scroller.resize(400, 300);
    scroller.show();
    auto reader = std::make_unique<TSoundPictureList>(container);
    reader->SetTempFolder(folder.Path());
    scroller.SetReader(std::move(reader));
    EXPECT_EQ(scroller.Filenames(), QStringList({"name0.jpg", "name1.jpg", "sound1.wav", "name2.jpg"}));

    struct TCase {
        int Picture;
        int Record;
        bool Sound;
    };
    const TCase cases[] = {{0, 1, false}, {1, 2, true}, {2, 4, false}, {0, 1, false}};
    for (const TCase& c : cases) {
        scroller.SetImageIndex(c.Picture);
        EXPECT_EQ(scroller.ImageIndex(), c.Picture);
        EXPECT_EQ(scroller.Reader()->CurrentEntry(), c.Record);
        EXPECT_EQ(scroller.Card()->FullPicture.size(), PictureSize(c.Picture)) << "picture " << c.Picture;
        EXPECT_EQ(!scroller.Reader()->SoundData().isEmpty(), c.Sound) << "picture " << c.Picture;
        scroller.WaitForPrefetch();
        // Nothing but the picture decoded in the background may lie there, and that only for
        // the moment of its decoding.
        EXPECT_EQ(FilesIn(folder.Path()), QStringList()) << "picture " << c.Picture;
    }
    EXPECT_EQ(FilesIn(box.ProgramFolder()), around) << "nothing written beside the container";
}

TEST(PictureListScroller, TheNextPictureIsDecodedBeforeItIsAskedFor)
{
    TSandbox box;
    TPlayerTexts texts;
    const QString container = MakeSlideshow(box.Path("next.SHW"), 3);
    TPrivateFolder folder("ScrollerTest");
    TPictureListScroller scroller;
    scroller.resize(400, 300);
    scroller.show();
    auto reader = std::make_unique<TSoundPictureList>(container);
    reader->SetTempFolder(folder.Path());
    scroller.SetReader(std::move(reader));
    scroller.SetImageIndex(0);
    EXPECT_EQ(scroller.PrefetchHits(), 0);
    EXPECT_EQ(scroller.PrefetchedRecord(), 2);
    scroller.WaitForPrefetch();
    scroller.SetImageIndex(1);
    EXPECT_EQ(scroller.PrefetchHits(), 1);
    EXPECT_EQ(scroller.Card()->FullPicture.size(), PictureSize(1));
    // After the last comes the first again (a screensaver show loops).
    scroller.SetImageIndex(2);
    EXPECT_EQ(scroller.PrefetchedRecord(), 1);
    // A jump elsewhere is decoded on the spot.
    scroller.SetImageIndex(1);
    EXPECT_EQ(scroller.PrefetchHits(), 2);
    EXPECT_EQ(scroller.Card()->FullPicture.size(), PictureSize(1));
}

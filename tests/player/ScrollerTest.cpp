#include "Fixtures.h"

#include "widgets/ButtonPanel.h"
#include "imaging/PictureLoader.h"
#include "player/ImageScroller.h"
#include "player/PrivateFolder.h"
#include "slideshow/PictureList.h"
#include "support/Files.h"
#include "support/Gate.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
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
    scroller.WaitForPicture();
    ASSERT_EQ(scroller.Card()->Picture().size(), PictureSize(1));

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
        scroller.WaitForPicture();
        EXPECT_EQ(scroller.ImageIndex(), c.Expected) << "index " << c.Index;
        EXPECT_EQ(scroller.Card()->Picture().size(), c.Shown) << "index " << c.Index;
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
    scroller.WaitForPicture();
    EXPECT_EQ(scroller.Card()->ImageText().toStdString(), "ERROR");
    scroller.SetImageIndex(2);
    scroller.WaitForPicture();
    EXPECT_EQ(scroller.Card()->Picture().size(), PictureSize(1));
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
        scroller.WaitForPicture();
        EXPECT_EQ(scroller.Card()->Picture().size(), PictureSize(c.Picture)) << "picture " << c.Picture;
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
    EXPECT_EQ(scroller.Card()->Picture().size(), PictureSize(1));
    // After the last comes the first again (a screensaver show loops).
    scroller.SetImageIndex(2);
    EXPECT_EQ(scroller.PrefetchedRecord(), 1);
    // A jump elsewhere is decoded on the spot.
    scroller.SetImageIndex(1);
    EXPECT_EQ(scroller.PrefetchHits(), 2);
    EXPECT_EQ(scroller.Card()->Picture().size(), PictureSize(1));
}

// The next picture is made ready in the background for the card's area: read, decoded, fitted
// and its sound read. Its turn only hands it over: nothing is written (the private folder may
// even be gone by then), the card shows the very copy made ready, at its own size so that no
// paint scales it, and the sound is the one read with it. An area that changes meanwhile
// (going full screen) has it made ready again for the new area.
TEST(PictureListScroller, TheNextPictureIsReadyBeforeItsTurnAndOnlyHandedOver)
{
    TSandbox box;
    TPlayerTexts texts;
    const QSize sizes[] = {{900, 700}, {1000, 500}, {600, 900}};
    const QByteArray wav = MakeWavBytes(100);
    QList<TSlideSource> sources;
    for (int i = 0; i < 3; ++i)
        sources.append({MakeTestPhoto(box.Path(QString("big/p%1.jpg").arg(i)), sizes[i].width(), sizes[i].height()),
            i == 1 ? WriteFile(box.Path("big/s1.wav"), wav) : QString()});
    const QString container = box.Path("big.SHW");
    ASSERT_TRUE(CreateSlideshow(container, sources));
    TPrivateFolder folder("ScrollerTest");
    ASSERT_FALSE(folder.Path().isEmpty());

    TPictureListScroller scroller;
    scroller.resize(400, 300);
    scroller.show();
    auto reader = std::make_unique<TSoundPictureList>(container);
    reader->SetTempFolder(folder.Path());
    scroller.SetReader(std::move(reader));
    scroller.SetImageIndex(0);
    EXPECT_EQ(scroller.PrefetchedRecord(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller.PrefetchReady(); }, 20000));
    const QSize smallPanel = scroller.Card()->InnerPanel()->size();
    EXPECT_EQ(scroller.PreparedDisplay().size(), SlideDisplaySize(sizes[1], smallPanel));

    scroller.resize(640, 480);
    const QSize panel = scroller.Card()->InnerPanel()->size();
    ASSERT_NE(panel, smallPanel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller.PrefetchReady(); }, 20000));
    const QImage prepared = scroller.PreparedDisplay();
    ASSERT_EQ(prepared.size(), SlideDisplaySize(sizes[1], panel));
    ASSERT_LT(prepared.width(), panel.width());
    ASSERT_LT(prepared.height(), panel.height());

    // Nowhere to write to at the turn.
    ASSERT_TRUE(QDir(folder.Path()).removeRecursively());
    scroller.SetImageIndex(1);
    TSlideCard* card = scroller.Card();
    EXPECT_EQ(scroller.PrefetchHits(), 1);
    EXPECT_TRUE(card->HasPicture());
    EXPECT_TRUE(card->ImageText().isEmpty()) << card->ImageText().toStdString();
    EXPECT_EQ(card->Picture().size(), sizes[1]);
    EXPECT_EQ(card->DisplayPicture().cacheKey(), prepared.cacheKey()) << "shown as made ready, not scaled again";
    ASSERT_NE(card->Image(), nullptr);
    EXPECT_EQ(card->Image()->size(), prepared.size()) << "a paint draws it as it is";
    EXPECT_EQ(scroller.Reader()->SoundData(), wav);

    // A jump elsewhere is extracted and fitted on the spot, to the same rule.
    ASSERT_TRUE(QDir().mkpath(folder.Path()));
    scroller.WaitForPrefetch();
    scroller.SetImageIndex(0);
    EXPECT_EQ(scroller.PrefetchHits(), 1);
    scroller.WaitForPicture();
    EXPECT_EQ(card->Picture().size(), sizes[0]);
    EXPECT_EQ(card->DisplayPicture().size(), SlideDisplaySize(sizes[0], panel));
    EXPECT_EQ(card->Image()->size(), card->DisplayPicture().size());
    EXPECT_TRUE(scroller.Reader()->SoundData().isEmpty());
    scroller.WaitForPrefetch();
    EXPECT_EQ(FilesIn(folder.Path()), QStringList());
}

// Every picture comes from the picture loader, never decoded on the window's thread: a step
// asks for it and returns at once, the card showing it when it comes. A step to the picture
// being made ready while its decode is held back takes over that request and never waits for
// it: the window's events go on, and the picture before stays until the next has come.
TEST(PictureListScroller, AStepNeitherDecodesOnTheWindowsThreadNorWaitsForADecode)
{
    TSandbox box;
    TPlayerTexts texts;
    const QString container = MakeSlideshow(box.Path("async.SHW"), 3, {2});
    TPrivateFolder folder("ScrollerTest");
    TPictureListScroller scroller;
    scroller.resize(400, 300);
    scroller.show();
    auto reader = std::make_unique<TSoundPictureList>(container);
    reader->SetTempFolder(folder.Path());
    scroller.SetReader(std::move(reader));
    TSlideCard* card = scroller.Card();
    TPictureLoader& loader = TPictureLoader::Shared();

    scroller.SetImageIndex(0);
    EXPECT_FALSE(card->HasPicture()) << "decoded on the window's thread";
    EXPECT_GT(loader.Pending(), 0) << "no request to the picture loader";
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->HasPicture(); }, 20000));
    EXPECT_EQ(card->Picture().size(), PictureSize(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller.PrefetchReady(); }, 20000));

    // Every worker of the loader held inside a request of its own.
    QObject other;
    std::vector<std::unique_ptr<TGate>> gates;
    for (int i = 0; i < std::max(1, QThread::idealThreadCount()); ++i) {
        gates.push_back(std::make_unique<TGate>(box.Path(QString("gate%1.jpg").arg(i))));
        TPictureRequest held;
        held.FileName = gates.back()->Path();
        held.UseDiskCache = false;
        loader.Request(held, &other, [](const TPicture&) {});
    }
    for (const auto& gate : gates)
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->Opened(); }, 20000));

    // Made ready before: handed over. The next one cannot be made ready now.
    scroller.SetImageIndex(1);
    EXPECT_EQ(scroller.PrefetchHits(), 1);
    EXPECT_EQ(card->Picture().size(), PictureSize(1));
    EXPECT_EQ(scroller.PrefetchedRecord(), 3);
    scroller.SetImageIndex(2);
    EXPECT_EQ(scroller.ImageIndex(), 2);
    EXPECT_EQ(scroller.PrefetchHits(), 2);
    EXPECT_EQ(card->Picture().size(), PictureSize(1)) << "the step waited for the decode";
    EXPECT_FALSE(scroller.Reader()->SoundData().isEmpty()) << "the picture's sound comes with its step";
    bool ticked = false;
    QTimer::singleShot(0, &scroller, [&] { ticked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 20000));
    EXPECT_EQ(card->Picture().size(), PictureSize(1));

    for (const auto& gate : gates)
        gate->Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->Picture().size() == PictureSize(2); }, 20000));
    EXPECT_TRUE(card->ImageText().isEmpty());
    scroller.WaitForPrefetch();
}

TEST(SlideDisplaySize, FittedInsideTheAreaNeverEnlarged)
{
    struct TCase {
        QSize Picture, Panel, Expected;
    };
    const TCase cases[] = {
        {{100, 50}, {400, 300}, {100, 50}},    // smaller: its own size
        {{399, 299}, {400, 300}, {399, 299}},  // one pixel inside each way
        {{400, 300}, {400, 300}, {399, 299}},  // as large: one pixel inside
        {{4000, 3000}, {1920, 1080}, {1439, 1079}},
        {{3000, 4000}, {1920, 1080}, {809, 1079}},
        {{4000, 1000}, {1920, 1080}, {1919, 480}},
    };
    for (const TCase& c : cases) {
        const QSize size = SlideDisplaySize(c.Picture, c.Panel);
        EXPECT_EQ(size, c.Expected) << c.Picture.width() << "x" << c.Picture.height();
        EXPECT_LT(size.width(), c.Panel.width());
        EXPECT_LT(size.height(), c.Panel.height());
    }
}

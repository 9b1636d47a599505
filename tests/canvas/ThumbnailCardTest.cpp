// The thumbnail cards and the card list over the picture loader: a card shows its caption at
// once and its picture when the loader delivers it.
#include "ThumbsFixture.h"
#include "canvas/ImageCardList.h"
#include "canvas/ThumbnailCard.h"
#include "imaging/PictureLoader.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

TPictureRequest Req(const QString& file, bool disk = true)
{
    TPictureRequest r;
    r.FileName = file;
    r.UseDiskCache = disk;
    return r;
}

using ThumbnailCardTest = ThumbsTest;

TEST_F(ThumbnailCardTest, ShowsCaptionAtOnceAndThePictureWhenItArrives)
{
    TPictureLoader loader(0, CacheRoot());
    // The loader is declared first so that it outlives the card: locals are destroyed in reverse
    // order.
    TThumbnailCard card(nullptr, &loader);
    card.SetFilename(Photo("sunset.jpg", 800, 600));
    card.SetCaption("sunset.jpg");
    card.resize(100, 100);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    card.repaint();
    // The paint did not decode: the caption is there, the picture is not (yet).
    ASSERT_NE(card.CaptionLabel(), nullptr);
    EXPECT_EQ(card.CaptionLabel()->text(), "sunset.jpg");
    ASSERT_NE(card.Image(), nullptr);
    QSignalSpy delivered(&card, &TThumbnailCard::OnPictureDelivered);
    // The picture may have arrived while the window was being exposed. The flag covers that case,
    // since wait() returns true only for a new signal and would run into its timeout.
    ASSERT_TRUE(card.PictureDelivered() || delivered.wait(10000));
    EXPECT_FALSE(card.Broken());
    ASSERT_NE(card.Image(), nullptr);
    // 800x600 is scaled so that the longer side becomes 128: 600 * 128 / 800 = 96.
    EXPECT_EQ(card.Image()->Picture().size(), QSize(128, 96));
    EXPECT_TRUE(card.Image()->PictureIsJpeg());
    EXPECT_EQ(card.PanelHint(), "SUNSET.JPG");
    // Fitted inside the inner panel.
    EXPECT_LT(card.ImageWidth(), card.InnerPanel()->width());
    EXPECT_GT(card.ImageWidth(), 0);
}

// A picture asked for before the card's first paint (as the thumbnail area asks for them) still
// comes with the caption strip, and the paints after it add no second strip.
TEST_F(ThumbnailCardTest, APictureArrivingBeforeThePaintBringsTheCaption)
{
    TPictureLoader loader(0, CacheRoot());
    QWidget host;
    auto* card = new TThumbnailCard(&host, &loader);
    card->SetFilename(Photo("dawn.jpg", 300, 200));
    card->SetCaption("dawn.jpg");
    card->setGeometry(0, 0, 100, 100);
    // Asked for while the host is still hidden, so no paint can have built the caption strip.
    card->RequestPicture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->PictureDelivered(); }));
    ASSERT_NE(card->CaptionLabel(), nullptr);
    EXPECT_EQ(card->CaptionLabel()->text(), "dawn.jpg");
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    card->repaint();
    EXPECT_EQ(card->InnerPanel()->findChildren<QLabel*>().size(), 1);
    EXPECT_TRUE(card->CaptionLabel()->isVisible());
}

TEST_F(ThumbnailCardTest, BrokenAndTooLargeBecomeBrokenCardsAndMissingStaysEmpty)
{
    // Empty Bytes stand for a real 640x480 photo. For big.jpg the limit is 640 * 480 - 1 = 307199
    // pixels, one less than the photo has, so a single pixel too many is enough to refuse it.
    const struct {
        const char* Name;
        QByteArray Bytes;
        qint64 MaxPixels;
        bool Broken;
        const char* Text;
    } cases[] = {
        { "bad.jpg", QByteArray("\xFF\xD8\xFF garbage", 11), TClientImageCard::MaxThumbnailPixels, true, "ERROR" },
        { "text.jpg", QByteArray("hello"), TClientImageCard::MaxThumbnailPixels, true, "ERROR" },
        { "big.jpg", QByteArray(), 640 * 480 - 1, true, "Too large" },
        { "fine.jpg", QByteArray(), TClientImageCard::MaxThumbnailPixels, false, "" },
    };
    TPictureLoader loader(0, CacheRoot());
    for (const auto& c : cases) {
        const QString file = c.Bytes.isEmpty() ? Photo(c.Name, 640, 480) : Write(c.Name, c.Bytes);
        TThumbnailCard card(nullptr, &loader);
        card.MaxPixels = c.MaxPixels;
        card.SetFilename(file);
        card.resize(100, 100);
        card.show();
        card.LoadImage();
        // PictureDelivered() tells that an answer came, not that there is a picture: it turns true
        // for broken and missing files too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return card.PictureDelivered(); })) << c.Name;
        EXPECT_EQ(card.Broken(), c.Broken) << c.Name;
        EXPECT_EQ(card.ImageText(), c.Text) << c.Name;
        // A broken card does not ask again when painted.
        card.repaint();
        EXPECT_FALSE(card.PicturePending()) << c.Name;
    }
    // A missing file ends with a null picture and no broken state, unlike a file that is there but
    // cannot be decoded.
    TThumbnailCard missing(nullptr, &loader);
    missing.SetFilename(FSandbox.Path("photos/none.jpg"));
    missing.show();
    missing.LoadImage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing.PictureDelivered(); }));
    EXPECT_FALSE(missing.Broken());
    EXPECT_TRUE(missing.Image()->Picture().isNull());
}

TEST_F(ThumbnailCardTest, NewFilenameDropsTheOldRequestAndPicture)
{
    TPictureLoader loader(1, CacheRoot());
    // A read of this file hangs until Release() is called, so the test decides when the loader can
    // go on.
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    TThumbnailCard card(nullptr, &loader);
    card.SetFilename(gate.Path());
    card.show();
    card.LoadImage();
    ASSERT_TRUE(card.PicturePending());
    // Wait until the loader has opened the gate, so that the name changes in the middle of a read
    // and not while the request is still queued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    const QString photo = Photo("next.jpg", 400, 300);
    card.SetFilename(photo); // a built card reloads at once
    // Now the old request can finish. Had its answer been accepted, the card would be broken, as
    // the gate delivers nothing that can be decoded.
    gate.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.PictureDelivered(); }));
    // The gate's "no picture" answer never reached the card.
    EXPECT_FALSE(card.Broken());
    EXPECT_EQ(card.Image()->Picture().size(), QSize(128, 96));
}

TEST_F(ThumbnailCardTest, AskingAgainWhileDecodingDoesNotStartOver)
{
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    TThumbnailCard card(nullptr, &loader);
    card.SetFilename(gate.Path());
    card.show();
    card.LoadImage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    // Both calls find the request already running and add nothing, so the loader still counts one.
    card.RequestPicture();
    card.RequestPicture();
    EXPECT_EQ(loader.Pending(), 1);
    gate.Release();
    // Started over, the request would open the pipe again and wait there for good.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.PictureDelivered(); }));
    EXPECT_TRUE(card.Broken());
}

TEST_F(ThumbnailCardTest, CardDestroyedMidLoadIsNoProblem)
{
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    QPointer<TThumbnailCard> card = new TThumbnailCard(nullptr, &loader);
    card->SetFilename(gate.Path());
    card->show();
    card->LoadImage();
    ASSERT_TRUE(card->PicturePending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    delete card.data();
    gate.Release();
    // The abandoned request has to leave the count too, although its card is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.Pending() == 0; }));
    TThumbnailCard after(nullptr, &loader);
    after.SetFilename(Photo("after.jpg"));
    after.show();
    after.LoadImage();
    EXPECT_TRUE(QTest::qWaitFor([&] { return after.PictureDelivered(); }));
}

TEST_F(ThumbnailCardTest, ListRequestsVisibleCardsFirstAndReportsWhenDone)
{
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    QWidget area;
    area.resize(320, 230); // three per row, two rows in view
    TImageCardList list;
    QStringList order;
    QObject holder;
    // This request keeps the loader busy, so that the nine cards are all queued before the first
    // one is served. Without it, early requests could be answered before the order is settled.
    loader.Request(Req(gate.Path(), false), &holder, [](const TPicture&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    for (int i = 0; i < 9; ++i) {
        auto* card = new TThumbnailCard(&area, &loader);
        card->SetFilename(Photo(QString("p%1.jpg").arg(i), 200, 150));
        list.AddCard(card);
    }
    // RequestPictures() goes by where the cards are, so they must be laid out first. The rows then
    // start at y = 10, 115 and 220.
    list.Layout(area.width());
    QObject::connect(&list, &TImageCardList::OnPictureDelivered,
        [&](TImageCard* card) { order << QFileInfo(card->Filename()).fileName(); });
    QSignalSpy done(&list, &TImageCardList::OnPicturesDone);
    // The view shows the second and third rows.
    list.RequestPictures(QRect(0, 115, 320, 230));
    // The gate's request is not counted, as it belongs to no card in the list.
    EXPECT_EQ(list.PicturesPending(), 9);
    gate.Release();
    ASSERT_TRUE(done.count() == 1 || done.wait(20000));
    // The view covers y = 115 to 344. The first row ends at 109, so p0 to p2 lie outside it and
    // come last; within each group the list order holds.
    EXPECT_EQ(order,
        QStringList({ "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg", "p8.jpg", "p0.jpg", "p1.jpg", "p2.jpg" }));
    EXPECT_EQ(list.PicturesPending(), 0);
    EXPECT_EQ(list.VisibleCount(), 9);
}

TEST_F(ThumbnailCardTest, ListDropsBrokenCardsAsTheyArrive)
{
    TPictureLoader loader(0, CacheRoot());
    QWidget area;
    TImageCardList list;
    for (const QString& file : { Photo("one.jpg"), Write("two.jpg", "not a photo"), Photo("three.jpg") }) {
        auto* card = new TThumbnailCard(&area, &loader);
        card->SetFilename(file);
        list.AddCard(card);
    }
    // What the photo overview does with a card that turns out broken.
    QObject::connect(&list, &TImageCardList::OnPictureDelivered, [&](TImageCard* card) {
        // The card leaves the list from inside the list's own signal, so the list cannot count on
        // its size or positions staying the same while it emits. OnPicturesDone must still come
        // afterwards.
        if (card->Broken())
            list.RemoveAndFree(card);
    });
    QSignalSpy done(&list, &TImageCardList::OnPicturesDone);
    // An empty rectangle puts no card in view, yet all three pictures are still asked for.
    list.RequestPictures(QRect());
    ASSERT_TRUE(done.count() == 1 || done.wait(20000));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.Card(0)->Filename().endsWith("one.jpg"));
    EXPECT_TRUE(list.Card(1)->Filename().endsWith("three.jpg"));
}

} // namespace

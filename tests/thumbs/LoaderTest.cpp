// The picture loader off the window's thread: order of service, cancelled and orphaned
// results dropped; and the thumbnail cards and list that use it.
#include "ThumbsFixture.h"
#include "canvas/ImageCardList.h"
#include "canvas/PictureLoader.h"
#include "canvas/ThumbnailCard.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace {

using PictureLoader = ThumbsTest;

// Notes the bare file names in the order of delivery. The function from Into() holds a pointer to
// the recorder, so the recorder must stay in place while answers can still arrive. Answers come on
// the owner's thread, so the list needs no lock.
struct TRecorder {
    QStringList Order;
    std::function<void(const TPicture&)> Into()
    {
        return [this](const TPicture& p) { Order << QFileInfo(p.FileName).fileName(); };
    }
};

// Ordinary photos use the disk cache; the requests for a gate turn it off.
TPictureRequest Req(const QString& file, bool disk = true)
{
    TPictureRequest r;
    r.FileName = file;
    r.UseDiskCache = disk;
    return r;
}

TEST_F(PictureLoader, ServesTheNewestBatchFirstAndEachBatchInOrder)
{
    QStringList files;
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg" })
        files << Photo(name, 320, 240);
    // A single worker makes the order of service visible; with more, the answers could overtake
    // each other.
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    QObject owner;
    TRecorder got;
    // The only worker waits inside the first request while the others are queued.
    loader.Request(Req(gate.Path(), false), &owner, got.Into());
    // The worker must be inside the gate before BeginBatch. If the gate were still queued, the
    // newer batch would go ahead of it and the expected order would not hold.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    for (int i : { 0, 1, 2 })
        loader.Request(Req(files[i]), &owner, got.Into());
    loader.BeginBatch(); // say, the user scrolled: the cards now in view come first
    for (int i : { 3, 4 })
        loader.Request(Req(files[i]), &owner, got.Into());
    gate.Release();
    // Six, not five: the gate's request is answered as well, though it holds no photo.
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.Order.size() == 6; }));
    // The newer batch, d and e, passes the three older requests, and within each batch the order
    // of asking stays.
    EXPECT_EQ(got.Order, QStringList({ "gate.jpg", "d.jpg", "e.jpg", "a.jpg", "b.jpg", "c.jpg" }));
    EXPECT_EQ(loader.Pending(), 0);
}

TEST_F(PictureLoader, PromotedRequestJoinsTheNewBatchAndOneInFlightIsNotRedone)
{
    QStringList files;
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        files << Photo(name, 320, 240);
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    QObject owner;
    TRecorder got;
    const TPictureTicket inFlight = loader.Request(Req(gate.Path(), false), &owner, got.Into());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    std::vector<TPictureTicket> tickets;
    // The tickets are kept in the order of the files, so tickets[2] is c.jpg.
    for (const QString& file : files)
        tickets.push_back(loader.Request(Req(file), &owner, got.Into()));
    loader.BeginBatch();
    // c.jpg moves from the old batch into the new one and so passes a.jpg and b.jpg, which stay
    // behind in their order.
    loader.Promote(tickets[2]);
    // The gate is already being read, so promoting it must change nothing. Queued a second time,
    // it would show up twice in the order or keep the worker waiting.
    loader.Promote(inFlight);
    gate.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.Pending() == 0; }));
    EXPECT_EQ(got.Order, QStringList({ "gate.jpg", "c.jpg", "a.jpg", "b.jpg" }));
}

TEST_F(PictureLoader, EveryThreadTakesARequest)
{
    TPictureLoader loader(3, CacheRoot());
    TGate one(FSandbox.Path("photos/one.jpg")), two(FSandbox.Path("photos/two.jpg")),
        three(FSandbox.Path("photos/three.jpg"));
    QObject owner;
    TRecorder got;
    // Each request comes while the threads before it are inside theirs: all three are busy at once.
    for (TGate* gate : { &one, &two, &three }) {
        loader.Request(Req(gate->Path(), false), &owner, got.Into());
        // Each wait succeeds while the gates before it are still shut, so a different thread must
        // have opened this one. EXPECT instead of ASSERT lets a failed wait go on to the releases
        // below.
        EXPECT_TRUE(QTest::qWaitFor([&] { return gate->Opened(); })) << gate->Path().toStdString();
    }
    for (TGate* gate : { &one, &two, &three })
        gate->Release();
    // Only the number is checked, since three threads may finish in any order.
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.Order.size() == 3; }));
}

TEST_F(PictureLoader, DeliversOnTheOwnersThread)
{
    TPictureLoader loader(0, CacheRoot());
    QObject owner;
    QThread* thread = nullptr;
    TPicture result;
    loader.Request(Req(Photo("p.jpg")), &owner, [&](const TPicture& p) {
        // The pointer also serves as the sign of delivery for the wait below. The callback runs on
        // the thread that waits, so result is filled too by the time the condition is looked at
        // again.
        thread = QThread::currentThread();
        result = p;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread != nullptr; }));
    // Had the callback run on a worker, this would be that worker's thread.
    EXPECT_EQ(thread, owner.thread());
    EXPECT_TRUE(result.Ok());
}

TEST_F(PictureLoader, CancelledRequestsAreDropped)
{
    const QString a = Photo("a.jpg"), b = Photo("b.jpg"), c = Photo("c.jpg");
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    QObject owner;
    TRecorder got;
    const TPictureTicket inFlight = loader.Request(Req(gate.Path(), false), &owner, got.Into());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    const TPictureTicket waiting = loader.Request(Req(a), &owner, got.Into());
    loader.Request(Req(b), &owner, got.Into());
    // Cancelled while it is being decoded, and while it waits.
    loader.Cancel(inFlight);
    loader.Cancel(waiting);
    // Three were asked for and two cancelled. The one in flight stops counting at once, although
    // its worker is still held by the gate, so just b.jpg is left.
    EXPECT_EQ(loader.Pending(), 1);
    gate.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.Pending() == 0; }));
    // One more round through the event loop for anything still on its way.
    TRecorder last;
    // The only worker takes c.jpg after the gate and b.jpg, so once it is answered the cancelled
    // ones have had their chance to arrive. It has its own recorder to keep got free of it.
    loader.Request(Req(c), &owner, last.Into());
    ASSERT_TRUE(QTest::qWaitFor([&] { return last.Order.size() == 1; }));
    EXPECT_EQ(got.Order, QStringList({ "b.jpg" }));
}

TEST_F(PictureLoader, OwnerDestroyedMidLoadGetsNothing)
{
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    bool called = false;
    // On the heap, so that it can be destroyed in the middle of the test.
    auto* owner = new QObject;
    loader.Request(Req(gate.Path(), false), owner, [&](const TPicture&) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    loader.Request(Req(Photo("a.jpg")), owner, [&](const TPicture&) { called = true; });
    delete owner;
    // Both requests go with their owner, the one in flight and the one waiting, before the gate is
    // released.
    EXPECT_EQ(loader.Pending(), 0);
    gate.Release();
    QObject other;
    TRecorder last;
    // Needs a living owner to be answered. Its arrival shows that the worker got out of the gate
    // and went on, which gives the orphaned results time to turn up wrongly.
    loader.Request(Req(Photo("z.jpg")), &other, last.Into());
    ASSERT_TRUE(QTest::qWaitFor([&] { return last.Order.size() == 1; }));
    EXPECT_FALSE(called);
}

TEST_F(PictureLoader, LoaderDestroyedMidLoadWaitsAndDeliversNothing)
{
    // Declared before the loader's block, so the gate outlives the loader whose worker is reading
    // from it.
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    bool called = false;
    // The owner outlives the loader as well; a missing answer is then due to the loader's end and
    // not to the owner's.
    QObject owner;
    // Declared outside the block because it is started inside and joined after it, when the loader
    // is gone.
    std::thread opener;
    {
        TPictureLoader loader(1, CacheRoot());
        loader.Request(Req(gate.Path(), false), &owner, [&](const TPicture&) { called = true; });
        loader.Request(Req(Photo("a.jpg")), &owner, [&](const TPicture&) { called = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
        // The worker is inside the first request; it is let go while the loader closes down.
        opener = std::thread([&] { gate.ReleaseBlocking(); });
    }
    // A std::thread destroyed while joinable ends the program, so the join comes before anything
    // else.
    opener.join();
    // Delivers whatever may still be posted to the owner; without this, a late answer would stay
    // in the queue unnoticed and the check would prove nothing.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(called);
}

// ---------------------------------------------------------------- cards

using ThumbnailCardTest = ThumbsTest;

TEST_F(ThumbnailCardTest, ShowsCaptionAtOnceAndThePictureWhenItArrives)
{
    TPictureLoader loader(0, CacheRoot());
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
    // The image part exists before there is a picture to put in it.
    ASSERT_NE(card.Image(), nullptr);
    QSignalSpy delivered(&card, &TThumbnailCard::OnPictureDelivered);
    // The picture may have come while the window was being shown, before the spy was connected.
    // The flag is therefore asked first, and the wait is just for a signal still to come.
    ASSERT_TRUE(card.PictureDelivered() || delivered.wait(10000));
    EXPECT_FALSE(card.Broken());
    ASSERT_NE(card.Image(), nullptr);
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
    card->RequestPicture();
    // The host is still hidden, so the card gets its picture without having been painted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->PictureDelivered(); }));
    ASSERT_NE(card->CaptionLabel(), nullptr);
    EXPECT_EQ(card->CaptionLabel()->text(), "dawn.jpg");
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    card->repaint();
    // The caption is the one label in the inner panel; a strip built again by the paint would make
    // it two.
    EXPECT_EQ(card->InnerPanel()->findChildren<QLabel*>().size(), 1);
    EXPECT_TRUE(card->CaptionLabel()->isVisible());
}

TEST_F(ThumbnailCardTest, BrokenAndTooLargeBecomeBrokenCardsAndMissingStaysEmpty)
{
    // Empty Bytes stand for a real 640 x 480 photo, others are written as they are. The limit of
    // big.jpg is 307199, one less than its 307200 pixels, while fine.jpg has the same size and
    // passes under the usual limit.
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
        // Set before the load starts, as the limit is part of the picture request.
        card.MaxPixels = c.MaxPixels;
        card.SetFilename(file);
        card.resize(100, 100);
        card.show();
        card.LoadImage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return card.PictureDelivered(); })) << c.Name;
        EXPECT_EQ(card.Broken(), c.Broken) << c.Name;
        EXPECT_EQ(card.ImageText(), c.Text) << c.Name;
        // A broken card does not ask again when painted.
        card.repaint();
        // A new request from the paint would still be pending here.
        EXPECT_FALSE(card.PicturePending()) << c.Name;
    }
    TThumbnailCard missing(nullptr, &loader);
    missing.SetFilename(FSandbox.Path("photos/none.jpg"));
    missing.show();
    missing.LoadImage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing.PictureDelivered(); }));
    // A missing file counts as delivered but not as broken, and the card just has no picture.
    EXPECT_FALSE(missing.Broken());
    EXPECT_TRUE(missing.Image()->Picture().isNull());
}

TEST_F(ThumbnailCardTest, NewFilenameDropsTheOldRequestAndPicture)
{
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    TThumbnailCard card(nullptr, &loader);
    card.SetFilename(gate.Path());
    card.show();
    card.LoadImage();
    ASSERT_TRUE(card.PicturePending());
    // Makes sure that the first request is in flight, not merely queued, when the file name
    // changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    const QString photo = Photo("next.jpg", 400, 300);
    card.SetFilename(photo); // a built card reloads at once
    // The only worker is held by the gate, so next.jpg cannot be decoded before this.
    gate.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.PictureDelivered(); }));
    // The gate's "no picture" answer never reached the card.
    EXPECT_FALSE(card.Broken());
    // 400 x 300 fits as 128 x 96, so this is the picture of next.jpg.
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
    card.RequestPicture();
    card.RequestPicture();
    // Three times asked, counting LoadImage, but there is one request.
    EXPECT_EQ(loader.Pending(), 1);
    gate.Release();
    // Started over, the request would open the pipe again and wait there for good.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.PictureDelivered(); }));
    // The gate gives no picture, so Broken() shows that the answer is the one from the first
    // request.
    EXPECT_TRUE(card.Broken());
}

TEST_F(ThumbnailCardTest, CardDestroyedMidLoadIsNoProblem)
{
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    // QPointer turns null when the card is deleted, so no stale pointer is left behind.
    QPointer<TThumbnailCard> card = new TThumbnailCard(nullptr, &loader);
    card->SetFilename(gate.Path());
    card->show();
    card->LoadImage();
    ASSERT_TRUE(card->PicturePending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    delete card.data();
    gate.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.Pending() == 0; }));
    // A second card on the same loader shows that the worker still serves after losing its first
    // card.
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
    // Keeps the only worker busy until all nine cards have asked. Otherwise the first card queued
    // could be served before the order is settled.
    loader.Request(Req(gate.Path(), false), &holder, [](const TPicture&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    for (int i = 0; i < 9; ++i) {
        auto* card = new TThumbnailCard(&area, &loader);
        card->SetFilename(Photo(QString("p%1.jpg").arg(i), 200, 150));
        list.AddCard(card);
    }
    // Gives the cards their places; RequestPictures compares these with the rectangle in view.
    list.Layout(area.width());
    QObject::connect(&list, &TImageCardList::OnPictureDelivered,
        [&](TImageCard* card) { order << QFileInfo(card->Filename()).fileName(); });
    QSignalSpy done(&list, &TImageCardList::OnPicturesDone);
    // The view shows the second and third rows.
    list.RequestPictures(QRect(0, 115, 320, 230));
    // All nine are counted, in view or not; the gate's request belongs to holder and is not the
    // list's.
    EXPECT_EQ(list.PicturesPending(), 9);
    gate.Release();
    // wait() notices only signals sent after it starts, so the count is looked at first.
    ASSERT_TRUE(done.count() == 1 || done.wait(20000));
    // The six cards in view come first, in their order, then the three above them.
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
        // The card leaves the list while the list is still reporting it, so the list must cope
        // with losing a card inside its own signal.
        if (card->Broken())
            list.RemoveAndFree(card);
    });
    QSignalSpy done(&list, &TImageCardList::OnPicturesDone);
    // An empty rectangle puts no card in view, but the pictures are still asked for.
    list.RequestPictures(QRect());
    // The signal must come although a card was removed on the way; a count that still waited for
    // two.jpg would run into the time limit.
    ASSERT_TRUE(done.count() == 1 || done.wait(20000));
    ASSERT_EQ(list.Count(), 2);
    // The remaining two close up and keep their order, so three.jpg moves from index 2 to 1.
    EXPECT_TRUE(list.Card(0)->Filename().endsWith("one.jpg"));
    EXPECT_TRUE(list.Card(1)->Filename().endsWith("three.jpg"));
}

} // namespace

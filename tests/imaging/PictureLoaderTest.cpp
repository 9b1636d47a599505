// The picture loader off the window's thread: order of service, cancelled and orphaned
// results dropped.
#include "ThumbsFixture.h"
#include "imaging/DisplayCopy.h"
#include "imaging/PictureLoader.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace {

using PictureLoader = ThumbsTest;

struct TRecorder {
    QStringList Order;
    std::function<void(const TPicture&)> Into()
    {
        return [this](const TPicture& p) { Order << QFileInfo(p.FileName).fileName(); };
    }
};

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
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    QObject owner;
    TRecorder got;
    // The only worker waits inside the first request while the others are queued.
    loader.Request(Req(gate.Path(), false), &owner, got.Into());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    for (int i : { 0, 1, 2 })
        loader.Request(Req(files[i]), &owner, got.Into());
    loader.BeginBatch(); // say, the user scrolled: the cards now in view come first
    for (int i : { 3, 4 })
        loader.Request(Req(files[i]), &owner, got.Into());
    gate.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.Order.size() == 6; }));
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
    for (const QString& file : files)
        tickets.push_back(loader.Request(Req(file), &owner, got.Into()));
    loader.BeginBatch();
    loader.Promote(tickets[2]);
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return gate->Opened(); })) << gate->Path().toStdString();
    }
    for (TGate* gate : { &one, &two, &three })
        gate->Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.Order.size() == 3; }));
}

// A JPEG whose 1/8 decode (each side rounded up, as the decoder makes it) already fills the
// size class is served as that decode, not as a finer one scaled down.
TEST_F(PictureLoader, ThumbnailIsTheCoarsestJpegReductionThatCoversIt)
{
    struct TCase {
        int Width, Height;
        QSize Thumbnail;
    };
    const TCase cases[] = { { 1020, 1020, QSize(128, 128) }, { 1023, 800, QSize(128, 100) }, { 700, 1018, QSize(88, 128) } };
    TPictureLoader loader(1, CacheRoot());
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        const QString file = Photo(QStringLiteral("r%1x%2.jpg").arg(c.Width).arg(c.Height), c.Width, c.Height);
        TPictureRequest request = Req(file, false);
        const TPicture thumb = loader.Load(request);
        ASSERT_TRUE(thumb.Ok());
        TDecodeOptions eighth;
        eighth.ScaleDenom = 8;
        eighth.Fast = true;
        const TDecodeResult direct = DecodeImageFile(file, eighth);
        ASSERT_TRUE(direct.Ok());
        EXPECT_EQ(thumb.Image.size(), c.Thumbnail);
        EXPECT_EQ(direct.Image.size(), c.Thumbnail);
        EXPECT_TRUE(thumb.Image.convertToFormat(QImage::Format_RGB888) == direct.Image);
    }
}

// A whole photo for editing: decoded on the pool with its display copy made along the decode,
// the same as the editor's own decode gives, delivered on the owner's thread; cancellable.
TEST_F(PictureLoader, ServesAWholePhotoWithItsDisplayCopy)
{
    const QString file = Photo("whole.jpg", 2400, 1600);
    TPictureLoader loader(2, CacheRoot());
    QObject owner;
    TPictureRequest request = Req(file, false);
    request.Full = true;
    request.Screen = QSize(800, 600);
    TPicture result;
    QThread* thread = nullptr;
    loader.Request(request, &owner, [&](const TPicture& p) {
        thread = QThread::currentThread();
        result = p;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread != nullptr; }));
    EXPECT_EQ(thread, owner.thread());
    ASSERT_TRUE(result.Ok());
    ASSERT_NE(result.Decoded, nullptr);
    const TDecodeResult own = DecodeForEditing(file, QSize(800, 600));
    EXPECT_EQ(result.Image.size(), QSize(2400, 1600));
    EXPECT_TRUE(result.Decoded->Image == own.Image);
    EXPECT_FALSE(result.Decoded->DisplayCopy.isNull());
    EXPECT_TRUE(result.Decoded->DisplayCopy == own.DisplayCopy);
    EXPECT_EQ(loader.Pending(), 0);

    // Not cached: the next request decodes again; a cancelled one delivers nothing.
    bool called = false;
    const TPictureTicket ticket = loader.Request(request, &owner, [&](const TPicture&) { called = true; });
    loader.Cancel(ticket);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.Pending() == 0; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(called);

    // Without a loader (a program without an event loop): the same picture.
    const TPicture direct = TPictureLoader::Decode(request);
    ASSERT_TRUE(direct.Ok());
    EXPECT_TRUE(direct.Decoded->DisplayCopy == own.DisplayCopy);
    request.FileName = FSandbox.Path("photos/none.jpg");
    const TPicture none = TPictureLoader::Decode(request);
    EXPECT_FALSE(none.Ok());
    EXPECT_FALSE(none.Error.isEmpty());
}

TEST_F(PictureLoader, DeliversOnTheOwnersThread)
{
    TPictureLoader loader(0, CacheRoot());
    QObject owner;
    QThread* thread = nullptr;
    TPicture result;
    loader.Request(Req(Photo("p.jpg")), &owner, [&](const TPicture& p) {
        thread = QThread::currentThread();
        result = p;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread != nullptr; }));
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
    EXPECT_EQ(loader.Pending(), 1);
    gate.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.Pending() == 0; }));
    // One more round through the event loop for anything still on its way.
    TRecorder last;
    loader.Request(Req(c), &owner, last.Into());
    ASSERT_TRUE(QTest::qWaitFor([&] { return last.Order.size() == 1; }));
    EXPECT_EQ(got.Order, QStringList({ "b.jpg" }));
}

TEST_F(PictureLoader, OwnerDestroyedMidLoadGetsNothing)
{
    TPictureLoader loader(1, CacheRoot());
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    bool called = false;
    auto* owner = new QObject;
    loader.Request(Req(gate.Path(), false), owner, [&](const TPicture&) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    loader.Request(Req(Photo("a.jpg")), owner, [&](const TPicture&) { called = true; });
    delete owner;
    EXPECT_EQ(loader.Pending(), 0);
    gate.Release();
    QObject other;
    TRecorder last;
    loader.Request(Req(Photo("z.jpg")), &other, last.Into());
    ASSERT_TRUE(QTest::qWaitFor([&] { return last.Order.size() == 1; }));
    EXPECT_FALSE(called);
}

TEST_F(PictureLoader, LoaderDestroyedMidLoadWaitsAndDeliversNothing)
{
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    bool called = false;
    QObject owner;
    std::thread opener;
    {
        TPictureLoader loader(1, CacheRoot());
        loader.Request(Req(gate.Path(), false), &owner, [&](const TPicture&) { called = true; });
        loader.Request(Req(Photo("a.jpg")), &owner, [&](const TPicture&) { called = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
        // The worker is inside the first request; it is let go while the loader closes down.
        opener = std::thread([&] { gate.ReleaseBlocking(); });
    }
    opener.join();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(called);
}

} // namespace

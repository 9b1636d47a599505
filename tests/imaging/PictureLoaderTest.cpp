// The picture loader off the window's thread: order of service, cancelled and orphaned
// results dropped.
#include "ThumbsFixture.h"
#include "imaging/DisplayCopy.h"
#include "imaging/PictureLoader.h"
#include "support/Files.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <QDir>

#include <atomic>
#include <stdexcept>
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

// A show's picture: from bytes read on a worker (a slideshow's entry) or from a file, the whole
// picture with a copy of the size its owner draws it at; never decoded on the owner's thread.
TEST_F(PictureLoader, ServesAShowsPictureFromBytesOffTheOwnersThread)
{
    const QString jpeg = Photo("slide.jpg", 640, 480);
    const QString bmp = Photo("slide.bmp", 300, 200);
    const QString scratch = FSandbox.Path("scratch");
    ASSERT_TRUE(QDir().mkpath(scratch));
    TPictureLoader loader(2, CacheRoot());
    QObject owner;
    struct TCase {
        const char* Name;
        QString File;    // read as bytes on the worker unless FromFile
        bool FromFile;
        QString Scratch;
        bool Ok;
        QSize Full, Display;
    };
    const TCase cases[] = {
        {"JPEG bytes", jpeg, false, QString(), true, {640, 480}, {320, 240}},
        {"bitmap bytes through a scratch copy", bmp, false, scratch, true, {300, 200}, {150, 100}},
        {"bitmap bytes with nowhere to copy them", bmp, false, QString(), false, {}, {}},
        {"JPEG file", jpeg, true, QString(), true, {640, 480}, {320, 240}},
        {"bytes that are no picture", FSandbox.Path("photos/none.jpg"), false, scratch, false, {}, {}},
    };
    WriteFile(FSandbox.Path("photos/none.jpg"), "\xFF\xD8 not really a picture");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPictureRequest request;
        request.FileName = c.File;
        request.Scratch = c.Scratch;
        request.DisplaySize = [](QSize picture) { return picture / 2; };
        std::atomic<QThread*> reader = nullptr;
        if (!c.FromFile) {
            const QByteArray bytes = ReadFile(c.File);
            request.Bytes = [&reader, bytes] {
                reader = QThread::currentThread();
                return bytes;
            };
        }
        TPicture result;
        QThread* deliveredOn = nullptr;
        loader.Request(request, &owner, [&](const TPicture& p) {
            deliveredOn = QThread::currentThread();
            result = p;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return deliveredOn != nullptr; }));
        EXPECT_EQ(deliveredOn, owner.thread());
        if (!c.FromFile) {
            EXPECT_NE(reader.load(), nullptr);
            EXPECT_NE(reader.load(), owner.thread()) << "read and decoded on a worker";
        }
        EXPECT_EQ(result.Ok(), c.Ok) << result.Error.toStdString();
        if (!c.Ok) {
            EXPECT_TRUE(result.Image.isNull());
            EXPECT_TRUE(result.Display.isNull());
            continue;
        }
        EXPECT_EQ(result.Image.size(), c.Full);
        EXPECT_EQ(result.Display.size(), c.Display);
        EXPECT_EQ(result.Display.format(), QImage::Format_RGB32) << "as a paint draws it";
        EXPECT_TRUE(result.Display == TDisplayCopy::Make(result.Image, c.Display).convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(QDir(scratch).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << "the scratch copy never gets a name";
    }

    // Bytes that cannot be read (a damaged slideshow) are an error result, not the end of the
    // worker; without a loader the same.
    TPictureRequest failing;
    failing.FileName = jpeg;
    failing.DisplaySize = [](QSize picture) { return picture; };
    failing.Bytes = []() -> QByteArray { throw std::runtime_error("damaged entry"); };
    TPicture result;
    bool delivered = false;
    loader.Request(failing, &owner, [&](const TPicture& p) {
        delivered = true;
        result = p;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered; }));
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.Error.isEmpty());
}

// Wait blocks until a request is no longer decoded: at once for one cancelled while it waits,
// until the worker is out of it for one under way.
TEST_F(PictureLoader, WaitEndsWhenTheRequestIsNoLongerDecoded)
{
    TPictureLoader loader(1, CacheRoot());
    QObject owner;
    TGate gate(FSandbox.Path("photos/gate.jpg"));
    bool called = false;
    const TPictureTicket inFlight = loader.Request(Req(gate.Path(), false), &owner, [&](const TPicture&) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Opened(); }));
    const TPictureTicket waiting = loader.Request(Req(Photo("a.jpg")), &owner, [&](const TPicture&) { called = true; });
    loader.Cancel(waiting);
    loader.Wait(waiting);
    loader.Cancel(inFlight);
    EXPECT_EQ(loader.Working(), 1) << "the worker is still inside it";
    // Waited for on another thread while this one lets the worker go: when Wait returns, the
    // worker is out of it.
    std::atomic<int> workingAfterWait = -1;
    std::thread waiter([&] {
        loader.Wait(inFlight);
        workingAfterWait = loader.Working();
    });
    gate.Release();
    waiter.join();
    EXPECT_EQ(workingAfterWait.load(), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(called);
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

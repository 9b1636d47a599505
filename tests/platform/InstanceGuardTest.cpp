#include "platform/InstanceGuard.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The hand-over waits for the running copy's answer, which needs this thread's event loop:
// the later copy is played by another thread.
bool SendFromAnotherCopy(const QString& name, const QStringList& lines)
{
    auto sent = std::async(std::launch::async, [&] { return TInstanceGuard::SendToRunning(name, lines); });
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return sent.get();
}

TEST(InstanceGuard, OneCopyHoldsItAndTakesTheOthersFiles)
{
    TSandbox box;
    const QString name = QStringLiteral("GuardTest");
    EXPECT_FALSE(TInstanceGuard::Running(name));
    EXPECT_FALSE(SendFromAnotherCopy(name, {"/p/a.jpg"})); // nobody to take them
    {
        TInstanceGuard first(name);
        ASSERT_TRUE(first.Hold());
        EXPECT_TRUE(TInstanceGuard::Running(name));
        // The socket is the user's own.
        EXPECT_EQ(QFileInfo(TInstanceGuard::SocketPath(name)).permissions() & (QFile::ReadOther | QFile::WriteOther |
                                                                                QFile::ReadGroup | QFile::WriteGroup),
                  QFile::Permissions());
        TInstanceGuard second(name);
        QString why;
        EXPECT_FALSE(second.Hold(&why));
        EXPECT_TRUE(why.contains("another copy")) << why.toStdString();

        QSignalSpy received(&first, &TInstanceGuard::Received);
        const QStringList files = {"/p/with space.jpg", "/p/\"q\" $(touch x) `id`.JPG", "/p/ünï ☺.bmp", "-rf"};
        ASSERT_TRUE(SendFromAnotherCopy(name, files));
        ASSERT_TRUE(received.count() == 1 || received.wait(2000));
        EXPECT_EQ(received.at(0).at(0).toStringList(), files);
        // A name with a line break is not handed over: it would become two names.
        EXPECT_FALSE(SendFromAnotherCopy(name, {"/p/a\n/etc/passwd"}));
        EXPECT_EQ(received.count(), 1);
    }
    EXPECT_FALSE(TInstanceGuard::Running(name));
}


using TState = InstanceMessage::TReader::TState;

// Messages arriving in pieces of every size: each is read whole, the bytes after one begin the
// next, and one beyond the bound is refused without ever holding more than the bound.
TEST(InstanceMessage, ReadInPiecesWithinTheBound)
{
    const QByteArray two = "/p/a.jpg\n/p/b.jpg\n\n/p/c.jpg\n\n";
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), two.size()}) {
        InstanceMessage::TReader reader;
        std::vector<QStringList> got;
        for (qsizetype at = 0; at < two.size(); at += piece) {
            const QByteArray bytes = two.mid(at, piece);
            for (qsizetype used = 0, from = 0; from < bytes.size(); from += used) {
                const TState state = reader.Feed(QByteArrayView(bytes).sliced(from), used);
                ASSERT_NE(state, TState::TooLarge);
                ASSERT_GT(used, 0);
                if (state == TState::Complete)
                    got.push_back(reader.Lines());
            }
        }
        ASSERT_EQ(got.size(), 2u) << piece;
        EXPECT_EQ(got[0], (QStringList {"/p/a.jpg", "/p/b.jpg"}));
        EXPECT_EQ(got[1], QStringList {"/p/c.jpg"});
        EXPECT_EQ(reader.Held(), 0);
    }
    // Exactly at the bound is a message; one byte more is not.
    const QStringList atBound {QString(InstanceMessage::MaxBytes - 2, u'x')};
    const std::optional<QByteArray> largest = InstanceMessage::Encode(atBound);
    ASSERT_TRUE(largest.has_value());
    ASSERT_EQ(largest->size(), InstanceMessage::MaxBytes);
    qsizetype used = 0;
    InstanceMessage::TReader reader;
    ASSERT_EQ(reader.Feed(*largest, used), TState::Complete);
    EXPECT_EQ(reader.Lines(), atBound);
    EXPECT_FALSE(InstanceMessage::Encode({QString(InstanceMessage::MaxBytes - 1, u'x')}).has_value());
    // A stream with no end: refused at the bound, and nothing more taken.
    const QByteArray endless(64 * 1024, 'y');
    TState state = TState::Incomplete;
    for (int i = 0; i < 16 && state == TState::Incomplete; ++i) {
        state = reader.Feed(endless, used);
        EXPECT_LE(reader.Held(), InstanceMessage::MaxBytes);
    }
    EXPECT_EQ(state, TState::TooLarge);
    EXPECT_EQ(reader.Held(), 0);
    EXPECT_EQ(reader.Feed("\n\n", used), TState::TooLarge);
    EXPECT_EQ(used, 0);
}

// Raw connections to the running copy, as a hostile or broken program of the user's makes them.
struct TRawClient {
    std::unique_ptr<QLocalSocket> Socket = std::make_unique<QLocalSocket>();
    explicit TRawClient(const QString& path) { Socket->connectToServer(path); }
    bool Dropped() const { return Socket->state() == QLocalSocket::UnconnectedState; }
};

TEST(InstanceGuard, OversizedStalledAndSurplusConnectionsAreDropped)
{
    TSandbox box;
    const QString name = QStringLiteral("Flooded");
    TInstanceGuard guard(name);
    ASSERT_TRUE(guard.Hold());
    QSignalSpy received(&guard, &TInstanceGuard::Received);
    const QString path = TInstanceGuard::SocketPath(name);

    // Beyond the bound without an end: dropped for its size (no deadline would drop it yet).
    guard.SetMessageTimeout(10 * 60 * 1000);
    {
        TRawClient flood(path);
        flood.Socket->write(QByteArray(InstanceMessage::MaxBytes + 4096, 'z'));
        EXPECT_TRUE(QTest::qWaitFor([&] { return flood.Dropped(); }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.Connections() == 0; }, 5000));
    }
    // More connections than are served at once: the surplus is dropped at once, and while the
    // others hold their places a hand-over waits its turn; when they are gone it is taken.
    {
        std::vector<TRawClient> idle;
        for (int i = 0; i < TInstanceGuard::MaxConnections + 3; ++i)
            idle.emplace_back(path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.Connections() == TInstanceGuard::MaxConnections; }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return std::count_if(idle.begin(), idle.end(), [](const TRawClient& c) { return c.Dropped(); }) == 3;
        }, 10000));
        EXPECT_FALSE(SendFromAnotherCopy(name, {"/p/late.jpg"}));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.Connections() == 0; }, 10000));
    EXPECT_TRUE(SendFromAnotherCopy(name, {"/p/now.jpg"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList {"/p/now.jpg"});

    // A message begun and never ended: dropped when its time is up.
    guard.SetMessageTimeout(200);
    TRawClient stalled(path);
    stalled.Socket->write("/p/half.jpg\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return stalled.Dropped(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.Connections() == 0; }, 5000));
    EXPECT_EQ(received.count(), 1);
}

// The guard is per display (or Wayland session): a photo handed over on one display never
// reaches the copy running on another.
TEST(InstanceGuard, EachDisplayHasItsOwnGuard)
{
    TSandbox box;
    const QByteArray oldDisplay = qgetenv("DISPLAY"), oldWayland = qgetenv("WAYLAND_DISPLAY");
    const bool hadDisplay = qEnvironmentVariableIsSet("DISPLAY"), hadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    const auto setDisplay = [](const char* wayland, const char* x) {
        wayland ? qputenv("WAYLAND_DISPLAY", wayland) : qunsetenv("WAYLAND_DISPLAY");
        x ? qputenv("DISPLAY", x) : qunsetenv("DISPLAY");
    };
    const QString name = QStringLiteral("Desk");
    {
        setDisplay(nullptr, ":1");
        TInstanceGuard first(name);
        ASSERT_TRUE(first.Hold());
        QSignalSpy firstGot(&first, &TInstanceGuard::Received);
        const struct {
            const char* Wayland;
            const char* X;
            bool SameAsFirst;
        } cases[] = {
            {nullptr, ":1", true},
            {nullptr, ":1.0", true}, // another screen of the same display
            {nullptr, ":2", false},
            {nullptr, "host:1", false},
            {"wayland-0", ":1", false}, // the session is the Wayland one
            {"wayland-1", nullptr, false},
            {nullptr, nullptr, false},
        };
        for (const auto& c : cases) {
            setDisplay(c.Wayland, c.X);
            SCOPED_TRACE(std::string(c.Wayland ? c.Wayland : "-") + " " + (c.X ? c.X : "-"));
            EXPECT_EQ(TInstanceGuard::Running(name), c.SameAsFirst);
            if (c.SameAsFirst)
                continue;
            TInstanceGuard other(name);
            ASSERT_TRUE(other.Hold());
            QSignalSpy otherGot(&other, &TInstanceGuard::Received);
            ASSERT_TRUE(SendFromAnotherCopy(name, {"/p/here.jpg"}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return otherGot.count() == 1; }, 5000));
            EXPECT_EQ(firstGot.count(), 0);
        }
    }
    // Whatever the variables hold, the socket stays in the user's temporary folder under one
    // name, short enough for a socket's address.
    const QString temp = QFileInfo(TInstanceGuard::SocketPath(name)).path();
    for (const char* hostile : {"../../../tmp/x:0", "/run/user/1000/../../evil", ":0\n:1", "..", "%2F%2E%2E",
             "wayland-a-very-long-name-of-a-compositor-socket-somewhere-below-run-user-1000-and-more"}) {
        setDisplay(hostile, nullptr);
        const QString path = TInstanceGuard::SocketPath(name);
        EXPECT_EQ(QFileInfo(path).path(), temp) << hostile;
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(name + "-")) << hostile;
        EXPECT_LT(QFile::encodeName(path).size(), 108) << hostile;
        TInstanceGuard guard(name);
        EXPECT_TRUE(guard.Hold()) << hostile;
    }
    // Different names of displays are different guards, also when escaped alike would look alike.
    setDisplay("a_2F", nullptr);
    const QString escapedLookalike = TInstanceGuard::SocketPath(name);
    setDisplay("a/", nullptr);
    EXPECT_NE(TInstanceGuard::SocketPath(name), escapedLookalike);
    hadDisplay ? qputenv("DISPLAY", oldDisplay) : qunsetenv("DISPLAY");
    hadWayland ? qputenv("WAYLAND_DISPLAY", oldWayland) : qunsetenv("WAYLAND_DISPLAY");
}

TEST(InstanceGuard, ASocketLeftBehindIsTakenOver)
{
    TSandbox box;
    const QString name = QStringLiteral("Crashed");
    const QByteArray path = QFile::encodeName(TInstanceGuard::SocketPath(name));
    ASSERT_FALSE(path.isEmpty());
    // A copy that ended abruptly leaves its socket file with nobody listening.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));
    EXPECT_FALSE(TInstanceGuard::Running(name));
    TInstanceGuard guard(name);
    QString why;
    EXPECT_TRUE(guard.Hold(&why)) << why.toStdString();
    EXPECT_TRUE(TInstanceGuard::Running(name));
}

} // namespace

#include "platform/InstanceGuard.h"
#include "support/Sandbox.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <future>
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

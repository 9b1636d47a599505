#include "platform/InstanceGuard.h"
#include "platform/SystemLocations.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int WaitMs = 2000;
// Longer display names are shortened to a hash, so the socket's path stays well within the
// 108 bytes a local socket's address holds.
constexpr qsizetype MaxDisplayTag = 40;

} // namespace

namespace InstanceMessage {

std::optional<QByteArray> Encode(const QStringList& lines)
{
    QByteArray message;
    for (const QString& line : lines) {
        if (line.contains(u'\n') || line.contains(u'\r'))
            return std::nullopt;
        message += line.toUtf8() + '\n';
    }
    message += '\n'; // an empty line ends the message
    if (message.size() > MaxBytes)
        return std::nullopt;
    return message;
}

TReader::TState TReader::Feed(QByteArrayView bytes, qsizetype& used)
{
    used = 0;
    if (FTooLarge)
        return TState::TooLarge;
    // Only as much as can still belong to a message within the bound is looked at.
    const qsizetype take = std::min(bytes.size(), MaxBytes - FBuffer.size());
    // The message ends at its first empty line: a line break at its very start or right after
    // another one.
    char previous = FBuffer.isEmpty() ? '\n' : FBuffer.back();
    qsizetype end = -1;
    for (qsizetype i = 0; i < take && end < 0; ++i) {
        if (bytes[i] == '\n' && previous == '\n')
            end = i + 1;
        previous = bytes[i];
    }
    if (end < 0) {
        FBuffer.append(bytes.first(take));
        used = take;
        if (FBuffer.size() >= MaxBytes) {
            FTooLarge = true;
            FBuffer = QByteArray();
            return TState::TooLarge;
        }
        return TState::Incomplete;
    }
    FBuffer.append(bytes.first(end));
    used = end;
    FLines.clear();
    for (const QByteArray& line : FBuffer.split('\n'))
        if (!line.isEmpty())
            FLines << QString::fromUtf8(line);
    FBuffer.clear();
    return TState::Complete;
}

} // namespace InstanceMessage

TInstanceGuard::TInstanceGuard(const QString& name, QObject* parent)
    : QObject(parent)
    , FName(name)
{
}

TInstanceGuard::~TInstanceGuard()
{
    if (FServer)
        FServer->close(); // removes the socket file
}

QString TInstanceGuard::DisplayTag()
{
    QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty()) {
        display = qgetenv("DISPLAY");
        // host:display.screen: the screens of one display are one desktop.
        static const QRegularExpression screen(QStringLiteral("^(.*:[0-9]+)\\.[0-9]+$"));
        const QRegularExpressionMatch m = screen.match(QString::fromLatin1(display));
        if (m.hasMatch())
            display = m.captured(1).toLatin1();
    }
    if (display.isEmpty())
        return QStringLiteral("none");
    QString tag;
    for (const char c : std::as_const(display)) {
        const uchar u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '-')
            tag += QChar(u);
        else
            tag += QStringLiteral("_%1").arg(uint(u), 2, 16, QChar(u'0')).toUpper();
    }
    if (tag.size() > MaxDisplayTag)
        tag = QStringLiteral("h")
            + QString::fromLatin1(QCryptographicHash::hash(display, QCryptographicHash::Sha256).toHex().left(32));
    return tag;
}

QString TInstanceGuard::SocketPath(const QString& name)
{
    const QString temp = SystemLocations::TempDir();
    return temp.isEmpty() ? QString() : temp + "/" + name + "-" + DisplayTag() + ".instance";
}

bool TInstanceGuard::Running(const QString& name)
{
    const QString path = SocketPath(name);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool there = socket.waitForConnected(WaitMs);
    socket.abort();
    return there;
}

bool TInstanceGuard::SendToRunning(const QString& name, const QStringList& lines)
{
    const QString path = SocketPath(name);
    if (path.isEmpty())
        return false;
    const std::optional<QByteArray> message = InstanceMessage::Encode(lines);
    if (!message)
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(WaitMs))
        return false;
    // The running copy answers with one byte once it has the whole message.
    socket.write(*message);
    if (!socket.waitForBytesWritten(WaitMs) || !socket.waitForReadyRead(WaitMs))
        return false;
    return socket.read(1) == "+";
}

bool TInstanceGuard::Held() const { return FServer && FServer->isListening(); }

bool TInstanceGuard::Hold(QString* error)
{
    if (Held())
        return true;
    QString reason;
    const QString temp = SystemLocations::TempDir(&reason);
    if (temp.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    const QString path = SocketPath(FName);
    if (Running(FName)) {
        if (error)
            *error = path + QStringLiteral(": another copy is running");
        return false;
    }
    // Nobody answers on it: a socket left behind by a copy that ended abruptly.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path))
        QLocalServer::removeServer(path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        if (error)
            *error = path + QStringLiteral(": ") + server->errorString();
        delete server;
        return false;
    }
    FServer = server;
    connect(FServer, &QLocalServer::newConnection, this, &TInstanceGuard::Accept);
    return true;
}

void TInstanceGuard::Accept()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        // Only a few at once, each holding at most one message's bytes for a short while: a
        // copy that sends without end, or connects and says nothing, costs nothing lasting.
        if (FConnections >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++FConnections;
        connect(socket, &QObject::destroyed, this, [this] { --FConnections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->setReadBufferSize(InstanceMessage::MaxBytes);
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        deadline->start(FMessageTimeoutMs);
        auto reader = std::make_shared<InstanceMessage::TReader>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader, deadline] {
            using TState = InstanceMessage::TReader::TState;
            const QByteArray piece = socket->readAll(); // at most the read buffer's size
            // The receiver may open dialogs of its own: the connection may be gone after it.
            const QPointer<QLocalSocket> alive(socket);
            const std::shared_ptr<InstanceMessage::TReader> keep = reader;
            for (qsizetype at = 0; at < piece.size();) {
                qsizetype used = 0;
                const TState state = keep->Feed(QByteArrayView(piece).sliced(at), used);
                at += used;
                if (state == TState::TooLarge) {
                    socket->abort();
                    socket->deleteLater();
                    return;
                }
                if (state == TState::Complete) {
                    socket->write("+");
                    socket->flush();
                    deadline->start(FMessageTimeoutMs);
                    // Handed on once this read has returned into Qt: a receiver that opens a
                    // dialog runs an event loop of its own, in which the connection may end and
                    // its socket be deleted while Qt is still inside that socket's read.
                    QMetaObject::invokeMethod(
                        this, [this, lines = keep->Lines()] { emit Received(lines); }, Qt::QueuedConnection);
                    if (!alive)
                        return;
                }
            }
        });
    }
}

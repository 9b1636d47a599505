#include "platform/InstanceGuard.h"
#include "platform/SystemLocations.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

namespace {

// A hand-over is a few file names; anything larger is not one.
constexpr qint64 MaxMessageBytes = 1 << 20;
constexpr int WaitMs = 2000;

} // namespace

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

QString TInstanceGuard::SocketPath(const QString& name)
{
    const QString temp = SystemLocations::TempDir();
    return temp.isEmpty() ? QString() : temp + "/" + name + ".instance";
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
    QByteArray message;
    for (const QString& line : lines) {
        if (line.contains('\n') || line.contains('\r'))
            return false;
        message += line.toUtf8() + '\n';
    }
    if (message.size() > MaxMessageBytes)
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(WaitMs))
        return false;
    // The running copy answers with one byte once it has the whole message.
    socket.write(message);
    socket.write("\n"); // an empty line ends the message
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
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() > MaxMessageBytes + 1) {
                socket->abort();
                return;
            }
            // The message ends with an empty line.
            if (!(buffer->endsWith("\n\n") || *buffer == "\n"))
                return;
            QStringList lines;
            for (const QByteArray& line : buffer->split('\n'))
                if (!line.isEmpty())
                    lines << QString::fromUtf8(line);
            buffer->clear();
            socket->write("+");
            socket->flush();
            emit Received(lines);
        });
    }
}

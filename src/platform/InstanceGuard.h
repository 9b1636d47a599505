#pragma once
// A program's presence on the desktop, for "is that window there?" questions and for handing
// work to the running copy: a local socket held while the window exists. The socket lies in
// the user's own temporary folder (owner-only), so no other user can find it, plant it or
// talk to it, and its name holds the display (or Wayland session) the program runs on, so a
// copy on another display of the same user is another guard. A search is a connection attempt.
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;

// The hand-over's message: file names as UTF-8 lines, each ended by a line break, the whole
// ended by an empty line; at most MaxBytes bytes, the empty line included.
namespace InstanceMessage {
inline constexpr qsizetype MaxBytes = 256 * 1024;

// The message for Lines; nothing when a line holds a line break (it would become two names)
// or the message would exceed MaxBytes.
std::optional<QByteArray> Encode(const QStringList& lines);

// Reads messages as they arrive, in pieces of any size. Never holds more than MaxBytes.
class TReader {
public:
    enum class TState { Incomplete, Complete, TooLarge };
    // Takes bytes from the front of Bytes, up to the end of a message at most; Used tells how
    // many. Complete: Lines() holds the message, and the bytes after it (feed them again) begin
    // the next. TooLarge: the message exceeds MaxBytes, and nothing more is ever taken.
    TState Feed(QByteArrayView bytes, qsizetype& used);
    // The lines of the message just completed (empty lines dropped).
    QStringList Lines() const { return FLines; }
    // The bytes held of a message not yet complete.
    qsizetype Held() const { return FBuffer.size(); }

private:
    QByteArray FBuffer;
    QStringList FLines;
    bool FTooLarge = false;
};
} // namespace InstanceMessage

class TInstanceGuard : public QObject {
    Q_OBJECT
public:
    // A connection that has not sent a whole message by then is dropped.
    static constexpr int DefaultMessageTimeoutMs = 5000;
    // Connections served at once; more are dropped as they come.
    static constexpr int MaxConnections = 16;

    // Name: the guard's name, one word ("Glimmora", "Reelvane").
    explicit TInstanceGuard(const QString& name, QObject* parent = nullptr);
    ~TInstanceGuard() override;

    // Holds the socket; false (with the reason) when another copy holds it or the temporary
    // folder is refused. A socket left behind by a copy that ended without removing it is
    // taken over.
    bool Hold(QString* error = nullptr);
    bool Held() const;
    void SetMessageTimeout(int ms) { FMessageTimeoutMs = ms; }
    // Connections being served now.
    int Connections() const { return FConnections; }

    // Whether a copy that holds the guard is running (on this display).
    static bool Running(const QString& name);
    // Hands Lines (file names: one per line, no line breaks in them) to the running copy.
    // False when none is running or it did not take them.
    static bool SendToRunning(const QString& name, const QStringList& lines);

    // The socket's path; empty when the temporary folder is refused.
    static QString SocketPath(const QString& name);
    // The display part of the socket's name: WAYLAND_DISPLAY, else DISPLAY (its screen number
    // dropped: ":0" and ":0.0" are one display), else "none"; every byte beyond letters, digits,
    // '.' and '-' escaped as _XX, and a long one shortened to a hash of it.
    static QString DisplayTag();

signals:
    // Lines a later copy handed over.
    void Received(const QStringList& lines);

private:
    void Accept();
    QString FName;
    QLocalServer* FServer = nullptr;
    int FMessageTimeoutMs = DefaultMessageTimeoutMs;
    int FConnections = 0;
};

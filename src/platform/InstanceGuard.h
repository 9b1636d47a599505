#pragma once
// A program's presence on the desktop, for "is that window there?" questions and for handing
// work to the running copy: a local socket held while the window exists. The socket lies in
// the user's own temporary folder (owner-only), so no other user can find it, plant it or
// talk to it. A search is a connection attempt.
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class TInstanceGuard : public QObject {
    Q_OBJECT
public:
    // Name: the guard's name, one word ("Glimmora", "Reelvane").
    explicit TInstanceGuard(const QString& name, QObject* parent = nullptr);
    ~TInstanceGuard() override;

    // Holds the socket; false (with the reason) when another copy holds it or the temporary
    // folder is refused. A socket left behind by a copy that ended without removing it is
    // taken over.
    bool Hold(QString* error = nullptr);
    bool Held() const;

    // Whether a copy that holds the guard is running.
    static bool Running(const QString& name);
    // Hands Lines (file names: one per line, no line breaks in them) to the running copy.
    // False when none is running or it did not take them.
    static bool SendToRunning(const QString& name, const QStringList& lines);

    // The socket's path; empty when the temporary folder is refused.
    static QString SocketPath(const QString& name);

signals:
    // Lines a later copy handed over.
    void Received(const QStringList& lines);

private:
    void Accept();
    QString FName;
    QLocalServer* FServer = nullptr;
};

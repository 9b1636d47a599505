#pragma once
// A CUPS scheduler of the test's own: cupsd in the foreground on a local socket in a
// temporary folder, with its own configuration, spool, state, cache and logs there, and one
// queue whose backend writes each job's PDF into the folder's "out" folder. Nothing of the
// machine's printing system is read or changed. CUPS_SERVER is pointed at the socket
// with Use() before anything in the process has spoken to CUPS (libcups keeps the first
// server it used).
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TPrivateCups {
public:
    TPrivateCups();
    ~TPrivateCups(); // stops the scheduler

    // Starts cupsd; false with the reason in Error when it cannot be started.
    bool Start(QString& error);
    // Points this process (CUPS_SERVER) at the scheduler; PRINTER and LPDEST are unset.
    void Use() const;
    // A PDF queue (A4 and Letter, A4 by default); Default makes it the default printer.
    bool AddQueue(const QString& name, bool makeDefault, QString& error);
    bool RemoveQueue(const QString& name, QString& error);
    QString Socket() const;
    QString OutputDir() const;
    // The PDFs the backend has finished, oldest first.
    QStringList Finished() const;
    // Waits until Count PDFs are finished; false when they do not come.
    bool WaitForJobs(int count) const;
    QString ErrorLog() const;

private:
    bool Run(const QString& program, const QStringList& args, QString& error) const;
    std::unique_ptr<QTemporaryDir> FDir;
    QProcess FScheduler;
};

// Runs a tool and answers its standard output; Ok false when it is missing or fails.
QByteArray RunTool(const QString& program, const QStringList& args, bool& ok, QString* error = nullptr);

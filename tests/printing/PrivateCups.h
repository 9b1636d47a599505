#pragma once
// A CUPS scheduler of the test's own: cupsd in the foreground on a local socket in a
// temporary folder, with its own configuration, spool, state, cache and logs there, and PDF
// queues whose backend writes each job's PDF into a folder of the queue's own below the
// folder's "out" folder, so a test sees which queue a job went to. Nothing of the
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
    // WithMargins: the printer cannot print within 0.25" of the left and right edges and 0.5"
    // of the top and bottom ones.
    bool AddQueue(const QString& name, bool makeDefault, QString& error, bool withMargins = false);
    bool RemoveQueue(const QString& name, QString& error);
    QString Socket() const;
    // Where Queue's PDFs arrive (every queue's folder lies below OutputDir()).
    QString OutputDir() const;
    QString OutputDir(const QString& queue) const;
    // The PDFs the backend has finished, oldest first: of every queue, or of Queue only.
    QStringList Finished() const;
    QStringList Finished(const QString& queue) const;
    // Waits until Count PDFs are finished (of every queue, or of Queue); false when they do
    // not come.
    bool WaitForJobs(int count) const;
    bool WaitForJobs(int count, const QString& queue) const;
    QString ErrorLog() const;

private:
    bool Run(const QString& program, const QStringList& args, QString& error) const;
    std::unique_ptr<QTemporaryDir> FDir;
    QProcess FScheduler;
};


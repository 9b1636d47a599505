#pragma once
// Small file helpers for tests.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <csignal>
#include <functional>
#include <sys/resource.h>

QByteArray ReadFile(const QString& path);              // empty when it cannot be read
// Makes the folder first; returns Path. A failed write is a test failure.
QString WriteFile(const QString& path, const QByteArray& bytes);

// Lets writes beyond Limit bytes fail as on a full disk, for the lifetime of the object.
// (Tests run as root too, where permissions cannot make a write fail.)
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FOld {};
    void (*FOldHandler)(int) = nullptr;
};

// A full disk for this process and the processes it starts: every write into a file fails
// ("File too large"), however small, as a write on a full disk fails with "No space left";
// making, naming and removing files still works, as it does on a full disk.
class TFullDisk : public TFileSizeLimit {
public:
    TFullDisk()
        : TFileSizeLimit(0)
    {
    }
};

// Runs Write in a child process (forked) that the system ends with SIGXFSZ at its first write
// into a file beyond Limit bytes, as a kill at that moment would end it (a child still running
// after a minute is ended too). True when it ended so; false when it finished or ended otherwise.
bool KilledWhileWriting(const std::function<void()>& write, rlim_t limit = 0);

// The names in Folder, hidden ones included ("." and ".." not), sorted.
QStringList FolderNames(const QString& folder);

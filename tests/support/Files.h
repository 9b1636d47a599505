#pragma once
// Small file helpers for tests.
#include <QByteArray>
#include <QString>

#include <csignal>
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

#include "support/Gate.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TGate::TGate(const QString& path)
    : FPath(path)
{
    QFile::remove(path);
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

TGate::~TGate()
{
    // A worker still waiting in the pipe would keep its loader from ever closing.
    if (!FReleased)
        Release();
    // A reader that came back after the release (a failing test) gets an end of file.
    const int late = ::open(QFile::encodeName(FPath).constData(), O_WRONLY | O_NONBLOCK);
    if (late >= 0)
        ::close(late);
    QFile::remove(FPath);
}

void TGate::Release()
{
    if (FReleased)
        return;
    FReleased = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Opened(); })) << "no worker opened " << FPath.toStdString();
    if (FWriter < 0)
        return;
    EXPECT_EQ(::write(FWriter, "no", 2), 2);
    ::close(FWriter);
    FWriter = -1;
}

void TGate::ReleaseBlocking()
{
    FReleased = true;
    if (FWriter < 0)
        FWriter = ::open(QFile::encodeName(FPath).constData(), O_WRONLY);
    if (FWriter < 0)
        return;
    [[maybe_unused]] const auto written = ::write(FWriter, "no", 2);
    ::close(FWriter);
    FWriter = -1;
}

bool TGate::Opened()
{
    // Without a reader a non-blocking open for writing fails at once.
    if (FWriter < 0)
        FWriter = ::open(QFile::encodeName(FPath).constData(), O_WRONLY | O_NONBLOCK);
    return FWriter >= 0;
}

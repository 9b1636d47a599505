#pragma once
// Photos in a sandboxed folder and a private thumbnail cache.
#include "support/Gate.h"
#include "support/Sandbox.h"

#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>
#include <memory>

class ThumbsTest : public ::testing::Test {
protected:
    ThumbsTest();
    QString Photo(const QString& name, int width = 640, int height = 480);
    QString Write(const QString& name, const QByteArray& bytes);
    // Moves the file's modification time by Seconds.
    void Touch(const QString& path, int seconds);
    QString CacheRoot() const { return FSandbox.Path("cache/thumbnails"); }

    TSandbox FSandbox;
};

/*
 * Makes photo files in the sandbox's photos folder for the thumbnail tests; the constructor
 * creates that folder first, because opening a file for writing does not create its folder.
 */
#include "ThumbsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ThumbsTest::ThumbsTest()
{
    QDir().mkpath(FSandbox.Path("photos"));
}

QString ThumbsTest::Photo(const QString& name, int width, int height)
{
    return MakeTestPhoto(FSandbox.Path("photos/" + name), width, height);
}

QString ThumbsTest::Write(const QString& name, const QByteArray& bytes)
{
    const QString path = FSandbox.Path("photos/" + name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

void ThumbsTest::Touch(const QString& path, int seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The shift starts from the time the file already has, not from the clock, so the difference
    // is exactly Seconds however fast the test runs.
    const QDateTime was = QFileInfo(path).lastModified();
    ASSERT_TRUE(file.setFileTime(was.addSecs(seconds), QFileDevice::FileModificationTime));
}

#include "platform/Registry.h"
#include "platform/Shell.h"
#include "support/ChildHelper.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString Slurp(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A document whose extension the registry maps to a program reaches that program as one
// argument, however hostile its name. (Qt's QTRY_ macros only return on failure; under
// GoogleTest the waits are QTest::qWaitFor with an assertion.)
TEST(Shell, OpenPassesHostileNamesAsOneArgument)
{
    TSandbox box;
    const QString recorder = box.Path("bin dir/record args");
    QDir().mkpath(box.Path("bin dir"));
    {
        QFile script(recorder);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
    }
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Registry::WriteString(THive::ClassesRoot, ".shw", "", "SHW_auto_file");
    Registry::WriteString(THive::ClassesRoot, "SHW_auto_file\\Shell\\Open\\Command", "", "\"" + recorder + "\" \"%1\"");

    const QString hostile = box.Path("-rf $(touch pwned) `id` 'q\" ;.SHW");
    QFile(hostile).open(QIODevice::WriteOnly);
    ASSERT_TRUE(Shell::OpenTarget(hostile));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Slurp(box.Path("bin dir/args.txt")) == hostile + "\n"; }, 10000));
    EXPECT_EQ(Slurp(box.Path("bin dir/args.txt")).toStdString(), (hostile + "\n").toStdString());
    EXPECT_FALSE(QFile::exists(box.Path("pwned")));
    EXPECT_FALSE(QFile::exists("pwned"));
    Registry::DeleteKey(THive::ClassesRoot, ".shw");
    Registry::DeleteKey(THive::ClassesRoot, "SHW_auto_file");
}

// Puts a recording xdg-open first on PATH for the lifetime of the object.
class TFakeOpener {
public:
    explicit TFakeOpener(const TSandbox& box)
        : FLog(box.Path("opener/opened.txt"))
        , FOldPath(qgetenv("PATH"))
    {
        QDir().mkpath(box.Path("opener"));
        QFile script(box.Path("opener/xdg-open"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened.txt\"\n");
        script.close();
        QFile::setPermissions(script.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(box.Path("opener")) + ":" + FOldPath);
    }
    ~TFakeOpener() { qputenv("PATH", FOldPath); }
    QString Opened() const { return Slurp(FLog); }

private:
    QString FLog;
    QByteArray FOldPath;
};

// A program starts directly in the working folder it is given: the test program itself, told
// through the environment it passes on to run only the helper below.
TEST(Shell, ProgramsStartDirectlyInTheirWorkingFolder)
{
    TSandbox box;
    TFakeOpener opener(box);
    QDir().mkpath(box.Path("work dir"));
    qputenv("GLIM_TEST_CHILD", "RecordWorkingFolder");
    qputenv("GLIM_RECORD_TO", QFile::encodeName(box.Path("where.txt")));
    const bool started = Shell::OpenTarget(QCoreApplication::applicationFilePath(), box.Path("work dir"));
    qunsetenv("GLIM_TEST_CHILD");
    qunsetenv("GLIM_RECORD_TO");
    ASSERT_TRUE(started);
    const QString workDir = QDir(box.Path("work dir")).canonicalPath();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Slurp(box.Path("where.txt")).trimmed() == workDir; }, 30000));
    EXPECT_EQ(Slurp(box.Path("where.txt")).trimmed().toStdString(), workDir.toStdString());
    EXPECT_EQ(opener.Opened().toStdString(), "");
    EXPECT_FALSE(Shell::OpenTarget(""));
}

// The program started by ProgramsStartDirectlyInTheirWorkingFolder.
GLIM_CHILD_HELPER(RecordWorkingFolder)
{
    QFile out(qEnvironmentVariable("GLIM_RECORD_TO"));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QFile::encodeName(QDir::currentPath()) + "\n");
    return 0;
}

// Whatever is not a program that starts is opened by the desktop, even with the exec bit:
// a "#!" document never runs, and a program that fails to start is still opened.
TEST(Shell, DocumentsWithTheExecBitAreOpenedNeverRun)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
    };
    const TCase cases[] = {
        {"holiday.jpg", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n"},
        {"Slideshow.SHW", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n"},
        {"readme", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n"},
        {"broken program", QByteArray("\x7f" "ELF\x02\x01\x01 not really a program")},
    };
    TSandbox box;
    TFakeOpener opener(box);
    QString expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = box.Path(QString("docs/") + c.Name);
        QDir().mkpath(box.Path("docs"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Bytes);
        f.close();
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        ASSERT_TRUE(Shell::OpenTarget(file));
        expected += file + "\n";
        EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Opened() == expected; }, 10000));
        EXPECT_EQ(opener.Opened().toStdString(), expected.toStdString());
        EXPECT_FALSE(QFile::exists(box.Path("docs/ran")));
    }
}

} // namespace

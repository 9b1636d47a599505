#include "platform/Registry.h"
#include "platform/Shell.h"
#include "support/Sandbox.h"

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
// argument, however hostile its name.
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
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(box.Path("bin dir/args.txt")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Slurp(box.Path("bin dir/args.txt")), hostile + "\n", 10000);
    EXPECT_FALSE(QFile::exists(box.Path("pwned")));
    EXPECT_FALSE(QFile::exists("pwned"));
    Registry::DeleteKey(THive::ClassesRoot, ".shw");
    Registry::DeleteKey(THive::ClassesRoot, "SHW_auto_file");
}

TEST(Shell, ExecutablesStartDirectlyInTheirWorkingFolder)
{
    TSandbox box;
    const QString program = box.Path("prog");
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\npwd > \"$(dirname \"$0\")/where.txt\"\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(box.Path("work dir"));
    ASSERT_TRUE(Shell::OpenTarget(program, box.Path("work dir")));
    QTRY_COMPARE_WITH_TIMEOUT(Slurp(box.Path("where.txt")).trimmed(), QDir(box.Path("work dir")).canonicalPath(), 10000);
    EXPECT_FALSE(Shell::OpenTarget(""));
}

} // namespace

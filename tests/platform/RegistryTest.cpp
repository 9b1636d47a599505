#include "platform/Registry.h"
#include "platform/SystemLocations.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(SystemLocations::RegistryDir()).removeRecursively(); }
};

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirSpelling)
{
    ASSERT_TRUE(Registry::WriteString(THive::LocalMachine, "SOFTWARE\\Orvan Software\\Glimmora", "Path", "/opt/g/"));
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "software\\orvan software\\GLIMMORA", "path"), "/opt/g/");
    EXPECT_TRUE(Registry::KeyExists(THive::LocalMachine, "Software\\Orvan Software"));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, "Software\\Other"));
    EXPECT_FALSE(Registry::ReadString(THive::CurrentUser, "SOFTWARE\\Orvan Software\\Glimmora", "Path"));
    QFile hive(Registry::HiveFile(THive::LocalMachine));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(hive.readAll());
    EXPECT_TRUE(text.startsWith("REGEDIT4"));
    EXPECT_TRUE(text.contains("[SOFTWARE\\Orvan Software\\Glimmora]\n\"Path\"=\"/opt/g/\""));
}

TEST_F(RegistryTest, EscapesAndDefaultValueRoundTrip)
{
    const QString tricky = "C:\\a \"quoted\" \\\\ path\n=x";
    ASSERT_TRUE(Registry::WriteString(THive::ClassesRoot, ".SHW", "", "SHW_auto_file"));
    ASSERT_TRUE(Registry::WriteString(THive::ClassesRoot, "x", "we\"ird", tricky.simplified()));
    EXPECT_EQ(Registry::ReadString(THive::ClassesRoot, ".shw", ""), "SHW_auto_file");
    EXPECT_EQ(Registry::ReadString(THive::ClassesRoot, "x", "WE\"IRD"), tricky.simplified());
}

TEST_F(RegistryTest, DeleteKeyTakesSubKeysAndKeepsSiblings)
{
    Registry::WriteString(THive::LocalMachine, "A\\B\\C", "v", "1");
    Registry::WriteString(THive::LocalMachine, "A\\B", "v", "2");
    Registry::WriteString(THive::LocalMachine, "A\\D", "v", "3");
    EXPECT_EQ(Registry::SubKeyNames(THive::LocalMachine, "a"), QStringList({"B", "D"}));
    EXPECT_TRUE(Registry::DeleteKey(THive::LocalMachine, "a\\b"));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, "A\\B\\C"));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, "A\\B"));
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "A\\D", "v"), "3");
    EXPECT_FALSE(Registry::DeleteKey(THive::LocalMachine, "A\\B"));
    EXPECT_TRUE(Registry::DeleteValue(THive::LocalMachine, "A\\D", "V"));
    EXPECT_FALSE(Registry::ReadString(THive::LocalMachine, "A\\D", "v"));
}

TEST_F(RegistryTest, DamagedHiveReadsAsMissingValues)
{
    QDir().mkpath(SystemLocations::RegistryDir());
    QFile hive(Registry::HiveFile(THive::LocalMachine));
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
    hive.write("\x01\x02garbage\n\"Orphan\"=\"x\"\n[Good]\n\"ok\"=\"yes\"\n\"broken=\"\n[unterminated\n@=\"\\\n");
    hive.close();
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "Good", "ok"), "yes");
    EXPECT_FALSE(Registry::ReadString(THive::LocalMachine, "Good", "broken"));
    EXPECT_FALSE(Registry::ReadString(THive::LocalMachine, "", "Orphan"));
    // A write over a damaged hive keeps what could be read.
    EXPECT_TRUE(Registry::WriteString(THive::LocalMachine, "Good", "more", "1"));
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "Good", "ok"), "yes");
}

// Two processes each write many values at once; none may lose another's write.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    const QString self = QCoreApplication::applicationFilePath();
    QProcess a, b;
    for (auto* p : {&a, &b}) {
        p->setProgram(self);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    a.setArguments({"--gtest_filter=RegistryWriterHelper.*", "--gtest_also_run_disabled_tests"});
    b.setArguments({"--gtest_filter=RegistryWriterHelper.*", "--gtest_also_run_disabled_tests"});
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("GLIM_WRITER", "a");
    a.setProcessEnvironment(env);
    env.insert("GLIM_WRITER", "b");
    b.setProcessEnvironment(env);
    a.start();
    b.start();
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    ASSERT_EQ(a.exitCode(), 0);
    ASSERT_EQ(b.exitCode(), 0);
    for (const char* who : {"a", "b"})
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "Shared", QString("%1%2").arg(who).arg(i)),
                      QString::number(i))
                << who << i;
}

// Run only as the child of ConcurrentWritersLoseNothing (it shares the parent's ORVAN_ROOT).
TEST(RegistryWriterHelper, DISABLED_WriteMany)
{
    const QString who = qEnvironmentVariable("GLIM_WRITER");
    ASSERT_FALSE(who.isEmpty());
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(Registry::WriteString(THive::LocalMachine, "Shared", who + QString::number(i), QString::number(i)));
}

} // namespace

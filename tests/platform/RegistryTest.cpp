/*
 * Tests a registry kept in REGEDIT4 text files, both through the Registry calls and through the
 * bytes on disk. The fixture removes the registry folder before a test, so hives exist only once
 * the test writes them, by Registry calls or by hand for older and damaged content. Comparing raw
 * bytes shows that a refused call left the file alone. The concurrency test starts this same
 * program twice; the children run the WriteMany helper at the end and report through their exit
 * codes and the hive they share with the parent.
 */
#include "platform/Registry.h"
#include "platform/SystemLocations.h"
#include "support/ChildHelper.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // Clearing before the test rather than after it means that what an aborted run left behind
    // cannot affect the next one.
    void SetUp() override { QDir(SystemLocations::RegistryDir()).removeRecursively(); }
};

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirSpelling)
{
    ASSERT_TRUE(Registry::WriteString(THive::LocalMachine, "SOFTWARE\\Orvan Software\\Glimmora", "Path", "/opt/g/"));
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "software\\orvan software\\GLIMMORA", "path"), "/opt/g/");
    // Only the deeper key was written; its parent counts as existing because the path runs through
    // it.
    EXPECT_TRUE(Registry::KeyExists(THive::LocalMachine, "Software\\Orvan Software"));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, "Software\\Other"));
    // The same path in another hive finds nothing: hives do not share keys.
    EXPECT_FALSE(Registry::ReadString(THive::CurrentUser, "SOFTWARE\\Orvan Software\\Glimmora", "Path"));
    QFile hive(Registry::HiveFile(THive::LocalMachine));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(hive.readAll());
    EXPECT_TRUE(text.startsWith("REGEDIT4"));
    // The file keeps the spelling of the write, not that of the later lookups, and the value line
    // directly follows its key line.
    EXPECT_TRUE(text.contains("[SOFTWARE\\Orvan Software\\Glimmora]\n\"Path\"=\"/opt/g/\""));
}

TEST_F(RegistryTest, EscapesAndDefaultValueRoundTrip)
{
    // simplified() turns the line break into a space, so this test covers quotes and backslashes
    // only; line breaks have their own test below.
    const QString tricky = "C:\\a \"quoted\" \\\\ path\n=x";
    // An empty value name stands for the key's default value.
    ASSERT_TRUE(Registry::WriteString(THive::ClassesRoot, ".SHW", "", "SHW_auto_file"));
    ASSERT_TRUE(Registry::WriteString(THive::ClassesRoot, "x", "we\"ird", tricky.simplified()));
    EXPECT_EQ(Registry::ReadString(THive::ClassesRoot, ".shw", ""), "SHW_auto_file");
    EXPECT_EQ(Registry::ReadString(THive::ClassesRoot, "x", "WE\"IRD"), tricky.simplified());
}

// Reads the file itself, past the Registry parser, so a comparison also notices changes that would
// parse to the same values.
QByteArray HiveBytes(THive hive)
{
    QFile f(Registry::HiveFile(hive));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Every string comes back as written, as a value and as a value name, also after the hive
// has been read and written again; the text form keeps one entry per line.
TEST_F(RegistryTest, EveryStringRoundTrips)
{
    // Several entries imitate the file's own syntax, such as a key line, a value line or a default
    // value; unescaped, they could be read as entries of their own. The lone surrogate halves have
    // no valid UTF-8 form, so they need an escape to survive.
    const QString strings[] = {
        "/opt/Orvan Software/Glim\\nmora/", // a backslash before an n stays two characters
        "/opt/new\nline/",                  // a real line break
        "first\r\nsecond\rthird\n",
        "C:\\Photos\\",
        "\"quoted\" \\\"both\\\"",
        "\\x0041 is not an escape of ours",
        QString("nul") + QChar(0) + "inside",
        "tab\tand\x01\x1f\x7f controls",
        "[SOFTWARE\\Orvan Software\\Other]",
        "\"Path\"=\"/elsewhere/\"",
        "@=\"x\"",
        QString("lone ") + QChar(0xD800) + " and " + QChar(0xDC00) + " halves",
        QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x93\xb7"),
        "  spaces around  ",
        "",
    };
    int n = 0;
    for (const QString& s : strings) {
        // The numbered prefix keeps the names distinct and non-empty: the last string is empty,
        // but its name is "v14 " and not the default value.
        const QString name = QString("v%1 ").arg(n++) + s;
        ASSERT_TRUE(Registry::WriteString(THive::LocalMachine, "Round\\Trip", name, s));
    }
    ASSERT_TRUE(Registry::WriteString(THive::LocalMachine, "Other", "x", "1")); // read and written again
    n = 0;
    for (const QString& s : strings) {
        SCOPED_TRACE(n);
        const QString name = QString("v%1 ").arg(n++) + s;
        EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "Round\\Trip", name), s);
        EXPECT_TRUE(Registry::ValueNames(THive::LocalMachine, "Round\\Trip").contains(name));
    }
    EXPECT_EQ(Registry::ValueNames(THive::LocalMachine, "Round\\Trip").size(), std::size(strings));
    // One line per value: REGEDIT4, a blank and a key line for each key, then the values.
    const QList<QByteArray> lines = HiveBytes(THive::LocalMachine).split('\n');
    // With 15 strings this is 1 + 4 + 15 + 1 + 1 = 22. The two key lines are Round\Trip and Other,
    // as the parent Round gets none; the last two terms are the value in Other and the empty piece
    // after the final line break.
    EXPECT_EQ(lines.size(), 1 + 2 * 2 + std::size(strings) + 1 + 1);
}

// Hives written before line breaks were escaped hold only \\ and \" escapes; they read as before.
TEST_F(RegistryTest, OlderHivesReadAsBefore)
{
    QDir().mkpath(SystemLocations::RegistryDir());
    QFile hive(Registry::HiveFile(THive::LocalMachine));
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
    // In the file the path reads /opt/new\\x0041\\nest\"q\"/. Each doubled backslash must be taken
    // as a pair first; otherwise the second one would join the following x0041 or n and look like
    // a newer escape.
    hive.write("REGEDIT4\n\n[SOFTWARE\\Orvan Software\\Glimmora]\n\"Version\"=\"1.6\"\n"
               "\"Path\"=\"/opt/new\\\\x0041\\\\nest\\\"q\\\"/\"\n");
    hive.close();
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "SOFTWARE\\Orvan Software\\Glimmora", "Path"),
              "/opt/new\\x0041\\nest\"q\"/");
}

// A key path with an empty part (leading, trailing or doubled separator) or a control
// character would land on another key, a parent even: refused, nothing changes.
TEST_F(RegistryTest, KeyPathsThatReachAnotherKeyAreRefused)
{
    const QString product = "SOFTWARE\\Orvan Software\\Glimmora";
    ASSERT_TRUE(Registry::WriteString(THive::LocalMachine, product, "Path", "/opt/g/"));
    // A value in the parent key reveals a bad path that slips upwards: with its trailing separator
    // dropped, the product's parent would be read, changed or deleted.
    ASSERT_TRUE(Registry::WriteString(THive::LocalMachine, "SOFTWARE\\Orvan Software", "Kept", "yes"));
    const QByteArray before = HiveBytes(THive::LocalMachine);
    const QString bad[] = {
        "",
        "\\",
        "/",
        "SOFTWARE\\Orvan Software\\",
        "SOFTWARE\\Orvan Software\\/",
        "SOFTWARE\\Orvan Software\\\\",
        "\\SOFTWARE\\Orvan Software",
        "SOFTWARE\\\\Orvan Software",
        "SOFTWARE/Orvan Software/",
        "SOFTWARE\\Orvan Software\\Glimmora\nx",
        "SOFTWARE\\Orvan Software\\Glimmora\rx",
        "SOFTWARE\\Orvan Software\\]\n[Other",
    };
    for (const QString& key : bad) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(Registry::IsValidKeyPath(key));
        EXPECT_FALSE(Registry::DeleteKey(THive::LocalMachine, key));
        EXPECT_FALSE(Registry::WriteString(THive::LocalMachine, key, "Path", "x"));
        EXPECT_FALSE(Registry::CreateKey(THive::LocalMachine, key));
        EXPECT_FALSE(Registry::DeleteValue(THive::LocalMachine, key, "Kept"));
        EXPECT_FALSE(Registry::ReplaceKey(THive::LocalMachine, key, {{"Path", "x"}}));
        // The empty path is left out here because it names the hive's root for reading, as the
        // last two checks of this test show; only the changing calls refuse it.
        if (!key.isEmpty()) {
            EXPECT_FALSE(Registry::ReadString(THive::LocalMachine, key, "Kept"));
        }
        EXPECT_EQ(HiveBytes(THive::LocalMachine), before);
    }
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, product, "Path"), "/opt/g/");
    EXPECT_TRUE(Registry::KeyExists(THive::LocalMachine, ""));
    EXPECT_EQ(Registry::SubKeyNames(THive::LocalMachine, ""), QStringList({"SOFTWARE"}));
}

TEST_F(RegistryTest, ReplaceKeyLeavesOnlyTheNewValues)
{
    // The stale value and the subkey must both go, while the sibling A\C must stay.
    Registry::WriteString(THive::LocalMachine, "A\\B", "Stale", "x");
    Registry::WriteString(THive::LocalMachine, "A\\B\\Sub", "v", "1");
    Registry::WriteString(THive::LocalMachine, "A\\C", "v", "2");
    ASSERT_TRUE(Registry::ReplaceKey(THive::LocalMachine, "a\\b", {{"Version", "1.6"}, {"Path", "/p/"}}));
    // The values are listed in the order they were given, not sorted by name.
    EXPECT_EQ(Registry::ValueNames(THive::LocalMachine, "A\\B"), QStringList({"Version", "Path"}));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, "A\\B\\Sub"));
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "A\\C", "v"), "2");
    ASSERT_TRUE(Registry::ReplaceKey(THive::LocalMachine, "New\\Key", {{"Path", "/q/"}}));
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "new\\key", "path"), "/q/");
}

TEST_F(RegistryTest, DeleteKeyTakesSubKeysAndKeepsSiblings)
{
    Registry::WriteString(THive::LocalMachine, "A\\B\\C", "v", "1");
    Registry::WriteString(THive::LocalMachine, "A\\B", "v", "2");
    Registry::WriteString(THive::LocalMachine, "A\\D", "v", "3");
    // Only direct children are listed, and B appears once although both A\B and A\B\C were
    // written.
    EXPECT_EQ(Registry::SubKeyNames(THive::LocalMachine, "a"), QStringList({"B", "D"}));
    EXPECT_TRUE(Registry::DeleteKey(THive::LocalMachine, "a\\b"));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, "A\\B\\C"));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, "A\\B"));
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "A\\D", "v"), "3");
    // Deleting a key that is already gone reports false, so the result tells whether something was
    // removed.
    EXPECT_FALSE(Registry::DeleteKey(THive::LocalMachine, "A\\B"));
    EXPECT_TRUE(Registry::DeleteValue(THive::LocalMachine, "A\\D", "V"));
    EXPECT_FALSE(Registry::ReadString(THive::LocalMachine, "A\\D", "v"));
}

TEST_F(RegistryTest, DamagedHiveReadsAsMissingValues)
{
    QDir().mkpath(SystemLocations::RegistryDir());
    QFile hive(Registry::HiveFile(THive::LocalMachine));
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
    // Orphan stands before any key line and so belongs to no key, not even the root. The broken
    // line has its closing quote after the equals sign, which leaves no value. The two Bad keys
    // have a doubled separator and a control character, which IsValidKeyPath refuses.
    hive.write("\x01\x02garbage\n\"Orphan\"=\"x\"\n[Good]\n\"ok\"=\"yes\"\n\"broken=\"\n[unterminated\n@=\"\\\n"
               "[Bad\\\\Doubled]\n\"v\"=\"1\"\n[Bad\\Con\x01trol]\n\"v\"=\"2\"\n");
    hive.close();
    // Keys no call could name are skipped with their values; every listed key can be read.
    EXPECT_EQ(Registry::SubKeyNames(THive::LocalMachine, ""), QStringList({"Good"}));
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
        // The children's error output goes to the parent's, so the reason for a failed write shows
        // in the test log.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    auto env = ChildHelper::Environment("WriteMany");
    env.insert("GLIM_WRITER", "a");
    a.setProcessEnvironment(env);
    // The first process already has its own copy of the environment, so changing the variable here
    // affects only the second.
    env.insert("GLIM_WRITER", "b");
    b.setProcessEnvironment(env);
    // Both are started before either is waited for; otherwise the writes would run one after the
    // other and prove nothing.
    a.start();
    b.start();
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    ASSERT_EQ(a.exitCode(), 0);
    ASSERT_EQ(b.exitCode(), 0);
    // Checks 2 x 40 = 80 values, a0 to a39 and b0 to b39, in one key. A writer that saved a hive
    // it had read before the other's write would drop some of them.
    for (const char* who : {"a", "b"})
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(Registry::ReadString(THive::LocalMachine, "Shared", QString("%1%2").arg(who).arg(i)),
                      QString::number(i))
                << who << i;
}

// The child processes of ConcurrentWritersLoseNothing (they share the parent's ORVAN_ROOT).
GLIM_CHILD_HELPER(WriteMany)
{
    const QString who = qEnvironmentVariable("GLIM_WRITER");
    // Without a writer name both children would use the same value names; exit code 2 sets this
    // apart from a failed write, which returns 1.
    if (who.isEmpty())
        return 2;
    // The count must match the parent's loop, which looks for exactly these names and numbers.
    for (int i = 0; i < 40; ++i)
        if (!Registry::WriteString(THive::LocalMachine, "Shared", who + QString::number(i), QString::number(i)))
            return 1;
    return 0;
}

} // namespace

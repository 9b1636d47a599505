/*
 * Pins how INI values and product keys survive writing and reading back, and how placeholders in
 * resource texts are filled. The INI tests write real files inside a sandbox of their own and
 * compare both the parsed values and the raw text. The product key tests share one registry under
 * the global root, so each deletes that folder before it starts. One of them launches this same
 * executable again as a child that writes while the parent reads.
 */
#include "common/IniFile.h"
#include "common/SystemSettings.h"
#include "platform/Registry.h"
#include "support/ChildHelper.h"
#include "support/Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Opens without text mode, so carriage returns stay visible to the comparisons. A file that cannot
// be opened gives an empty string.
QString Slurp(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Replaces the whole file with exactly these bytes. Content holding a zero byte needs a QByteArray
// built with an explicit length, because a plain literal ends at the first zero.
void Spit(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

TEST(IniFiles, ClassicSemantics)
{
    TSandbox box;
    const QString ini = box.Path("Vimo.ini");
    // The file does not exist yet, and that reads as an empty value.
    EXPECT_EQ(ReadIniValue(ini, "Startup", "ShowTip"), "");
    Spit(ini, "; comment\r\n[Splash]\r\nLogo = \"/a b/c.png\"\r\nDisplayTime=3000\r\n\r\n[Other]\r\nx=\"only\"one\r\ny=\"\r\n");
    // Names match in any case, and both the spaces around '=' and the enclosing quotes are
    // dropped.
    EXPECT_EQ(ReadIniValue(ini, "splash", "LOGO"), "/a b/c.png");
    EXPECT_EQ(ReadIniValue(ini, "SPLASH", "displaytime"), "3000");
    // Quotes come off as a pair around the whole value: this one ends in e, so it keeps both. The
    // lone quote of y is first and last character at once and must stay too.
    EXPECT_EQ(ReadIniValue(ini, "Other", "x"), "\"only\"one");
    EXPECT_EQ(ReadIniValue(ini, "Other", "y"), "\"");
    EXPECT_EQ(ReadIniValue(ini, "Missing", "x"), "");

    // The three writes cover replacing a key under another spelling, adding a key to an existing
    // section and adding a section.
    ASSERT_TRUE(WriteIniValue(ini, "SPLASH", "displaytime", "0"));
    ASSERT_TRUE(WriteIniValue(ini, "splash", "New", "v"));
    ASSERT_TRUE(WriteIniValue(ini, "Third", "k", "1"));
    EXPECT_EQ(ReadIniValue(ini, "Splash", "DisplayTime"), "0");
    EXPECT_EQ(ReadIniValue(ini, "Splash", "new"), "v");
    EXPECT_EQ(ReadIniValue(ini, "third", "K"), "1");
    const QString text = Slurp(ini);
    // The replaced line takes the caller's spelling (displaytime), the header keeps its own, and
    // New lands inside [Splash] rather than at the end of the file. Line ends become a plain \n.
    EXPECT_TRUE(text.startsWith("; comment\n[Splash]\nLogo = \"/a b/c.png\"\ndisplaytime=0\nNew=v\n"));
    EXPECT_TRUE(text.contains("[Other]\nx=\"only\"one"));
    EXPECT_TRUE(text.endsWith("[Third]\nk=1\n"));
}

TEST(IniFiles, CreatesFileAndFailsCleanly)
{
    TSandbox box;
    EXPECT_TRUE(WriteIniValue(box.Path("new.ini"), "S", "K", "V"));
    EXPECT_EQ(Slurp(box.Path("new.ini")), "[S]\nK=V\n");
    // A missing parent folder is not created; the write reports false.
    EXPECT_FALSE(WriteIniValue(box.Path("no/such/folder.ini"), "S", "K", "V"));
    // A damaged (binary) file reads as missing values and is not a crash.
    Spit(box.Path("bad.ini"), QByteArray("\xff\xfe\x00[\x00=\x01\n", 8));
    EXPECT_EQ(ReadIniValue(box.Path("bad.ini"), "S", "K"), "");
    // Latin-1 text from older files still reads.
    Spit(box.Path("latin.ini"), "[A]\nName=Caf\xe9\n");
    // The single byte e9 before a line break is not valid UTF-8, so this passes only if the reader
    // falls back to Latin-1.
    EXPECT_EQ(ReadIniValue(box.Path("latin.ini"), "A", "Name"), QString::fromUtf8("Caf\xc3\xa9"));
}

// No write can change the file's structure: what the format cannot hold is refused (false)
// and the file, with the old value, stays exactly as it was.
TEST(IniFiles, AValueNeverChangesTheStructure)
{
    // Value is a QString because one case holds a zero character, which would cut a C string
    // short.
    struct TCase {
        const char* Section;
        const char* Key;
        QString Value;
    };
    // Five bad values, then four bad keys, then two bad sections. Written as it stands, the key
    // "Filename1=x" would read back as Filename1 with the value "x=/p/b".
    const TCase cases[] = {
        {"Reopen", "Filename1", "/p/a\n[Startup]\nShowTip=0"},
        {"Reopen", "Filename1", "/p/a\r[Startup]\rShowTip=0"},
        {"Reopen", "Filename1", "/p/a\r\nShowTip=0"},
        {"Reopen", "Filename1", "/p/a\n"},
        {"Reopen", "Filename1", QString("/p/a") + QChar(0) + "b"},
        {"Reopen", "Filename1=x", "/p/b"},
        {"Reopen", "Filename1\nShowTip", "0"},
        {"Reopen", "; Filename1", "/p/b"},
        {"Reopen", "[Startup]", "/p/b"},
        {"Startup]\n[Reopen", "Filename1", "/p/b"},
        {"Startup]x", "ShowTip", "0"},
    };
    TSandbox box;
    const QString ini = box.Path("Vimo.ini");
    Spit(ini, "[Startup]\nShowTip=1\n\n[Reopen]\nFilename1=/p/old.jpg\n");
    const QString before = Slurp(ini);
    // All cases run on one file, so after a write that slips through the later cases fail as well;
    // the first trace reported is the one to follow.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("[%1] %2=%3").arg(c.Section, c.Key, c.Value).toStdString());
        EXPECT_FALSE(WriteIniValue(ini, c.Section, c.Key, c.Value));
        EXPECT_EQ(Slurp(ini), before);
        EXPECT_EQ(ReadIniValue(ini, "Startup", "ShowTip"), "1");
        EXPECT_EQ(ReadIniValue(ini, "Reopen", "Filename1"), "/p/old.jpg");
    }
    // What the format holds is still written: '=', ';', brackets and quotes inside a value.
    const QString plain = "/p/a=b; [c] \"d\".jpg";
    // This relies on a line being split at its first '=', and on quotes inside a value being left
    // alone.
    ASSERT_TRUE(WriteIniValue(ini, "Reopen", "Filename1", plain));
    EXPECT_EQ(ReadIniValue(ini, "Reopen", "Filename1"), plain);
    EXPECT_EQ(ReadIniValue(ini, "Startup", "ShowTip"), "1");
}

TEST(ProductKeys, WriteReplacesOldValuesAndDeleteTakesAll)
{
    QDir(TSandbox::GlobalRoot() + "/orvan/registry").removeRecursively();
    EXPECT_FALSE(ProductKeyExists("Glimmora"));
    EXPECT_EQ(ReadInstallPath("Glimmora"), "");
    // Plants a value that WriteProductKey does not write, to show that it replaces the key instead
    // of merging into it.
    Registry::WriteString(THive::LocalMachine, ProductKeyPath("Glimmora"), "Stale", "x");
    ASSERT_TRUE(WriteProductKey("Glimmora", "/opt/Orvan Software/Glimmora/").Ok());
    EXPECT_TRUE(ProductKeyExists("glimmora"));
    EXPECT_EQ(ReadInstallPath("Glimmora"), "/opt/Orvan Software/Glimmora/");
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, ProductKeyPath("Glimmora"), "Version"), "1.6");
    EXPECT_FALSE(Registry::ReadString(THive::LocalMachine, ProductKeyPath("Glimmora"), "Stale"));
    // An empty name must delete nothing, least of all the key above the products.
    DeleteProductKey("");
    EXPECT_TRUE(ProductKeyExists("Glimmora"));
    DeleteProductKey("Glimmora");
    EXPECT_FALSE(ProductKeyExists("Glimmora"));
}

// Raw bytes of the hive file, so a comparison also catches damage to another product's key.
QByteArray MachineHive()
{
    QFile f(Registry::HiveFile(THive::LocalMachine));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A name that is not one key below the maker's key ("/" is the key of every product) is
// refused with a reason and changes nothing.
TEST(ProductKeys, NamesThatAreNotOneKeyAreRefused)
{
    QDir(TSandbox::GlobalRoot() + "/orvan/registry").removeRecursively();
    ASSERT_TRUE(WriteProductKey("Glimmora", "/opt/g/").Ok());
    ASSERT_TRUE(WriteProductKey("Reelvane", "/opt/r/").Ok());
    const QByteArray before = MachineHive();
    const QString bad[] = {"", "/", "\\", "//", "Glimmora/", "\\Glimmora", "a/b", "..\\Glimmora", "Glim\nmora", "Glim\rmora"};
    for (const QString& name : bad) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(IsValidProductKeyName(name));
        const TResult check = CheckProductKeyName(name);
        EXPECT_TRUE(check.Text().startsWith("invalid product key name")) << check.Text().toStdString();
        // The hive comparison below is what checks this call.
        DeleteProductKey(name);
        const TResult written = WriteProductKey(name, "/evil/");
        EXPECT_FALSE(written.Ok());
        EXPECT_EQ(written.Text(), check.Text());
        EXPECT_FALSE(ProductKeyExists(name));
        EXPECT_EQ(ReadInstallPath(name), "");
        EXPECT_EQ(MachineHive(), before);
    }
    EXPECT_EQ(ReadInstallPath("Glimmora"), "/opt/g/");
    EXPECT_EQ(ReadInstallPath("Reelvane"), "/opt/r/");
    // Spaces and dots are legal in a name.
    EXPECT_TRUE(IsValidProductKeyName("Orvan Photo Suite 1.6"));
}

// An install folder holding a line break still reads back whole (the editor would otherwise
// say it is not properly installed).
TEST(ProductKeys, PathWithALineBreakReadsBack)
{
    QDir(TSandbox::GlobalRoot() + "/orvan/registry").removeRecursively();
    // The backslash before x checks that a stored escape is not confused with one in the path
    // itself.
    const QString folder = "/home/someone/odd\nname \"quoted\" \\x/";
    ASSERT_TRUE(WriteProductKey("Glimmora", folder).Ok());
    EXPECT_EQ(ReadInstallPath("Glimmora"), folder);
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, ProductKeyPath("Glimmora"), "Version"), "1.6");
}

// Another program rewrites the key again and again; every read in between sees the whole
// key (both values), never a key without its Path or no key at all.
TEST(ProductKeys, AReaderSeesTheWholeKeyOrTheOldOne)
{
    QDir(TSandbox::GlobalRoot() + "/orvan/registry").removeRecursively();
    // Written before the child starts, so even the first read must find a whole key.
    ASSERT_TRUE(WriteProductKey("Glimmora", "/opt/first/").Ok());
    QProcess writer;
    writer.setProgram(QCoreApplication::applicationFilePath());
    writer.setProcessEnvironment(ChildHelper::Environment("RewriteMany"));
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.setStandardOutputFile(QProcess::nullDevice());
    writer.start();
    ASSERT_TRUE(writer.waitForStarted());
    int reads = 0, partial = 0;
    while (writer.state() != QProcess::NotRunning) {
        const QStringList names = Registry::ValueNames(THive::LocalMachine, ProductKeyPath("Glimmora"));
        ++reads;
        // Order counts too: Version, then Path. An absent key gives a different list and is
        // counted as partial.
        if (names != QStringList({"Version", "Path"}))
            ++partial;
        // Paces the reads and lets QProcess notice the exit; no event loop runs here, so without
        // it state() would not change and the loop would not end.
        writer.waitForFinished(1);
    }
    ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(writer.exitCode(), 0);
    // Without a single read, zero partial ones would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(partial, 0) << "of " << reads << " reads";
    EXPECT_EQ(ReadInstallPath("Glimmora"), "/opt/199/");
}

// The child of AReaderSeesTheWholeKeyOrTheOldOne (it shares the parent's ORVAN_ROOT).
GLIM_CHILD_HELPER(RewriteMany)
{
    // Writes /opt/0/ up to /opt/199/, the path the parent expects at the end. A failed write ends
    // the child with 1, which fails the parent's exit code check.
    for (int i = 0; i < 200; ++i)
        if (!WriteProductKey("Glimmora", QString("/opt/%1/").arg(i)).Ok())
            return 1;
    return 0;
}

} // namespace

#include "common/ResourceText.h"

namespace {

TEST(ResourceTexts, FormatFillsPlaceholdersOnce)
{
    EXPECT_EQ(Res::Format("%S is not properly installed.\rProgram terminated", "Glimmora"),
              "Glimmora is not properly installed.\rProgram terminated");
    // The inserted name holds a %S of its own, which must not be filled again.
    EXPECT_EQ(Res::Format("Photo %S not found", "50%s off %S.jpg"), "Photo 50%s off %S.jpg not found");
    EXPECT_EQ(Res::Format("Page %S out of %S", QStringList{"1", "3"}), "Page 1 out of 3");
    // Both \r and \r\n become one \n here, whereas Format leaves \r alone.
    EXPECT_EQ(Res::Display("a\rb\r\nc"), "a\nb\nc");
}

} // namespace

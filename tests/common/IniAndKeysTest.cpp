#include "common/SysOrvan.h"
#include "common/SystemSettings.h"
#include "platform/Registry.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString Slurp(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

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
    EXPECT_EQ(ReadIniValue(ini, "Startup", "ShowTip"), "");
    Spit(ini, "; comment\r\n[Splash]\r\nLogo = \"/a b/c.png\"\r\nDisplayTime=3000\r\n\r\n[Other]\r\nx=\"only\"one\r\ny=\"\r\n");
    EXPECT_EQ(ReadIniValue(ini, "splash", "LOGO"), "/a b/c.png");
    EXPECT_EQ(ReadIniValue(ini, "SPLASH", "displaytime"), "3000");
    EXPECT_EQ(ReadIniValue(ini, "Other", "x"), "\"only\"one");
    EXPECT_EQ(ReadIniValue(ini, "Other", "y"), "\"");
    EXPECT_EQ(ReadIniValue(ini, "Missing", "x"), "");

    ASSERT_TRUE(WriteIniValue(ini, "SPLASH", "displaytime", "0"));
    ASSERT_TRUE(WriteIniValue(ini, "splash", "New", "v"));
    ASSERT_TRUE(WriteIniValue(ini, "Third", "k", "1"));
    EXPECT_EQ(ReadIniValue(ini, "Splash", "DisplayTime"), "0");
    EXPECT_EQ(ReadIniValue(ini, "Splash", "new"), "v");
    EXPECT_EQ(ReadIniValue(ini, "third", "K"), "1");
    const QString text = Slurp(ini);
    EXPECT_TRUE(text.startsWith("; comment\n[Splash]\nLogo = \"/a b/c.png\"\ndisplaytime=0\nNew=v\n"));
    EXPECT_TRUE(text.contains("[Other]\nx=\"only\"one"));
    EXPECT_TRUE(text.endsWith("[Third]\nk=1\n"));
}

TEST(IniFiles, CreatesFileAndFailsCleanly)
{
    TSandbox box;
    EXPECT_TRUE(WriteIniValue(box.Path("new.ini"), "S", "K", "V"));
    EXPECT_EQ(Slurp(box.Path("new.ini")), "[S]\nK=V\n");
    EXPECT_FALSE(WriteIniValue(box.Path("no/such/folder.ini"), "S", "K", "V"));
    // A damaged (binary) file reads as missing values and is not a crash.
    Spit(box.Path("bad.ini"), QByteArray("\xff\xfe\x00[\x00=\x01\n", 8));
    EXPECT_EQ(ReadIniValue(box.Path("bad.ini"), "S", "K"), "");
    // Latin-1 text from older files still reads.
    Spit(box.Path("latin.ini"), "[A]\nName=Caf\xe9\n");
    EXPECT_EQ(ReadIniValue(box.Path("latin.ini"), "A", "Name"), QString::fromUtf8("Caf\xc3\xa9"));
}

TEST(ProductKeys, WriteReplacesOldValuesAndDeleteTakesAll)
{
    QDir(TSandbox::GlobalRoot() + "/orvan/registry").removeRecursively();
    EXPECT_FALSE(ProductKeyExists("Glimmora"));
    EXPECT_EQ(ReadInstallPath("Glimmora"), "");
    Registry::WriteString(THive::LocalMachine, ProductKeyPath("Glimmora"), "Stale", "x");
    WriteProductKey("Glimmora", "/opt/Orvan Software/Glimmora/");
    EXPECT_TRUE(ProductKeyExists("glimmora"));
    EXPECT_EQ(ReadInstallPath("Glimmora"), "/opt/Orvan Software/Glimmora/");
    EXPECT_EQ(Registry::ReadString(THive::LocalMachine, ProductKeyPath("Glimmora"), "Version"), "1.6");
    EXPECT_FALSE(Registry::ReadString(THive::LocalMachine, ProductKeyPath("Glimmora"), "Stale"));
    DeleteProductKey("");
    EXPECT_TRUE(ProductKeyExists("Glimmora"));
    DeleteProductKey("Glimmora");
    EXPECT_FALSE(ProductKeyExists("Glimmora"));
}

} // namespace

#include "common/ResourceText.h"

namespace {

TEST(ResourceTexts, FormatFillsPlaceholdersOnce)
{
    EXPECT_EQ(Res::Format("%S is not properly installed.\rProgram terminated", "Glimmora"),
              "Glimmora is not properly installed.\rProgram terminated");
    EXPECT_EQ(Res::Format("Photo %S not found", "50%s off %S.jpg"), "Photo 50%s off %S.jpg not found");
    EXPECT_EQ(Res::Format("Page %S out of %S", QStringList{"1", "3"}), "Page 1 out of 3");
    EXPECT_EQ(Res::Display("a\rb\r\nc"), "a\nb\nc");
}

} // namespace

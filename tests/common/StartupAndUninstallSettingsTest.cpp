// startup.ini and Uninstall.ini: defaults on a missing file, round trips, and the files as the
// medium brings them.
#include "common/StartupGlobals.h"
#include "common/StartupSettings.h"
#include "common/UninstallSettings.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(StartupSettingsTest, TheSplashKeysAsTheMediumWritesThem)
{
    TSandbox box;
    EXPECT_EQ(StartupSettings::FileName(), box.Path("startup.ini"));
    // Reading a missing file gives the defaults and must not create it, as the check after these
    // shows.
    EXPECT_EQ(StartupSettings::SplashLogo(), QString());
    EXPECT_EQ(StartupSettings::SplashDisplayTime(), 0);
    EXPECT_FALSE(QFile::exists(box.Path("startup.ini")));

    ASSERT_TRUE(StartupSettings::SetSplashLogo("/opt/glimmora/splash.svg"));
    ASSERT_TRUE(StartupSettings::SetSplashDisplayTime(1500));
    // The whole file is compared, so the second setter must add its key and keep the first.
    EXPECT_EQ(QString::fromUtf8(ReadFile(box.Path("startup.ini"))),
        "[splash]\nlogo=/opt/glimmora/splash.svg\ndisplaytime=1500\n");

    // A file of another spelling, as a medium may bring it; a time that is not a number.
    ASSERT_TRUE(QFile::remove(box.Path("startup.ini")));
    // File name, section and keys differ in case, lines end in CR LF and the number has blanks
    // around it. The file written before is removed first, so that only this spelling can answer.
    WriteFile(box.Path("STARTUP.INI"), "[Splash]\r\nLogo=/m/logo.png\r\nDisplayTime= 300 \r\n");
    EXPECT_EQ(StartupSettings::SplashLogo(), "/m/logo.png");
    EXPECT_EQ(StartupSettings::SplashDisplayTime(), 300);
    WriteFile(box.Path("STARTUP.INI"), "[splash]\ndisplaytime=soon\n");
    // Text that is no number reads as 0, the same as a missing key.
    EXPECT_EQ(StartupSettings::SplashDisplayTime(), 0);
    {
        // Lives for this block only; the setter must report the failed write.
        TFullDisk full;
        EXPECT_FALSE(StartupSettings::SetSplashDisplayTime(10));
    }
}

TEST(UninstallSettingsTest, TheProgramOfAProductsFolder)
{
    TSandbox box;
    const QString folder = box.Path("Glimmora");
    WriteFile(folder + "/Glimmora", "program");
    // With no such file yet, FileIn gives the name under which SetProgram will create it.
    EXPECT_EQ(UninstallSettings::FileIn(folder), folder + "/Uninstall.ini");
    EXPECT_EQ(UninstallSettings::Program(UninstallSettings::FileIn(folder)), QString());

    ASSERT_TRUE(UninstallSettings::SetProgram(UninstallSettings::FileIn(folder), "Glimmora"));
    EXPECT_EQ(QString::fromUtf8(ReadFile(folder + "/Uninstall.ini")), "[Uninstall]\nProgram=Glimmora\n");
    EXPECT_EQ(UninstallSettings::Program(UninstallSettings::FileIn(folder)), "Glimmora");

    // An older installation's file: other spelling, the old extension, blanks.
    ASSERT_TRUE(QFile::remove(folder + "/Uninstall.ini"));
    WriteFile(folder + "/UNINSTALL.INI", "[uninstall]\r\nprogram = Glimmora.exe \r\n");
    // An existing file is found whatever its case, so a later write goes to it and not to a second
    // file.
    EXPECT_EQ(UninstallSettings::FileIn(folder), folder + "/UNINSTALL.INI");
    // The blanks are trimmed but the extension stays, so a caller has to expect both forms.
    EXPECT_EQ(UninstallSettings::Program(UninstallSettings::FileIn(folder)), "Glimmora.exe");
    {
        TFullDisk full;
        EXPECT_FALSE(UninstallSettings::SetProgram(UninstallSettings::FileIn(folder), "Other"));
    }
    // The failed write must leave the old entry readable.
    EXPECT_EQ(UninstallSettings::Program(UninstallSettings::FileIn(folder)), "Glimmora.exe");
}

} // namespace

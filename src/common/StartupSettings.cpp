/*
 * Reads and writes the splash settings in startup.ini, going to the file on every call. ProgramDir
 * must be set before, since FileName builds the path from it.
 */
#include "common/StartupSettings.h"
#include "common/IniFile.h"
#include "common/StartupGlobals.h"
#include "platform/SystemLocations.h"

namespace StartupSettings {

namespace {
    // The section and keys, as they are written.
    constexpr char SplashSection[] = "splash";
    constexpr char LogoKey[] = "logo";
    constexpr char DisplayTimeKey[] = "displaytime";
} // namespace

QString FileName()
{
    return SystemLocations::ResolveCase(ProgramDir, "startup.ini");
}

QString SplashLogo()
{
    return ReadIniValue(FileName(), SplashSection, LogoKey);
}

bool SetSplashLogo(const QString& picture)
{
    return WriteIniValue(FileName(), SplashSection, LogoKey, picture);
}

int SplashDisplayTime()
{
    // Only whole numbers are accepted: "1500" gives 1500 and "1.5" gives 0, while a negative
    // number passes through.
    return ReadIniValue(FileName(), SplashSection, DisplayTimeKey).trimmed().toInt();
}

bool SetSplashDisplayTime(int milliseconds)
{
    return WriteIniValue(FileName(), SplashSection, DisplayTimeKey, QString::number(milliseconds));
}

} // namespace StartupSettings

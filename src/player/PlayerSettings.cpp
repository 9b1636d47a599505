/*
 * Finds the player's folder and help file, and reads and writes the settings in the ini file of a
 * given folder. Each getter and setter goes through SettingsFile to the file itself, so a written
 * value is seen by the next read without any state in memory. Numbers are checked in both
 * directions: a reader replaces an unusable value with a default, and a setter stores only values
 * that its reader accepts.
 */
#include "player/PlayerSettings.h"

#include "common/Paths.h"
#include "common/IniFile.h"
#include "widgets/HelpWindow.h"
#include "platform/SystemLocations.h"
#include "platform/UserDirs.h"

#include <QDir>
#include <QFileInfo>

namespace PlayerSettings {

namespace {
const QString SectionOptions = QStringLiteral("options");
const QString KeyTime = QStringLiteral("time");
const QString KeyBackground = QStringLiteral("Background");
const QString SectionDestination = QStringLiteral("destination");
const QString KeyPathname = QStringLiteral("pathname");

// The colour table as red, green, blue.
constexpr unsigned ColorTable[ColorCount] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
    0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Text that is empty or not a number leaves ok false. A number out of range is not clamped either:
// 75 gives the fallback, not 60.
int ReadTime(const QString& folder, int fallback)
{
    bool ok = false;
    const int value = ReadIniValue(SettingsFile(folder), SectionOptions, KeyTime).trimmed().toInt(&ok);
    return ok && value >= MinTime && value <= MaxTime ? value : fallback;
}

QString WithSeparator(QString folder)
{
    // Adds a separator only where none stands, so the root folder stays a single one.
    if (!folder.endsWith(PathDelim))
        folder += PathDelim;
    return folder;
}
} // namespace

QString PlayerFolder(const QString& programFolder)
{
    // The package's launcher makes the same folder; both must agree on it.
    if (!QFileInfo(JoinPath(programFolder, QStringLiteral("launch"))).isFile())
        return programFolder;
    QString data = UserDirs::DataHome();
    // An empty path counts as relative too and is replaced by the default below the home folder.
    if (!QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = data + QStringLiteral("/glimmora/Reelvane");
    // Creates missing parents as well and leaves an existing folder as it is.
    QDir().mkpath(folder);
    return folder;
}

QString HelpFile(const QString& programFolder, const QString& playerFolder)
{
    const QString name = QStringLiteral("DiaHelp.html");
    // The order decides, as the first existing file wins. cleanPath folds the dots by text alone:
    // /usr/lib/glimmora leads to /usr/share/glimmora.
    const QStringList candidates { SystemLocations::ResolveCase(playerFolder, name),
        SystemLocations::ResolveCase(programFolder, name),
        QDir::cleanPath(programFolder + QStringLiteral("/../../share/glimmora/") + name) };
    for (const QString& file : candidates) {
        if (QFileInfo(file).isFile())
            return file;
    }
    // With no help file anywhere, the answer is still the path for the player's folder.
    return candidates.first();
}

QString SettingsFile(const QString& folder)
{
    return SystemLocations::ResolveCase(folder, QStringLiteral("DiaVimo.ini"));
}

int DisplayTime(const QString& folder)
{
    return ReadTime(folder, DefaultShowTime);
}

int OptionsTime(const QString& folder)
{
    return ReadTime(folder, DefaultOptionsTime);
}

bool SetDisplayTime(const QString& folder, int seconds)
{
    // Unlike reading, writing clamps: 90 is stored as 60.
    return WriteIniValue(SettingsFile(folder), SectionOptions, KeyTime, QString::number(qBound(MinTime, seconds, MaxTime)));
}

int BackgroundIndex(const QString& folder)
{
    bool ok = false;
    const int value = ReadIniValue(SettingsFile(folder), SectionOptions, KeyBackground).trimmed().toInt(&ok);
    return ok && value >= 0 && value < ColorCount ? value : 0;
}

bool SetBackgroundIndex(const QString& folder, int index)
{
    return WriteIniValue(SettingsFile(folder), SectionOptions, KeyBackground,
        QString::number(index >= 0 && index < ColorCount ? index : 0));
}

// Swaps red and blue and keeps green in place: entry 1, 0x800000, becomes 0x000080.
unsigned BackgroundColor(int index)
{
    const unsigned rgb = ColorTable[index >= 0 && index < ColorCount ? index : 0];
    // 0x00BBGGRR
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

QString LastFolder(const QString& folder)
{
    // A blank value counts as none, so the player's folder is used.
    const QString value = ReadIniValue(SettingsFile(folder), SectionDestination, KeyPathname).trimmed();
    return WithSeparator(value.isEmpty() ? folder : value);
}

bool SetLastFolder(const QString& folder, const QString& lastFolder)
{
    return WriteIniValue(SettingsFile(folder), SectionDestination, KeyPathname, WithSeparator(lastFolder));
}

} // namespace PlayerSettings

/*
 * Keeps an installed program's traces in the system: its product key, uninstall entry, file
 * association and shortcuts, along with the screensaver, wallpaper and display mode. Product names
 * pass CheckProductKeyName before a registry path is built from them, so one bad name cannot reach
 * a parent key. ShortcutFolder and ChangeFileExt decide where a shortcut lies and what it is
 * called, for creating and deleting alike, so the two must keep using them the same way. Routines
 * with a reason parameter end in Fail or Succeed, which keep the log, the caller's text and the
 * answer in step.
 */
#include "common/SystemSettings.h"

#include "platform/DesktopTools.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "common/ResourceText.h"
#include "platform/DesktopEntries.h"
#include "platform/MimeTypes.h"
#include "platform/Registry.h"
#include "platform/SystemLocations.h"
#include "platform/UserDirs.h"
#include "platform/Wallpaper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>


// Tests run from the plainest mistake to the rarest, and the first that matches decides the
// message. The separator test is what holds a name to one level: "Glimmora" passes,
// "Glimmora\Path" does not.
TResult CheckProductKeyName(const QString& keyName)
{
    if (keyName.isEmpty())
        return TResult::Failure(QStringLiteral("ProductKeyNameEmpty"), {keyName});
    if (keyName.contains('/') || keyName.contains('\\'))
        return TResult::Failure(QStringLiteral("ProductKeyNameSeparator"), {keyName});
    if (!Registry::IsValidKeyPath(keyName))
        return TResult::Failure(QStringLiteral("ProductKeyNameControl"), {keyName});
    return {};
}

bool IsValidProductKeyName(const QString& keyName) { return CheckProductKeyName(keyName).Ok(); }

// Joins without checking, so a caller must validate keyName first; an empty name yields the parent
// of all product keys. "Glimmora" gives "SOFTWARE\Orvan Software\Glimmora".
QString ProductKeyPath(const QString& keyName)
{
    return "SOFTWARE\\Orvan Software\\" + keyName;
}

QString ReadInstallPath(const QString& keyName)
{
    if (!IsValidProductKeyName(keyName))
        return {};
    // A missing key or value comes back as an empty string, just like an invalid name, so callers
    // test for empty and cannot tell these cases apart.
    return Registry::ReadString(THive::LocalMachine, ProductKeyPath(keyName), "Path").value_or(QString());
}

bool ProductKeyExists(const QString& keyName)
{
    return IsValidProductKeyName(keyName) && Registry::KeyExists(THive::LocalMachine, ProductKeyPath(keyName));
}

void DeleteProductKey(const QString& keyName)
{
    // Without this check an empty name would aim the delete at the key that holds all products.
    if (!IsValidProductKeyName(keyName))
        return;
    Registry::DeleteKey(THive::LocalMachine, ProductKeyPath(keyName));
}

TResult WriteProductKey(const QString& keyName, const QString& installFolder)
{
    if (TResult valid = CheckProductKeyName(keyName); !valid)
        return valid;
    const QString key = ProductKeyPath(keyName);
    if (!Registry::ReplaceKey(THive::LocalMachine, key, {{"Version", "1.6"}, {"Path", installFolder}}))
        return TResult::Failure(QStringLiteral("RegistryKeyNotWritten"), {key});
    return {};
}

namespace {

const QString UninstallKey = QStringLiteral("software\\microsoft\\windows\\currentversion\\uninstall");
// The folder under Programs that the program groups share. ShortcutFolder puts groups into it, and
// DeleteShortcut removes it once the last one is gone.
const QString MakerGroupFolder = QStringLiteral("Orvan software");

// The file name with its extension (from the last '.' of the last part) replaced by Ext.
QString ChangeFileExt(const QString& path, const QString& ext)
{
    // Comparing the two positions keeps a dot in a folder name from counting as an extension:
    // "/opt/reel.1/player" with ".png" becomes "/opt/reel.1/player.png". With no slash the
    // position is -1, so a leading dot counts too, and ".SHW" with an empty ext becomes empty.
    const qsizetype slash = path.lastIndexOf(PathDelim);
    const qsizetype dot = path.lastIndexOf('.');
    return (dot > slash ? path.left(dot) : path) + ext;
}

// A name that can stand as one folder or file name: not empty, no separator, not "." or "..".
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(PathDelim) && name != QLatin1String(".") && name != QLatin1String("..");
}

// Reports a failure of Routine to the log and to the caller.
bool Fail(const char* routine, const QString& why, QString* reason)
{
    qWarning().noquote() << routine << ":" << why;
    if (reason)
        *reason = why;
    // The fixed false lets a caller report and leave in one statement, "return Fail(...)".
    return false;
}

bool Succeed(QString* reason)
{
    // Clearing matters when a caller reuses one string for several calls; text from an earlier
    // failure would otherwise outlast a success.
    if (reason)
        reason->clear();
    return true;
}

} // namespace

// Has three outcomes: true when written, a plain false when the name is empty without its
// extension (as ".exe" is), and a failure carrying a message for a bad key name or a registry
// error. Callers must tell the plain false from the failure.
TResultOf<bool> WriteUninstallEntry(const QString& folder, const QString& name)
{
    const QString base = ChangeFileExt(name, QString());
    if (base.isEmpty())
        return false;
    if (TResult valid = CheckProductKeyName(base); !valid)
        return valid;
    const QString productKey = ProductKeyPath(base);
    if (!Registry::CreateKey(THive::LocalMachine, productKey))
        return TResult::Failure(QStringLiteral("RegistryKeyNotWritten"), {productKey});
    // For folder "/opt/reel" and name "Reelvane.exe", base is "Reelvane" and the command reads
    // "/opt/reel/Uninstall Reelvane", so the uninstaller learns from its argument which product to
    // remove.
    const QString key = UninstallKey + '\\' + base;
    if (!Registry::WriteString(THive::LocalMachine, key, QStringLiteral("DisplayName"), base)
        || !Registry::WriteString(THive::LocalMachine, key, QStringLiteral("UninstallString"), JoinPath(folder, QStringLiteral("Uninstall")) + ' ' + base))
        return TResult::Failure(QStringLiteral("RegistryKeyNotWritten"), {key});
    return true;
}

bool DeleteUninstallEntry(const QString& name)
{
    // The extension goes first, then the first "!", then outer blanks: "!Reelvane .exe" turns into
    // "!Reelvane ", "Reelvane " and finally "Reelvane". The result must equal the base that
    // WriteUninstallEntry used, or the entry is not found.
    QString base = ChangeFileExt(name, QString());
    const qsizetype bang = base.indexOf('!');
    if (bang >= 0)
        base.remove(bang, 1);
    base = base.trimmed();
    // Anything but one key name would delete another key, the whole list even.
    if (!IsValidProductKeyName(base))
        return false;
    return Registry::DeleteKey(THive::LocalMachine, UninstallKey + '\\' + base);
}

bool RegisterFileType(const QString& extension, const QString& progId, const QString& description,
                      const QString& programPath, const QString& iconPath, bool notify, QString* reason)
{
    const THive root = THive::ClassesRoot;
    // An empty extension is refused separately from the key path check. Creating this key first
    // also shows whether the classes root can be written before any value goes in.
    if (!Registry::IsValidKeyPath(extension) || extension.isEmpty() || !Registry::CreateKey(root, extension))
        return Fail("RegisterFileType", QStringLiteral("the key \"%1\" cannot be created in %2").arg(extension, Registry::HiveFile(root)), reason);
    if (!IsValidProductKeyName(progId))
        return Fail("RegisterFileType", QStringLiteral("\"%1\" is not one key name").arg(progId), reason);
    // The program path is quoted so that blanks in it do not split the command. No arg() is
    // applied to that text, so "%1" stays literal, as the place where the opened file's path goes.
    const QList<QPair<QString, QString>> values = {
        {extension, progId},
        {progId, description},
        {progId + QStringLiteral("\\DefaultIcon"), '"' + iconPath + '"'},
        {progId + QStringLiteral("\\Shell\\Open"), QStringLiteral("&Open")},
        {progId + QStringLiteral("\\Shell\\Open\\Command"), '"' + programPath + QStringLiteral("\" \"%1\"")},
    };
    // Stops at the first value that cannot be written; those before it stay, and the desktop
    // association below is not attempted.
    for (const auto& [key, value] : values)
        if (!Registry::WriteString(root, key, QString(), value))
            return Fail("RegisterFileType", QStringLiteral("the key \"%1\" cannot be written in %2").arg(key, Registry::HiveFile(root)), reason);
    const MimeTypes::TResult desktop = MimeTypes::Register(extension, description, programPath, iconPath, notify);
    for (const QString& note : desktop.Notes)
        qInfo().noquote() << "RegisterFileType:" << note;
    // By now the registry values are in place, so a false answer from here means that only the
    // desktop's side failed.
    if (!desktop.Ok)
        return Fail("RegisterFileType", QStringLiteral("the desktop's association: ") + desktop.Problems.join(QStringLiteral("; ")), reason);
    return Succeed(reason);
}

bool RegisterSlideshowFileType(const QString& folder, const QString& exeFileName, QString* reason)
{
    try {
        QString base = folder;
        // The icon path below is formed by plain concatenation and needs the delimiter:
        // "/opt/reel" and "player" must give "/opt/reel/player.png", not "/opt/reelplayer.png".
        if (!base.endsWith(PathDelim))
            base += PathDelim;
        return RegisterFileType(QStringLiteral(".SHW"), QStringLiteral("SHW_auto_file"), Res::Text(QStringLiteral("ReelvaneFile")),
                                JoinPath(base, exeFileName), ChangeFileExt(base + exeFileName, QStringLiteral(".png")), true, reason);
    } catch (const std::exception& e) {
        // Turns an exception, for instance from fetching the description text, into an ordinary
        // logged failure, so callers need no handler of their own.
        return Fail("RegisterSlideshowFileType", QString::fromLocal8Bit(e.what()), reason);
    }
}

// Only works out the path and creates nothing; CreateShortcut makes the folder when it is missing.
// groupName matters for spProgramGroup alone.
QString ShortcutFolder(TShortcutPlace place, const QString& groupName)
{
    switch (place) {
    case spDesktop:
        return UserDirs::ShellFolder(QStringLiteral("Desktop"));
    case spQuickLaunch:
        return UserDirs::QuickLaunchFolder();
    case spSendTo:
        return UserDirs::ShellFolder(QStringLiteral("SendTo"));
    case spProgramGroup: {
        const QString programs = UserDirs::ShellFolder(QStringLiteral("Programs"));
        const QString group = ChangeFileExt(groupName, QString());
        // DeleteShortcut removes the returned group folder with its contents, so the group must be
        // a real single name. An empty name, "." or ".." would point at the maker folder or at
        // Programs itself. The test follows the extension's removal, which can itself leave such a
        // name: "..." becomes "..".
        if (programs.trimmed().isEmpty() || !IsPlainName(group))
            return {};
        return JoinPath(JoinPath(programs, MakerGroupFolder), group);
    }
    }
    // Reached for a place value outside the enumeration; callers treat the empty path as a place
    // without a folder.
    return {};
}

namespace {

// The shortcut's own name: Target's file name without its extension; empty when Target names
// no file.
QString ShortcutName(const QString& target)
{
    const QString name = FileNameOfPath(target);
    // A file such as ".png" is a plain name but loses everything with its extension, so it too
    // counts as naming no file.
    return IsPlainName(name) ? ChangeFileExt(name, QString()) : QString();
}

} // namespace

bool CreateShortcut(const QString& target, TShortcutPlace place, const QString& groupName, QString* reason,
                    const QStringList& mimeTypes)
{
    const QString name = ShortcutName(target);
    if (name.isEmpty())
        return Fail("CreateShortcut", QStringLiteral("\"%1\" names no file").arg(target), reason);
    // Checked before any folder is created, so a target that cannot be written leaves nothing
    // behind.
    if (DesktopEntries::HasUnwritableCharacter(target))
        return Fail("CreateShortcut", QStringLiteral("\"%1\" holds a character no desktop entry can carry").arg(target), reason);
    const QString folder = ShortcutFolder(place, groupName);
    if (folder.trimmed().isEmpty())
        return Fail("CreateShortcut", place == spProgramGroup ? QStringLiteral("the program group \"%1\" is not one folder name").arg(groupName)
                                                              : QStringLiteral("the place has no folder"), reason);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return Fail("CreateShortcut", QStringLiteral("%1: the folder cannot be created").arg(folder), reason);
    const QFileInfo info(target);
    // The icon is expected beside the target: "/opt/reel/Reelvane.exe" looks for
    // "/opt/reel/Reelvane.png". It is passed on only when the target is a program and that file
    // exists; otherwise the entry gets an empty icon.
    const QString icon = ChangeFileExt(info.absoluteFilePath(), QStringLiteral(".png"));
    const bool program = DesktopEntries::IsProgram(target);
    const QString text = DesktopEntries::ShortcutText(name, target, info.absolutePath(), program && QFileInfo(icon).isFile() ? icon : QString(), mimeTypes);
    QString error;
    // DeleteShortcut rebuilds this file name from the target, "Reelvane.exe" giving
    // "Reelvane.desktop", so both must change together.
    if (!DesktopEntries::WriteEntry(JoinPath(folder, ChangeFileExt(FileNameOfPath(target), QStringLiteral(".desktop"))), text, place == spDesktop, &error))
        return Fail("CreateShortcut", error, reason);
    return Succeed(reason);
}

bool DeleteShortcut(const QString& target, TShortcutPlace place, QString* reason)
{
    QString file = target;
    if (file.endsWith('!'))
        file.chop(1);
    const QString name = ShortcutName(file);
    if (name.isEmpty())
        return Fail("DeleteShortcut", QStringLiteral("\"%1\" names no file").arg(target), reason);
    // The group comes from the target's file name, not from the caller. It meets the folder
    // CreateShortcut used when the groupName given there comes to the same name without its
    // extension.
    const QString folder = ShortcutFolder(place, FileNameOfPath(file));
    if (folder.trimmed().isEmpty())
        return Fail("DeleteShortcut", QStringLiteral("the place has no folder"), reason);
    const QString link = JoinPath(folder, ChangeFileExt(FileNameOfPath(file), QStringLiteral(".desktop")));
    // Problems are gathered instead of returned at once, so a link that cannot be deleted does not
    // keep the group folder from being tried.
    QStringList problems;
    // exists() follows links and is false for a dangling one, hence the isSymLink() test. A
    // shortcut that is already gone is no failure.
    if (QFileInfo(link).exists() || QFileInfo(link).isSymLink()) {
        if (!QFile::remove(link))
            problems << QStringLiteral("%1 cannot be deleted").arg(link);
    }
    if (place == spProgramGroup) {
        if (QFileInfo(folder).exists() && !DeleteFolder(folder))
            problems << QStringLiteral("%1 cannot be removed").arg(folder);
        const QString maker = FolderOfPath(folder.endsWith(PathDelim) ? folder.chopped(1) : folder);
        QDir makerDir(maker);
        // Hidden and system entries count as content here, so the shared folder stays while
        // anything is left in it. Its removal is a courtesy: the result of rmdir does not affect
        // the answer.
        if (makerDir.exists() && makerDir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QDir().rmdir(maker);
    }
    if (!problems.isEmpty())
        return Fail("DeleteShortcut", problems.join(QStringLiteral("; ")), reason);
    return Succeed(reason);
}

QString MyPicturesFolder()
{
    return UserDirs::ShellFolder(QStringLiteral("My Pictures"));
}

bool SetScreensaver(const QString& fileName, QString* reason, ScreensaverHosts::TResult* hosts)
{
    const QString windows = SystemLocations::WindowsDir();
    if (!QFileInfo(windows).isDir() && !QDir().mkpath(windows))
        return Fail("SetScreensaver", QStringLiteral("%1: the folder cannot be created").arg(windows), reason);
    const QString ini = SystemLocations::ResolveCase(windows, QStringLiteral("System.Ini"));
    // fileName goes into System.Ini alone. The screensaver host below is given the program from
    // ScreensaverProgramPath, whatever fileName says.
    if (!WriteIniValue(ini, QStringLiteral("boot"), QStringLiteral("SCRNSAVE.EXE"), fileName))
        return Fail("SetScreensaver", QStringLiteral("%1: [boot] SCRNSAVE.EXE cannot be written").arg(ini), reason);
    ScreensaverHosts::TResult selected;
    const QString program = ScreensaverProgramPath();
    if (program.isEmpty()) {
        // A missing program is worth reporting only where a host is installed that could have run
        // it; without one, the result stays empty.
        if (!ScreensaverHosts::Installed().isEmpty())
            selected.Problems.append(QStringLiteral("the screensaver program Quilme is not installed"));
    } else {
        QString problem;
        const QString command = ScreensaverHosts::HackCommand(program, &problem);
        if (command.isEmpty())
            selected.Problems.append(problem);
        else
            selected = ScreensaverHosts::Select(command);
    }
    for (const QString& problem : selected.Problems)
        qWarning().noquote() << "SetScreensaver:" << problem;
    if (hosts)
        *hosts = selected;
    // From the ini write onwards the answer is true and reason is cleared; host trouble reaches
    // the caller through hosts and the log.
    return Succeed(reason);
}

QString ScreensaverProgramPath()
{
    const QString folder = ReadInstallPath(QStringLiteral("Glimmora"));
    if (!folder.isEmpty()) {
        const QFileInfo beside(JoinPath(folder, QStringLiteral("Quilme")));
        // A file that is missing or not executable does not end the search; it falls through to
        // the lookup by HackName.
        if (beside.isFile() && beside.isExecutable())
            return beside.absoluteFilePath();
    }
    return DesktopTools::Find(QString::fromLatin1(ScreensaverHosts::HackName));
}

TWallpaperOutcome ApplyWallpaper(const QString& fileName, QString* reason)
{
    const Wallpaper::TResult result = Wallpaper::Set(fileName);
    QStringList problems = result.Problems;
    if (result.Stored && result.Applied) {
        Succeed(reason);
        return TWallpaperOutcome::Applied;
    }
    // Reached when the choice was stored but not applied. That is no failure if no desktop was
    // recognised or if fileName is empty. Unlike a full success, this outcome fills reason, so a
    // caller must go by the outcome and not by whether reason is empty.
    if (result.Stored && (result.Desktop == Wallpaper::TDesktop::Unknown || fileName.isEmpty())) {
        const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
        const QString why = QStringLiteral("the choice is stored, but no desktop whose background can be set is running "
                                           "(XDG_CURRENT_DESKTOP is \"%1\"; known: %2)")
                                .arg(desktop, Wallpaper::KnownDesktopNames());
        qInfo().noquote() << "SetWallpaper:" << why;
        if (reason)
            *reason = why;
        return TWallpaperOutcome::StoredOnly;
    }
    // Separates a desktop that refused from a choice that was not stored; in the latter case the
    // text consists of the problems Wallpaper::Set returned.
    if (result.Stored)
        problems << QStringLiteral("the choice is stored, but the desktop did not apply it");
    Fail("SetWallpaper", problems.join(QStringLiteral("; ")), reason);
    return TWallpaperOutcome::Failed;
}

QString WallpaperDesktopNames() { return Wallpaper::KnownDesktopNames(); }

bool SetWallpaper(const QString& fileName, QString* reason)
{
    const Wallpaper::TResult result = Wallpaper::Set(fileName);
    // True in the same cases in which ApplyWallpaper answers Applied or StoredOnly, so the two
    // conditions must be kept equal. Here a stored-only choice clears reason. Both routines call
    // Wallpaper::Set themselves, so a caller needs just one of them.
    const bool ok = result.Stored && (result.Desktop == Wallpaper::TDesktop::Unknown || result.Applied || fileName.isEmpty());
    if (result.Desktop == Wallpaper::TDesktop::Unknown)
        qInfo().noquote() << "SetWallpaper: no desktop recognised in XDG_CURRENT_DESKTOP; the choice is stored only";
    if (!ok)
        return Fail("SetWallpaper", result.Problems.join(QStringLiteral("; ")), reason);
    return Succeed(reason);
}

TDisplayMode GetDisplayMode(const QScreen* screen)
{
    return DisplayModes::Current(screen);
}

bool DisplayModeAvailable(int width, int height, int bitsPerPixel)
{
    const TDisplayMode wanted {width, height, bitsPerPixel};
    const QList<TDisplayMode> modes = DisplayModes::Modes();
    // The three numbers must match one listed mode together; a known size with another colour
    // depth is not enough.
    return modes.contains(wanted);
}

int SetDisplayMode(int width, int height, int bitsPerPixel)
{
    QString reason;
    const int answer = DisplayModes::Switch({width, height, bitsPerPixel}, &reason);
    // The reason for a failed switch goes to the log alone; the caller gets just the number.
    if (answer != 0)
        qWarning().noquote() << "SetDisplayMode:" << reason;
    return answer;
}

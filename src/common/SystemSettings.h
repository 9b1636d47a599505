#pragma once
// System settings routines: product keys under "SOFTWARE\Orvan Software\".
#include "common/Result.h"

#include <QString>

// The registry path of the product key KeyName ("SOFTWARE\Orvan Software\" + KeyName).
QString ProductKeyPath(const QString& keyName);
// The "Path" value of the product key; empty when the name is not valid or there is none.
QString ReadInstallPath(const QString& keyName);

// A product key name is one key below "SOFTWARE\Orvan Software\": not empty, without '/' or
// '\' and without control characters (line breaks). Any other name would land on another key,
// a parent even (an empty name, "/" or "\" is the key of every product).
bool IsValidProductKeyName(const QString& keyName);
// The same, saying why a name is not valid.
TResult CheckProductKeyName(const QString& keyName);

// False for a name that is not valid.
bool ProductKeyExists(const QString& keyName);
// Removes the key with everything below it; a name that is not valid (an empty one, too)
// does nothing.
void DeleteProductKey(const QString& keyName);
// Replaces the key in one step (a reader sees the old key or the new one, never a part):
// old values go, then "Version" = "1.6" and "Path" = InstallFolder.
// Fails (nothing written) when the name is not valid, or when the key cannot be written.
TResult WriteProductKey(const QString& keyName, const QString& installFolder);

// ---------------------------------------------------------------------------------------------
// The system's lists and settings. Routines that the suite calls "silent" never ask;
// they still answer whether everything worked, and Reason (when given) says what failed. Every
// failure is also written to the log.
#include "platform/DisplayModes.h"
#include "platform/ScreensaverHosts.h"

class QScreen;

enum TShortcutPlace { spDesktop = 0, spQuickLaunch = 1, spSendTo = 2, spProgramGroup = 3 };

// Name loses its extension; an empty result writes nothing (false). The product key is created
// when missing (an existing one stays as it is), then local machine
// "software\microsoft\windows\currentversion\uninstall\" + Name gets "DisplayName" = Name and
// "UninstallString" = JoinPath(Folder, "Uninstall") + " " + Name.
// Fails when the name is not one key or the registry cannot be written.
TResultOf<bool> WriteUninstallEntry(const QString& folder, const QString& name);
// Name loses its extension and its first "!", and is trimmed; the entry of what is left goes
// with everything below it. False when there was nothing to delete.
bool DeleteUninstallEntry(const QString& name);

// Classes root: Extension = ProgId, ProgId = Description, ProgId\DefaultIcon = "IconPath",
// ProgId\Shell\Open = "&Open", ProgId\Shell\Open\Command = "ProgramPath" "%1" (default values,
// in this order; nothing when the extension key cannot be created). The same association is
// mirrored to the desktop (a shared-mime-info type and the program's Desktop Entry); when
// Notify, the desktop's databases are brought up to date. Never throws.
bool RegisterFileType(const QString& extension, const QString& progId, const QString& description,
                      const QString& programPath, const QString& iconPath, bool notify, QString* reason = nullptr);
// ".SHW" / "SHW_auto_file" / the text "Reelvane file" for the player ExeFileName in Folder,
// its icon the program's name with ".png". Never throws.
bool RegisterSlideshowFileType(const QString& folder, const QString& exeFileName, QString* reason = nullptr);

// The folder a shortcut of Place goes to (the program group: Programs/Orvan software/Group);
// empty when the place has no folder.
QString ShortcutFolder(TShortcutPlace place, const QString& groupName);
// A Desktop Entry file for Target (named as Target with ".desktop" for its extension) in the
// folder of Place, its working folder the folder of Target; an older one of that name is
// replaced; the program group folder is created. Desktop shortcuts are executable.
// A program given MimeTypes is offered by the desktop to open files of those types (Exec with
// "%F", MimeType=).
bool CreateShortcut(const QString& target, TShortcutPlace place, const QString& groupName, QString* reason = nullptr,
                    const QStringList& mimeTypes = {});
// Removes the shortcut CreateShortcut made for Target ("!" at its end dropped first); for the
// program group the group folder of Target's name goes too, and "Orvan software" when it is
// then empty.
bool DeleteShortcut(const QString& target, TShortcutPlace place, QString* reason = nullptr);

// The current user's picture folder (shell folder "My Pictures", else the XDG PICTURES folder).
QString MyPicturesFolder();

// [boot] SCRNSAVE.EXE = FileName in <root>/Windows/System.Ini; then, where the desktop runs a
// screensaver host (XScreenSaver or its family), the suite's screensaver program becomes its
// chosen screensaver. Hosts (when given) says which hosts took it and why others did not; a
// host that failed does not make the answer false (System.Ini was written).
bool SetScreensaver(const QString& fileName, QString* reason = nullptr, ScreensaverHosts::TResult* hosts = nullptr);
// The suite's screensaver program: Quilme in the editor's installation folder (its product
// key), else the one on PATH (an installed package's); empty when there is none.
QString ScreensaverProgramPath();

// Stores FileName as the wallpaper (HKCU "Control Panel\Desktop" "Wallpaper") and applies it to
// the running desktop where one is recognised. True when stored and, on a recognised
// desktop, applied.
bool SetWallpaper(const QString& fileName, QString* reason = nullptr);

// The same, saying what became of it: the running desktop applied it; it is stored only (no
// desktop the suite can set is running: Reason names the ones it can); or it failed (Reason
// says why, and what was stored).
enum class TWallpaperOutcome { Applied, StoredOnly, Failed };
TWallpaperOutcome ApplyWallpaper(const QString& fileName, QString* reason = nullptr);
// The desktops whose background the suite sets, for a message.
QString WallpaperDesktopNames();

// Screen (the primary screen when null): size in pixels and bits per pixel.
TDisplayMode GetDisplayMode(const QScreen* screen);
bool DisplayModeAvailable(int width, int height, int bitsPerPixel);
// -1 when no listed mode matches (nothing else happens); otherwise 0 when switched, -1 when
// the switch failed.
int SetDisplayMode(int width, int height, int bitsPerPixel);


#pragma once
// The user's folders: the XDG user directories (as xdg-user-dir finds them) and the shell
// folder values of the suite's registry, which fall back to those directories.
#include <QString>

namespace UserDirs {

// The folder xdg-user-dir prints for Name ("DESKTOP", "PICTURES", ...): the last valid
// XDG_<Name>_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs (a value is "$HOME/..." or an
// absolute path in double quotes, '\' takes the next character literally); otherwise
// $HOME/Desktop for DESKTOP and $HOME for every other name.
QString XdgUserDir(const QString& name);

// The same lookup in the text of a user-dirs.dirs file; empty when no line sets Name.
QString ParseUserDirs(const QByteArray& text, const QString& name, const QString& home);

// Registry places of the user's shell folders.
inline constexpr const char* ShellFoldersKey = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* MapGroupsKey = "Software\\MicroSoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups";

// The current user's shell folder value Name ("Desktop", "SendTo", "Programs", "My Pictures")
// from the registry; when the registry has none: Desktop = the XDG DESKTOP folder,
// My Pictures = PICTURES, Programs = $XDG_DATA_HOME/applications, SendTo = <root>/SendTo.
// Empty for any other name without a registry value.
QString ShellFolder(const QString& name);

// The "QuickLaunch" value of the quick-launch key; <root>/QuickLaunch when the registry has none.
QString QuickLaunchFolder();

// $XDG_DATA_HOME, default $HOME/.local/share.
QString DataHome();

} // namespace UserDirs

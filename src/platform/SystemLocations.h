#pragma once
// The machine's fixed places, in one module. Everything lives under one root
// ($ORVAN_ROOT, default $XDG_CONFIG_HOME/orvan) so tests can redirect it.
#include <QString>

namespace SystemLocations {

QString Root();
QString WindowsDir();              // <root>/Windows
QString RegistryDir();             // <root>/registry
// The suite's temporary folder, the user's own: $XDG_RUNTIME_DIR/orvan when that variable
// names a folder, else $XDG_CACHE_HOME/orvan/tmp (~/.cache/orvan/tmp). Created owner-only
// (0700) and made so when wider. Empty when it is a link, not a folder or not the user's
// (then Error, when given, says why): its fixed names must never lie where another user
// could plant them first, as in the shared /tmp.
QString TempDir();
QString TempDir(QString* error);
QString UninstallTempDir();        // <temp>/OrvanUninstall, empty when <temp> is refused
QString TempBitmapFile();          // <temp>/temp.bmp, empty when <temp> is refused
QString DefaultInstallDir(const QString& product);
QString SendToDir();               // <root>/SendTo
QString QuickLaunchDir();          // <root>/QuickLaunch

// Looks up Name in Folder: an exact match wins, otherwise the first entry whose
// name matches ignoring case. Returns Folder/Name with the spelling found, or
// Folder/Name unchanged when nothing matches (so new files get the given spelling).
QString ResolveCase(const QString& folder, const QString& name);

// ResolveCase applied to every component below an existing prefix of Path.
QString ResolveCasePath(const QString& path);

} // namespace SystemLocations

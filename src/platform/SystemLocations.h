#pragma once
// The machine's fixed places, in one module. Everything lives under one root
// ($ORVAN_ROOT, default $XDG_CONFIG_HOME/orvan) so tests can redirect it.
#include <QString>

namespace SystemLocations {

QString Root();
QString WindowsDir();              // <root>/Windows
QString RegistryDir();             // <root>/registry
QString TempDir();                 // QDir::tempPath()
QString UninstallTempDir();        // <temp>/OrvanUninstall
QString TempBitmapFile();          // <temp>/temp.bmp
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

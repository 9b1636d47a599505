#pragma once
// The settings file Uninstall.ini that every product's folder holds beside its uninstaller,
// brought by the medium: every section and key of it, each once. No other unit names a section
// or key of this file. Nothing is cached; setters answer whether the file was written.
#include <QString>

namespace UninstallSettings {

inline constexpr char FileName[] = "Uninstall.ini";
// <Folder>/Uninstall.ini (an existing file of any spelling is used).
QString FileIn(const QString& folder);

// [Uninstall] Program of the file Ini: the product's program, as its file in the product's
// folder is named (older installations add an extension); blanks around it dropped, empty when
// missing.
QString Program(const QString& ini);
bool SetProgram(const QString& ini, const QString& program);

} // namespace UninstallSettings

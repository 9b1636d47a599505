/*
 * Finds the uninstaller's settings file in a folder and reads or writes the program name kept
 * there; the callers pass the path that FileIn gives to the other two functions.
 */
#include "common/UninstallSettings.h"
#include "common/IniFile.h"
#include "platform/SystemLocations.h"

namespace UninstallSettings {

namespace {
    // The section and key, as they are written.
    constexpr char UninstallSection[] = "Uninstall";
    constexpr char ProgramKey[] = "Program";
} // namespace

QString FileIn(const QString& folder)
{
    return SystemLocations::ResolveCase(folder, QString::fromLatin1(FileName));
}

QString Program(const QString& ini)
{
    // Blanks are dropped on reading; SetProgram hands its text on unchanged.
    return ReadIniValue(ini, UninstallSection, ProgramKey).trimmed();
}

bool SetProgram(const QString& ini, const QString& program)
{
    return WriteIniValue(ini, UninstallSection, ProgramKey, program);
}

} // namespace UninstallSettings

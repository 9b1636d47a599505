#pragma once
// The editor's start-up file startup.ini in the program folder, which the installation brings:
// every section and key of it, each once, typed and with its default. No other unit names a
// section or key of this file. Nothing is cached; setters answer whether the file was written.
#include <QString>

namespace StartupSettings {

QString FileName(); // ProgramDir/startup.ini (an existing file of any spelling is used)

// [splash] logo: the picture the splash window shows; empty (no splash) when missing.
QString SplashLogo();
bool SetSplashLogo(const QString& picture);
// [splash] displaytime: how long the splash stays, in milliseconds; 0 (until the program
// ends) when missing or not a number.
int SplashDisplayTime();
bool SetSplashDisplayTime(int milliseconds);

} // namespace StartupSettings

#pragma once
// The program's start-up globals and identity.
#include <QString>

// Start-up globals, set once before any window is created. A program with windows then calls
// InstallDialogPlacement() (widgets/DialogPlacement.h).
extern QString ProgramDir;
extern unsigned ProductKind;
extern QString AppName;
void SetStartupGlobals(unsigned productKind, const QString& appName);
void ClearStartupGlobals();

// Program identity
QString ExeBaseName();
QString ExeBaseNameOf(const QString& executablePath);

// Opens Target (a file, folder or address) with the desktop's program for it; a failure is
// written to the log.
void RunProgram(const QString& target);

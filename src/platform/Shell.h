#pragma once
// The shell's "open" verb and process starting. Always an argument list, never a shell string.
#include <QString>
#include <QStringList>

namespace Shell {

// Opens Target the way the desktop would: a program (an ELF executable) starts directly, a
// document whose extension the suite's registry maps to a program starts that program with
// the file as one argument, anything else (a script or document with the exec bit, too) goes
// to xdg-open. A start that fails falls back to the next way. WorkDir empty = inherit.
// Returns whether a process could be started.
bool OpenTarget(const QString& target, const QString& workDir = QString());

// Starts Program with Arguments detached. Returns whether it started.
bool StartDetached(const QString& program, const QStringList& arguments, const QString& workDir = QString());

// Splits a registry command line ("/path/prog" "%1" -x) into program and arguments,
// replacing %1 with File. Quoted parts may contain spaces; nothing is interpreted by a shell.
QStringList SplitCommand(const QString& command, const QString& file);

} // namespace Shell

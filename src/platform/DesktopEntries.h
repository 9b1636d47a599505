#pragma once
// freedesktop Desktop Entry files: the suite's shortcuts and the player's entry for its file
// type. Values are escaped by the Desktop Entry rules, so no name or path can add a line, a
// key or an argument to the file.
#include <QString>
#include <QStringList>

namespace DesktopEntries {

// A value of type string: '\' -> "\\", line feed -> "\n", carriage return -> "\r",
// tab -> "\t", a leading space -> "\s".
QString EscapeValue(const QString& value);

// One argument of an Exec line, before the string escaping of the whole value: always in
// double quotes, with '"', '`', '$' and '\' preceded by '\', and '%' written as "%%".
QString QuoteExecArgument(const QString& argument);

// The escaped Exec value for Arguments (the program first), each quoted, followed by the
// field codes (e.g. "%f") when given. A program whose path holds a '%' is started through
// /usr/bin/env: the desktop would look for it under its name with "%%" and refuse the entry.
QString ExecValue(const QStringList& arguments, const QString& fieldCodes = QString());

// True when Text holds a control character other than tab, line feed and carriage return,
// which no Desktop Entry value can carry.
bool HasUnwritableCharacter(const QString& text);

// Whether Path is a program the kernel runs itself (an ELF executable). The exec bit alone
// says nothing: every file on a FAT, NTFS or CIFS mount carries it, and a document with a
// "#!" line must be opened, never run.
bool IsProgram(const QString& path);

// The text of a shortcut to Target: a program (IsProgram) gets
// Type=Application with Exec= the quoted program and Path= WorkDir; anything else a
// Type=Link to its file: URL. Name is shown by the desktop. Icon is left out when empty.
QString ShortcutText(const QString& name, const QString& target, const QString& workDir, const QString& icon);

// Writes Text to Path (beside it first, then renamed over an older file) with mode 0644, or
// 0755 when Executable (desktop launchers). False with the reason in Error on failure.
bool WriteEntry(const QString& path, const QString& text, bool executable, QString* error = nullptr);

} // namespace DesktopEntries

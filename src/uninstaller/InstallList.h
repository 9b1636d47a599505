#pragma once
// The list an installation keeps of what the installer put into it, so the uninstaller removes
// exactly that and leaves everything else in the folder (the user's own files) where it is.
//
// "Uninstall.lst" in the product's folder: UTF-8 text, one path a line, relative to that
// folder with "/" between its levels; a folder the installation made ends with "/". Lines that
// are empty or start with "#" say nothing. The installer writes it beside its name and renames
// it in; the uninstaller removes it last.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Uninstall {

inline const QString InstallListName = QStringLiteral("Uninstall.lst");

// Whether Entry names something inside the folder and nothing outside it: not empty, not
// absolute, no empty, "." or ".." level, no NUL, carriage return or line break. One trailing
// "/" (a folder) is allowed.
bool IsPlainRelativePath(const QString& entry);

// The list's text: a heading, then Entries sorted and each once.
QByteArray InstallListText(const QStringList& entries);
// The entries of a list's text that are plain relative paths (IsPlainRelativePath), in order,
// each once; Refused counts the lines that were not.
QStringList ParseInstallList(const QByteArray& text, int* refused = nullptr);

// The list in the folder open at FolderFd: none when there is no regular file of that name (a
// link is no list), it cannot be read or it is larger than any list the installer writes.
std::optional<QStringList> ReadInstallListAt(int folderFd);
// The same for the folder Folder (itself not followed when it is a link).
std::optional<QStringList> ReadInstallList(const QString& folder);

// Writes the list of Entries into Folder: a new file beside it, renamed over an older list (a
// link of that name is replaced, never written through). False, with the reason in Error,
// when it cannot be written; an older list then stays as it was.
bool WriteInstallList(const QString& folder, const QStringList& entries, QString* error = nullptr);

} // namespace Uninstall

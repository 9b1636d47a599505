#pragma once
// A file type of the suite mirrored to the desktop: a shared-mime-info type for its extension
// under $XDG_DATA_HOME/mime/packages, the program's Desktop Entry under
// $XDG_DATA_HOME/applications naming that type, and the desktop's databases brought up to date.
#include <QString>
#include <QStringList>

namespace MimeTypes {

// "application/x-orvan-" + the extension in lower case without its dot (".SHW" ->
// "application/x-orvan-shw"); empty when the extension is empty or holds anything but
// letters, digits, '_', '-' and '+' (it would not make a valid type name or glob).
QString MimeTypeForExtension(const QString& extension);

// $XDG_DATA_HOME/mime/packages/orvan-<ext>.xml
QString PackageFile(const QString& extension);
// The shared-mime-info text: the type, Comment and the glob "*" + Extension (globs compare
// without case, so "*.SHW" also matches "x.shw").
QString PackageText(const QString& extension, const QString& comment);

// $XDG_DATA_HOME/applications/orvan-<program file name>.desktop (characters other than
// letters, digits, '_', '-' and '.' become '_').
QString ProgramEntryFile(const QString& programPath);
// The program's entry: opens the files of MimeTypes ("prog" %f), hidden from menus (the
// suite's menu entries are its shortcuts).
QString ProgramEntryText(const QString& programPath, const QString& comment, const QString& icon,
                         const QStringList& mimeTypes);

// The MimeType list of an existing entry file (empty when there is none).
QStringList EntryMimeTypes(const QString& entryFile);

struct TResult {
    bool Ok = true;         // everything that was tried succeeded
    QStringList Problems;   // what failed, one reason each
    QStringList Notes;      // what was skipped (a tool that is not installed)
};

// Writes the type and the program's entry (keeping the types it already opens); when
// UpdateDatabases, runs update-mime-database, update-desktop-database and
// "xdg-mime default" where they are installed.
TResult Register(const QString& extension, const QString& description, const QString& programPath,
                 const QString& iconPath, bool updateDatabases);

// Runs update-desktop-database on $XDG_DATA_HOME/applications where it is installed, so the
// MIME types of the entries there are offered at once.
TResult UpdateApplicationDatabase();

} // namespace MimeTypes

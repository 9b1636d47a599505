#pragma once
// The photo formats the suite opens, by file name: one list for the open dialog's filter, the
// files a drop hands over, and the types the desktop entries offer to open. A format joins
// here when the decode path (Codecs) reads it: the extensions are PhotoExtensions (SysOrvan).
#include <QString>
#include <QStringList>

class QMimeData;

namespace PhotoFormats {

// The extensions of the photo files the suite opens, lower case without the dot ("jpg", ...).
QStringList OpenableExtensions();
// The MIME types of those formats ("image/jpeg", ...), as a desktop entry's MimeType lists them.
QStringList OpenableMimeTypes();
// Whether FileName ends with one of those extensions, in any letter case.
bool IsOpenableName(const QString& fileName);
// The open dialog's filter patterns: every extension in lower and in upper case ("*.jpg *.JPG ...").
QString OpenablePatterns();
// The photos a drag carries: the regular local files (file:// URLs of a file manager's or a
// browser's URL list) whose names are of those formats, each once; remote URLs, folders,
// missing and other files are left out.
QStringList LocalPhotoFiles(const QMimeData* data);

} // namespace PhotoFormats

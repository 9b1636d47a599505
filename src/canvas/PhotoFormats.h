#pragma once
// The photo formats the suite opens, by file name: one list for the open dialog's filter, the
// files a drop hands over, and the types the desktop entries offer to open. A format joins
// here when the decode path (Codecs) reads it.
#include <QString>
#include <QStringList>

namespace PhotoFormats {

// The extensions of the photo files the suite opens, lower case without the dot ("jpg", ...).
QStringList OpenableExtensions();
// The MIME types of those formats ("image/jpeg", ...), as a desktop entry's MimeType lists them.
QStringList OpenableMimeTypes();
// Whether FileName ends with one of those extensions, in any letter case.
bool IsOpenableName(const QString& fileName);
// The open dialog's filter patterns: every extension in lower and in upper case ("*.jpg *.JPG ...").
QString OpenablePatterns();

} // namespace PhotoFormats

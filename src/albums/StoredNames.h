#pragma once
// Names inside the suite's binary files (album index, slideshow container). Files made on the
// original single-byte code page hold Windows-1252; names that code page cannot carry are
// stored as UTF-8. Lengths count bytes.
#include <QByteArray>
#include <QString>

// UTF-8 when Bytes are valid UTF-8, otherwise Windows-1252.
QString DecodeStoredName(const QByteArray& bytes);

// At most MaxBytes bytes, never cut inside a character. Windows-1252 when every kept character
// has a code there and the result cannot be mistaken for UTF-8 on reading; otherwise UTF-8.
QByteArray EncodeStoredName(const QString& name, int maxBytes);

// Name reduced to a plain file name that can be joined to a folder: the part after the last
// '/' or '\', without control characters; empty when nothing usable is left ("", ".", "..").
QString PlainFileName(const QString& name);

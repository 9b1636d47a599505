#pragma once
// The Qt side of TAtomicFile (AtomicFile.h): every file of the suite is written through it.
#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QString>

namespace AtomicWrite {

// The file name as the system spells it.
std::string NativePath(const QString& path);
// "Path: what went wrong" for a failed writer (the path as the caller named it).
QString ErrorText(const QString& path, const TAtomicFile& file);

} // namespace AtomicWrite

// Replaces (or creates) Path with exactly Bytes: every byte written and flushed to the disk
// before the name changes; on any failure the old file stays as it was, nothing else is left,
// the answer is false and Error (when given) says why.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
    const TAtomicFile::TOptions& options = {});

// Replaces (or creates) Target with a copy of Source's bytes, read and written in blocks (a
// large file is never held whole), with the same promises as WriteFileAtomically. The copy
// takes Options' mode (by default a replacement keeps the old file's mode). Error says which
// file failed and why.
bool CopyFileAtomically(const QString& source, const QString& target, QString* error = nullptr,
    const TAtomicFile::TOptions& options = {});

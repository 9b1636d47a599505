#include "platform/AtomicWrite.h"

#include <QFile>

namespace AtomicWrite {

std::string NativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString ErrorText(const QString& path, const TAtomicFile& file)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(file.ErrorText().c_str()));
}

} // namespace AtomicWrite

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
    const TAtomicFile::TOptions& options)
{
    TAtomicFile file(AtomicWrite::NativePath(path), options);
    if (file.Open() && file.Write(bytes.constData(), size_t(bytes.size())) && file.Commit())
        return true;
    if (error)
        *error = AtomicWrite::ErrorText(path, file);
    return false;
}

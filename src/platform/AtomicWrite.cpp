/*
 * Carries Qt strings and byte arrays into TAtomicFile, whose calls run in the order Open, Write,
 * Commit. A whole buffer goes through in one write, a copy in blocks read from a plain descriptor.
 * An early return leaves the writer uncommitted, so its destructor discards the new file. Failures
 * become one line of text that starts with the path as the caller gave it.
 */
#include "platform/AtomicWrite.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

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

namespace {

QString SystemText(int error)
{
    char buffer[256];
    // The GNU strerror_r returns its text, which may not be the buffer.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
    const TAtomicFile::TOptions& options)
{
    TAtomicFile file(AtomicWrite::NativePath(path), options);
    // The first call that fails skips the rest, and the writer keeps its error for the text below.
    if (file.Open() && file.Write(bytes.constData(), size_t(bytes.size())) && file.Commit())
        return true;
    if (error)
        *error = AtomicWrite::ErrorText(path, file);
    return false;
}

bool CopyFileAtomically(const QString& source, const QString& target, QString* error,
    const TAtomicFile::TOptions& options)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const int in = ::open(AtomicWrite::NativePath(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failed(QStringLiteral("%1: %2").arg(source, SystemText(errno)));
    TAtomicFile out(AtomicWrite::NativePath(target), options);
    if (!out.Open()) {
        ::close(in);
        return failed(AtomicWrite::ErrorText(target, out));
    }
    std::vector<char> block(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, block.data(), block.size());
        // A signal interrupted the read before any byte arrived, so nothing is lost by repeating
        // it.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved first, because close may change errno.
            const int readError = errno;
            ::close(in);
            return failed(QStringLiteral("%1: %2").arg(source, SystemText(readError)));
        }
        // Zero bytes mean the end of the source; an empty source still reaches Commit and gives an
        // empty target.
        if (got == 0)
            break;
        if (!out.Write(block.data(), size_t(got))) {
            ::close(in);
            return failed(AtomicWrite::ErrorText(target, out));
        }
        out.Written(out.Size());
    }
    ::close(in);
    if (!out.Commit())
        return failed(AtomicWrite::ErrorText(target, out));
    return true;
}

/*
 * Writes and reads back the list of paths an installation owns, applying the same path test in
 * both directions. Writing filters the entries, builds sorted text and hands it to an atomic
 * replace. Reading goes through a folder descriptor, limits the size and parses line by line. A
 * list that cannot be read comes back as nullopt, which callers can tell from one that is present
 * but empty.
 */
#include "uninstaller/InstallList.h"

#include "platform/AtomicWrite.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Uninstall {

namespace {

// Far above any installation's list; a larger file is no list the installer wrote.
constexpr qint64 MaxListBytes = 4 << 20;

QByteArray Heading()
{
    return QByteArrayLiteral("# What the installer put into this folder, relative to it (a folder ends with \"/\").\n"
                             "# Uninstall removes these and what the programs made here, nothing else.\n");
}

} // namespace

bool IsPlainRelativePath(const QString& entry)
{
    if (entry.isEmpty() || entry.startsWith(u'/'))
        return false;
    for (const QChar c : entry)
        if (c == QChar(0) || c == u'\n' || c == u'\r')
            return false;
    // Only one slash is dropped: "docs/" passes as "docs", while "docs//" leaves an empty last
    // level and is refused below.
    QString path = entry;
    if (path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return false;
    // Whole levels are compared, so "a/../b" is refused but "a/..b" passes.
    for (const QString& level : path.split(u'/')) {
        if (level.isEmpty() || level == QLatin1String(".") || level == QLatin1String(".."))
            return false;
    }
    return true;
}

QByteArray InstallListText(const QStringList& entries)
{
    QStringList sorted = entries;
    sorted.removeDuplicates();
    // Makes the text independent of the order in which the entries arrive.
    sorted.sort();
    QByteArray text = Heading();
    for (const QString& entry : sorted) {
        text += entry.toUtf8();
        text += '\n';
    }
    return text;
}

QStringList ParseInstallList(const QByteArray& text, int* refused)
{
    QStringList entries;
    QSet<QString> seen;
    int bad = 0;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QString entry = QString::fromUtf8(line);
        // Undecodable bytes become replacement characters, so encoding the entry again does not
        // give back the line.
        if (!IsPlainRelativePath(entry) || entry.toUtf8() != line) {
            ++bad; // also a line that is not UTF-8: it would name another file than it says
            continue;
        }
        if (!seen.contains(entry)) {
            seen.insert(entry);
            entries << entry;
        }
    }
    if (refused)
        *refused = bad;
    return entries;
}

std::optional<QStringList> ReadInstallListAt(int folderFd)
{
    const QByteArray name = QFile::encodeName(InstallListName);
    // O_NONBLOCK keeps the open from waiting on a FIFO of this name; fstat then rejects it.
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxListBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray text;
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        // The size is checked again because the file may grow after fstat. A read error discards
        // what was gathered, so a partial list is not taken for a whole one.
        if (got < 0 || text.size() + got > MaxListBytes) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        text.append(block, got);
    }
    ::close(fd);
    return ParseInstallList(text);
}

std::optional<QStringList> ReadInstallList(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QStringList> list = ReadInstallListAt(fd);
    ::close(fd);
    return list;
}

bool WriteInstallList(const QString& folder, const QStringList& entries, QString* error)
{
    QStringList plain;
    // Unfit entries are dropped silently; the result tells only whether the write succeeded.
    for (const QString& entry : entries)
        if (IsPlainRelativePath(entry))
            plain << entry;
    const QString target = folder + u'/' + InstallListName;
    // Whatever holds the list's name (a link too) is replaced, never written through.
    return WriteFileAtomically(target, InstallListText(plain), error, {.Mode = 0644, .ThroughLink = false});
}

} // namespace Uninstall

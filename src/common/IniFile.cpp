// Classic INI access: section and key names compared without case, one enclosing pair of
// double quotes removed on read, file/section/key created on write, every other line kept,
// the file replaced atomically so a failed write leaves the old one. A value (or name) the
// format cannot hold, a line break above all, is refused: it would change the file's structure.
// A write reads, changes and replaces the file under a lock, so several programs writing one
// file keep each other's keys.
#include "common/IniFile.h"
#include "platform/AtomicWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QStringList ReadLines(const QString& fileName, bool* ok = nullptr)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = !f.exists();
        return {};
    }
    if (ok)
        *ok = true;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.remove('\r');
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IsSectionLine(const QString& trimmed, QString* name = nullptr)
{
    if (!trimmed.startsWith('['))
        return false;
    const int close = trimmed.indexOf(']');
    if (close < 0)
        return false;
    if (name)
        *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

bool KeyOfLine(const QString& line, QString& key, QString& value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';'))
        return false;
    const int eq = line.indexOf('=');
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return true;
}

bool HoldsLineBreak(const QString& text)
{
    return text.contains('\n') || text.contains('\r');
}

// Whether the entry can be written without changing the file's structure: the classic format
// has no escapes, so a line break (or a NUL, which it cannot hold either) in a value would
// end the line and start new keys or sections; a key with '=' or that reads as a comment or
// a section, or a section name with ']', would read back as something else.
bool WritableEntry(const QString& section, const QString& key, const QString& value)
{
    if (HoldsLineBreak(value) || value.contains(QChar(0)))
        return false;
    if (HoldsLineBreak(section) || section.contains(']'))
        return false;
    const QString k = key.trimmed();
    if (HoldsLineBreak(key) || key.contains('=') || k.startsWith(';') || IsSectionLine(k))
        return false;
    return true;
}

// Holds flock() on the INI file's folder while a write reads, changes and replaces the file.
// The folder, not the file: the file is replaced by a new one on every write (a lock on the
// old one would not hold off a writer that opens the new one), and a lock file beside it would
// be a stray file in the program's folder.
class TIniWriteLock {
public:
    explicit TIniWriteLock(const QString& fileName)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
        FFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FFd >= 0) {
            while (::flock(FFd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~TIniWriteLock()
    {
        if (FFd >= 0)
            ::close(FFd); // releases the lock
    }
    TIniWriteLock(const TIniWriteLock&) = delete;
    TIniWriteLock& operator=(const TIniWriteLock&) = delete;

private:
    int FFd = -1;
};

} // namespace

QString ReadIniValue(const QString& fileName, const QString& section, const QString& key)
{
    const QStringList lines = ReadLines(fileName);
    bool inSection = false;
    for (const QString& line : lines) {
        QString name;
        if (IsSectionLine(line.trimmed(), &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        QString k, v;
        if (KeyOfLine(line, k, v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

bool WriteIniValue(const QString& fileName, const QString& section, const QString& key, const QString& value)
{
    // Refused as a whole: the old value stays.
    if (!WritableEntry(section, key, value))
        return false;
    const TIniWriteLock lock(fileName);
    bool readable = true;
    QStringList lines = ReadLines(fileName, &readable);
    if (!readable)
        return false;
    const QString entry = key + "=" + value;
    int sectionLine = -1, lastKeyLine = -1;
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (IsSectionLine(lines[i].trimmed(), &name)) {
            if (inSection)
                break;
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                sectionLine = i;
                lastKeyLine = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        QString k, v;
        if (KeyOfLine(lines[i], k, v)) {
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = entry;
                sectionLine = -2; // done
                break;
            }
            lastKeyLine = i;
        }
    }
    if (sectionLine == -1) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << "[" + section + "]" << entry;
    } else if (sectionLine >= 0) {
        lines.insert(lastKeyLine + 1, entry);
    }
    return WriteFileAtomically(fileName, (lines.join('\n') + '\n').toUtf8());
}

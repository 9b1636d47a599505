#include "platform/Registry.h"
#include "platform/AtomicWrite.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>

#include <cctype>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace {

struct TRegValue {
    QString Name; // empty = default value
    QString Data;
};

struct TRegKey {
    QString Path;
    std::vector<TRegValue> Values;
};

using THiveData = std::vector<TRegKey>;

QString NormalKey(QString key)
{
    key.replace('/', '\\');
    while (key.startsWith('\\'))
        key.remove(0, 1);
    while (key.endsWith('\\'))
        key.chop(1);
    return key;
}

// A key path as a caller names it: components separated by '\\' ('/' counts as one too),
// none of them empty (a leading, trailing or doubled separator would land on another key, a
// parent even) and none holding a control character (the hive names keys on one line).
// The empty path is the hive's root: it can be read and listed, never written or deleted.
bool ValidKeyPath(const QString& key, bool rootAllowed)
{
    if (key.isEmpty())
        return rootAllowed;
    QString path = key;
    path.replace('/', '\\');
    for (const QString& part : path.split('\\')) {
        if (part.isEmpty())
            return false;
        for (QChar c : part)
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                return false;
    }
    return true;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool IsBelow(const QString& path, const QString& key)
{
    return path.size() > key.size() && path.at(key.size()) == '\\' &&
           SameName(path.left(key.size()), key);
}

// Values and value names are quoted; what the one-line text form cannot hold is escaped the
// way other text registries on Linux do: \\ and \" as always, \n and \r for line breaks,
// \xHHHH for any other control character and for a UTF-16 half that UTF-8 cannot carry.
// A hive written before these escapes existed never holds them (a backslash was always
// doubled), so it reads as before.
QString Escape(const QString& s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const bool pairedSurrogate = (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ||
                                     (c.isLowSurrogate() && i > 0 && s.at(i - 1).isHighSurrogate());
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += QStringLiteral("\\n");
        } else if (c == '\r') {
            out += QStringLiteral("\\r");
        } else if ((c.unicode() < 0x20 && c != '\t') || c.unicode() == 0x7F || (c.isSurrogate() && !pairedSurrogate)) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 4, 16, QChar('0'));
        } else {
            out += c;
        }
    }
    return out;
}

// Reads one quoted string starting at pos (which points at the opening quote).
// Returns false for a malformed string; pos ends after the closing quote.
bool ReadQuoted(const QString& line, int& pos, QString& out)
{
    if (pos >= line.size() || line.at(pos) != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const QChar c = line.at(pos++);
        if (c == '\\') {
            if (pos >= line.size())
                return false;
            const QChar e = line.at(pos++);
            bool hex = e == 'x' && pos + 4 <= line.size();
            for (int k = 0; hex && k < 4; ++k)
                hex = isxdigit(line.at(pos + k).toLatin1()) != 0;
            const ushort code = hex ? line.mid(pos, 4).toUShort(nullptr, 16) : 0;
            if (e == 'n') {
                out += '\n';
            } else if (e == 'r') {
                out += '\r';
            } else if (hex) {
                out += QChar(code);
                pos += 4;
            } else {
                out += e; // \\, \" and anything unknown stand for the character itself
            }
        } else if (c == '"') {
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

THiveData Parse(const QByteArray& bytes)
{
    THiveData data;
    TRegKey* current = nullptr;
    const QStringList lines = QString::fromUtf8(bytes).split('\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString path = NormalKey(line.mid(1, line.size() - 2));
            current = nullptr;
            // A key no call could name (an empty part, a control character) is damage: skipped
            // with its values, like any other line that does not parse.
            if (!ValidKeyPath(path, false))
                continue;
            for (auto& k : data)
                if (SameName(k.Path, path))
                    current = &k;
            if (!current) {
                data.push_back({path, {}});
                current = &data.back();
            }
            continue;
        }
        if (!current)
            continue; // a value outside any key: damaged, ignored
        QString name;
        int pos = 0;
        if (line.startsWith('@')) {
            pos = 1;
        } else if (!ReadQuoted(line, pos, name)) {
            continue;
        }
        if (pos >= line.size() || line.at(pos) != '=')
            continue;
        ++pos;
        QString value;
        if (!ReadQuoted(line, pos, value))
            continue;
        bool replaced = false;
        for (auto& v : current->Values)
            if (SameName(v.Name, name)) {
                v.Data = value;
                replaced = true;
            }
        if (!replaced)
            current->Values.push_back({name, value});
    }
    return data;
}

QByteArray Serialize(const THiveData& data)
{
    QString out = QStringLiteral("REGEDIT4\n");
    for (const auto& key : data) {
        out += "\n[" + key.Path + "]\n";
        for (const auto& v : key.Values) {
            out += v.Name.isEmpty() ? QStringLiteral("@") : '"' + Escape(v.Name) + '"';
            out += "=\"" + Escape(v.Data) + "\"\n";
        }
    }
    return out.toUtf8();
}

// Holds flock() on the hive's lock file for the lifetime of the object.
class THiveLock {
public:
    THiveLock(const QString& hiveFile, bool exclusive)
    {
        QDir().mkpath(QFileInfo(hiveFile).absolutePath());
        const QByteArray lockName = QFile::encodeName(hiveFile + ".lock");
        FFd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (FFd >= 0) {
            while (::flock(FFd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
            }
        }
    }
    ~THiveLock()
    {
        if (FFd >= 0)
            ::close(FFd); // releases the lock
    }
    THiveLock(const THiveLock&) = delete;
    THiveLock& operator=(const THiveLock&) = delete;

private:
    int FFd = -1;
};

THiveData Load(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Parse(f.readAll());
}

bool Store(const QString& file, const THiveData& data)
{
    return WriteFileAtomically(file, Serialize(data));
}

template <typename Fn>
auto WithHive(THive hive, bool write, Fn fn)
{
    const QString file = Registry::HiveFile(hive);
    THiveLock lock(file, write);
    THiveData data = Load(file);
    return fn(data, file);
}

TRegKey* FindKey(THiveData& data, const QString& key)
{
    const QString path = NormalKey(key);
    for (auto& k : data)
        if (SameName(k.Path, path))
            return &k;
    return nullptr;
}

TRegKey& EnsureKey(THiveData& data, const QString& key)
{
    const QString path = NormalKey(key);
    // Parents exist implicitly: a key is present when it or any key below it is listed.
    if (TRegKey* k = FindKey(data, path))
        return *k;
    data.push_back({path, {}});
    return data.back();
}

void SetValue(TRegKey& key, const QString& name, const QString& value)
{
    for (auto& v : key.Values)
        if (SameName(v.Name, name)) {
            v.Data = value;
            return;
        }
    key.Values.push_back({name, value});
}

// Takes the key and everything below it; a parent only implied by the key stays listed.
void RemoveKeyTree(THiveData& data, const QString& path)
{
    std::erase_if(data, [&](const TRegKey& k) { return SameName(k.Path, path) || IsBelow(k.Path, path); });
    const int cut = path.lastIndexOf('\\');
    bool parentListed = cut <= 0;
    for (const auto& k : data)
        parentListed = parentListed || SameName(k.Path, path.left(cut)) || IsBelow(k.Path, path.left(cut));
    if (!parentListed)
        data.push_back({path.left(cut), {}});
}

bool KeyPresent(const THiveData& data, const QString& key)
{
    const QString path = NormalKey(key);
    if (path.isEmpty())
        return true;
    for (const auto& k : data)
        if (SameName(k.Path, path) || IsBelow(k.Path, path))
            return true;
    return false;
}

} // namespace

namespace Registry {

QString HiveFile(THive hive)
{
    const char* name = "HKEY_LOCAL_MACHINE.reg";
    if (hive == THive::CurrentUser)
        name = "HKEY_CURRENT_USER.reg";
    else if (hive == THive::ClassesRoot)
        name = "HKEY_CLASSES_ROOT.reg";
    return SystemLocations::RegistryDir() + "/" + name;
}

std::optional<QString> ReadString(THive hive, const QString& key, const QString& name)
{
    if (!ValidKeyPath(key, true))
        return std::nullopt;
    return WithHive(hive, false, [&](THiveData& data, const QString&) -> std::optional<QString> {
        if (TRegKey* k = FindKey(data, key))
            for (const auto& v : k->Values)
                if (SameName(v.Name, name))
                    return v.Data;
        return std::nullopt;
    });
}

bool KeyExists(THive hive, const QString& key)
{
    if (!ValidKeyPath(key, true))
        return false;
    return WithHive(hive, false, [&](THiveData& data, const QString&) { return KeyPresent(data, key); });
}

QStringList SubKeyNames(THive hive, const QString& key)
{
    if (!ValidKeyPath(key, true))
        return {};
    return WithHive(hive, false, [&](THiveData& data, const QString&) {
        const QString path = NormalKey(key);
        QStringList names;
        for (const auto& k : data) {
            QString rest;
            if (path.isEmpty())
                rest = k.Path;
            else if (IsBelow(k.Path, path))
                rest = k.Path.mid(path.size() + 1);
            else
                continue;
            const QString child = rest.section('\\', 0, 0);
            bool seen = false;
            for (const auto& n : names)
                seen = seen || SameName(n, child);
            if (!seen)
                names << child;
        }
        return names;
    });
}

QStringList ValueNames(THive hive, const QString& key)
{
    if (!ValidKeyPath(key, true))
        return {};
    return WithHive(hive, false, [&](THiveData& data, const QString&) {
        QStringList names;
        if (TRegKey* k = FindKey(data, key))
            for (const auto& v : k->Values)
                names << v.Name;
        return names;
    });
}

bool IsValidKeyPath(const QString& key) { return ValidKeyPath(key, false); }

bool CreateKey(THive hive, const QString& key)
{
    if (!ValidKeyPath(key, false))
        return false;
    return WithHive(hive, true, [&](THiveData& data, const QString& file) {
        if (KeyPresent(data, key))
            return true;
        EnsureKey(data, key);
        return Store(file, data);
    });
}

bool WriteString(THive hive, const QString& key, const QString& name, const QString& value)
{
    if (!ValidKeyPath(key, false))
        return false;
    return WithHive(hive, true, [&](THiveData& data, const QString& file) {
        SetValue(EnsureKey(data, key), name, value);
        return Store(file, data);
    });
}

bool DeleteKey(THive hive, const QString& key)
{
    if (!ValidKeyPath(key, false))
        return false;
    return WithHive(hive, true, [&](THiveData& data, const QString& file) {
        const QString path = NormalKey(key);
        if (!KeyPresent(data, path))
            return false;
        RemoveKeyTree(data, path);
        return Store(file, data);
    });
}

bool ReplaceKey(THive hive, const QString& key, const QList<QPair<QString, QString>>& values)
{
    if (!ValidKeyPath(key, false))
        return false;
    return WithHive(hive, true, [&](THiveData& data, const QString& file) {
        const QString path = NormalKey(key);
        if (KeyPresent(data, path))
            RemoveKeyTree(data, path);
        TRegKey& k = EnsureKey(data, path);
        for (const auto& [name, value] : values)
            SetValue(k, name, value);
        return Store(file, data);
    });
}

bool DeleteValue(THive hive, const QString& key, const QString& name)
{
    if (!ValidKeyPath(key, false))
        return false;
    return WithHive(hive, true, [&](THiveData& data, const QString& file) {
        TRegKey* k = FindKey(data, key);
        if (!k)
            return false;
        const auto before = k->Values.size();
        std::erase_if(k->Values, [&](const TRegValue& v) { return SameName(v.Name, name); });
        if (k->Values.size() == before)
            return false;
        return Store(file, data);
    });
}

} // namespace Registry

#include "platform/Registry.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool IsBelow(const QString& path, const QString& key)
{
    return path.size() > key.size() && path.at(key.size()) == '\\' &&
           SameName(path.left(key.size()), key);
}

QString Escape(const QString& s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (QChar c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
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
            out += line.at(pos++);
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
            if (path.isEmpty())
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
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(Serialize(data));
    return f.commit();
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
    return WithHive(hive, false, [&](THiveData& data, const QString&) { return KeyPresent(data, key); });
}

QStringList SubKeyNames(THive hive, const QString& key)
{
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
    return WithHive(hive, false, [&](THiveData& data, const QString&) {
        QStringList names;
        if (TRegKey* k = FindKey(data, key))
            for (const auto& v : k->Values)
                names << v.Name;
        return names;
    });
}

bool CreateKey(THive hive, const QString& key)
{
    return WithHive(hive, true, [&](THiveData& data, const QString& file) {
        if (KeyPresent(data, key))
            return true;
        EnsureKey(data, key);
        return Store(file, data);
    });
}

bool WriteString(THive hive, const QString& key, const QString& name, const QString& value)
{
    return WithHive(hive, true, [&](THiveData& data, const QString& file) {
        TRegKey& k = EnsureKey(data, key);
        bool replaced = false;
        for (auto& v : k.Values)
            if (SameName(v.Name, name)) {
                v.Data = value;
                replaced = true;
            }
        if (!replaced)
            k.Values.push_back({name, value});
        return Store(file, data);
    });
}

bool DeleteKey(THive hive, const QString& key)
{
    return WithHive(hive, true, [&](THiveData& data, const QString& file) {
        const QString path = NormalKey(key);
        if (path.isEmpty() || !KeyPresent(data, path))
            return false;
        std::erase_if(data, [&](const TRegKey& k) { return SameName(k.Path, path) || IsBelow(k.Path, path); });
        // Keep the parent alive when it was only implied by the deleted key.
        const int cut = path.lastIndexOf('\\');
        if (cut > 0 && !KeyPresent(data, path.left(cut)))
            data.push_back({path.left(cut), {}});
        return Store(file, data);
    });
}

bool DeleteValue(THive hive, const QString& key, const QString& name)
{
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

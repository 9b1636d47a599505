// The registry hive reader (text hives in the REGEDIT4 style) through the calls the programs
// make: keys, sub-keys, value names and values; then writes and deletions on the copy, which
// rewrite the whole hive and must keep every other key and value as it was.
#include "FuzzSupport.h"

#include "platform/Registry.h"

#include <QMap>
#include <cstdlib>

namespace {
constexpr THive Hive = THive::CurrentUser;
constexpr int MaxKeys = 64, MaxDepth = 8;

struct TSnapshot {
    QMap<QString, QMap<QString, QString>> Values; // key path -> value name -> data, spelled as listed
    bool Complete = true;
};

void Walk(const QString& key, int depth, TSnapshot& snapshot)
{
    if (snapshot.Values.size() >= MaxKeys || depth > MaxDepth) {
        snapshot.Complete = false;
        return;
    }
    if (!key.isEmpty()) {
        FUZZ_CHECK(Registry::KeyExists(Hive, key), key);
        auto& values = snapshot.Values[key];
        for (const QString& name : Registry::ValueNames(Hive, key)) {
            const std::optional<QString> data = Registry::ReadString(Hive, key, name);
            FUZZ_CHECK(data.has_value(), QStringLiteral("%1 \"%2\" listed but not read").arg(key, name));
            values.insert(name, *data);
        }
    }
    for (const QString& child : Registry::SubKeyNames(Hive, key)) {
        if (child.isEmpty()) // "a\\\\b": no key of its own to walk into
            continue;
        Walk(key.isEmpty() ? child : key + "\\" + child, depth + 1, snapshot);
    }
}

TSnapshot Snapshot()
{
    TSnapshot snapshot;
    Walk(QString(), 0, snapshot);
    return snapshot;
}

// Every key of Before still holds the same values, apart from the one Changed.
void CheckKept(const TSnapshot& before, const TSnapshot& after, const QString& changed, const char* step)
{
    for (auto it = before.Values.cbegin(); it != before.Values.cend(); ++it) {
        if (it.key().compare(changed, Qt::CaseInsensitive) == 0 || !after.Values.contains(it.key()))
            continue;
        FUZZ_CHECK(after.Values.value(it.key()) == it.value(), QStringLiteral("%1: values of %2 changed").arg(step, it.key()));
    }
    if (before.Complete && after.Complete)
        for (auto it = before.Values.cbegin(); it != before.Values.cend(); ++it)
            FUZZ_CHECK(after.Values.contains(it.key()) || it.key().compare(changed, Qt::CaseInsensitive) == 0,
                       QStringLiteral("%1: key %2 lost").arg(step, it.key()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(false);
    Fuzz::WorkDir("registry/orvan/registry");
    ::setenv("ORVAN_ROOT", qPrintable(Fuzz::WorkDir("registry/orvan")), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::WriteFile(Registry::HiveFile(Hive), Fuzz::Bytes(data, size));
    Registry::ReadString(Hive, "Software\\Orvan Software\\Glimmora", "InstallPath");
    Registry::KeyExists(Hive, "Software\\Orvan Software");
    const TSnapshot before = Snapshot();

    const QString key = QStringLiteral("Software\\Fuzz\\Key");
    FUZZ_CHECK(Registry::WriteString(Hive, key, "Value", "data \"quoted\" \\ back"), QStringLiteral("write failed"));
    FUZZ_CHECK(Registry::ReadString(Hive, key, "value") == QStringLiteral("data \"quoted\" \\ back"), QStringLiteral("written value"));
    const TSnapshot written = Snapshot();
    CheckKept(before, written, key, "write");

    // One value of the input deleted, the rest kept.
    for (auto it = before.Values.cbegin(); it != before.Values.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const QString name = it.value().firstKey();
        FUZZ_CHECK(Registry::DeleteValue(Hive, it.key(), name), QStringLiteral("delete %1 \"%2\"").arg(it.key(), name));
        FUZZ_CHECK(!Registry::ReadString(Hive, it.key(), name).has_value(), QStringLiteral("deleted %1 \"%2\" still there").arg(it.key(), name));
        break;
    }

    FUZZ_CHECK(Registry::DeleteKey(Hive, key), QStringLiteral("delete key"));
    FUZZ_CHECK(!Registry::KeyExists(Hive, key), QStringLiteral("deleted key still there"));
    return 0;
}

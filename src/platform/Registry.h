#pragma once
// The suite's registry: text hives in the REGEDIT4 style under SystemLocations::RegistryDir().
// Key and value names keep their spelling but compare without regard to case. Every call
// locks the hive, reads it, changes it and replaces it atomically, so several programs can
// share it without losing each other's writes. Only string values exist.
#include <QString>
#include <QStringList>
#include <optional>

enum class THive { LocalMachine, CurrentUser, ClassesRoot };

namespace Registry {

QString HiveFile(THive hive);

// An empty value name is the key's default value ("@").
std::optional<QString> ReadString(THive hive, const QString& key, const QString& name);
bool KeyExists(THive hive, const QString& key);
QStringList SubKeyNames(THive hive, const QString& key);
QStringList ValueNames(THive hive, const QString& key);

// Creates the key and its parents as needed. False when the hive cannot be written.
bool CreateKey(THive hive, const QString& key);
bool WriteString(THive hive, const QString& key, const QString& name, const QString& value);
// Deletes the key with everything below it; true when it existed and is gone.
bool DeleteKey(THive hive, const QString& key);
bool DeleteValue(THive hive, const QString& key, const QString& name);

} // namespace Registry

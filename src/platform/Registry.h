#pragma once
// The suite's registry: text hives in the REGEDIT4 style under SystemLocations::RegistryDir().
// Key and value names keep their spelling but compare without regard to case. Every call
// locks the hive, reads it, changes it and replaces it atomically, so several programs can
// share it without losing each other's writes. Only string values exist; every string
// round-trips (what the text form cannot hold is escaped, see Registry.cpp).
#include <QString>
#include <QList>
#include <QPair>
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

// Key paths are components separated by '\\' ('/' counts as one too). A path with an empty
// component (leading, trailing or doubled separator) or a control character in a name is
// refused: reads find nothing, writes and deletes change nothing and answer false. The empty
// path is the hive's root, which can be read and listed but not written or deleted.
bool IsValidKeyPath(const QString& key);

// Creates the key and its parents as needed. False when the hive cannot be written.
bool CreateKey(THive hive, const QString& key);
bool WriteString(THive hive, const QString& key, const QString& name, const QString& value);
// Deletes the key with everything below it; true when it existed and is gone.
bool DeleteKey(THive hive, const QString& key);
bool DeleteValue(THive hive, const QString& key, const QString& name);
// Replaces the key in one step: the key with everything below it goes, then it is created with
// exactly Values (name, data). Under one lock and one atomic replace of the hive, so no reader
// ever sees the key half written.
bool ReplaceKey(THive hive, const QString& key, const QList<QPair<QString, QString>>& values);

} // namespace Registry

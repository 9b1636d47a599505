#pragma once
// System settings routines: product keys under "SOFTWARE\Orvan Software\".
#include <QString>

// A product key name is one key below "SOFTWARE\Orvan Software\": not empty, without '/' or
// '\' and without control characters (line breaks). Any other name would land on another key,
// a parent even (an empty name, "/" or "\" is the key of every product). When it is not
// valid, Error (when given) says why.
bool IsValidProductKeyName(const QString& keyName, QString* error = nullptr);

// False for a name that is not valid.
bool ProductKeyExists(const QString& keyName);
// Removes the key with everything below it; a name that is not valid (an empty one, too)
// does nothing.
void DeleteProductKey(const QString& keyName);
// Replaces the key in one step (a reader sees the old key or the new one, never a part):
// old values go, then "Version" = "1.6" and "Path" = InstallFolder.
// Throws std::runtime_error when the name is not valid or the key cannot be written.
void WriteProductKey(const QString& keyName, const QString& installFolder);

#pragma once
// System settings routines: product keys under "SOFTWARE\Orvan Software\".
#include <QString>

bool ProductKeyExists(const QString& keyName);
// Removes the key with everything below it; an empty name does nothing.
void DeleteProductKey(const QString& keyName);
// Replaces the key: old values go, then "Version" = "1.6" and "Path" = InstallFolder.
// Throws std::runtime_error when the key cannot be written.
void WriteProductKey(const QString& keyName, const QString& installFolder);

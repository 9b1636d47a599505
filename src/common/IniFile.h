#pragma once
// Classic INI files: see IniFile.cpp for the rules a read and a write keep.
#include <QString>

QString ReadIniValue(const QString& fileName, const QString& section, const QString& key);
bool WriteIniValue(const QString& fileName, const QString& section, const QString& key, const QString& value);

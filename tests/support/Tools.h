#pragma once
// The system's own tools, run from tests.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The tool's path, also looked up in the system folders (/usr/sbin, /sbin); empty when missing.
QString FindTool(const QString& name);
// Runs a tool and answers its standard output; Ok false when it is missing or fails.
QByteArray RunTool(const QString& program, const QStringList& args, bool& ok, QString* error = nullptr);

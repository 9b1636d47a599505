#pragma once
// The suite's own pictures for the editor's commands (data/icons, compiled in as :/icons).
// They are used whatever icon theme the desktop has, so the tool bars look the same on every
// desktop and every command has a picture drawn to the same grid and stroke.
#include <QIcon>
#include <QString>

// The resource file of the command with this object name ("actSave"), or an empty string
// when the suite has no picture for it.
QString SuiteIconFile(const QString& commandName);
// The icon of that command; a null icon when there is none.
QIcon SuiteIcon(const QString& commandName);
// Every icon file of the set.
QStringList SuiteIconFiles();

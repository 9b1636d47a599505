#pragma once
// The program's help file and its help window.
#include <QString>

void SetHelpFile(const QString& fileName);
QString HelpFile();
// Opens the help window at Topic. It belongs to the program's main window: it never keeps the
// program alive, and it closes when that window closes.
void ShowHelp(const QString& topic);

#pragma once
// Resource texts: one string table per program, every text verbatim. A program installs its
// table at start-up; texts shared by every program (button captions and the like) live in
// the common table and are found when the program's table has no entry of that name.
#include <QHash>
#include <QString>
#include <QStringList>

namespace Res {

using TStringTable = QHash<QString, QString>;

void InstallStringTable(const TStringTable* table);
const TStringTable& CommonStringTable();

// The text stored under Id, verbatim ("\r" kept). An unknown id is a programming error: it
// is reported with a warning and the id itself is shown.
QString Text(const QString& id);
// Whether Id is in the installed table or the common one.
bool HasText(const QString& id);
// Marks a literal as a text id where it is stored for a later Text call (command tables and
// the like), so the check of the sources over every table finds it.
constexpr const char* TextId(const char* id) { return id; }
// The one formatting routine: "%S" replaced by Arg.
QString Format(const QString& text, const QString& arg);
QString FormatText(const QString& id, const QString& arg);
// For showing a text: each "\r" (and "\r\n") breaks the line.
QString Display(const QString& text);

} // namespace Res

namespace Res {
// The programs' tables. Each lives beside its program, in apps/<Program>/Texts<Program>.cpp
// (the editor's in parts, TextsEditor<Area>.cpp, joined once), and makes a small library of
// its own (glim_texts_editor, glim_texts_player, glim_texts_screensaver, glim_texts_installer,
// glim_texts_uninstaller). The program's library links its table; a test that needs another
// program's table links that table's library.
const TStringTable& EditorStringTable();
const TStringTable& PlayerStringTable();
const TStringTable& ScreensaverStringTable();
const TStringTable& InstallerStringTable();
const TStringTable& UninstallerStringTable();

// For texts with several placeholders: the k-th "%S" takes Args[k] ("Page %S out of %S").
QString Format(const QString& text, const QStringList& args);
QString FormatText(const QString& id, const QStringList& args);
} // namespace Res

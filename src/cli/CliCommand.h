#pragma once
// glimmora-cli subcommands. Each command file defines one static TCliCommand; main()
// looks the first argument up in the registry.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QTextStream;

struct TCliContext {
    QStringList Args;    // the arguments after the command name
    QTextStream* Out;    // standard output
    QTextStream* Err;    // standard error
};

using TCliRun = std::function<int(TCliContext&)>;

// What a command needs of Qt: a command that shows widgets runs in a widget application; one
// that only draws into images (fonts, painters) runs in a GUI application without widgets,
// where making a widget would stop the program; every other runs in a plain core
// application, without a display platform.
enum class TCliNeeds { Core, Gui, Paint };
// What one invocation needs, decided from its arguments (those after the command name): a
// command that draws text only when asked to need not start a display platform otherwise.
using TCliNeedsFor = std::function<TCliNeeds(const QStringList& args)>;

class TCliCommand {
public:
    // Usage is one or more lines shown by "glimmora-cli help".
    TCliCommand(const char* name, const char* usage, TCliRun run);
    TCliCommand(const char* name, const char* usage, TCliRun run, TCliNeeds needs);
    TCliCommand(const char* name, const char* usage, TCliRun run, TCliNeedsFor needsFor);

    static const std::map<QString, const TCliCommand*>& All();
    QString Name;
    QString Usage;
    TCliRun Run;
    TCliNeeds Needs = TCliNeeds::Core;
    TCliNeedsFor NeedsFor; // when set, decides instead of Needs
    TCliNeeds NeedsOf(const QStringList& args) const { return NeedsFor ? NeedsFor(args) : Needs; }
};

// Thrown by commands for a clear message and a non-zero exit.
struct TCliError {
    QString Message;
    int ExitCode = 1;
};

// Small helpers for option parsing: takes "--name VALUE" out of Args.
bool TakeOption(QStringList& args, const QString& name, QString& value);
int ParseInt(const QString& text, const QString& what);

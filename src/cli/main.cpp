/*
 * Dispatches the command line to one registered command. Each TCliCommand enters itself in a
 * shared map as it is constructed, and main looks the first argument up there and runs the match
 * with the arguments left over. TakeOption and ParseInt report bad input by throwing TCliError,
 * which main turns into a message and an exit code.
 */
#include "cli/CliCommand.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

namespace {

// The map is built on the first call, so a command constructed before main can register whatever
// the order of static initialization.
std::map<QString, const TCliCommand*>& Registry()
{
    static std::map<QString, const TCliCommand*> commands;
    return commands;
}

void PrintUsage(QTextStream& out)
{
    out << "usage: glimmora-cli COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const auto& [name, command] : Registry())
        out << command->Usage << "\n";
}

} // namespace

TCliCommand::TCliCommand(const char* name, const char* usage, TCliRun run)
    : Name(QString::fromUtf8(name)), Usage(QString::fromUtf8(usage)), Run(std::move(run))
{
    // Keeps a bare pointer, so the command must outlive its lookups; a second command of the same
    // name replaces the first.
    Registry()[Name] = this;
}

const std::map<QString, const TCliCommand*>& TCliCommand::All() { return Registry(); }

// Removes the option with its value: a --size 5 b leaves a b and sets value to 5. Only the first
// occurrence is taken; without one, value stays unchanged.
bool TakeOption(QStringList& args, const QString& name, QString& value)
{
    const int at = args.indexOf(name);
    if (at < 0)
        return false;
    if (at + 1 >= args.size())
        throw TCliError{"option " + name + " needs a value"};
    value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

int ParseInt(const QString& text, const QString& what)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw TCliError{what + " is not a number: " + text};
    return v;
}

int main(int argc, char** argv)
{
    // The command line works without a display: the offscreen platform draws just as well.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("glimmora-cli");
    Fonts::InstallSubstitutions();
    SetStartupGlobals(2, "Glimmora");
    Res::InstallStringTable(&Res::EditorStringTable());

    QTextStream out(stdout), err(stderr);
    QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == "help" || args.first() == "--help" || args.first() == "-h") {
        PrintUsage(out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    const auto it = Registry().find(name);
    if (it == Registry().end()) {
        err << "glimmora-cli: unknown command '" << name << "'\n";
        PrintUsage(err);
        return 2;
    }
    TCliContext context{args, &out, &err};
    try {
        return it->second->Run(context);
    } catch (const TCliError& e) {
        // Output is buffered, so it is flushed first to come before the error text.
        out.flush();
        err << "glimmora-cli " << name << ": " << e.Message << "\n";
        return e.ExitCode;
    } catch (const std::exception& e) {
        out.flush();
        err << "glimmora-cli " << name << ": " << e.what() << "\n";
        return 1;
    }
}

/*
 * Runs one glimmora-cli command per call. Command objects enter themselves in a shared registry as
 * they are constructed, so the registry must be filled before GlimCliMain looks up the first
 * argument. The command found then decides from its own arguments which kind of Qt application is
 * made, and only after that does it run. Commands report failure by throwing, and the entry
 * function turns the exception into a message and an exit code.
 */
#include "cli/CliCommand.h"
#include "cli/CliModule.h"
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "widgets/DialogPlacement.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

std::map<QString, const TCliCommand*>& Registry()
{
    // A function-local static is built on first use, so constructors of static commands in other
    // source files can register whatever order those files are initialised in.
    static std::map<QString, const TCliCommand*> commands;
    return commands;
}

void PrintUsage(QTextStream& out)
{
    out << "usage: glimmora-cli COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const auto& [name, command] : Registry())
        out << command->Usage << "\n";
}

QtMessageHandler GQtHandler = nullptr;

// A command-line tool prints only its own messages. Qt notes on standard error that it
// falls back to a runtime folder of its own when XDG_RUNTIME_DIR is missing (cron, ssh);
// the command line keeps no files there, so those notes are dropped. Everything else goes
// on as Qt would print it.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    if (GQtHandler)
        GQtHandler(type, context, message);
}

// The command named on the command line (argv[1]), or null.
const TCliCommand* CommandOf(int argc, char** argv)
{
    if (argc < 2)
        return nullptr;
    const auto it = Registry().find(QString::fromLocal8Bit(argv[1]));
    return it == Registry().end() ? nullptr : it->second;
}

} // namespace

TCliCommand::TCliCommand(const char* name, const char* usage, TCliRun run)
    : TCliCommand(name, usage, std::move(run), TCliNeeds::Core)
{
}

TCliCommand::TCliCommand(const char* name, const char* usage, TCliRun run, TCliNeeds needs)
    : Name(QString::fromUtf8(name)), Usage(QString::fromUtf8(usage)), Run(std::move(run)), Needs(needs)
{
    // The map keeps a bare pointer, so a command must live as long as lookups happen. A second
    // command with the same name replaces the first.
    Registry()[Name] = this;
}

TCliCommand::TCliCommand(const char* name, const char* usage, TCliRun run, TCliNeedsFor needsFor)
    : TCliCommand(name, usage, std::move(run), TCliNeeds::Core)
{
    NeedsFor = std::move(needsFor);
}

const std::map<QString, const TCliCommand*>& TCliCommand::All() { return Registry(); }

// Removes the first occurrence and its value: from "a --answer yes b" it leaves "a b" and sets
// value to "yes". When the option is absent, args and value stay untouched.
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
    // toInt fails on trailing text and on overflow, so "12px" and "99999999999" both end in the
    // error.
    const int v = text.toInt(&ok);
    if (!ok)
        throw TCliError{what + " is not a number: " + text};
    return v;
}

int GlimCliMain(int argc, char** argv)
{
    // Installed before the application object exists, so that messages from its construction are
    // filtered too.
    GQtHandler = qInstallMessageHandler(FilterQtMessages);
    const TCliCommand* command = CommandOf(argc, argv);
    QStringList commandArgs;
    for (int i = 2; command && i < argc; ++i)
        commandArgs << QString::fromLocal8Bit(argv[i]);
    // Must be known before the application is made, because its class depends on it and cannot be
    // changed afterwards.
    const TCliNeeds needs = command ? command->NeedsOf(commandArgs) : TCliNeeds::Core;
    std::unique_ptr<QCoreApplication> app;
    if (needs != TCliNeeds::Core) {
        // The command line works without a display: the offscreen platform draws just as well.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (needs == TCliNeeds::Gui)
            app = std::make_unique<QApplication>(argc, argv);
        else
            app = std::make_unique<QGuiApplication>(argc, argv);
        Fonts::InstallSubstitutions();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName("glimmora-cli");
    SetStartupGlobals(2, "Glimmora");
    InstallDialogPlacement(); // with the widgets, as in the editor
    Res::InstallStringTable(&Res::EditorStringTable());

    QTextStream out(stdout), err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);
    // Tested before the unknown-command check, which would otherwise reject "help". Bare use
    // prints the same text but returns 2.
    if (args.isEmpty() || args.first() == "help" || args.first() == "--help" || args.first() == "-h") {
        PrintUsage(out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    if (!command) {
        err << "glimmora-cli: unknown command '" << name << "'\n";
        PrintUsage(err);
        return 2;
    }
    TCliContext context{args, &out, &err};
    try {
        return command->Run(context);
    } catch (const TCliError& e) {
        // Both streams buffer; flushing here puts the command's earlier output ahead of the error
        // message.
        out.flush();
        err << "glimmora-cli " << name << ": " << e.Message << "\n";
        return e.ExitCode;
    } catch (const std::exception& e) {
        out.flush();
        err << "glimmora-cli " << name << ": " << e.what() << "\n";
        return 1;
    }
}

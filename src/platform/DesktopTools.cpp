/*
 * Starts one program by name and condenses how it ended into a TRun. The name is resolved to a
 * full path, then the process is started, waited for and read, and each stage that fails returns
 * early with its reason. The caller is blocked meanwhile, and the time limit applies to the start
 * and to the finish separately.
 */
#include "platform/DesktopTools.h"

#include <QProcess>
#include <QStandardPaths>

namespace DesktopTools {

QString Find(const QString& tool)
{
    // A slash would make this a path instead of a name to search for, so it counts as not found.
    if (tool.isEmpty() || tool.contains('/'))
        return {};
    return QStandardPaths::findExecutable(tool);
}

TRun Run(const QString& tool, const QStringList& arguments, int timeoutMs)
{
    TRun run;
    const QString program = Find(tool);
    if (program.isEmpty()) {
        run.Reason = QStringLiteral("%1 is not installed (not found on PATH)").arg(tool);
        return run;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(timeoutMs)) {
        run.Reason = QStringLiteral("%1 could not be started: %2").arg(program, process.errorString());
        return run;
    }
    run.Started = true;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        run.Reason = QStringLiteral("%1 did not finish in %2 s and was stopped").arg(program).arg(timeoutMs / 1000);
        return run;
    }
    run.Output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError().trimmed();
    if (process.exitStatus() != QProcess::NormalExit) {
        run.Reason = QStringLiteral("%1 crashed").arg(program);
        return run;
    }
    // Set only after a normal end: a crash or a timeout leaves -1.
    run.ExitCode = process.exitCode();
    run.Ok = run.ExitCode == 0;
    if (!run.Ok) {
        run.Reason = QStringLiteral("%1 failed with exit code %2").arg(program).arg(run.ExitCode);
        if (!errors.isEmpty())
            run.Reason += QStringLiteral(": ") + QString::fromLocal8Bit(errors.left(500));
    }
    return run;
}

} // namespace DesktopTools

#pragma once
// Runs the desktop's command-line tools (gsettings, xrandr, update-mime-database, ...): found
// on PATH at the time of the call, started with an argument list (never through a shell), with
// no input and a time limit. Every failure comes back as a reason for the caller and the log.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DesktopTools {

// The full path of Tool on PATH; empty when it is not there.
QString Find(const QString& tool);

struct TRun {
    bool Started = false;   // the tool was found and started
    bool Ok = false;        // it ended normally with exit code 0
    int ExitCode = -1;
    QByteArray Output;      // standard output
    QString Reason;         // why it did not succeed (empty when Ok)
};

// Runs Tool (a name looked up on PATH) with Arguments and waits at most TimeoutMs.
TRun Run(const QString& tool, const QStringList& arguments, int timeoutMs = 30000);

} // namespace DesktopTools

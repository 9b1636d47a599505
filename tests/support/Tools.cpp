/*
 * Finds a command-line program and runs it to its end, handing back what it printed. RunTool gets
 * its path from FindTool and sets ok to true only after a normal exit with code 0 within 60
 * seconds; otherwise the result is empty and error, if given, tells why.
 */
#include "support/Tools.h"

#include <QProcess>
#include <QStandardPaths>

QString FindTool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"});
    return path;
}

QByteArray RunTool(const QString& program, const QStringList& args, bool& ok, QString* error)
{
    ok = false;
    const QString path = FindTool(program);
    if (path.isEmpty()) {
        if (error)
            *error = program + " is not installed";
        return {};
    }
    QProcess p;
    p.start(path, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = program + " " + args.join(' ') + " failed: " + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    ok = true;
    return p.readAllStandardOutput();
}

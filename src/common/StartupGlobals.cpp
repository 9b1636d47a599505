/*
 * Keeps the program's folder, kind and name in globals and derives its base name from the
 * executable's path.
 */
#include "common/StartupGlobals.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramDir;
unsigned ProductKind = 0;
QString AppName;

void SetStartupGlobals(unsigned productKind, const QString& appName)
{
    // This is the working directory, not the executable's folder, so the call must come before
    // anything changes it.
    ProgramDir = QDir::currentPath();
    ProductKind = productKind;
    AppName = appName;
}

void ClearStartupGlobals()
{
    ProgramDir.clear();
    ProductKind = 0;
    AppName.clear();
}

QString ExeBaseNameOf(const QString& executablePath)
{
    QString base = QFileInfo(executablePath).fileName();
    const int dot = base.lastIndexOf('.');
    // A leading dot is no extension, so ".app" stays whole; "Viewer_x64.bin" becomes "Viewer_x64"
    // here and "Viewer" below.
    if (dot > 0)
        base = base.left(dot);
    const int underscore = base.indexOf('_');
    if (underscore >= 0)
        base = base.left(underscore);
    return base;
}

QString ExeBaseName()
{
    return ExeBaseNameOf(QCoreApplication::applicationFilePath());
}

void RunProgram(const QString& target)
{
    // The caller goes on either way; the failure is at least told.
    if (!Shell::OpenTarget(target))
        qWarning("Cannot open %s: no program could be started for it", qUtf8Printable(target));
}

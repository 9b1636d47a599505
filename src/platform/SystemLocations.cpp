#include "platform/SystemLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace SystemLocations {

QString Root()
{
    const QString env = qEnvironmentVariable("ORVAN_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + "/.config";
    return QDir::cleanPath(config + "/orvan");
}

QString WindowsDir() { return Root() + "/Windows"; }
QString RegistryDir() { return Root() + "/registry"; }
QString TempDir() { return QDir::tempPath(); }
QString UninstallTempDir() { return TempDir() + "/OrvanUninstall"; }
QString TempBitmapFile() { return TempDir() + "/temp.bmp"; }
QString SendToDir() { return Root() + "/SendTo"; }
QString QuickLaunchDir() { return Root() + "/QuickLaunch"; }

QString DefaultInstallDir(const QString& product)
{
    return QDir::homePath() + "/.local/opt/Orvan Software/" + product;
}

QString ResolveCase(const QString& folder, const QString& name)
{
    QString base = folder;
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    const QString exact = (base == "/" ? base : base + "/") + name;
    if (name.isEmpty() || QFileInfo::exists(exact))
        return exact;
    const QDir dir(base);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return (base == "/" ? base : base + "/") + entry;
    }
    return exact;
}

QString ResolveCasePath(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith('/');
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    for (const QString& part : parts)
        current = ResolveCase(current, part);
    if (!absolute && current.startsWith("./"))
        current = current.mid(2);
    if (path.endsWith('/') && !current.endsWith('/'))
        current += '/';
    return current;
}

} // namespace SystemLocations

/*
 * Finds the user's folders by taking a stored or configured value first and a default when that is
 * empty. A shell folder is looked up in the registry, then through the XDG functions or
 * SystemLocations. The XDG lookup reads user-dirs.dirs afresh on each call, so a changed file
 * counts at once. Parsing is kept apart from file access and works on text alone.
 */
#include "platform/UserDirs.h"
#include "platform/Registry.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>

namespace UserDirs {

namespace {

QString Home()
{
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString ConfigHome()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    return config.isEmpty() ? Home() + "/.config" : config;
}

void SkipBlanks(const QByteArray& line, qsizetype& i)
{
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
}

// Moves i past word on a match and leaves it in place otherwise, so a caller can test for an
// optional word and carry on.
bool Skip(const QByteArray& line, qsizetype& i, const QByteArray& word)
{
    if (line.mid(i, word.size()) != word)
        return false;
    i += word.size();
    return true;
}

} // namespace

QString ParseUserDirs(const QByteArray& text, const QString& name, const QString& home)
{
    const QByteArray type = name.toUtf8();
    QString found;
    for (const QByteArray& line : text.split('\n')) {
        qsizetype i = 0;
        SkipBlanks(line, i);
        // An empty name is refused here because Skip matches an empty word anywhere, and a line
        // with "XDG__DIR" would then pass.
        if (!Skip(line, i, "XDG_") || type.isEmpty() || !Skip(line, i, type) || !Skip(line, i, "_DIR"))
            continue;
        SkipBlanks(line, i);
        if (!Skip(line, i, "="))
            continue;
        SkipBlanks(line, i);
        if (!Skip(line, i, "\""))
            continue;
        bool relative = false;
        // With home "/home/u", "$HOME/Pics" gives "/home/u/Pics" and "/data/Pics" stays as it is;
        // a value like "Pics" is skipped, keeping what an earlier line set.
        if (Skip(line, i, "$HOME/"))
            relative = true;
        else if (i >= line.size() || line[i] != '/')
            continue;
        QByteArray value;
        while (i < line.size() && line[i] != '"') {
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value += line[i++];
        }
        // Decoded once complete, since one UTF-8 character can span several of the bytes collected
        // above.
        const QString path = QString::fromUtf8(value);
        found = relative ? home + "/" + path : path;
    }
    return found;
}

QString XdgUserDir(const QString& name)
{
    const QString home = Home();
    QFile file(ConfigHome() + "/user-dirs.dirs");
    if (file.open(QIODevice::ReadOnly)) {
        // At most 1 MiB is read; lines beyond that are not seen.
        const QString found = ParseUserDirs(file.read(1 << 20), name, home);
        if (!found.isEmpty())
            return found;
    }
    return name == QLatin1String("DESKTOP") ? home + "/Desktop" : home;
}

QString DataHome()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    return data.isEmpty() ? Home() + "/.local/share" : data;
}

QString ShellFolder(const QString& name)
{
    // An empty value counts as a missing one. The fallbacks below match the name without regard to
    // case.
    const QString stored = Registry::ReadString(THive::CurrentUser, ShellFoldersKey, name).value_or(QString());
    if (!stored.isEmpty())
        return stored;
    if (name.compare(QLatin1String("Desktop"), Qt::CaseInsensitive) == 0)
        return XdgUserDir("DESKTOP");
    if (name.compare(QLatin1String("My Pictures"), Qt::CaseInsensitive) == 0)
        return XdgUserDir("PICTURES");
    if (name.compare(QLatin1String("Programs"), Qt::CaseInsensitive) == 0)
        return DataHome() + "/applications";
    if (name.compare(QLatin1String("SendTo"), Qt::CaseInsensitive) == 0)
        return SystemLocations::SendToDir();
    return {};
}

QString QuickLaunchFolder()
{
    const QString stored = Registry::ReadString(THive::CurrentUser, MapGroupsKey, "QuickLaunch").value_or(QString());
    return stored.isEmpty() ? SystemLocations::QuickLaunchDir() : stored;
}

} // namespace UserDirs

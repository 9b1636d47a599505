/*
 * Builds the command, settings text and desktop entry by which X screensaver hosts run one extra
 * display hack, and writes them to the user's files. HackCommand's result goes into Select, which
 * makes the hack the chosen one, or Register, which only lists it; Unregister takes the files'
 * entries away again. XScreenSaver's settings are handled as text: ReadResources cuts it into
 * logical lines, the two XScreenSaverSettings functions work out the new list and index, and
 * WithResources puts the changed lines back among the untouched ones. The MATE and Xfce hosts
 * share one desktop entry, and Select also runs their settings tools.
 */
#include "platform/ScreensaverHosts.h"

#include "platform/AtomicWrite.h"
#include "platform/DesktopTools.h"
#include "platform/UserDirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace ScreensaverHosts {

namespace {

const QString XScreenSaverDefaults = QStringLiteral("/etc/X11/app-defaults/XScreenSaver");
const QString HackLabel = QStringLiteral("Quilme");

// One resource of an X resource file: its logical line (continuations joined, the backslash
// and line break between them kept so that the line can be written back unchanged).
struct TResource {
    QString Key;  // without a leading '*' and the ':'; empty for comments and blank lines
    QString Text; // the lines as they stand, line breaks included
};

// Concatenating the Text of the result gives the input back, with a line break added when the last
// line had none; WithResources relies on this to keep foreign lines as they are.
QList<TResource> ReadResources(const QString& text)
{
    // The optional '*' stays outside the capture, so "*mode: one" and "mode: one" both get the key
    // "mode".
    static const QRegularExpression keyPattern(QStringLiteral("^\\*?([A-Za-z0-9_.-]+)\\s*:"));
    QList<TResource> resources;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines.at(i).isEmpty())
            break; // the text's own final line break
        TResource r;
        r.Text = lines.at(i) + u'\n';
        const bool comment = lines.at(i).startsWith(u'#') || lines.at(i).startsWith(u'!');
        if (!comment) {
            const QRegularExpressionMatch m = keyPattern.match(lines.at(i));
            if (m.hasMatch())
                r.Key = m.captured(1);
            // A trailing backslash pulls in the next line even when that one is blank, so the
            // blank line that closes a programs list belongs to the list's resource and is
            // replaced along with it. Comments skip this and end at their own line.
            while (lines.at(i).endsWith(u'\\') && i + 1 < lines.size()) {
                ++i;
                r.Text += lines.at(i) + u'\n';
            }
        }
        resources.append(r);
    }
    return resources;
}

// The value of a logical line: after the key's ':', continuations joined.
QString ValueOf(const TResource& r)
{
    QString text = r.Text;
    // Drops only a backslash directly before a line break. The two characters backslash and 'n'
    // that separate hacks survive, and ProgramsOf splits at them.
    text.remove(QRegularExpression(QStringLiteral("\\\\\n")));
    return text.mid(text.indexOf(u':') + 1).trimmed();
}

// The first word of a hack's entry that names its program: after a leading '-' (disabled), a
// visual ("GL:") and the quoted label.
QString ProgramOfEntry(QString entry)
{
    // Example: '- GL: "Quilme"  /opt/x/quilme --root' loses "-", then "GL:", then the label, and
    // the first word's file name "quilme" is returned. A label without its closing quote leaves
    // nothing, so the result is empty.
    entry = entry.trimmed();
    if (entry.startsWith(u'-'))
        entry = entry.mid(1).trimmed();
    static const QRegularExpression visual(QStringLiteral("^[A-Za-z0-9_-]+:\\s*"));
    entry.remove(visual);
    if (entry.startsWith(u'"')) {
        const int end = entry.indexOf(u'"', 1);
        entry = end < 0 ? QString() : entry.mid(end + 1).trimmed();
    }
    QString word = entry.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    // A quoted program may hold blanks, so it is cut from the whole entry up to the matching quote
    // and not from the first word.
    if (word.size() >= 2 && (word.startsWith(u'\'') || word.startsWith(u'"')))
        word = entry.mid(1, entry.indexOf(word.at(0), 1) - 1);
    return QFileInfo(word).fileName();
}

bool WriteWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFileAtomically(path, bytes, reason);
}

// Reads at most 4 MiB. A file that is missing or cannot be opened gives the same empty text as an
// empty file, which the settings functions take as "no resources yet".
QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4 * 1024 * 1024));
}

// Works from a list of allowed characters, so blanks, quotes, '$' and letters beyond ASCII all
// count as not plain. '%' is allowed here, which is why HackDesktopEntry has to double it.
bool PlainPath(const QString& path)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_./+,@%=-]"));
    return !path.isEmpty() && !path.contains(unsafe);
}

} // namespace

QString HostName(THost host)
{
    switch (host) {
    case THost::XScreenSaver:
        return QStringLiteral("XScreenSaver");
    case THost::Mate:
        return QStringLiteral("MATE Screensaver");
    case THost::Xfce:
        return QStringLiteral("Xfce Screensaver");
    }
    return {};
}

QList<THost> Installed()
{
    QList<THost> hosts;
    if (!DesktopTools::Find(QStringLiteral("xscreensaver")).isEmpty())
        hosts.append(THost::XScreenSaver);
    if (!DesktopTools::Find(QStringLiteral("mate-screensaver")).isEmpty())
        hosts.append(THost::Mate);
    if (!DesktopTools::Find(QStringLiteral("xfce4-screensaver")).isEmpty())
        hosts.append(THost::Xfce);
    return hosts;
}

// The program's own path is used when it is plain; otherwise the link stands in for it. The link
// is named HackName, so IsOurEntry still recognises an entry that runs it.
QString HackCommand(const QString& programPath, QString* reason)
{
    const QString program = QFileInfo(programPath).absoluteFilePath();
    if (PlainPath(program))
        return program + QStringLiteral(" --root");
    const QString link = UserDirs::DataHome() + QStringLiteral("/glimmora/") + QLatin1String(HackName);
    // The link's own folder can be the obstacle, for instance a home folder with a blank in its
    // name; no link is made then.
    if (!PlainPath(link)) {
        if (reason)
            *reason = QStringLiteral("%1: a screensaver host cannot run a program from a folder whose name holds blanks or quotes").arg(link);
        return {};
    }
    QDir().mkpath(QFileInfo(link).absolutePath());
    const QByteArray target = QFile::encodeName(program);
    const QByteArray name = QFile::encodeName(link);
    // The link is made under a second name and renamed over the old one, so a host starting the
    // hack meanwhile finds either the old or the new link. symlink() refuses an existing name,
    // hence the unlink of a leftover first.
    const QByteArray fresh = name + ".new";
    ::unlink(fresh.constData());
    if (::symlink(target.constData(), fresh.constData()) != 0 || ::rename(fresh.constData(), name.constData()) != 0) {
        ::unlink(fresh.constData());
        if (reason)
            *reason = QStringLiteral("%1: the link to the screensaver cannot be made").arg(link);
        return {};
    }
    return link + QStringLiteral(" --root");
}

// Only the first "programs" resource counts, the same one WithResources replaces. Blank entries
// are dropped, and the positions in this list are what "selected" is compared with and set to.
QStringList ProgramsOf(const QString& resources)
{
    for (const TResource& r : ReadResources(resources)) {
        if (r.Key != QLatin1String("programs"))
            continue;
        QStringList entries;
        for (const QString& entry : ValueOf(r).split(QStringLiteral("\\n"))) {
            if (!entry.trimmed().isEmpty())
                entries.append(entry.trimmed());
        }
        return entries;
    }
    return {};
}

namespace {

// The second test finds an entry whose program file is not called HackName but is the one the
// command runs. It is skipped for an empty commandProgram, which would otherwise match each entry
// that names no program.
bool IsOurEntry(const QString& entry, const QString& commandProgram)
{
    const QString program = ProgramOfEntry(entry);
    return program.compare(QLatin1String(HackName), Qt::CaseInsensitive) == 0
        || (!commandProgram.isEmpty() && program == commandProgram);
}

// Existing with the resources of Values (key, whole text) replaced (the first of a key; later
// ones go) or added at the end.
QString WithResources(const QString& existing, const QList<QPair<QString, QString>>& values)
{
    QList<TResource> resources = ReadResources(existing);
    for (const auto& value : values) {
        bool found = false;
        for (TResource& r : resources) {
            if (r.Key == value.first) {
                // Later duplicates get an empty text and so vanish from the output: with "mode:
                // one" and further down "mode: random", the new line takes the first place and the
                // second is gone.
                r.Text = found ? QString() : value.second;
                found = true;
            }
        }
        if (!found)
            resources.append({value.first, value.second});
    }
    QString text;
    for (const TResource& r : resources)
        text += r.Text;
    return text;
}

// Each entry line ends with the separator (backslash, 'n') and a continuation backslash. The last
// one continues too, so the final blank line is needed to end the value; without it the next
// resource in the file would become part of the list.
QString ProgramsResource(const QStringList& programs)
{
    QString list = QStringLiteral("programs:\t\t\t\t\t\t\t\t      \\\n");
    for (const QString& entry : programs)
        list += QStringLiteral("\t\t\t\t%1\t\t\t\t    \\n\\\n").arg(entry);
    return list + u'\n';
}

QString ValueOfKey(const QString& text, const QString& key)
{
    for (const TResource& r : ReadResources(text)) {
        if (r.Key == key)
            return ValueOf(r);
    }
    return {};
}

} // namespace

QString XScreenSaverSettingsWithout(const QString& existing)
{
    QStringList programs = ProgramsOf(existing);
    // The command is not known at removal, so the entry is looked for by HackName alone, and the
    // first match is the one removed.
    int ours = -1;
    for (int i = 0; i < programs.size() && ours < 0; ++i) {
        if (IsOurEntry(programs.at(i), QString()))
            ours = i;
    }
    // The very same text goes back, which lets Unregister see that nothing has to be written.
    if (ours < 0)
        return existing;
    programs.removeAt(ours);
    QList<QPair<QString, QString>> values {{QStringLiteral("programs"), ProgramsResource(programs)}};
    bool numeric = false;
    // Removing an entry shifts those behind it. With ours at 2, a selection of 3 becomes 2, a
    // selection of 1 stays, and 2 itself becomes -1, with mode "one" turned to "blank" because its
    // hack is gone. A missing or non-numeric "selected" is left alone.
    const int selected = ValueOfKey(existing, QStringLiteral("selected")).toInt(&numeric);
    if (numeric && selected == ours) {
        values.append({QStringLiteral("selected"), QStringLiteral("selected:\t-1\n")});
        if (ValueOfKey(existing, QStringLiteral("mode")) == QLatin1String("one"))
            values.append({QStringLiteral("mode"), QStringLiteral("mode:\t\tblank\n")});
    } else if (numeric && selected > ours) {
        values.append({QStringLiteral("selected"), QStringLiteral("selected:\t%1\n").arg(selected - 1)});
    }
    return WithResources(existing, values);
}

QString XScreenSaverSettingsWith(const QString& existing, const QString& defaultPrograms, const QString& command, bool choose)
{
    QStringList programs = ProgramsOf(existing);
    if (programs.isEmpty())
        programs = ProgramsOf(QStringLiteral("programs: ") + defaultPrograms);
    const QString commandProgram = ProgramOfEntry(command);
    const QString ours = QStringLiteral("\"%1\"  %2").arg(HackLabel, command);
    int index = -1;
    for (int i = 0; i < programs.size() && index < 0; ++i) {
        if (IsOurEntry(programs.at(i), commandProgram)) {
            // Listed only, a disabled entry stays disabled: the user turned it off.
            const bool disabled = programs.at(i).startsWith(u'-');
            // The entry is rewritten where it stands, so the indexes of the others do not change.
            // Choosing it drops the leading '-', since a chosen hack has to be enabled.
            programs[i] = (!choose && disabled ? QStringLiteral("- ") : QString()) + ours;
            index = i;
        }
    }
    if (index < 0) {
        programs.append(ours);
        // Zero-based, as in the list: appended to three entries, the hack gets index 3. Appending
        // moves no other entry, so with Choose false an existing selection still points at the
        // same hack.
        index = int(programs.size()) - 1;
    }
    QList<QPair<QString, QString>> values;
    if (choose) {
        values.append({QStringLiteral("mode"), QStringLiteral("mode:\t\tone\n")});
        values.append({QStringLiteral("selected"), QStringLiteral("selected:\t%1\n").arg(index)});
    }
    values.append({QStringLiteral("programs"), ProgramsResource(programs)});
    // Matters when the last line ends in a backslash with no line break: ReadResources then sees
    // an empty line after it and closes the continuation, so resources added at the end are not
    // swallowed by it.
    QString base = existing;
    if (!base.isEmpty() && !base.endsWith(u'\n'))
        base += u'\n';
    return WithResources(base, values);
}

QString HackDesktopEntry(const QString& command)
{
    // The command holds no blanks but the one before "--root" (HackCommand), so it needs no
    // quoting in Exec; '%' would start a field code.
    QString exec = command;
    exec.replace(u'%', QStringLiteral("%%"));
    // Both values go into one arg() call, which fills the places in a single pass, so a "%2"
    // inside the path is not taken for a place. TryExec gets the program without "--root".
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Glimmora slideshow\n"
                          "Comment=The slideshow or photos chosen in Glimmora and Reelvane\n"
                          "Exec=%1\n"
                          "TryExec=%2\n"
                          "Categories=Screensaver;\n"
                          "NoDisplay=true\n")
        .arg(exec, exec.section(u' ', 0, 0));
}

// The hosts are handled one by one, and a failure is noted under the host's name without stopping
// the rest. With no host installed both lists come back empty.
TResult Select(const QString& command)
{
    TResult result;
    const QList<THost> hosts = Installed();
    if (hosts.isEmpty())
        return result;
    // Gives "screensavers-glimmora-quilme": the entry's subfolder under applications, a dash and
    // the file name up to its first dot. It must follow the path the entry is written to below.
    const QString themeId = QStringLiteral("screensavers-") + QString::fromLatin1(DesktopEntryName).section(u'.', 0, 0);
    for (const THost host : hosts) {
        QString reason;
        bool ok = false;
        switch (host) {
        case THost::XScreenSaver: {
            const QString file = QDir::homePath() + QStringLiteral("/.xscreensaver");
            // Joined with the two characters backslash and 'n', not a line break, so the list
            // stays one logical line that ProgramsOf can split again.
            const QString programs = ProgramsOf(ReadText(XScreenSaverDefaults)).join(QStringLiteral("\\n"));
            const QString text = XScreenSaverSettingsWith(ReadText(file), programs, command);
            ok = WriteWhole(file, text.toUtf8(), &reason);
            break;
        }
        case THost::Mate:
        case THost::Xfce: {
            const QString entry = UserDirs::DataHome() + QStringLiteral("/applications/screensavers/") + QLatin1String(DesktopEntryName);
            // The entry is written before the theme is set, so the setting does not name an entry
            // that is not there. The break leaves ok false and keeps the writer's reason.
            if (!WriteWhole(entry, HackDesktopEntry(command).toUtf8(), &reason))
                break;
            DesktopTools::TRun mode;
            DesktopTools::TRun theme;
            if (host == THost::Mate) {
                mode = DesktopTools::Run(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.mate.screensaver"), QStringLiteral("mode"), QStringLiteral("single")});
                theme = DesktopTools::Run(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.mate.screensaver"), QStringLiteral("themes"), QStringLiteral("['%1']").arg(themeId)});
            } else {
                // "-n" creates a property the user's settings do not have yet, and "-a" stores the
                // theme as an array although it is a single value.
                mode = DesktopTools::Run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-screensaver"), QStringLiteral("-p"), QStringLiteral("/saver/mode"), QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("int"), QStringLiteral("-s"), QStringLiteral("2")});
                theme = DesktopTools::Run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-screensaver"), QStringLiteral("-p"), QStringLiteral("/saver/themes/list"), QStringLiteral("-n"), QStringLiteral("-a"), QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"), themeId});
            }
            // Both settings are tried even if the first fails; the reason reported is then that of
            // the mode.
            ok = mode.Ok && theme.Ok;
            if (!ok)
                reason = !mode.Ok ? mode.Reason : theme.Reason;
            break;
        }
        }
        if (ok)
            result.Selected.append(host);
        else
            result.Problems.append(HostName(host) + QStringLiteral(": ") + reason);
    }
    return result;
}

// Selected here means the hosts that now list the hack, not those that have it chosen. An
// XScreenSaver without a settings file appears in neither list.
TResult Register(const QString& command)
{
    TResult result;
    for (const THost host : Installed()) {
        QString reason;
        bool ok = false;
        if (host == THost::XScreenSaver) {
            // Without a file of the user's, XScreenSaver lists the system's hacks; a file made
            // here would freeze that list, so only an existing one gets the entry.
            const QString file = QDir::homePath() + QStringLiteral("/.xscreensaver");
            if (!QFileInfo::exists(file))
                continue;
            ok = WriteWhole(file, XScreenSaverSettingsWith(ReadText(file), QString(), command, false).toUtf8(), &reason);
        } else {
            const QString entry = UserDirs::DataHome() + QStringLiteral("/applications/screensavers/") + QLatin1String(DesktopEntryName);
            ok = WriteWhole(entry, HackDesktopEntry(command).toUtf8(), &reason);
        }
        if (ok)
            result.Selected.append(host);
        else
            result.Problems.append(HostName(host) + QStringLiteral(": ") + reason);
    }
    return result;
}

// Goes by the files alone and not by Installed(), so the entries also go when a host has been
// uninstalled since. Failures are not reported.
void Unregister()
{
    const QString file = QDir::homePath() + QStringLiteral("/.xscreensaver");
    if (QFileInfo::exists(file)) {
        const QString text = ReadText(file);
        const QString without = XScreenSaverSettingsWithout(text);
        if (without != text)
            WriteWhole(file, without.toUtf8(), nullptr);
    }
    QFile::remove(UserDirs::DataHome() + QStringLiteral("/applications/screensavers/") + QLatin1String(DesktopEntryName));
    const QString link = UserDirs::DataHome() + QStringLiteral("/glimmora/") + QLatin1String(HackName);
    // Only a link is removed; a real file or folder of that name is not what HackCommand makes and
    // stays.
    if (QFileInfo(link).isSymLink())
        QFile::remove(link);
}

} // namespace ScreensaverHosts

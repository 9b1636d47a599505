#pragma once
// The screensavers a Linux desktop runs, which take the suite's screensaver as one of their
// display hacks: XScreenSaver (its hacks are listed in ~/.xscreensaver, "programs:", the chosen
// one by "mode: one" and "selected: N") and the xfce4-screensaver / mate-screensaver family
// (desktop entries under applications/screensavers/, the chosen one in their settings). GNOME,
// KDE and Wayland sessions have no such host.
#include <QString>
#include <QStringList>

namespace ScreensaverHosts {

enum class THost { XScreenSaver, Mate, Xfce };

// The name of a host as a message names it ("XScreenSaver", "MATE screensaver", ...).
QString HostName(THost host);

// The hosts installed on this machine (their programs on PATH).
QList<THost> Installed();

// The name of the suite's hack for the hosts: the program name XScreenSaver's settings window
// matches its description file by (config/quilme.xml), and the desktop entry's name.
inline constexpr const char* HackName = "quilme";
inline constexpr const char* DesktopEntryName = "glimmora-quilme.desktop";

// The command line a host runs for the screensaver program at ProgramPath, "--root" added.
// A path that a shell would split (spaces, quotes, ...) is reached through a link without them,
// $XDG_DATA_HOME/glimmora/quilme, made (or renewed) here; XScreenSaver's settings window wraps
// long lines at blanks, so even a quoted path would break there. Empty (with the reason) when
// the link cannot be made.
QString HackCommand(const QString& programPath, QString* reason = nullptr);

// ~/.xscreensaver as XScreenSaver's settings window would write it after the user chose the
// suite's hack: Existing is the file's text (empty when there is none), DefaultPrograms the
// "programs:" value of the system's defaults (used when Existing has no list); everything else
// in the file stays as it is. The hack's entry is found by its program name (one of Command's
// first word or "quilme"), enabled and replaced by Command, or added at the end; "mode" becomes
// "one" and "selected" its index in the list.
// With Choose false the entry is only listed (or brought up to date), mode and selection kept.
QString XScreenSaverSettingsWith(const QString& existing, const QString& defaultPrograms, const QString& command,
    bool choose = true);
// ~/.xscreensaver without the hack's entry; a selection of it becomes "blank only", the
// selection of an entry after it moves up with it. Without the entry the text stays as it is.
QString XScreenSaverSettingsWithout(const QString& existing);

// The "programs:" value of an X resource file's text (XScreenSaver's defaults file or
// ~/.xscreensaver): the entries one per element, continuation lines joined, "\n" separators
// taken away. Empty when the file has no list.
QStringList ProgramsOf(const QString& resources);

// The desktop entry the xfce4/mate family lists the hack by.
QString HackDesktopEntry(const QString& command);

struct TResult {
    QList<THost> Selected;  // the hosts whose chosen screensaver the suite's hack is now
    QStringList Problems;   // why a host that is installed could not be set
};

// Makes the hack (Command) the chosen screensaver of every installed host: ~/.xscreensaver
// written (through the suite's atomic writer, keeping everything else), the desktop entry
// written under $XDG_DATA_HOME/applications/screensavers, the family's settings set with their
// own tools (gsettings org.mate.screensaver, xfconf-query xfce4-screensaver).
TResult Select(const QString& command);

// At installation: lists the hack with every installed host without choosing it (the entry in
// an existing ~/.xscreensaver, the desktop entry for the family), so that the user finds it in
// the host's own settings. At removal: the entry, the desktop entry and the link go again.
TResult Register(const QString& command);
void Unregister();

} // namespace ScreensaverHosts

#pragma once
// The desktop background: the choice is stored as HKCU "Control Panel\Desktop" "Wallpaper" and
// applied to the running desktop where one is recognised from XDG_CURRENT_DESKTOP.
#include <QString>
#include <QStringList>

namespace Wallpaper {

enum class TDesktop { Unknown, Gnome, Cinnamon, Mate, Plasma, Xfce };

// The first entry of the colon-separated XDG_CURRENT_DESKTOP that names a desktop this
// module can set (without regard to case): GNOME, Unity, Budgie (GNOME's settings), X-Cinnamon
// or Cinnamon, MATE, KDE, XFCE.
TDesktop RecognisedDesktop(const QString& currentDesktop);
TDesktop RecognisedDesktop(); // from the environment
// The desktops whose background this module sets, for a person to read
// ("GNOME, Budgie, Unity, Cinnamon, MATE, KDE Plasma and Xfce").
QString KnownDesktopNames();

// A GVariant text string for gsettings: in single quotes, '\\' and '\'' escaped, line breaks
// and tabs as \n, \r, \t (nothing in the value is read as anything but the string).
QString GVariantString(const QString& text);

// A string literal of the desktop shell's script language (JSON string rules, and U+2028 and
// U+2029 escaped too), so nothing in Text is read as script.
QString ScriptString(const QString& text);
// The Plasma shell script that makes Uri the image wallpaper of every desktop.
QString PlasmaScript(const QString& uri);

struct TResult {
    bool Stored = false;
    bool Applied = false;     // the recognised desktop took it
    TDesktop Desktop = TDesktop::Unknown;
    QStringList Problems;     // why it was not stored or not applied
};

// Stores FileName (made absolute) and applies it: GNOME/Budgie through gsettings
// org.gnome.desktop.background picture-uri (and picture-uri-dark where it exists), Cinnamon
// org.cinnamon.desktop.background picture-uri, MATE org.mate.background picture-filename,
// Plasma through plasma-apply-wallpaperimage (or, without it, the shell's evaluateScript over
// qdbus), XFCE through xfconf-query on every
// last-image property of xfce4-desktop (a new one for the first monitor when there is none).
// The tools are found on PATH and given argument lists.
TResult Set(const QString& fileName);

} // namespace Wallpaper

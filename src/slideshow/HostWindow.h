#pragma once
// Another program's window (a screensaver host's window, its settings window's preview pane)
// that the player and the screensaver draw into: its number and its state on the screen.
// Putting a window of ours inside it is slideshowwindows/EmbedWindow.h.
#include <QSize>
#include <QString>
#include <QtGlobal>

// A window number as the system (decimal) or X (0x hexadecimal) writes it; 0 when it is none.
quint64 ParseWindowId(const QString& text);

// The player's exit code when it was asked to play inside a host's window and could not open
// the slideshow: the screensaver then shows its photo show there instead.
inline constexpr int HostedSlideshowUnreadable = 3;

// Another program's X window as the server sees it now (nothing without an X connection).
struct THostWindowState {
    bool Exists = false;
    bool Viewable = false;
    QSize Size;
};
THostWindowState HostWindowState(quint64 id);

// Whether the X window Id exists now (false without an X connection).
bool HostWindowExists(quint64 id);

#pragma once
// Drawing into a window of another program (a screensaver host's window, its settings window's
// preview pane): the player and the screensaver put their window inside it and follow it.
#include <QString>
#include <QtGlobal>

class QWidget;

// A window number as the system (decimal) or X (0x hexadecimal) writes it; 0 when it is none.
quint64 ParseWindowId(const QString& text);

// The player's exit code when it was asked to play inside a host's window and could not open
// the slideshow: the screensaver then shows its photo show there instead.
inline constexpr int HostedSlideshowUnreadable = 3;

// Puts Widget's window inside the other program's window Id, filling it and following its size;
// the program ends once that window has been seen and is no longer on the screen (hidden or
// gone). False when there is no such window.
bool EmbedInto(QWidget* widget, quint64 id);

// Whether the X window Id exists now (false without an X connection).
bool HostWindowExists(quint64 id);

#pragma once
// Drawing into a window of another program (slideshow/HostWindow.h): the player and the
// screensaver put their window inside it and follow it.
#include "slideshow/HostWindow.h"

class QWidget;

// Puts Widget's window inside the other program's window Id, filling it and following its size;
// the program ends once that window has been seen and is no longer on the screen (hidden or
// gone). False when there is no such window.
bool EmbedInto(QWidget* widget, quint64 id);

#pragma once
// The screensaver's command line. The system's switches ("/S", "/P <window>", anything else
// configures) and XScreenSaver's display-mode switches ("-root", "-window-id <window>").
#include "slideshow/HostWindow.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

enum TSaverMode {
    smSaver,     // "/S": the player on the chosen slideshow, or the photo show
    smPreview,   // "/P <window>": the logo drawn into the given window
    smConfig,    // anything else: the configuration window
    smXRoot,     // "-root": XScreenSaver's saver; the photo show in $XSCREENSAVER_WINDOW or full screen
    smXWindow,   // "-window-id <window>": the photo show drawn into the given X window
};

struct TSaverArguments {
    TSaverMode Mode = smConfig;
    quint64 Window = 0; // smPreview, smXWindow; smXRoot: $XSCREENSAVER_WINDOW or 0
};

// Environment: the value of $XSCREENSAVER_WINDOW (decimal or 0x hexadecimal), empty when unset.
TSaverArguments ParseSaverArguments(const QStringList& arguments, const QString& xscreensaverWindow = QString());

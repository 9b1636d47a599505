// Quilme, the screensaver.
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "widgets/DialogPlacement.h"
#include "platform/Fonts.h"
#include "platform/Shell.h"
#include "screensaver/Screensaver.h"
#include "slideshow/QuitSignals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetStartupGlobals(2, "Quilme");
    InstallDialogPlacement(); // captions fitted, dialogs centred on the window that asked
    ProgramDir = QCoreApplication::applicationDirPath();
    Res::InstallStringTable(&Res::ScreensaverStringTable());
    Fonts::InstallSubstitutions();
    QApplication::setApplicationName("Quilme");
    // XScreenSaver ends its display modes with SIGTERM.
    QuitOnTerminationSignals();
    const TSaverArguments arguments
        = ParseSaverArguments(app.arguments().mid(1), qEnvironmentVariable("XSCREENSAVER_WINDOW"));
    const int result = RunScreensaver(arguments, &Shell::StartDetached);
    ClearStartupGlobals();
    return result;
}

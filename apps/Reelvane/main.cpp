// Reelvane, the slideshow player.
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "widgets/DialogPlacement.h"
#include "player/PlayerSettings.h"
#include "player/PrivateFolder.h"
#include "slideshow/QuitSignals.h"
#include "player/SlideShow.h"
#include "platform/Fonts.h"
#include "platform/InstanceGuard.h"
#include "slideshowwindows/EmbedWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetStartupGlobals(2, "Reelvane");
    InstallDialogPlacement(); // captions fitted, dialogs centred on the window that asked
    // The player's folder is where the program lies, whatever folder it was started in; the
    // Debian package's player keeps each user's settings in the user's own folder.
    ProgramDir = PlayerSettings::PlayerFolder(QCoreApplication::applicationDirPath());
    Res::InstallStringTable(&Res::PlayerStringTable());
    Fonts::InstallSubstitutions();
    QApplication::setApplicationName("Reelvane");
    QApplication::setDesktopFileName("orvan-Reelvane");
    QuitOnTerminationSignals();

    // Pictures are extracted only into a folder of this player's own; folders that players
    // which ended abruptly left behind go first.
    TPrivateFolder pictures(QStringLiteral("Reelvane"));
    if (pictures.Path().isEmpty()) {
        QMessageBox::critical(nullptr, Res::Text("Reelvane"), Res::FormatText("NoPrivateFolder", pictures.Error()));
        return 1;
    }

    int result = 0;
    {
        TFSlideShow mainWindow(ProgramDir, pictures.Path());
        CreateMessageDialog();
        const TPlayerArguments arguments = ParsePlayerArguments(app.arguments().mid(1));
        // The screensaver looks for a running player by this guard; a show inside a screensaver
        // host's window is the host's, not a player the user started.
        TInstanceGuard guard("Reelvane");
        bool placed = true;
        if (arguments.Window != 0) {
            placed = EmbedInto(&mainWindow, arguments.Window);
            if (placed)
                mainWindow.show();
        } else {
            // Without a window manager maximising has no effect; fill the screen.
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                mainWindow.setGeometry(screen->availableGeometry());
            mainWindow.showMaximized();
            guard.Hold();
        }
        if (placed)
            mainWindow.Start(arguments);
        if (!placed || (mainWindow.Hosted() && mainWindow.SlideshowPath().isEmpty()))
            result = HostedSlideshowUnreadable;
        else if (!TerminationRequested())
            result = app.exec();
        DestroyMessageDialog();
    }
    ClearStartupGlobals();
    return result;
}

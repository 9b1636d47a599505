// Glimmora, the photo editor.
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "widgets/DialogPlacement.h"
#include "editor/MainWindow.h"
#include "editor/Splash.h"
#include "platform/Fonts.h"
#include "platform/InstanceGuard.h"

#include <QApplication>
#include <QDir>
#include <QThread>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Photos given on the command line (the desktop's "Open with") open as pages.
    const QStringList photos = TFMain::PhotosFromArguments(app.arguments().mid(1), QDir::currentPath());
    // A running editor takes them on a page of its own.
    if (!photos.isEmpty() && TInstanceGuard::SendToRunning("Glimmora", photos))
        return 0;
    SetStartupGlobals(2, "Glimmora");
    InstallDialogPlacement(); // captions fitted, dialogs centred on the window that asked
    Res::InstallStringTable(&Res::EditorStringTable());
    Fonts::InstallSubstitutions();

    TFSplash splash;
    splash.ShowSplash();
    QApplication::setApplicationName("Glimmora");
    QApplication::setDesktopFileName("glimmora");

    int result = 0;
    {
        TFMain mainWindow;
        CreateMessageDialog();
        QThread::msleep(400);
        mainWindow.SetStartPhotos(photos);
        // Where the last run left it, else maximised.
        mainWindow.ShowAtSavedPlace();
        TInstanceGuard guard("Glimmora");
        guard.Hold();
        QObject::connect(&guard, &TInstanceGuard::Received, &mainWindow, [&mainWindow](const QStringList& files) {
            mainWindow.OpenPhotoFiles(files);
            mainWindow.raise();
            mainWindow.activateWindow();
        });
        result = app.exec();
        DestroyMessageDialog();
    }
    ClearStartupGlobals();
    return result;
}

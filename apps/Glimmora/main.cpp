// Glimmora, the photo editor.
#include "common/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "editor/MainWindow.h"
#include "editor/Splash.h"
#include "platform/Fonts.h"
#include "platform/InstanceGuard.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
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
        // Without a window manager (a bare X server) maximising has no effect; fill the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            mainWindow.setGeometry(screen->availableGeometry());
        mainWindow.SetStartPhotos(photos);
        mainWindow.showMaximized();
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

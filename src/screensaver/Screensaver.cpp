#include "screensaver/Screensaver.h"

#include "widgets/MessageDialog.h"
#include "common/Paths.h"
#include "widgets/ProgramWindow.h"
#include "platform/InstanceGuard.h"
#include "screensaver/ConfigForm.h"
#include "screensaver/ScreenForm.h"
#include "slideshow/Handshake.h"
#include "slideshow/SlideshowCheck.h"

#include "slideshow/QuitSignals.h"
#include "slideshowwindows/EmbedWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

TSaverStep DecideSaverStep(TPlayerStart* start)
{
    if (TInstanceGuard::Running(QString::fromLatin1(PhotoShowGuard)))
        return ssEnd;
    const QString program = Handshake::SaverProgram();
    const QString slideshow = Handshake::SaverSlideshow();
    // A slideshow the player could not show would leave an error and an empty screen: the
    // photo show runs instead, as for one that is missing.
    if (program.isEmpty() || slideshow.isEmpty() || !QFileInfo(program).isFile() || !IsPlayableSlideshow(slideshow))
        return ssPhotoShow;
    if (TInstanceGuard::Running(QString::fromLatin1(PlayerGuard)))
        return ssPlayerRuns;
    if (start)
        *start = {program, {slideshow, QStringLiteral("S")}, FolderOfPath(program)};
    return ssStartPlayer;
}

namespace {

// The photo show, full screen or inside Window; the program ends with it.
int RunPhotoShow(quint64 window)
{
    TInstanceGuard guard(QString::fromLatin1(PhotoShowGuard));
    TScrnFrm show;
    CreateMessageDialog();
    if (window != 0 && EmbedInto(&show, window)) {
        show.SetEmbedded(true);
        show.show();
    } else {
        guard.Hold();
        HideTaskbarButton(&show);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            show.setGeometry(screen->geometry());
        show.showFullScreen();
        show.activateWindow();
    }
    const int result = QApplication::exec();
    DestroyMessageDialog();
    return result;
}

// The logo drawn into the other program's window for as long as that window is visible.
int RunPreview(quint64 window)
{
    Saver::TForm1 form;
    if (!EmbedInto(&form, window))
        return 1;
    form.show();
    return QApplication::exec();
}

// The chosen slideshow, played by the player in screensaver mode inside Window (full screen
// without one), as a child that ends with this program: when the host ends the hack (SIGTERM)
// or the window goes, the player is ended too and its private folder goes with it. False when
// the player could not be started or could not open the slideshow, so that the photo show
// takes its place.
bool RunHostedPlayer(const TPlayerStart& start, quint64 window, int* result)
{
    QStringList arguments = start.Arguments;
    if (window != 0)
        arguments << QStringLiteral("--window-id") << QStringLiteral("0x%1").arg(window, 0, 16);
    QProcess player;
    player.setProgram(start.Program);
    player.setArguments(arguments);
    player.setWorkingDirectory(start.WorkDir);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    // Even when this program is killed outright, the player does not outlive it.
    player.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QObject::connect(&player, &QProcess::finished, qApp, [](int code, QProcess::ExitStatus status) {
        QApplication::exit(status == QProcess::NormalExit ? code : 1);
    });
    player.start();
    if (!player.waitForStarted(10000))
        return false;
    const int code = TerminationRequested() ? 0 : QApplication::exec();
    if (player.state() != QProcess::NotRunning) {
        // Ended from outside: the player gets the same request and a moment to clean up.
        player.terminate();
        if (!player.waitForFinished(800)) {
            player.kill();
            player.waitForFinished(200);
        }
        *result = 0;
        return true;
    }
    if (code == HostedSlideshowUnreadable)
        return false;
    *result = code;
    return true;
}

// A host's display mode (XScreenSaver's "-root" or "-window-id", or its family's): what the
// user chose, as "/S" would show it: the chosen slideshow through the player, else the photo
// show of the editor's list (which shows the logo when the list is empty).
int RunHostedSaver(quint64 window)
{
    const QString program = Handshake::SaverProgram();
    const QString slideshow = Handshake::SaverSlideshow();
    if (!program.isEmpty() && !slideshow.isEmpty() && QFileInfo(program).isExecutable() && QFileInfo(slideshow).isFile()) {
        const TPlayerStart start {program, {slideshow, QStringLiteral("S")}, FolderOfPath(program)};
        int result = 0;
        if (RunHostedPlayer(start, window, &result))
            return result;
        if (TerminationRequested())
            return 0;
    }
    return RunPhotoShow(window);
}

int RunConfiguration()
{
    TCfgFrm config;
    TScrnFrm show; // kept hidden, as the saver's window
    CreateMessageDialog();
    config.show();
    const int result = QApplication::exec();
    DestroyMessageDialog();
    return result;
}

} // namespace

int RunScreensaver(const TSaverArguments& arguments, const TProcessStarter& start)
{
    switch (arguments.Mode) {
    case smSaver: {
        TPlayerStart player;
        switch (DecideSaverStep(&player)) {
        case ssEnd:
        case ssPlayerRuns:
            return 0;
        case ssStartPlayer:
            return start(player.Program, player.Arguments, player.WorkDir) ? 0 : 1;
        case ssPhotoShow:
            return RunPhotoShow(0);
        }
        return 0;
    }
    case smXRoot:
    case smXWindow:
        return RunHostedSaver(arguments.Window);
    case smPreview:
        return RunPreview(arguments.Window);
    case smConfig:
        return RunConfiguration();
    }
    return 0;
}

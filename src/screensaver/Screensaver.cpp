#include "screensaver/Screensaver.h"

#include "common/MessageDialog.h"
#include "common/SysOrvan.h"
#include "platform/InstanceGuard.h"
#include "screensaver/ConfigForm.h"
#include "screensaver/ScreenForm.h"
#include "slideshow/Handshake.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <memory>

TSaverStep DecideSaverStep(TPlayerStart* start)
{
    if (TInstanceGuard::Running(QString::fromLatin1(PhotoShowGuard)))
        return ssEnd;
    const QString program = Handshake::SaverProgram();
    const QString slideshow = Handshake::SaverSlideshow();
    if (program.isEmpty() || slideshow.isEmpty() || !QFileInfo(program).isFile() || !QFileInfo(slideshow).isFile())
        return ssPhotoShow;
    if (TInstanceGuard::Running(QString::fromLatin1(PlayerGuard)))
        return ssPlayerRuns;
    if (start)
        *start = {program, {slideshow, QStringLiteral("S")}, FolderOfPath(program)};
    return ssStartPlayer;
}

bool EmbedInto(QWidget* widget, quint64 id)
{
    QWindow* foreign = QWindow::fromWinId(WId(id));
    if (!foreign)
        return false;
    widget->setParent(nullptr);
    widget->setWindowFlags(Qt::FramelessWindowHint);
    widget->winId();
    widget->windowHandle()->setParent(foreign);
    QSize size = foreign->geometry().size();
    if (size.isEmpty())
        size = QSize(320, 240);
    widget->setGeometry(0, 0, size.width(), size.height());
    // Follows the other window's size (xscreensaver's preview pane is resized with its dialog).
    QObject::connect(foreign, &QWindow::widthChanged, widget, [widget](int w) { widget->resize(w, widget->height()); });
    QObject::connect(foreign, &QWindow::heightChanged, widget, [widget](int h) { widget->resize(widget->width(), h); });
    return true;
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
    TForm1 form;
    if (!EmbedInto(&form, window))
        return 1;
    form.show();
    bool seen = false;
    QTimer watch;
    // Exposed while the window it sits in is on the screen; no longer so once that is hidden.
    QObject::connect(&watch, &QTimer::timeout, &form, [&form, &seen] {
        const bool exposed = form.windowHandle() && form.windowHandle()->isExposed();
        if (exposed)
            seen = true;
        else if (seen)
            QApplication::quit();
    });
    watch.start(200);
    return QApplication::exec();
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
        return RunPhotoShow(arguments.Window);
    case smXWindow:
        return RunPhotoShow(arguments.Window);
    case smPreview:
        return RunPreview(arguments.Window);
    case smConfig:
        return RunConfiguration();
    }
    return 0;
}

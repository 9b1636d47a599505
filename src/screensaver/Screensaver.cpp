#include "screensaver/Screensaver.h"

#include "common/MessageDialog.h"
#include "common/SysOrvan.h"
#include "platform/InstanceGuard.h"
#include "screensaver/ConfigForm.h"
#include "screensaver/ScreenForm.h"
#include "slideshow/Handshake.h"
#include "slideshow/SlideshowCheck.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <memory>

#ifdef GLIM_HAVE_XCB
#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace {

// Another program's X window as the server sees it now.
struct TForeignState {
    bool Exists = false;
    bool Viewable = false;
    QSize Size;
};

TForeignState ForeignState(quint64 id)
{
    TForeignState state;
#ifdef GLIM_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return state;
    const auto window = xcb_window_t(id);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_get_window_attributes_reply_t* attributes
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (geometry && attributes) {
        state.Exists = true;
        state.Size = QSize(geometry->width, geometry->height);
        state.Viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    std::free(geometry);
    std::free(attributes);
#else
    Q_UNUSED(id);
#endif
    return state;
}

// Keeps Widget filling the other window, and ends the program once that window has been seen
// and is no longer on the screen (hidden or gone).
void FollowForeignWindow(QWidget* widget, quint64 id)
{
    auto* watch = new QTimer(widget);
    auto seen = std::make_shared<bool>(false);
    QObject::connect(watch, &QTimer::timeout, widget, [widget, id, seen] {
        const TForeignState state = ForeignState(id);
        if (state.Viewable) {
            *seen = true;
            if (!state.Size.isEmpty() && state.Size != widget->size())
                widget->resize(state.Size);
        } else if (*seen || !state.Exists) {
            QApplication::exit(0);
        }
    });
    watch->start(200);
}

} // namespace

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

bool EmbedInto(QWidget* widget, quint64 id)
{
    QWindow* foreign = QWindow::fromWinId(WId(id));
    if (!foreign)
        return false;
    widget->setParent(nullptr);
    widget->setWindowFlags(Qt::FramelessWindowHint);
    widget->winId();
    widget->windowHandle()->setParent(foreign);
    QSize size = ForeignState(id).Size;
    if (size.isEmpty())
        size = foreign->geometry().size();
    if (size.isEmpty())
        size = QSize(320, 240);
    widget->setGeometry(0, 0, size.width(), size.height());
    // Follows the other window's size (xscreensaver's preview pane is resized with its dialog).
    FollowForeignWindow(widget, id);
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

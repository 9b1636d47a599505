#include "slideshow/HostWindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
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

quint64 ParseWindowId(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const quint64 id = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toULongLong(&ok, 16)
                                                                              : t.toULongLong(&ok, 10);
    return ok ? id : 0;
}

bool HostWindowExists(quint64 id)
{
    return ForeignState(id).Exists;
}

bool EmbedInto(QWidget* widget, quint64 id)
{
    QWindow* foreign = QWindow::fromWinId(WId(id));
    if (!foreign) {
        // Another program's window is reached only on X11 (Wayland has no foreign windows).
        qWarning("Drawing into another program's window needs an X11 session; this one runs on \"%s\".",
                 qPrintable(QGuiApplication::platformName()));
        return false;
    }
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


/*
 * Asks the X server for a window's state and turns window numbers from text into integers. Without
 * XCB in the build or an X11 connection, a window counts as not existing.
 */
#include "slideshow/HostWindow.h"

#ifdef GLIM_HAVE_XCB
#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

THostWindowState HostWindowState(quint64 id)
{
    THostWindowState state;
#ifdef GLIM_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return state;
    const auto window = xcb_window_t(id);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_get_window_attributes_reply_t* attributes
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    // A reply is null when its request failed, as for a window already gone; free accepts that
    // null.
    if (geometry && attributes) {
        state.Exists = true;
        state.Size = QSize(geometry->width, geometry->height);
        // Viewable means the window and all its ancestors are mapped, not that it is uncovered.
        state.Viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    std::free(geometry);
    std::free(attributes);
#else
    Q_UNUSED(id);
#endif
    return state;
}

quint64 ParseWindowId(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // "0x1F" and "31" both give 31; "1F" has no prefix, fails as decimal and gives 0.
    const quint64 id = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toULongLong(&ok, 16)
                                                                              : t.toULongLong(&ok, 10);
    return ok ? id : 0;
}

bool HostWindowExists(quint64 id)
{
    return HostWindowState(id).Exists;
}

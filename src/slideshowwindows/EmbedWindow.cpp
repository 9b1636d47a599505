#include "slideshowwindows/EmbedWindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace {

// Keeps Widget filling the other window, and ends the program once that window has been seen
// and is no longer on the screen (hidden or gone).
void FollowForeignWindow(QWidget* widget, quint64 id)
{
    auto* watch = new QTimer(widget);
    auto seen = std::make_shared<bool>(false);
    QObject::connect(watch, &QTimer::timeout, widget, [widget, id, seen] {
        const THostWindowState state = HostWindowState(id);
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
    QSize size = HostWindowState(id).Size;
    if (size.isEmpty())
        size = foreign->geometry().size();
    if (size.isEmpty())
        size = QSize(320, 240);
    widget->setGeometry(0, 0, size.width(), size.height());
    // Follows the other window's size (xscreensaver's preview pane is resized with its dialog).
    FollowForeignWindow(widget, id);
    return true;
}

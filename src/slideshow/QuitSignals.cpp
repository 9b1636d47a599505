#include "slideshow/QuitSignals.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWindow>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int GPipe[2] = {-1, -1};
bool GRequested = false;

// Asks each of the program's shown windows to close, as the window manager's close button
// would (a window of ours inside another program's window included): the window's own close
// handling runs, so it keeps what it keeps at its end.
void CloseShownWindows()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QList<QPointer<QWindow>> windows;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->type() == Qt::ForeignWindow || !window->isVisible())
            continue;
        const QWindow* parent = window->parent();
        if (!parent || parent->type() == Qt::ForeignWindow)
            windows.append(window);
    }
    for (const QPointer<QWindow>& window : windows) {
        if (!window || !window->isVisible())
            continue;
        QCloseEvent close;
        QCoreApplication::sendEvent(window, &close);
    }
}

void OnSignal(int)
{
    // Only what is safe inside a signal handler: one byte into the pipe.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(GPipe[1], &byte, 1);
}

} // namespace

bool TerminationRequested()
{
    return GRequested;
}

void QuitOnTerminationSignals()
{
    if (GPipe[0] >= 0 || ::pipe2(GPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(GPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        while (::read(GPipe[0], buffer, sizeof buffer) > 0) {
        }
        GRequested = true;
        // The windows close as on a normal end (they save what they keep), then every event
        // loop ends. quit() would not do: it gives up when a window declines to close, and a
        // window of another program that holds one of ours (XScreenSaver's) never closes.
        CloseShownWindows();
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

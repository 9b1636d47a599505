#include "slideshow/QuitSignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int GPipe[2] = {-1, -1};
bool GRequested = false;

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
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

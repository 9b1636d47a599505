#include "editor/DisplayModeOffer.h"

#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/SystemSettings.h"
#include "common/VimoSettings.h"

#include <QCoreApplication>
#include <QWidget>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
// The offer is the editor's alone; its texts come from the editor's table whichever is installed.
QString EditorText(const char* id)
{
    return Res::EditorStringTable().value(QString::fromLatin1(id));
}

// Replaces this process with the own executable and Arguments; returns only when that failed.
bool ExecuteAgain(const QStringList& arguments)
{
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    std::vector<QByteArray> storage;
    storage.push_back(program);
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(program.constData(), argv.data());
    return false;
}

// The termination signals while the screen is switched: the handler only writes the signal's
// number into a pipe, the event loop gives the mode back and ends the program by that signal.
int GSignalPipe[2] = {-1, -1};
TDisplayModeOffer* GSignalOffer = nullptr;
constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnTerminationSignal(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(GSignalPipe[1], &number, 1);
}
} // namespace

TDisplayMode TDisplayModeProvider::Current(const QWidget* window) const
{
    return GetDisplayMode(window ? window->screen() : nullptr);
}

bool TDisplayModeProvider::Available(const TDisplayMode& mode) const
{
    return DisplayModeAvailable(mode.Width, mode.Height, mode.BitsPerPixel);
}

int TDisplayModeProvider::Set(const TDisplayMode& mode)
{
    return SetDisplayMode(mode.Width, mode.Height, mode.BitsPerPixel);
}

TDisplayModeOffer::TDisplayModeOffer(TDisplayModeProvider* provider)
    : FProvider(provider)
{
    if (!FProvider)
        FProvider = FOwnProvider = new TDisplayModeProvider;
    Restart = ExecuteAgain;
    Quit = [] {
        // The new instance owns the screen now; nothing of this one may run any more.
        std::fflush(nullptr);
        std::_Exit(0);
    };
}

TDisplayModeOffer::~TDisplayModeOffer()
{
    if (GSignalOffer == this)
        GSignalOffer = nullptr;
    delete FOwnProvider;
}

void TDisplayModeOffer::RestoreOnTerminationSignals()
{
    GSignalOffer = this;
    if (GSignalPipe[0] >= 0 || !QCoreApplication::instance() || ::pipe2(GSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(GSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char number = 0;
        int signal = 0;
        while (::read(GSignalPipe[0], &number, 1) == 1)
            signal = number;
        if (!signal)
            return;
        if (GSignalOffer)
            GSignalOffer->RestoreDisplayMode(nullptr);
        // Then the end the signal asked for, as if it had not been caught.
        std::fflush(nullptr);
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : TerminationSignals)
        ::sigaction(signal, &action, nullptr);
}

bool TDisplayModeOffer::AskToKeep(QWidget* window)
{
    TMessageDialog dialog(window);
    // Without an answer (the new mode may not show on this monitor at all) No is pressed.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &dialog, [&dialog] {
        for (TDlgButton* button : dialog.Buttons())
            if (button->Index() == 1) // No
                button->click();
    });
    timeout.start(KeepSeconds * 1000);
    const QString question = Res::Format(EditorText("KeepDisplayMode"), QStringList {QString::number(KeepSeconds)});
    return dialog.Execute(question, mkInformation, dbYes | dbNo, 1) == drYes;
}

QList<TDisplayMode> TDisplayModeOffer::Candidates()
{
    return { { 1024, 768, 32 }, { 1024, 768, 16 }, { 800, 600, 16 } };
}

bool TDisplayModeOffer::WantsBetterMode(const TDisplayMode& mode)
{
    return mode.BitsPerPixel <= 8 || mode.Width < 1024;
}

TDisplayOfferResult TDisplayModeOffer::ChangeDisplayMode(QWidget* window, const QStringList& restartArguments)
{
    FStartMode = FProvider->Current(window);
    // Started again after a switch (or left switched by an instance that could not end
    // normally): this instance gives the user's mode back whichever way it ends.
    const TDisplayMode saved = VimoSettings::SavedScreenMode();
    if (saved.Width != 0 && saved != FStartMode)
        RestoreOnTerminationSignals();
    if (saved.Width != 0 && saved == FStartMode) {
        // The screen shows the mode an earlier instance switched away from: that switch did
        // not hold. Asking again would only start the program again and again.
        VimoSettings::ClearSavedScreenMode();
        return doSwitchLost;
    }
    if (!WantsBetterMode(FStartMode))
        return doNotNeeded;

    TDisplayMode offered;
    bool found = false;
    for (const TDisplayMode& candidate : Candidates()) {
        if (FProvider->Available(candidate)) {
            offered = candidate;
            found = true;
            break;
        }
    }
    if (!found)
        return doNoneListed;

    // The program's shared message dialog may not exist yet: this question has one of its own.
    TMessageDialog dialog(window);
    const QString question = Res::Format(EditorText("ResolutionQuestion"),
        QStringList { QString::number(offered.Width), QString::number(offered.Height) });
    if (dialog.Execute(question, mkInformation, dbYes | dbNo, 0) != drYes)
        return doDeclined;

    const int answer = FProvider->Set(offered);
    if (answer == 1) {
        dialog.Execute(EditorText("RebootNeeded"), mkInformation, dbOK, 3);
        return doRebootNeeded;
    }
    if (answer != 0)
        return doFailed;

    // From here on the screen is switched: no end of this instance may leave it so.
    VimoSettings::SetSavedScreenMode(FStartMode);
    RestoreOnTerminationSignals();
    if (!AskToKeep(window)) {
        // Back to the mode the program found (the screen's own report may still lag behind).
        VimoSettings::ClearSavedScreenMode();
        FProvider->Set(FStartMode);
        return doReverted;
    }
    if (!Restart || !Restart(restartArguments)) {
        // Ending now would leave the user without the program; this instance goes on in the new
        // mode and gives the user's own mode back when it ends.
        qWarning("ChangeDisplayMode: the editor could not be started again; it goes on in the new mode");
        return doRestartFailed;
    }
    if (Quit)
        Quit();
    return doRestarting;
}

bool TDisplayModeOffer::RestoreDisplayMode(const QWidget* window)
{
    const TDisplayMode current = FProvider->Current(window);
    const TDisplayMode saved = VimoSettings::SavedScreenMode();
    if (saved.Width == 0 || saved == current)
        return false;
    VimoSettings::ClearSavedScreenMode();
    FProvider->Set(saved);
    return true;
}

#pragma once
// The editor's screen-mode offer: at start a better mode is offered when the screen is narrow
// or has few colours; after a switch the user is asked to keep it (no answer in time brings the
// old mode back, as a desktop's display settings do), then the editor starts again in the new
// mode with the photos it was started with, and the instance that ends while the screen is still
// switched brings back the user's own mode ([screenmode] in Vimo.ini), also when it is ended by
// SIGTERM, SIGINT or SIGHUP.
#include "platform/DisplayModes.h"

#include <QList>
#include <QStringList>
#include <functional>

class QWidget;

// Where modes are read and switched: the machine's display by default (GetDisplayMode,
// DisplayModeAvailable, SetDisplayMode).
class TDisplayModeProvider {
public:
    virtual ~TDisplayModeProvider() = default;
    virtual TDisplayMode Current(const QWidget* window) const;
    virtual bool Available(const TDisplayMode& mode) const;
    // 0: switched; 1: switched once the system restarts; anything else: not switched.
    virtual int Set(const TDisplayMode& mode);
};

enum TDisplayOfferResult {
    doNotNeeded, // the screen is wide enough and has enough colours
    doSwitchLost, // an earlier instance's switch did not hold: not offered this time
    doNoneListed, // none of the candidate modes is listed
    doDeclined, // the user answered anything but Yes
    doRestarting, // switched; a new instance was started and this one ends
    doReverted, // switched, but not kept (No, or no answer in time): the start mode is back
    doRestartFailed, // switched, but the new instance did not start: this one goes on
    doRebootNeeded, // the system applies the mode only after a restart
    doFailed, // the mode could not be set; nothing changed
};

class TDisplayModeOffer {
public:
    // Provider null: the machine's display. A given provider is not owned.
    explicit TDisplayModeOffer(TDisplayModeProvider* provider = nullptr);
    ~TDisplayModeOffer();
    TDisplayModeOffer(const TDisplayModeOffer&) = delete;
    TDisplayModeOffer& operator=(const TDisplayModeOffer&) = delete;

    // The modes offered, in the order they are tried: 1024 x 768 at 32 and at 16 bits per
    // pixel, 800 x 600 at 16.
    static QList<TDisplayMode> Candidates();
    // 8 bits per pixel or fewer, or narrower than 1024 pixels.
    static bool WantsBetterMode(const TDisplayMode& mode);

    // At the main window's start: records the screen's mode as the start mode; when it wants
    // a better one, offers the first candidate the display lists (a question in a message
    // dialog of its own). On Yes the mode is set; when it was switched, the user is asked
    // whether to keep it, and without an answer within KeepSeconds the start mode is set back.
    // Kept: the start mode goes to [screenmode], the program is started again with
    // RestartArguments and this instance ends at once (Quit), without its close handling. When
    // the system needs a restart, says so. Never offered where the display's modes cannot be
    // switched (Wayland, no X display, no xrandr: nothing is listed). An instance that runs in a
    // switched mode (the restarted one, or this one when the restart failed) gives the user's
    // mode back also when a termination signal ends it.
    TDisplayOfferResult ChangeDisplayMode(QWidget* window, const QStringList& restartArguments = {});

    // At program end: when [screenmode] holds a mode (width not 0) that differs from the
    // screen's, the three keys become 0 and that mode is set (its answer is not examined).
    // Answers whether the user's mode was set back.
    bool RestoreDisplayMode(const QWidget* window);

    TDisplayMode StartMode() const { return FStartMode; }

    // How long the question whether to keep a new mode waits for an answer.
    int KeepSeconds = 15;

    // Starts the program again with Arguments; answers whether it started. By default the own
    // executable replaces this process (same folder, same process, so the single-instance
    // guard goes with the old program): it returns only when that failed.
    std::function<bool(const QStringList& arguments)> Restart;
    // Ends this instance at once. By default the process exits with code 0.
    std::function<void()> Quit;

private:
    // From now on SIGTERM, SIGINT and SIGHUP first give the user's mode back, then end the
    // program as the signal would have.
    void RestoreOnTerminationSignals();
    // Whether the user keeps the new mode: No, or no answer within KeepSeconds, is no.
    bool AskToKeep(QWidget* window);

    TDisplayModeProvider* FProvider;
    TDisplayModeProvider* FOwnProvider = nullptr;
    TDisplayMode FStartMode;
};

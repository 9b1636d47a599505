#pragma once
// The editor's screen-mode offer: at start a better mode is offered when the screen is narrow
// or has few colours; after a switch the editor starts again in the new mode, and the instance
// that ends while the screen is still switched brings back the user's own mode ([screenmode]
// in Vimo.ini).
#include "platform/DisplayModes.h"

#include <QList>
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
    doNoneListed, // none of the candidate modes is listed
    doDeclined, // the user answered anything but Yes
    doRestarting, // switched; a new instance was started and this one ends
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
    // dialog of its own). On Yes the mode is set; when it was switched, the start mode goes to
    // [screenmode], the program is started again and this instance ends at once (Quit),
    // without its close handling. When the system needs a restart, says so.
    TDisplayOfferResult ChangeDisplayMode(QWidget* window);

    // At program end: when [screenmode] holds a mode (width not 0) that differs from the
    // screen's, the three keys become 0 and that mode is set (its answer is not examined).
    // Answers whether the user's mode was set back.
    bool RestoreDisplayMode(const QWidget* window);

    TDisplayMode StartMode() const { return FStartMode; }

    // Starts the program again; answers whether it started. By default the own executable,
    // detached, without arguments, in ProgramDir.
    std::function<bool()> Restart;
    // Ends this instance at once. By default the process exits with code 0.
    std::function<void()> Quit;

private:
    TDisplayModeProvider* FProvider;
    TDisplayModeProvider* FOwnProvider = nullptr;
    TDisplayMode FStartMode;
};

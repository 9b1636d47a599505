#pragma once
// The player's main window: the picture scroller over the open slideshow, its navigation, and
// the show that plays full screen with a floating control bar, in the window's own loop or, in
// screensaver mode, endlessly until the first key or mouse movement.
#include <QAction>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>

#include "widgets/CommandTable.h"

#include <functional>
#include <memory>
#include <span>

class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QWindowStateChangeEvent;
class TImageButtonPanel;
class TPictureListScroller;
class TShowClock;

// The player's command line: Reelvane [container [S [--window-id <window>]]]. The window is a
// screensaver host's, which the show is drawn into (the screensaver passes it on).
struct TPlayerArguments {
    QString Slideshow;
    bool Screensaver = false;
    quint64 Window = 0;
};
TPlayerArguments ParsePlayerArguments(const QStringList& arguments);

class TFSlideShow;

// When a player command may be enabled: the rule each row of its command table names.
enum TPlayerRule {
    prAlways,
    prOpen,          // a slideshow is open
    prPlayable,      // a slideshow is open and not playing, or paused
    prPausable,      // playing and not paused
    prPlaying,       // playing, paused or not
    prCanGoBack,     // a picture before the one shown
    prCanGoForward,  // a picture after the one shown
};
using TPlayerCommand = Commands::TCommand<TFSlideShow, TPlayerRule>;
using TPlayerCommands = Commands::TCommandTable<TFSlideShow, TPlayerRule>;

class TFSlideShow : public QMainWindow {
    Q_OBJECT
public:
    // Folder: where the player's settings and help lie. TempFolder: the player's private
    // folder for extracted pictures.
    TFSlideShow(const QString& folder, const QString& tempFolder, QWidget* parent = nullptr);
    ~TFSlideShow() override;

    // Start-up with the command line's arguments (without the program).
    void Start(const TPlayerArguments& arguments);

    // Opens the container at Path and shows its first picture; throws TInOutError (the
    // previous slideshow is gone then).
    void OpenSlideshow(const QString& path);
    // "Open..." with a chosen file: caption, last folder, and on failure the message and the
    // previous slideshow again.
    void OpenChosenSlideshow(const QString& path);
    QString SlideshowPath() const { return FSlideshowPath; }

    // Commands.
    void GoFirst();
    void GoPrevious();
    void GoNext();
    void GoLast();
    void Play();
    void Pause();
    void Stop();
    void HideBar();
    void ShowBar();
    void UseAsScreensaver();
    void ShowOptions();
    void UpdateActions();

    // One beat of the show (every 50 ms while it runs).
    void tmrShowTimerTimer();
    QTimer* ShowTimer() const;
    const TShowClock* Clock() const { return FClock; }

    // State, for the windows around it and for tests.
    bool Playing() const { return FPlaying; }
    bool Paused() const { return FPaused; }
    bool ScreensaverMode() const { return FScreensaver; }
    // Drawn inside a screensaver host's window: the host watches the input and ends the show.
    bool Hosted() const { return FHosted; }
    int DisplayTime() const { return FDisplayTime; }
    int PictureIndex() const;
    int PictureCount() const { return FPictureCount; }
    bool PictureShown() const;
    bool Blanking() const;
    QString PositionText() const;
    TPictureListScroller* Scroller() const { return FScroller; }
    QWidget* FloatingBar() const { return FFloatingBar; }
    QProgressBar* ProgressBar() const { return FProgress; }
    bool PointerHidden() const { return FPointerHidden; }
    // The command of this object name ("actPlay"); null when there is none.
    QAction* Action(const QString& name) const;

    // Where the mouse is; the pointer position unless replaced.
    std::function<QPoint()> CursorPosition;

signals:
    // A picture was shown (or the picture area emptied: -1).
    void PictureChanged(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BuildMenus();
    void BuildBars();
    void ReadSettings();
    void ShowPicture(int index);
    // RestartClock: the show clock's beat starts anew (a step by the user). StartSound: while
    // the show plays, the picture's sound starts from its beginning.
    void AfterNavigate(bool restartClock = true, bool startSound = true);
    void EnterPlayingState();
    // Back to the window, with the picture shown or the picture area empty.
    void EndShow(bool keepPicture);
    void LeaveFullScreen();
    // The window's state as the window system has applied it changed (on Wayland: a configure
    // of the compositor's); maximizes the window when it waits for its normal state.
    void WindowStateApplied(const QWindowStateChangeEvent& event);
    void ClearPicture();
    void SetPointerVisible(bool visible);
    void ApplyBackground();
    bool HandleKey(int key, const QString& text);
    void actOpenExecute();
    void actHelpExecute();
    void actHomePageExecute();
    void actAboutExecute();
    void actExitExecute();
    // The player's command table: the menus' commands and those only the bars offer.
    static std::span<const TPlayerCommand> CommandRows();

    QString FFolder;
    QString FTempFolder;
    QString FSlideshowPath;
    QString FLastFolder;
    bool FScreensaver = false;
    bool FHosted = false;
    bool FPlaying = false;
    bool FPaused = false;
    bool FBarMoved = false;
    bool FPictureChangedInPause = false;
    // On Wayland the window left the full screen and is maximized once the compositor has
    // configured its normal state.
    bool FMaximizeWhenNormal = false;
    int FDisplayTime = 4;
    int FAfterBlank = 0;
    int FPictureCount = 0;
    int FBackgroundIndex = 0;
    bool FPointerHidden = false;
    QPoint FMouseStart;
    QMetaObject::Connection FIdleConnection;

    TShowClock* FClock = nullptr;
    QWidget* pnTop = nullptr;
    QWidget* pnTopButtons = nullptr;
    QLabel* lbPosition = nullptr;
    QWidget* pnCentre = nullptr;
    TPictureListScroller* FScroller = nullptr;
    QWidget* pnPlayBar = nullptr;
    QProgressBar* FProgress = nullptr;
    QPointer<QWidget> FFloatingBar;
    QMenu* mnuFile = nullptr;
    QMenu* mnuNavigate = nullptr;
    QMenu* mnuExtra = nullptr;
    QMenu* mnuHelp = nullptr;
    std::unique_ptr<TPlayerCommands> FCommands;
    QAction* actOpen = nullptr;
    QAction* actPlay = nullptr;
    QAction* actExit = nullptr;
    QAction* actFirst = nullptr;
    QAction* actPrior = nullptr;
    QAction* actNext = nullptr;
    QAction* actLast = nullptr;
    QAction* actUseAsScreensaver = nullptr;
    QAction* actOptions = nullptr;
    QAction* actHelp = nullptr;
    QAction* actHomePage = nullptr;
    QAction* actAbout = nullptr;
    QAction* actPause = nullptr;
    QAction* actStop = nullptr;
    QAction* actHideBar = nullptr;
    QList<TImageButtonPanel*> FTopButtons;  // Play, First, Previous, Next, Last
    QList<TImageButtonPanel*> FBarButtons;  // Play, Pause, Stop, First, Previous, Next, Last, Hide
};

#include "player/SlideShow.h"

#include "slideshow/HostWindow.h"

#include "widgets/ButtonPanel.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "widgets/SelectDirDialog.h"
#include "common/Paths.h"
#include "widgets/HelpWindow.h"
#include "common/SystemSettings.h"
#include "player/ImageScroller.h"
#include "player/Options.h"
#include "player/PlayerSettings.h"
#include "player/WavThread.h"
#include "platform/BusyCursor.h"
#include "platform/Shell.h"
#include "slideshow/Handshake.h"
#include "slideshow/PictureList.h"
#include "slideshow/ShowClock.h"
#include "slideshow/SlideshowCheck.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// In screensaver mode the area stays empty this long between two pictures.
constexpr int ScreensaverGapMs = 500;
constexpr int MouseTolerance = 50;
constexpr int TopBarHeight = 58;
constexpr int SideMargin = 20;
constexpr int Bevel = 5;
constexpr int ButtonSize = 29;
constexpr int FloatingTopFromBottom = 60;
const char* const HomePage = "https://www.orvan-software.example/";

enum TGlyph { gPlay, gPause, gStop, gFirst, gPrevious, gNext, gLast, gHide };

// The pictures of the image buttons, drawn rather than shipped: in the house's focus colour,
// and a light grey for a button that is disabled.
QPixmap Glyph(TGlyph glyph, bool enabled = true)
{
    QPixmap pixmap(21, 21);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? QColor(0x2E, 0x33, 0x72) : QColor(0xA0, 0xA0, 0xA0));
    const auto triangle = [&p](qreal left, qreal right) {
        QPainterPath path;
        path.moveTo(left, 4);
        path.lineTo(right, 10.5);
        path.lineTo(left, 17);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (glyph) {
    case gPlay:
        triangle(6, 16);
        break;
    case gPause:
        p.drawRect(QRectF(5, 4, 4, 13));
        p.drawRect(QRectF(12, 4, 4, 13));
        break;
    case gStop:
        p.drawRect(QRectF(5, 5, 11, 11));
        break;
    case gFirst:
        p.drawRect(QRectF(4, 4, 3, 13));
        triangle(17, 7);
        break;
    case gPrevious:
        triangle(15, 5);
        break;
    case gNext:
        triangle(6, 16);
        break;
    case gLast:
        triangle(4, 14);
        p.drawRect(QRectF(14, 4, 3, 13));
        break;
    case gHide: {
        QPainterPath path;
        path.moveTo(4, 7);
        path.lineTo(17, 7);
        path.lineTo(10.5, 15);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    }
    return pixmap;
}

const char* const GlyphProperty = "glyph";
const char* const GlyphEnabledProperty = "glyphEnabled";

// Enables Button and gives it the picture of that state (drawn again only when it changes).
void EnableButton(TImageButtonPanel* button, bool enabled)
{
    button->setEnabled(enabled);
    if (button->property(GlyphEnabledProperty).toBool() == enabled)
        return;
    button->setProperty(GlyphEnabledProperty, enabled);
    button->SetPicture(Glyph(TGlyph(button->property(GlyphProperty).toInt()), enabled));
}

TImageButtonPanel* MakeButton(QWidget* parent, TGlyph glyph, const char* hintId, int x, int y)
{
    auto* button = new TImageButtonPanel(parent);
    button->setGeometry(x, y, ButtonSize, ButtonSize);
    button->setProperty(GlyphProperty, int(glyph));
    button->setProperty(GlyphEnabledProperty, true);
    button->SetPicture(Glyph(glyph));
    button->setToolTip(Res::Text(QString::fromLatin1(hintId)));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TPlayerArguments ParsePlayerArguments(const QStringList& arguments)
{
    TPlayerArguments parsed;
    parsed.Slideshow = arguments.value(0);
    parsed.Screensaver = arguments.value(1) == QLatin1String("S");
    if (parsed.Screensaver) {
        const QString option = arguments.value(2);
        if (option == QLatin1String("--window-id") || option == QLatin1String("-window-id"))
            parsed.Window = ParseWindowId(arguments.value(3));
    }
    return parsed;
}

TFSlideShow::TFSlideShow(const QString& folder, const QString& tempFolder, QWidget* parent)
    : QMainWindow(parent)
    , FFolder(folder)
    , FTempFolder(tempFolder)
{
    CursorPosition = [] { return QCursor::pos(); };
    FormCreate();
}

TFSlideShow::~TFSlideShow()
{
    disconnect(FIdleConnection);
    qApp->removeEventFilter(this);
    SetPointerVisible(true);
    delete FFloatingBar.data();
}

void TFSlideShow::FormCreate()
{
    setObjectName(QStringLiteral("TFSlideShow"));
    setWindowTitle(Res::Text(QStringLiteral("Reelvane")));
    resize(800, 600);

    FClock = new TShowClock(this);
    connect(FClock, &TShowClock::Beat, this, &TFSlideShow::tmrShowTimerTimer);

    BuildBars();
    BuildMenus();

    // Help and settings lie in the player's folder.
    SetHelpFile(PlayerSettings::HelpFile(QCoreApplication::applicationDirPath(), FFolder));
    // The display time, the background colour and the folder last opened.
    ReadSettings();
    FLastFolder = PlayerSettings::LastFolder(FFolder);
    // The picture area's own arrows and its slide transition are off.
    FScroller->SetButtonVisible(false);
    FScroller->SetSpecialPaint(false);
    // A picture that was not ready at its step: its time begins when it is shown.
    connect(FScroller, &TClientImageScroller::PictureArrived, this, [this] {
        if (FPlaying && !FPaused) {
            FClock->Rewind();
            FProgress->setValue(FClock->BeatsLeft());
        }
    });
    // No position shown before a slideshow is open; the background of the settings.
    lbPosition->clear();
    ApplyBackground();

    // The window sees keys before its controls.
    qApp->installEventFilter(this);
    FIdleConnection = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
        [this] { UpdateActions(); });
    UpdateActions();
}

std::span<const TPlayerCommand> TFSlideShow::CommandRows()
{
    static const TPlayerCommand rows[] = {
        {&TFSlideShow::actOpen, "actOpen", Res::TextId("MenuOpen"), nullptr, {}, nullptr, prAlways, &TFSlideShow::actOpenExecute},
        {&TFSlideShow::actPlay, "actPlay", Res::TextId("MenuPlay"), nullptr, {}, nullptr, prPlayable, &TFSlideShow::Play},
        {&TFSlideShow::actExit, "actExit", Res::TextId("MenuExit"), nullptr, {}, nullptr, prAlways, &TFSlideShow::actExitExecute},
        {&TFSlideShow::actFirst, "actFirst", Res::TextId("MenuFirst"), nullptr, {}, nullptr, prCanGoBack, &TFSlideShow::GoFirst},
        {&TFSlideShow::actPrior, "actPrior", Res::TextId("MenuPrior"), nullptr, {}, nullptr, prCanGoBack, &TFSlideShow::GoPrevious},
        {&TFSlideShow::actNext, "actNext", Res::TextId("MenuNext"), nullptr, {}, nullptr, prCanGoForward, &TFSlideShow::GoNext},
        {&TFSlideShow::actLast, "actLast", Res::TextId("MenuLast"), nullptr, {}, nullptr, prCanGoForward, &TFSlideShow::GoLast},
        {&TFSlideShow::actUseAsScreensaver, "actUseAsScreensaver", Res::TextId("MenuUseAsScreensaver"), nullptr, {}, nullptr, prOpen, &TFSlideShow::UseAsScreensaver},
        {&TFSlideShow::actOptions, "actOptions", Res::TextId("MenuOptions"), nullptr, {}, nullptr, prAlways, &TFSlideShow::ShowOptions},
        {&TFSlideShow::actHelp, "actHelp", Res::TextId("MenuHelpContents"), nullptr, {}, nullptr, prAlways, &TFSlideShow::actHelpExecute},
        {&TFSlideShow::actHomePage, "actHomePage", Res::TextId("MenuHomePage"), nullptr, {}, nullptr, prAlways, &TFSlideShow::actHomePageExecute},
        {&TFSlideShow::actAbout, "actAbout", Res::TextId("MenuAbout"), nullptr, {}, nullptr, prAlways, &TFSlideShow::actAboutExecute},
        // Commands only the bars offer.
        {&TFSlideShow::actPause, "actPause", Res::TextId("Pause"), nullptr, {}, nullptr, prPausable, &TFSlideShow::Pause},
        {&TFSlideShow::actStop, "actStop", Res::TextId("Stop"), nullptr, {}, nullptr, prPlaying, &TFSlideShow::Stop},
        {&TFSlideShow::actHideBar, "actHideBar", Res::TextId("HideBar"), nullptr, {}, nullptr, prAlways, &TFSlideShow::HideBar},
    };
    return rows;
}

QAction* TFSlideShow::Action(const QString& name) const { return FCommands->Action(name); }

void TFSlideShow::actExitExecute() { close(); }

void TFSlideShow::BuildMenus()
{
    FCommands = std::make_unique<TPlayerCommands>(CommandRows());
    FCommands->Create(this, {});
    mnuFile = menuBar()->addMenu(Res::Text(QStringLiteral("MenuFile")));
    mnuFile->addActions({actOpen, actPlay});
    mnuFile->addSeparator();
    mnuFile->addAction(actExit);
    mnuNavigate = menuBar()->addMenu(Res::Text(QStringLiteral("MenuNavigate")));
    mnuNavigate->addActions({actFirst, actPrior, actNext, actLast});
    mnuExtra = menuBar()->addMenu(Res::Text(QStringLiteral("MenuExtra")));
    mnuExtra->addActions({actUseAsScreensaver, actOptions});
    mnuHelp = menuBar()->addMenu(Res::Text(QStringLiteral("MenuHelp")));
    mnuHelp->addActions({actHelp, actHomePage, actAbout});
}

void TFSlideShow::BuildBars()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top bar: five buttons in a centred group, the position below them.
    pnTop = new QWidget(central);
    pnTop->setFixedHeight(TopBarHeight);
    pnTopButtons = new QWidget(pnTop);
    pnTopButtons->setFixedSize(161, TopBarHeight);
    const TGlyph topGlyphs[] = {gPlay, gFirst, gPrevious, gNext, gLast};
    const char* topHints[] = {Res::TextId("Play"), Res::TextId("First"), Res::TextId("Previous"), Res::TextId("Next"),
        Res::TextId("Last")};
    const char* topNames[] = {"btnPlayTop", "btnFirstTop", "btnPreviousTop", "btnNextTop", "btnLastTop"};
    for (int i = 0; i < 5; ++i) {
        TImageButtonPanel* button = MakeButton(pnTopButtons, topGlyphs[i], topHints[i], 1 + 32 * i, 2);
        button->setObjectName(QString::fromLatin1(topNames[i]));
        FTopButtons.append(button);
    }
    lbPosition = new QLabel(pnTopButtons);
    lbPosition->setObjectName(QStringLiteral("lbPosition"));
    lbPosition->setAlignment(Qt::AlignCenter);
    lbPosition->setGeometry(0, 2 + ButtonSize + 4, 161, 18);
    auto* topRow = new QHBoxLayout(pnTop);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addStretch();
    topRow->addWidget(pnTopButtons);
    topRow->addStretch();
    column->addWidget(pnTop);

    // The picture area between its side margins, with a lowered bevel.
    pnCentre = new QWidget(central);
    auto* centreRow = new QHBoxLayout(pnCentre);
    centreRow->setContentsMargins(SideMargin, 0, SideMargin, 0);
    FScroller = new TPictureListScroller(pnCentre);
    FScroller->setObjectName(QStringLiteral("Scroller"));
    FScroller->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FScroller->setLineWidth(Bevel);
    centreRow->addWidget(FScroller);
    column->addWidget(pnCentre, 1);
    setCentralWidget(central);
    connect(FScroller->Card(), &TClientImageCard::OnMouseDown, this, [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
        if (FPlaying)
            ShowBar();
    });

    // The play bar; it lives in the floating bar while the show plays.
    pnPlayBar = new QWidget(central);
    pnPlayBar->setObjectName(QStringLiteral("pnPlayBar"));
    pnPlayBar->setFixedSize(260, 37);
    const TGlyph barGlyphs[] = {gPlay, gPause, gStop, gFirst, gPrevious, gNext, gLast, gHide};
    const char* barHints[] = {Res::TextId("Play"), Res::TextId("Pause"), Res::TextId("Stop"), Res::TextId("First"),
        Res::TextId("Previous"), Res::TextId("Next"), Res::TextId("Last"), Res::TextId("HideBar")};
    const char* barNames[] = {"btnPlay", "btnPause", "btnStop", "btnFirst", "btnPrevious", "btnNext", "btnLast", "btnHideBar"};
    for (int i = 0; i < 8; ++i) {
        TImageButtonPanel* button = MakeButton(pnPlayBar, barGlyphs[i], barHints[i], 4 + 32 * i, 4);
        button->setObjectName(QString::fromLatin1(barNames[i]));
        FBarButtons.append(button);
    }
    FProgress = new QProgressBar(central);
    FProgress->setObjectName(QStringLiteral("ProgressBar"));
    FProgress->setTextVisible(false);
    FProgress->setFixedHeight(9);
    pnPlayBar->hide();
    FProgress->hide();

    // Every button runs its command.
    const std::function<void()> topCommands[] = {[this] { Play(); }, [this] { GoFirst(); }, [this] { GoPrevious(); },
        [this] { GoNext(); }, [this] { GoLast(); }};
    for (int i = 0; i < 5; ++i)
        connect(FTopButtons[i], &TButtonPanel::OnClick, this, [command = topCommands[i]](TButtonPanel*) { command(); });
    const std::function<void()> barCommands[] = {[this] { Play(); }, [this] { Pause(); }, [this] { Stop(); },
        [this] { GoFirst(); }, [this] { GoPrevious(); }, [this] { GoNext(); }, [this] { GoLast(); },
        [this] { HideBar(); }};
    for (int i = 0; i < 8; ++i)
        connect(FBarButtons[i], &TButtonPanel::OnClick, this, [command = barCommands[i]](TButtonPanel*) { command(); });

    // The floating bar: borderless, always on top.
    // A window of the player's own, so the window manager keeps it above the full-screen show.
    // On Wayland a window cannot place itself and the compositor keeps a full-screen window
    // above the program's other windows: there the bar is a child drawn over the show (at the
    // same place, the full-screen window covering the screen).
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        FFloatingBar = new QWidget(this);
    else
        FFloatingBar = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    FFloatingBar->setAutoFillBackground(true);
    FFloatingBar->hide();
    FFloatingBar->setObjectName(QStringLiteral("FloatingBar"));
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    FFloatingBar->setGeometry(1, screen.height() - FloatingTopFromBottom, 260, 30);
}

void TFSlideShow::ReadSettings()
{
    FDisplayTime = PlayerSettings::DisplayTime(FFolder);
    FBackgroundIndex = PlayerSettings::BackgroundIndex(FFolder);
}

void TFSlideShow::ApplyBackground()
{
    FScroller->SetBackgroundColor(FScreensaver ? 0u : PlayerSettings::BackgroundColor(FBackgroundIndex));
}

void TFSlideShow::Start(const TPlayerArguments& arguments)
{
    if (arguments.Slideshow.isEmpty()) {
        // Every start without a slideshow registers the file type again.
        RegisterSlideshowFileType(QCoreApplication::applicationDirPath(), FileNameOfPath(QCoreApplication::applicationFilePath()));
    } else {
        // A slideshow named: opened, in screensaver mode if asked, its first picture shown
        // unless the show has started meanwhile.
        FScreensaver = arguments.Screensaver;
        FHosted = FScreensaver && arguments.Window != 0;
        try {
            OpenSlideshow(QFileInfo(arguments.Slideshow).absoluteFilePath());
            QTimer::singleShot(500, this, [this] {
                if (!FPlaying)
                    GoFirst();
            });
        } catch (const TInOutError& error) {
            ClearPicture();
            // Inside a host's window nobody could answer a message box: the caller sees that
            // no slideshow is open and shows something else there.
            if (FHosted)
                qWarning("%s", qPrintable(error.Failure().Text()));
            else
                MessageDialog().Execute(error.Failure().Text(), mkError, dbOK, 3);
            // A screensaver of its own with nothing to show ends after saying so, rather than
            // leave an empty screen behind that only a key would end.
            if (FScreensaver && !FHosted)
                QTimer::singleShot(0, this, &QWidget::close);
        }
        if (FScreensaver && !FSlideshowPath.isEmpty())
            SetPointerVisible(false);
    }
    // The screensaver shows on black, a normal show on the chosen colour.
    ApplyBackground();
    // The screensaver's show starts as soon as the window is up.
    if (FScreensaver && !FSlideshowPath.isEmpty())
        QTimer::singleShot(100, this, [this] {
            if (!FPlaying)
                Play();
        });
    UpdateActions();
}

void TFSlideShow::OpenSlideshow(const QString& path)
{
    FSlideshowPath.clear();
    FPictureCount = 0;
    FScroller->SetReader(nullptr);
    if (TResult playable = CheckPlayableSlideshow(path); !playable)
        throw TInOutError(std::move(playable));
    auto reader = std::make_unique<TSoundPictureList>(path);
    reader->SetTempFolder(FTempFolder);
    reader->SetSoundOutput(std::make_unique<TWavOutput>());
    const int count = reader->CountPictures();
    FScroller->SetReader(std::move(reader));
    FSlideshowPath = path;
    FPictureCount = count;
    ShowPicture(0);
}

void TFSlideShow::OpenChosenSlideshow(const QString& path)
{
    const QString previous = FSlideshowPath;
    setWindowTitle(Res::FormatText(QStringLiteral("ReelvaneCaption"), FileNameOfPath(path)));
    TBusyCursor busy;
    ClearPicture();
    try {
        OpenSlideshow(path);
        FLastFolder = FolderOfPath(path);
        PlayerSettings::SetLastFolder(FFolder, FLastFolder);
    } catch (const TInOutError&) {
        ClearPicture();
        {
            TNormalCursor normal;
            MessageDialog().Execute(Res::Text(QStringLiteral("SlideshowCannotOpen")), mkError, dbOK, 3);
        }
        if (!previous.isEmpty()) {
            try {
                OpenSlideshow(previous);
                setWindowTitle(Res::FormatText(QStringLiteral("ReelvaneCaption"), FileNameOfPath(previous)));
            } catch (const TInOutError&) {
                ClearPicture();
            }
        }
    }
    AfterNavigate();
}

void TFSlideShow::actOpenExecute()
{
    TFSelectDirDialog dialog(this);
    dialog.SetPrompt(Res::Text(QStringLiteral("SelectASlideshow")));
    dialog.ShowFiles(true);
    dialog.SetMask(QStringLiteral("*.SHW"));
    if (!dialog.Execute(FLastFolder))
        return;
    const QString file = dialog.SelectedFile();
    if (!file.isEmpty())
        OpenChosenSlideshow(file);
}

QTimer* TFSlideShow::ShowTimer() const
{
    return FClock->Timer();
}

bool TFSlideShow::Blanking() const
{
    return FClock->InGap();
}

int TFSlideShow::PictureIndex() const
{
    return PictureShown() ? FScroller->ImageIndex() : -1;
}

bool TFSlideShow::PictureShown() const
{
    return !FSlideshowPath.isEmpty() && FScroller->ImageIndex() >= 0;
}

QString TFSlideShow::PositionText() const
{
    return lbPosition->text();
}

void TFSlideShow::ShowPicture(int index)
{
    if (FSlideshowPath.isEmpty() || index < 0 || index >= FPictureCount)
        return;
    try {
        FScroller->SetImageIndex(index);
    } catch (const TInOutError&) {
        // The container went away or broke while it was open: nothing more to show from it.
        FScroller->Card()->ShowError(FSlideshowPath, false);
    }
    emit PictureChanged(FScroller->ImageIndex());
}

void TFSlideShow::ClearPicture()
{
    FScroller->ClearImage();
    emit PictureChanged(-1);
}

void TFSlideShow::GoFirst()
{
    if (FSlideshowPath.isEmpty())
        return;
    ShowPicture(0);
    AfterNavigate();
}

void TFSlideShow::GoPrevious()
{
    if (PictureIndex() > 0)
        ShowPicture(PictureIndex() - 1);
    AfterNavigate();
}

void TFSlideShow::GoNext()
{
    if (PictureShown() && PictureIndex() < FPictureCount - 1)
        ShowPicture(PictureIndex() + 1);
    AfterNavigate();
}

void TFSlideShow::GoLast()
{
    if (PictureShown())
        ShowPicture(FPictureCount - 1);
    AfterNavigate();
}

void TFSlideShow::AfterNavigate(bool restartClock, bool startSound)
{
    if (PictureShown())
        lbPosition->setText(Res::FormatText(QStringLiteral("SlideOf"),
            {QString::number(PictureIndex() + 1), QString::number(FPictureCount)}));
    else
        lbPosition->setText(Res::Text(QStringLiteral("NoSlides")));
    UpdateActions();
    // A step starts the picture's time anew; the show's own step keeps the clock's beat, so
    // the time the step took is not added to the next picture's.
    if (restartClock)
        FClock->RestartBeat();
    if (FPlaying && FPaused) {
        // The paused sound was the picture's before: the one shown now starts when the show
        // plays on.
        if (TSoundPictureList* reader = FScroller->Reader())
            reader->StopSound();
        FPictureChangedInPause = true;
    }
    if (FPlaying && !FPaused) {
        if (TSoundPictureList* reader = FScroller->Reader(); reader && startSound)
            reader->PlayCurrentSound();
        FClock->Run(restartClock);
    }
}

void TFSlideShow::UpdateActions()
{
    const bool open = !FSlideshowPath.isEmpty();
    const int index = PictureIndex();
    const bool canBack = index > 0;
    const bool canForward = index >= 0 && index < FPictureCount - 1;
    const bool playable = open && (!FPlaying || FPaused);
    FCommands->Update([&](TPlayerRule rule) -> std::optional<bool> {
        switch (rule) {
        case prAlways: return true;
        case prOpen: return open;
        case prPlayable: return playable;
        case prPausable: return FPlaying && !FPaused;
        case prPlaying: return FPlaying;
        case prCanGoBack: return canBack;
        case prCanGoForward: return canForward;
        }
        return false;
    });
    // Top bar: Play, First, Previous, Next, Last.
    EnableButton(FTopButtons[0], open);
    EnableButton(FTopButtons[1], canBack);
    EnableButton(FTopButtons[2], canBack);
    EnableButton(FTopButtons[3], canForward);
    EnableButton(FTopButtons[4], canForward);
    // Play bar: Play, Pause, Stop, First, Previous, Next, Last, Hide.
    EnableButton(FBarButtons[0], actPlay->isEnabled());
    EnableButton(FBarButtons[1], FPlaying && !FPaused);
    EnableButton(FBarButtons[2], FPlaying);
    EnableButton(FBarButtons[3], canBack);
    EnableButton(FBarButtons[4], canBack);
    EnableButton(FBarButtons[5], canForward);
    EnableButton(FBarButtons[6], canForward);
}

void TFSlideShow::Play()
{
    if (FSlideshowPath.isEmpty())
        return;
    const bool resuming = FPaused;
    if (!resuming) {
        EnterPlayingState();
        ClearPicture();
    }
    // Full screen: no border, bars, margins, menus or bevel. Before the first picture comes, so
    // that it is fitted once, to the screen, where the window system resizes at once.
    pnTop->hide();
    pnCentre->layout()->setContentsMargins(0, 0, 0, 0);
    mnuFile->menuAction()->setVisible(false);
    mnuNavigate->menuAction()->setVisible(false);
    mnuExtra->menuAction()->setVisible(false);
    FScroller->setFrameStyle(QFrame::NoFrame);
    FMaximizeWhenNormal = false;
    if (!isFullScreen() && !FHosted)
        showFullScreen();
    if (!resuming)
        ShowPicture(0);
    if (FFloatingBar->isVisible())
        FFloatingBar->raise();
    FPaused = false;
    FClock->Rewind();
    FMouseStart = CursorPosition();
    // Playing on after Pause: the picture's sound goes on where it was held (when it had not
    // ended before); after a step in the pause the new picture's sound starts.
    const bool soundGoesOn = resuming && !FPictureChangedInPause;
    FPictureChangedInPause = false;
    if (soundGoesOn) {
        if (TSoundPictureList* reader = FScroller->Reader())
            reader->ResumeSound();
    }
    AfterNavigate(true, !soundGoesOn);
    FClock->Run();
}

void TFSlideShow::EnterPlayingState()
{
    FPlaying = true;
    if (!FBarMoved) {
        FBarMoved = true;
        auto* column = new QVBoxLayout(FFloatingBar);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        pnPlayBar->setParent(FFloatingBar);
        FProgress->setParent(FFloatingBar);
        column->addWidget(pnPlayBar);
        column->addWidget(FProgress);
        pnPlayBar->show();
        FProgress->show();
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
        const QSize size(pnPlayBar->width(), pnPlayBar->height() + FProgress->height());
        FFloatingBar->setFixedSize(size);
        FFloatingBar->move((screen.width() - size.width()) / 2, screen.height() - FloatingTopFromBottom);
    }
    FClock->SetDisplayTime(FDisplayTime * 1000);
    FClock->SetGap(FScreensaver ? ScreensaverGapMs : 0);
    FProgress->setMaximum(FClock->PictureBeats());
    FProgress->setValue(FProgress->maximum());
    if (!FScreensaver) {
        FFloatingBar->show();
        FFloatingBar->raise();
    }
    UpdateActions();
}

void TFSlideShow::Pause()
{
    if (!FPlaying)
        return;
    FPaused = true;
    FClock->Hold();
    if (TSoundPictureList* reader = FScroller->Reader())
        reader->PauseSound();
    UpdateActions();
}

void TFSlideShow::Stop()
{
    if (!FPlaying)
        return;
    // The window keeps the picture the show stopped at, so the picture, the position and the
    // navigation agree (the show's own end goes to the first picture instead).
    EndShow(true);
    AfterNavigate();
}

void TFSlideShow::EndShow(bool keepPicture)
{
    LeaveFullScreen();
    // A sound held by Pause ends with the show; one playing plays to its end.
    if (TSoundPictureList* reader = FScroller->Reader(); reader && reader->IsSoundPaused())
        reader->StopSound();
    FPlaying = false;
    FPaused = false;
    FPictureChangedInPause = false;
    FClock->Stop();
    if (!keepPicture)
        ClearPicture();
    FFloatingBar->hide();
    SetPointerVisible(true);
    UpdateActions();
}

void TFSlideShow::LeaveFullScreen()
{
    pnTop->show();
    pnCentre->layout()->setContentsMargins(SideMargin, 0, SideMargin, 0);
    mnuFile->menuAction()->setVisible(true);
    mnuNavigate->menuAction()->setVisible(true);
    mnuExtra->menuAction()->setVisible(true);
    FScroller->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FScroller->setLineWidth(Bevel);
    if (!isFullScreen())
        return;
    // On Wayland Qt's xdg-shell plugin turns one change from full screen to maximized into
    // set_maximized followed by unset_fullscreen; weston then configures a maximized window of
    // size 0 x 0, refuses the window's real geometry as a protocol error and cuts the player
    // off. There the window leaves the full screen first and is maximized once the compositor
    // has configured the normal state (WindowStateApplied).
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        FMaximizeWhenNormal = true;
        showNormal();
    } else
        showMaximized();
}

void TFSlideShow::WindowStateApplied(const QWindowStateChangeEvent& event)
{
    if (!FMaximizeWhenNormal || !(event.oldState() & Qt::WindowFullScreen))
        return;
    const QWindow* handle = windowHandle();
    if (!handle || (handle->windowStates() & Qt::WindowFullScreen))
        return;
    FMaximizeWhenNormal = false;
    // Out of the window system's event: the request goes with the next round of the loop.
    QTimer::singleShot(0, this, [this] {
        if (!FPlaying && !isFullScreen())
            showMaximized();
    });
}

void TFSlideShow::HideBar()
{
    FFloatingBar->hide();
    SetPointerVisible(false);
}

void TFSlideShow::ShowBar()
{
    if (!FScreensaver) {
        FFloatingBar->show();
        FFloatingBar->raise();
    }
    SetPointerVisible(true);
}

void TFSlideShow::tmrShowTimerTimer()
{
    // The mouse: in screensaver mode a real movement ends it all.
    const QPoint now = CursorPosition();
    const bool moved = qAbs(now.x() - FMouseStart.x()) > MouseTolerance || qAbs(now.y() - FMouseStart.y()) > MouseTolerance;
    if (FScreensaver && moved && !FHosted) {
        FClock->Stop();
        close();
        return;
    }
    if (moved && FPointerHidden)
        SetPointerVisible(true);

    const int index = PictureIndex();
    const bool last = index >= FPictureCount - 1;
    // The picture's sound is heard to its end before the next one comes.
    bool soundPlays = false;
    if (!last) {
        if (TSoundPictureList* reader = FScroller->Reader())
            soundPlays = reader->IsSoundPlaying();
    }
    // The beat that completes the display time ends the picture; one still being decoded
    // is held until it is shown.
    const TShowClock::TStep step = FClock->Advance(soundPlays || FScroller->PictureLoading());
    FProgress->setValue(FClock->BeatsLeft());
    switch (step) {
    case TShowClock::TStep::Counting:
    case TShowClock::TStep::Held:
    case TShowClock::TStep::InGap:
        return;
    case TShowClock::TStep::GapEnded:
        // Between two pictures of the screensaver the area stayed empty for a moment.
        ShowPicture(FAfterBlank);
        AfterNavigate(false);
        return;
    case TShowClock::TStep::PictureEnded:
        break;
    }
    // The picture has ended: the next one, or the first again after the last.
    const int next = last ? 0 : index + 1;
    if (last && !FScreensaver) {
        // A normal show ends in the window, on the first picture.
        EndShow(false);
        GoFirst();
        return;
    }
    if (FScreensaver) {
        // The clock is in its gap now.
        ClearPicture();
        FAfterBlank = next;
        return;
    }
    ShowPicture(next);
    AfterNavigate(false);
}

void TFSlideShow::SetPointerVisible(bool visible)
{
    if (visible == !FPointerHidden)
        return;
    FPointerHidden = !visible;
    if (visible)
        QGuiApplication::restoreOverrideCursor();
    else
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

bool TFSlideShow::HandleKey(int key, const QString& text)
{
    if (FScreensaver) {
        close();
        return true;
    }
    if (FPlaying) {
        // Escape leaves the full-screen show, as a user expects of any full-screen view.
        if (key == Qt::Key_Escape) {
            Stop();
            return true;
        }
        if (key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_End)
            return true;
        if (!text.isEmpty() && text.at(0).isPrint()) {
            ShowBar();
            return true;
        }
        return false;
    }
    if (FSlideshowPath.isEmpty())
        return false;
    UpdateActions();
    switch (key) {
    case Qt::Key_Home:
        if (actFirst->isEnabled())
            GoFirst();
        return true;
    case Qt::Key_Left:
        if (actPrior->isEnabled())
            GoPrevious();
        return true;
    case Qt::Key_Right:
        if (actNext->isEnabled())
            GoNext();
        return true;
    case Qt::Key_End:
        if (actLast->isEnabled())
            GoLast();
        return true;
    default:
        return false;
    }
}

bool TFSlideShow::eventFilter(QObject* watched, QEvent* event)
{
    // The window system's own report of the window's state comes to the window's QWindow as a
    // spontaneous event (a state the program sets itself reaches the widget only).
    if (event->type() == QEvent::WindowStateChange && event->spontaneous() && watched == windowHandle())
        WindowStateApplied(*static_cast<QWindowStateChangeEvent*>(event));
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        QWidget* window = static_cast<QWidget*>(watched)->window();
        // Only keys meant for the player's own windows, not for a dialog over it.
        if ((window == this || window == FFloatingBar) && !QApplication::activeModalWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (HandleKey(key->key(), key->text()))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFSlideShow::UseAsScreensaver()
{
    if (FSlideshowPath.isEmpty())
        return;
    if (MessageDialog().Execute(Res::Text(QStringLiteral("ActivateAsScreensaver")), mkInformation, dbYes | dbNo, 0) != drYes)
        return;
    // The slideshow's name is said when the settings cannot hold it.
    const QString program = QCoreApplication::applicationFilePath();
    if (!Handshake::StorableValue(FSlideshowPath) || !Handshake::StorableValue(program)) {
        MessageDialog().Execute(Res::FormatText(QStringLiteral("SlideshowNameUnusable"),
                                    Handshake::StorableValue(FSlideshowPath) ? program : FSlideshowPath),
            mkError, dbOK, 3);
        return;
    }
    QString reason;
    ScreensaverHosts::TResult hosts;
    if (!Handshake::UseSlideshowAsScreensaver(program, FSlideshowPath, &reason, &hosts)) {
        MessageDialog().Execute(Res::FormatText("ScreensaverNotSaved", reason), mkError, dbOK, 0);
        return;
    }
    QStringList names;
    for (const ScreensaverHosts::THost host : hosts.Selected)
        names.append(ScreensaverHosts::HostName(host));
    if (!names.isEmpty())
        MessageDialog().Execute(Res::FormatText("SlideshowIsScreensaver", names.join(QStringLiteral(", "))), mkInformation, dbOK, 0);
    else if (!hosts.Problems.isEmpty())
        MessageDialog().Execute(Res::FormatText("ScreensaverHostFailed", hosts.Problems.join(QLatin1Char('\n'))), mkError, dbOK, 0);
    else
        MessageDialog().Execute(Res::Text(QStringLiteral("ScreensaverNoHost")), mkInformation, dbOK, 0);
}

void TFSlideShow::ShowOptions()
{
    Player::TOptionsDialog dialog(this);
    dialog.SetTime(PlayerSettings::OptionsTime(FFolder));
    dialog.SetBackgroundIndex(PlayerSettings::BackgroundIndex(FFolder));
    if (dialog.exec() != QDialog::Accepted)
        return;
    PlayerSettings::SetDisplayTime(FFolder, dialog.Time());
    PlayerSettings::SetBackgroundIndex(FFolder, dialog.BackgroundIndex());
    ReadSettings();
    ApplyBackground();
}

void TFSlideShow::actHelpExecute()
{
    ShowHelp(QString());
}

void TFSlideShow::actHomePageExecute()
{
    Shell::OpenTarget(QString::fromLatin1(HomePage));
}

void TFSlideShow::actAboutExecute()
{
    QDialog about(this);
    about.setObjectName(QStringLiteral("AboutBox"));
    about.setWindowTitle(Res::Text(QStringLiteral("About")));
    auto* column = new QVBoxLayout(&about);
    auto* product = new QLabel(Res::Text(QStringLiteral("Reelvane")), &about);
    QFont font = product->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    product->setFont(font);
    column->addWidget(product, 0, Qt::AlignCenter);
    column->addWidget(new QLabel(Res::Text(QStringLiteral("Version")), &about), 0, Qt::AlignCenter);
    auto* ok = new QPushButton(Res::Text(QStringLiteral("OK")), &about);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignCenter);
    about.exec();
}

void TFSlideShow::closeEvent(QCloseEvent* event)
{
    FClock->Stop();
    PlayerSettings::SetLastFolder(FFolder, FLastFolder);
    if (FFloatingBar)
        FFloatingBar->hide();
    // The sound and the background decode end with the reader.
    FScroller->TakeReader();
    QMainWindow::closeEvent(event);
}

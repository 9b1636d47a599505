/*
 * Runs a photo show in one window, driven by a clock. Its beats reach tmrShowTimerTimer; when the
 * gap ends, tmrTickTimer takes the photo at FIndex, moves the index on and starts the photo's
 * time. ShowPhoto orders the picture from the shared loader, whose callback passes it to Place,
 * while the logo goes to Place directly. FPhotoTicket holds the one request in progress, 0 meaning
 * none. Unless embedded, the window filters the whole application's events from showEvent until
 * hideEvent and closes itself on input.
 */
#include "screensaver/ScreenForm.h"

#include "common/ResourceText.h"
#include "common/SizeFit.h"
#include "screensaver/Logo.h"
#include "slideshow/Handshake.h"
#include "slideshow/ShowClock.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
// The wait before each photo, and how long it is shown after it.
constexpr int TickMs = 500;
constexpr int PauseMs = 6000;
// Applied to each axis by itself, so 50 pixels across and 50 down together do not yet end the
// show.
constexpr int MouseTolerance = 50;
} // namespace

TShowPicture::TShowPicture(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShowPicture::SetPicture(const QImage& picture)
{
    FPicture = picture;
    update();
}

void TShowPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (FPicture.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(rect(), FPicture);
}

TScrnFrm::TScrnFrm(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TScrnFrm"));
    setWindowTitle(Res::Text(QStringLiteral("ScreenFormCaption")));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setCursor(Qt::BlankCursor);
    CursorPosition = [] { return QCursor::pos(); };

    imgPicture = new TShowPicture(this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->hide();

    FClock = new TShowClock(this);
    FClock->SetDisplayTime(PauseMs);
    FClock->SetGap(TickMs);
    connect(FClock, &TShowClock::Beat, this, &TScrnFrm::tmrShowTimerTimer);
}

TScrnFrm::~TScrnFrm()
{
    // Once QWidget's destructor runs, the overrides of this class are no longer called, so the
    // request and the event filter are dropped here. Both calls do nothing if hideEvent has
    // already done the work.
    CancelPhoto();
    StopWatching();
}

QTimer* TScrnFrm::ShowTimer() const
{
    return FClock->Timer();
}

QSize TScrnFrm::ShowArea() const
{
    if (FEmbedded)
        return size();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size() : size();
}

void TScrnFrm::ReadPhotoList()
{
    FPhotos = Handshake::PhotoList();
    // Every reading starts the show over, so a window activated again begins with the first photo.
    FIndex = 0;
}

void TScrnFrm::FormActivate()
{
    if (!FEmbedded)
        setWindowState(windowState() | Qt::WindowMaximized);
    ReadPhotoList();
    FClock->RewindToGap();
    FClock->Run();
}

void TScrnFrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Taken before the watching starts. Against an unset start of 0, 0 the first small movement of
    // a pointer at 800, 600 would close the show.
    FMouseStart = CursorPosition();
    if (FEmbedded || FPhotos.isEmpty()) {
        // Nothing activates a window inside another program's window, and a Wayland
        // compositor need not activate a new window at once (a headless one never does): the
        // list is read when the show appears, again when the window is activated.
        ReadPhotoList();
    }
    FClock->RewindToGap();
    FClock->Run();
    if (!FEmbedded) {
        StartWatching();
        // Qt stacks override cursors, so each one set needs exactly one restore; the flag keeps a
        // repeated show event from adding a second.
        if (!FPointerHidden) {
            QGuiApplication::setOverrideCursor(Qt::BlankCursor);
            FPointerHidden = true;
        }
    }
}

void TScrnFrm::hideEvent(QHideEvent* event)
{
    CancelPhoto();
    StopWatching();
    FClock->Stop();
    if (FPointerHidden) {
        QGuiApplication::restoreOverrideCursor();
        FPointerHidden = false;
    }
    QWidget::hideEvent(event);
}

void TScrnFrm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Losing activation counts only after the window has once been active, so a slow start does
    // not end the show. FWatching is false when embedded and after hideEvent, so neither case
    // closes here.
    if (isActiveWindow()) {
        FWasActive = true;
        FormActivate();
    } else if (FWasActive && FWatching) {
        // Another window took over: the show is over.
        close();
    }
}

void TScrnFrm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // FPlaced is the picture at its own size, so it is fitted afresh from full detail; without a
    // ready-made copy the paint does the scaling.
    if (!FPlaced.isNull())
        Place(FPlaced);
}

void TScrnFrm::tmrTickTimer()
{
    if (FPhotos.isEmpty()) {
        ShowLogo();
    } else {
        const QString path = FPhotos.value(FIndex);
        if (QFileInfo(path).isFile())
            ShowPhoto(path);
        else
            ShowLogo();
        // A missing file uses up its turn as well. With three photos the index goes 0, 1, 2, 0.
        FIndex = FIndex + 1 >= FPhotos.size() ? 0 : FIndex + 1;
    }
    // The photo's time begins.
    FClock->Rewind();
}

void TScrnFrm::tmrShowTimerTimer()
{
    // The photo stays on the screen through the wait before the next one.
    if (FClock->Advance() == TShowClock::TStep::GapEnded)
        tmrTickTimer();
}

void TScrnFrm::ShowPhoto(const QString& path)
{
    // A photo still loading when its successor is due is given up here, so two requests never run
    // side by side.
    CancelPhoto();
    TPictureRequest request;
    request.FileName = path;
    // Measured now and captured by value, so the loader can work out the display size without
    // touching the widget.
    const QSize area = ShowArea();
    request.DisplaySize = [area](QSize picture) { return ShrinkToScreen(picture, area); };
    FPhotoTicket = TPictureLoader::Shared().Request(request, this, [this, path](const TPicture& photo) {
        FPhotoTicket = 0;
        // A photo that cannot be loaded is passed over without a word.
        if (!photo.Ok())
            return;
        // Set only on success: while a photo loads, or after it failed, the name still matches the
        // picture on the screen.
        FShown = path;
        Place(photo.Image, photo.Display);
        // The photo's time begins when it is shown.
        FClock->Rewind();
    });
}

void TScrnFrm::CancelPhoto()
{
    if (FPhotoTicket != 0)
        TPictureLoader::Shared().Cancel(FPhotoTicket);
    FPhotoTicket = 0;
}

void TScrnFrm::WaitForPhoto()
{
    if (FPhotoTicket == 0)
        return;
    // Waiting alone does not run the callback, which arrives as a posted call. Only calls of that
    // kind for this window are delivered, so input and timers stay queued.
    TPictureLoader::Shared().Wait(FPhotoTicket);
    // The result is on its way to this thread: taken now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TScrnFrm::ShowLogo()
{
    CancelPhoto();
    FShown = QStringLiteral("logo");
    Place(LogoPicture());
}

void TScrnFrm::Place(const QImage& picture, const QImage& display)
{
    FPlaced = picture;
    imgPicture->hide();
    const QSize area = ShowArea();
    const QSize size = ShrinkToScreen(picture.size(), area);
    // Drawn as it is when it was made at that size; else a paint fits it.
    imgPicture->SetPicture(display.size() == size ? display : picture);
    // Centred in the window: an 800 x 600 picture in a window of 1920 x 1080 lies at 560, 240. In
    // a window smaller than the picture the offsets turn negative and both sides are cropped
    // alike.
    imgPicture->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    imgPicture->show();
}

void TScrnFrm::StartWatching()
{
    if (FWatching)
        return;
    FWatching = true;
    // Installed on the application, the filter sees a key press whichever widget it is meant for.
    qApp->installEventFilter(this);
}

void TScrnFrm::StopWatching()
{
    if (!FWatching)
        return;
    FWatching = false;
    qApp->removeEventFilter(this);
}

bool TScrnFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (FWatching) {
        switch (event->type()) {
        case QEvent::KeyPress:
            close();
            return true;
        case QEvent::MouseMove: {
            const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Both points are in global coordinates. From a start at 400, 300 a move to 450, 300
            // is let through and one to 451, 300 closes the window.
            if (qAbs(now.x() - FMouseStart.x()) > MouseTolerance || qAbs(now.y() - FMouseStart.y()) > MouseTolerance) {
                close();
                return true;
            }
            break;
        }
        case QEvent::ApplicationStateChange:
            // Covers the whole application losing the focus. The event is passed on, as other
            // objects may need it too.
            if (FWasActive && QGuiApplication::applicationState() != Qt::ApplicationActive)
                close();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * Runs the selection frame: handles around a widget or a bare rectangle, and four bars as the
 * rubber band of a resize. An event filter on the target and the handles feeds TargetEvent and
 * HandleEvent. The frame doesn't resize or move the target itself: it emits OnChange or OnMove,
 * and reads the target's geometry back once the owner has acted. FBounds is the resting rectangle,
 * FOrig and FNew the start and the present state of a pull. FResizing and FObjectPressed keep the
 * two mouse actions and the arrow keys apart.
 */
#include "photoview/SelectWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor OutlineColor(128, 128, 128);

// Any value other than fcWarning gives black.
QColor PenColorOf(int frameColor) { return frameColor == fcWarning ? QColor(Qt::red) : QColor(Qt::black); }

} // namespace

// --- TBlock ---

TBlock::TBlock(int number, QWidget* parent)
    : QWidget(parent)
    , FNumber(number)
{
    setObjectName(QStringLiteral("Handle%1").arg(number));
    setCursor(HandleCursor(number));
    resize(HandleSize, HandleSize);
}

void TBlock::SetPenColor(const QColor& color)
{
    if (color == FPenColor)
        return;
    FPenColor = color;
    update();
}

// A blank handle paints nothing but stays visible to Qt. The pressed handle needs this, because
// hiding it would end its hold on the mouse in the middle of a pull.
void TBlock::SetBlank(bool on)
{
    if (on == FBlank)
        return;
    FBlank = on;
    update();
}

void TBlock::paintEvent(QPaintEvent*)
{
    if (FBlank)
        return;
    QPainter painter(this);
    painter.setPen(FPenColor);
    painter.setBrush(Qt::white);
    // The outline runs from (1, 1) to the last pixel; the first row and column stay clear.
    painter.drawRect(QRect(1, 1, width() - 2, height() - 2));
}

// --- THICSelectWindow ---

THICSelectWindow::THICSelectWindow(QObject* parent)
    : QObject(parent)
{
}

THICSelectWindow::~THICSelectWindow()
{
    if (FTarget)
        FTarget->removeEventFilter(this);
    // The handles and bars live on the host; this may run inside a handle's own event.
    for (const QPointer<TBlock>& handle : FHandles)
        if (handle) {
            handle->hide();
            handle->deleteLater();
        }
    for (const QPointer<QWidget>& bar : FBars)
        if (bar) {
            bar->hide();
            bar->deleteLater();
        }
}

// Without an object, or with one that has no parent, no frame appears. A parentless object is
// still watched, so the frame comes up when it is given a parent.
void THICSelectWindow::Attach(QWidget* object)
{
    // A pull under way is dropped first, without OnChange, because the rectangles it works on are
    // replaced below.
    CancelResize();
    SetTarget(object);
    FObjectPressed = false;
    FAttached = object != nullptr && object->parentWidget() != nullptr;
    if (FAttached) {
        SetHost(object->parentWidget());
        FBounds = object->geometry();
        FOrig = FBounds;
        FNew = FBounds;
    }
    // Clear also resets FHandlesExist; otherwise ShowHandles would return at once and leave the
    // handles at the former object.
    Clear();
    if (FAttached)
        ShowHandles();
}

// Frames a rectangle with no widget behind it. No target events arrive then, so the caller reports
// changes through SetBounds and passes arrow keys to MoveByKey.
void THICSelectWindow::Attach(QWidget* host, const QRect& bounds)
{
    CancelResize();
    SetTarget(nullptr);
    FObjectPressed = false;
    FAttached = host != nullptr;
    if (FAttached) {
        SetHost(host);
        FBounds = bounds;
        FOrig = bounds;
        FNew = bounds;
    }
    Clear();
    if (FAttached)
        ShowHandles();
}

void THICSelectWindow::SetBounds(const QRect& bounds)
{
    FBounds = bounds;
    // During a pull the handles stay put; the release computes the bounds from the rubber band and
    // replaces the value stored here.
    if (!FResizing)
        PlaceHandles();
}

void THICSelectWindow::SetTarget(QWidget* target)
{
    if (target == FTarget)
        return;
    if (FTarget) {
        FTarget->removeEventFilter(this);
        // Otherwise the later destruction of the former target would clear the frame of the new
        // one.
        disconnect(FTarget, &QObject::destroyed, this, nullptr);
    }
    FTarget = target;
    if (target) {
        target->installEventFilter(this);
        // The handles are children of the host, not of the target, so they would stay on screen
        // after the target is gone.
        connect(target, &QObject::destroyed, this, [this] {
            CancelResize();
            FAttached = false;
            FObjectPressed = false;
            Clear();
        });
    }
}

void THICSelectWindow::SetHost(QWidget* host)
{
    if (host == FHost)
        return;
    // Handles and bars belong to one host; the next ShowHandles makes them on the new one.
    for (QPointer<TBlock>& handle : FHandles)
        if (handle) {
            handle->hide();
            handle->deleteLater();
            // deleteLater leaves the pointer set until the event loop runs, and ShowHandles would
            // take the dying handle for a usable one.
            handle = nullptr;
        }
    for (QPointer<QWidget>& bar : FBars)
        if (bar) {
            bar->hide();
            bar->deleteLater();
            bar = nullptr;
        }
    FHandlesExist = false;
    FHost = host;
}

void THICSelectWindow::ShowHandles()
{
    // While a handle is dragged the rubber band stands for the handles.
    if (FHandlesExist || !FAttached || !FHost || FResizing)
        return;
    // Handle numbers start at 1 and array slots at 0, hence k - 1 throughout.
    for (int k = hnTopLeft; k <= hnLeft; ++k) {
        QPointer<TBlock>& handle = FHandles[k - 1];
        // Handles are made once for a host and reused after Clear.
        if (!handle) {
            handle = new TBlock(k, FHost);
            handle->installEventFilter(this);
        }
        handle->SetPenColor(PenColorOf(FFrameColor));
        handle->SetBlank(false);
        handle->setGeometry(HandleRect(k, FBounds));
        handle->show();
        handle->raise();
    }
    FHandlesExist = true;
}

// FHandlesExist stays set here, unlike in Clear, so ShowHandles alone won't bring the handles
// back; RefreshHandles does.
void THICSelectWindow::HideHandles()
{
    if (!FHandlesExist)
        return;
    for (const QPointer<TBlock>& handle : FHandles)
        if (handle)
            handle->hide();
}

// Brings the frame up from either state: ShowHandles covers cleared or missing handles, and the
// rest puts hidden ones back in place, unblanked and on top.
void THICSelectWindow::RefreshHandles()
{
    ShowHandles();
    if (!FHandlesExist || FResizing)
        return;
    PlaceHandles();
    for (const QPointer<TBlock>& handle : FHandles)
        if (handle) {
            handle->SetBlank(false);
            handle->show();
            handle->raise();
        }
}

void THICSelectWindow::Clear()
{
    for (const QPointer<TBlock>& handle : FHandles)
        if (handle) {
            handle->hide();
            handle->SetBlank(false);
        }
    HideOutline();
    FHandlesExist = false;
}

void THICSelectWindow::DrawOutline()
{
    if (!FHost)
        return;
    const std::array<QRect, 4> bars = OutlineBars(FNew);
    for (std::size_t i = 0; i < FBars.size(); ++i) {
        QPointer<QWidget>& bar = FBars[i];
        if (!bar) {
            bar = new QWidget(FHost);
            bar->setObjectName(QStringLiteral("OutlineBar%1").arg(i));
            // The bars lie above the object and must let mouse input through.
            bar->setAttribute(Qt::WA_TransparentForMouseEvents);
            bar->setAutoFillBackground(true);
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Window, OutlineColor);
            bar->setPalette(palette);
        }
        bar->setGeometry(bars[i]);
        bar->show();
        bar->raise();
    }
}

void THICSelectWindow::HideOutline()
{
    for (const QPointer<QWidget>& bar : FBars)
        if (bar)
            bar->hide();
}

void THICSelectWindow::PlaceHandles()
{
    if (!FHandlesExist)
        return;
    for (int k = hnTopLeft; k <= hnLeft; ++k)
        if (TBlock* handle = FHandles[k - 1])
            handle->setGeometry(HandleRect(k, FBounds));
}

// One missing, hidden or blank handle is enough for false, so the answer is also false after
// HideHandles and during a pull.
bool THICSelectWindow::HandlesVisible() const
{
    if (!FHandlesExist)
        return false;
    for (const QPointer<TBlock>& handle : FHandles)
        if (!handle || handle->isHidden() || handle->Blank())
            return false;
    return true;
}

// Null for a number out of range and for a handle not made yet.
TBlock* THICSelectWindow::Handle(int number) const
{
    return IsHandleNumber(number) ? FHandles[number - 1].data() : nullptr;
}

QWidget* THICSelectWindow::Bar(int index) const
{
    return index >= 0 && index < int(FBars.size()) ? FBars[index].data() : nullptr;
}

void THICSelectWindow::SetFrameColor(int color)
{
    color = color == fcWarning ? fcWarning : fcNormal;
    FFrameColor = color;
    for (const QPointer<TBlock>& handle : FHandles)
        if (handle)
            handle->SetPenColor(PenColorOf(color));
}

// Takes the frame away while the mouse has the object, so it doesn't trail behind a drag;
// ObjectReleased puts it back.
void THICSelectWindow::ObjectPressed()
{
    if (!FAttached || FResizing)
        return;
    FObjectPressed = true;
    Clear();
}

void THICSelectWindow::ObjectReleased()
{
    if (!FObjectPressed)
        return;
    FObjectPressed = false;
    // The object may have been dragged since the press, so its present place counts.
    if (FTarget)
        FBounds = FTarget->geometry();
    Clear();
    ShowHandles();
}

// True means the key is used up and must not reach the object. The move itself is left to whoever
// receives OnMove; the target's Move event then brings the handles along.
bool THICSelectWindow::MoveByKey(int key, Qt::KeyboardModifiers modifiers)
{
    const QPoint step = ArrowKeyStep(key, modifiers);
    if (step.isNull() || !FAttached || !FHost)
        return false;
    if (FResizing || FObjectPressed)
        return true; // the mouse has the object; the key is spent
    const QPoint delta = ClampedMove(FBounds, step, FHost->rect());
    // At the host's edge nothing may be left of the step: no signal goes out, yet the key still
    // counts as used.
    if (!delta.isNull())
        emit OnMove(delta);
    return true;
}

void THICSelectWindow::FollowTarget()
{
    if (!FTarget)
        return;
    FBounds = FTarget->geometry();
    if (!FResizing)
        PlaceHandles();
}

void THICSelectWindow::HandlePressed(TBlock* handle, const QPoint& globalPos)
{
    if (FTarget)
        FBounds = FTarget->geometry();
    // The spans belong to the rectangle at the press and stay unchanged for the whole pull.
    FSpans = HandleSpans(FBounds);
    FOrig = FBounds;
    FNew = FBounds;
    FPressAt = globalPos;
    FPressed = handle;
    FResizing = true;
    // The other handles are hidden, while the pressed one is only blanked so that it goes on
    // receiving the mouse.
    for (const QPointer<TBlock>& other : FHandles)
        if (other && other != handle)
            other->hide();
    handle->SetBlank(true);
    DrawOutline();
    emit ResizingChanged(true);
}

void THICSelectWindow::HandleMoved(const QPoint& globalPos)
{
    // Each move is reckoned from the press, not from the last move, so errors can't add up:
    // pressed at (100, 100) and now at (130, 90), the travel is (30, -10), applied to FOrig.
    const QRect band = DragBounds(FPressed->Number(), FOrig, FSpans, globalPos - FPressAt);
    if (band == FNew)
        return;
    FNew = band;
    DrawOutline();
}

void THICSelectWindow::HandleReleased()
{
    // The minimum size enters at the release; the band on screen is drawn without it.
    const QRect bounds = ReleasedBounds(FNew, FMinSize);
    const QRect before = FOrig;
    FPressed = nullptr;
    FBounds = bounds;
    // The state is settled before any signal goes out, because a receiver may attach the frame
    // elsewhere or delete it.
    FResizing = false;
    Clear();
    RefreshHandles();
    const QPointer<THICSelectWindow> self(this);
    emit ResizingChanged(false);
    // A click on a handle that leaves the bounds as they were reports no change.
    if (self && bounds != before)
        emit OnChange(bounds);
    // A followed widget is where its owner put it (or left it).
    if (self && FTarget && !FResizing && FAttached)
        FollowTarget();
}

// Ends a pull without OnChange and leaves FBounds alone. The other handles stay hidden, so the
// caller has to clear or show the frame next.
void THICSelectWindow::CancelResize()
{
    if (!FResizing)
        return;
    FResizing = false;
    if (FPressed)
        FPressed->SetBlank(false);
    FPressed = nullptr;
    HideOutline();
    emit ResizingChanged(false);
}

bool THICSelectWindow::TargetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, and a release follows it, so it has to
    // count as a press.
    case QEvent::MouseButtonDblClick:
        ObjectPressed();
        return false;
    case QEvent::MouseButtonRelease:
        ObjectReleased();
        return false;
    case QEvent::Move:
    case QEvent::Resize:
        FollowTarget();
        return false;
    case QEvent::ParentChange:
        // Attach sorts out both cases: a new parent becomes the host, and a lost parent removes
        // the frame.
        if (FAttached || FTarget->parentWidget())
            Attach(FTarget.data());
        return false;
    case QEvent::ShortcutOverride: {
        // The arrow keys stay with the selected object rather than a shortcut of the window.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which arrives
        // in the next case.
        if (FAttached && !ArrowKeyStep(key->key(), key->modifiers()).isNull())
            key->accept();
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        return MoveByKey(key->key(), key->modifiers());
    }
    default:
        return false;
    }
}

// Mouse presses, moves and releases are consumed even when they do nothing, so they don't pass
// through a handle to the host beneath it.
bool THICSelectWindow::HandleEvent(TBlock* handle, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // FHandlesExist is false once the frame has been cleared, so a late press can't start a
        // pull.
        if (mouse->button() == Qt::LeftButton && FAttached && !FResizing && FHandlesExist)
            HandlePressed(handle, mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        if (FResizing && handle == FPressed)
            HandleMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        // Releasing another button during a pull doesn't end it.
        if (FResizing && handle == FPressed && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            HandleReleased();
        return true;
    default:
        return false;
    }
}

bool THICSelectWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTarget)
        return TargetEvent(event);
    for (const QPointer<TBlock>& handle : FHandles)
        if (handle && watched == handle)
            return HandleEvent(handle, event);
    return false;
}

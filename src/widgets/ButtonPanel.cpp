/*
 * Implements a self-drawn panel that works as a push button, and a variant that carries a picture.
 * Hover, focus, press and down state all end in one colour choice and a bevel, which painting then
 * reads. Each panel listens to the application's focus changes to learn whether it is the active
 * one of its window. The active panel answers Enter even when another control has the focus,
 * through an event filter on the window. The picture is a child widget that is moved whenever the
 * bevel changes.
 */
#include "widgets/ButtonPanel.h"

#include "widgets/HouseStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QThread>
#include <qdrawutil.h>

namespace {

// Answers false and changes nothing when the widget is not a button panel.
bool StyleButtonPanel(QWidget* w, unsigned defaultColor, unsigned focusColor)
{
    auto* panel = qobject_cast<TButtonPanel*>(w);
    if (!panel)
        return false;
    panel->SetDefaultColor(defaultColor);
    panel->SetFocusColor(focusColor);
    QPalette p = panel->palette();
    // Not the Disabled group: a disabled panel shows a disabled caption.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, Qt::white);
        p.setColor(group, QPalette::ButtonText, Qt::white);
    }
    panel->setPalette(p);
    return true;
}

// The house style colours button panels through this hook, so the style unit needs no
// knowledge of this class.
const bool GHookInstalled = [] {
    // Assigned while this unit's globals are initialised, so no call is needed to install it.
    ApplyButtonPanelStyle = &StyleButtonPanel;
    return true;
}();

constexpr int PressDelayMs = 50;

} // namespace

TButtonPanel::TButtonPanel(QWidget* parent) : QFrame(parent)
{
    (void)GHookInstalled;
    setFocusPolicy(Qt::StrongFocus);
    QFont f("Comic Sans MS");
    f.setPointSize(14);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    // Called during construction, this reaches the BevelsChanged of this class, not that of a
    // derived one.
    SetPressed(false);
    SetHighlighted(false);
    UpdateColor();
    FFocusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

TButtonPanel::~TButtonPanel()
{
    // Children lose the focus while they go: by then this is no button panel any more.
    disconnect(FFocusConnection);
    if (FWatchedWindow)
        FWatchedWindow->removeEventFilter(this);
}

void TButtonPanel::SetCaption(const QString& caption)
{
    FCaption = caption;
    update();
}

bool TButtonPanel::TabStop() const { return (focusPolicy() & Qt::TabFocus) != 0; }

void TButtonPanel::UpdateColor()
{
    const unsigned normal = FClickEnabled ? FCurrentDefaultColor : FDisabledColor;
    const unsigned highlight = FClickEnabled ? FCurrentFocusColor : FDisabledHighlightColor;
    // Hover, being the active tab stop, or being held down each suffice for the highlight. With
    // clicks disabled the same rule picks between the two disabled colours.
    const unsigned color = (FHighlighted || (FActive && TabStop()) || FDown) ? highlight : normal;
    if (color != FColor) {
        FColor = color;
        update();
    }
}

void TButtonPanel::SetHighlighted(bool value)
{
    // An active tab stop stays highlighted whatever is passed, so the mouse leaving the focused
    // panel does not dim it.
    FHighlighted = value || (FActive && TabStop());
    UpdateColor();
}

void TButtonPanel::SetPressed(bool value)
{
    FPressed = value;
    // FPressed has to be set by now, because the picture's place is computed from it.
    BevelsChanged();
    update();
}

void TButtonPanel::SetDown(bool value)
{
    FDown = value;
    // Sets the same value again for its side effects: the sunk look depends on FDown too, so the
    // bevel and the picture need refreshing.
    SetPressed(FPressed);
    UpdateColor();
}

void TButtonPanel::SetActive(bool value)
{
    // Set before SetHighlighted, which reads it.
    FActive = value;
    SetHighlighted(value);
}

void TButtonPanel::SetDefault(bool value)
{
    FDefault = value;
    // Here only the flag changes; FocusChanged reads it when the focus next moves to a control
    // that is no button panel.
    if (!value || !isEnabled() || focusPolicy() == Qt::NoFocus)
        return;
    if (isVisible()) {
        setFocus(Qt::OtherFocusReason); // announces the focus change to every panel of the form
        return;
    }
    // Set while the form is still being built (dialogs set their default in their constructor):
    // the panel becomes the form's focus widget, so it holds the focus, and Enter presses it,
    // as soon as the form is shown. A panel hidden on its own stays out of it.
    QWidget* form = window();
    if (form != this && !form->isVisible() && isVisibleTo(form))
        setFocus(Qt::OtherFocusReason);
}

void TButtonPanel::SetFocusColor(unsigned color)
{
    FFocusColor = color;
    FCurrentFocusColor = color;
    UpdateColor();
}

void TButtonPanel::SetDefaultColor(unsigned color)
{
    FDefaultColor = color;
    FCurrentDefaultColor = color;
    UpdateColor();
}

// Unlike setEnabled(false), this leaves focus, hover and the pressed look working; only the click
// signal is held back.
void TButtonPanel::SetClickEnabled(bool value)
{
    FClickEnabled = value;
    setCursor(value ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    UpdateColor();
}

void TButtonPanel::Click()
{
    if (FClickEnabled)
        emit OnClick(this);
}

void TButtonPanel::MouseEnterHighlight() { SetHighlighted(true); }

void TButtonPanel::MouseLeaveHighlight() { SetHighlighted(false); }

void TButtonPanel::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    MouseEnterHighlight();
    emit OnMouseEnter(this);
}

void TButtonPanel::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    MouseLeaveHighlight();
    emit OnMouseLeave(this);
}

void TButtonPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetPressed(true);
    QFrame::mousePressEvent(event);
}

void TButtonPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && FPressed) {
        // Raised before the click is sent, so a handler that opens a dialog does not leave the
        // panel sunk behind it.
        SetPressed(false);
        // A press dragged off the panel is no click.
        if (rect().contains(event->position().toPoint()))
            Click();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// Answers whether the key was used, which is true even when clicks are disabled and no signal goes
// out. Only an active, enabled, visible tab stop takes it.
bool TButtonPanel::PressByEnter()
{
    if (!FActive || !isEnabled() || !isVisible() || !TabStop())
        return false;
    SetPressed(true);
    // Draws the sunk state at once and holds it for PressDelayMs; with a queued update the press
    // and the release would end in a single paint. The GUI thread waits meanwhile.
    repaint();
    QThread::msleep(PressDelayMs);
    Click();
    // The panel is used again after the signal, so a handler must not delete it directly;
    // deleteLater is the way.
    SetPressed(false);
    return true;
}

void TButtonPanel::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && PressByEnter()) {
        event->accept();
        return;
    }
    // Holding the key down clicks once, as the repeats go to the base class.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        // The keyboard's usual way to press the focused button.
        Click();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TButtonPanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    WatchWindow();
}

void TButtonPanel::WatchWindow()
{
    // Enter typed in any control of the form that leaves it unused presses the active panel.
    QWidget* w = window();
    // Runs at each show, since the panel may have moved to another window. A panel that is its own
    // window gets its keys directly.
    if (w == FWatchedWindow || w == this)
        return;
    if (FWatchedWindow)
        FWatchedWindow->removeEventFilter(this);
    FWatchedWindow = w;
    w->installEventFilter(this);
}

bool TButtonPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWatchedWindow && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The window comparison covers a panel moved elsewhere since it was last shown. Returning
        // true keeps the window from handling Enter as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && window() == FWatchedWindow &&
            PressByEnter())
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TButtonPanel::FocusChanged(QWidget* now)
{
    // Focus lost to another program or another window changes nothing, so the active panel is
    // still the same on return.
    if (!now || now->window() != window())
        return;
    if (auto* panel = qobject_cast<TButtonPanel*>(now))
        SetActive(panel == this);
    else
        SetActive(FDefault);
}

QRect TButtonPanel::BevelContentsRect() const { return rect().adjusted(1, 1, -1, -1); }

void TButtonPanel::paintEvent(QPaintEvent*)
{
    if (FNotPainted) {
        FNotPainted = false;
        SetHighlighted(FHighlighted);
    }
    QPainter painter(this);
    const QColor base = ColorFromTColor(FColor);
    painter.fillRect(rect(), base);
    QPalette bevel;
    // The edges are derived from the current colour, so the bevel follows every colour change.
    bevel.setColor(QPalette::Light, base.lighter(150));
    bevel.setColor(QPalette::Dark, base.darker(170));
    bevel.setColor(QPalette::Mid, base.darker(130));
    // Raised outer bevel at rest; a lowered inner bevel while pressed or down.
    const bool sunk = FPressed || FDown;
    qDrawShadePanel(&painter, rect(), bevel, sunk, 1);
    QRect text = BevelContentsRect();
    if (sunk)
        text.translate(1, 1);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, FCaption);
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        painter.setPen(pen);
        // A one-pixel pen draws one pixel beyond the given width, hence -4 against 3: on a panel
        // 100 wide the frame covers columns 3 to 96, leaving three free on both sides.
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

TButtonImage::TButtonImage(QWidget* parent) : QWidget(parent)
{
    // Lets clicks and hover through to the panel underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TButtonImage::SetPicture(const QPixmap& picture)
{
    FPicture = picture;
    update();
}

void TButtonImage::SetStretch(bool value)
{
    FStretch = value;
    update();
}

void TButtonImage::paintEvent(QPaintEvent*)
{
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (FStretch) {
        painter.drawPixmap(rect(), FPicture);
        return;
    }
    // Size in logical pixels: a 200x100 pixmap with a device pixel ratio of 2 is centred as
    // 100x50.
    const QSize size = FPicture.deviceIndependentSize().toSize();
    QRect target(QPoint(0, 0), size);
    target.moveCenter(rect().center());
    painter.drawPixmap(target, FPicture);
}

TImageButtonPanel::TImageButtonPanel(QWidget* parent) : TButtonPanel(parent) {}

// Creates the child on first use, with the stretch setting stored so far. The explicit show is
// needed because a child added to a visible parent stays hidden.
TButtonImage* TImageButtonPanel::Image()
{
    if (!FImage) {
        FImage = new TButtonImage(this);
        FImage->setObjectName("ButtonImage");
        FImage->setGeometry(ImageRect());
        FImage->SetStretch(FStretch);
        FImage->show();
    }
    return FImage;
}

QPixmap TImageButtonPanel::Picture() const { return FImage ? FImage->Picture() : QPixmap(); }

void TImageButtonPanel::SetPicture(const QPixmap& picture) { Image()->SetPicture(picture); }

void TImageButtonPanel::SetStretch(bool value)
{
    FStretch = value;
    if (FImage)
        FImage->SetStretch(value);
}

void TImageButtonPanel::resizeEvent(QResizeEvent* event)
{
    TButtonPanel::resizeEvent(event);
    if (FImage)
        FImage->setGeometry(ImageRect());
}

QRect TImageButtonPanel::ImageRect() const
{
    // The picture sinks with the panel.
    const bool sunk = Pressed() || Down();
    // On a 100x30 panel the picture area is 98x28 at (1, 1), and moves to (2, 2) while sunk
    // without changing size.
    return BevelContentsRect().translated(sunk ? 1 : 0, sunk ? 1 : 0);
}

void TImageButtonPanel::BevelsChanged()
{
    if (FImage)
        FImage->setGeometry(ImageRect());
}

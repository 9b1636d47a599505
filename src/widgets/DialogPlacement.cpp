#include "widgets/DialogPlacement.h"

#include "widgets/ProgramWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* PlacedHere = "glimPlacedOnOwner";

bool IsToolWindow(const QWidget* w) { return w->windowType() == Qt::Tool; }

// A tool window asks on behalf of the window it belongs to.
QWidget* AskingWindow(QWidget* w)
{
    while (w && IsToolWindow(w) && w->parentWidget())
        w = w->parentWidget()->window();
    return w;
}

QMargins FrameMargins(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

// Before the window reaches the screen: a window's captions, or those of a box the program
// fills with placed buttons and shows later (a strip on a page).
void FitOnShow(QWidget* widget)
{
    if (widget->isWindow()) {
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SplashScreen)
            FitCaptions(widget);
        return;
    }
    if (widget->layout() || !widget->parentWidget() || !widget->parentWidget()->isVisible())
        return;
    for (QObject* o : widget->children())
        if (qobject_cast<QAbstractButton*>(o)) {
            FitCaptions(widget);
            return;
        }
}

class TDialogPlacement : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent before the window is mapped, after QDialog's own placement and before the
        // dialog's showEvent (which may place it yet again).
        if (event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show)
            FitOnShow(widget);
        if (!widget->isWindow() || widget->windowType() != Qt::Dialog)
            return false;
        if (event->type() == QEvent::Show && !widget->testAttribute(Qt::WA_Moved) && !widget->isMaximized() &&
            !widget->isFullScreen()) {
            if (QWidget* owner = DialogOwnerWindow(widget)) {
                CentreOnWindow(widget, owner);
                widget->setProperty(PlacedHere, true);
            }
        } else if (event->type() == QEvent::Hide && widget->property(PlacedHere).toBool()) {
            // This placement is not the program's: the next show places the dialog again.
            widget->setProperty(PlacedHere, QVariant());
            widget->setAttribute(Qt::WA_Moved, false);
        }
        return false;
    }
};

QPointer<TDialogPlacement> GPlacement;

} // namespace

void InstallDialogPlacement()
{
    if (GPlacement || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    GPlacement = new TDialogPlacement(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(GPlacement);
}

QWidget* DialogOwnerWindow(const QWidget* dialog)
{
    QWidget* owner = nullptr;
    if (dialog->parentWidget())
        owner = AskingWindow(dialog->parentWidget()->window());
    if (!owner) {
        QWidget* active = QApplication::activeWindow();
        if (active && active != dialog)
            owner = AskingWindow(active);
    }
    if (!owner)
        owner = ProgramMainWindow();
    if (owner == dialog || (owner && !owner->isVisible()))
        return nullptr;
    return owner;
}

void CentreOnWindow(QWidget* dialog, const QWidget* owner)
{
    if (!owner)
        return;
    QScreen* screen = owner->screen();
    if (!screen)
        return;
    const QRect ownerFrame = owner->frameGeometry();
    QRect frame = dialog->frameGeometry();
    if (frame == dialog->geometry()) {
        // Not framed yet: the window manager will give it a frame like those it gave before.
        QMargins margins = FrameMargins(owner);
        for (const QWidget* other : QApplication::topLevelWidgets())
            if (margins.isNull() && other != dialog && other->isVisible() && other->windowType() != Qt::Popup)
                margins = FrameMargins(other);
        frame = frame.marginsAdded(margins);
    }
    frame.moveCenter(ownerFrame.center());
    const QRect area = screen->availableGeometry();
    frame.moveLeft(qMax(area.left(), qMin(frame.left(), area.right() - frame.width() + 1)));
    frame.moveTop(qMax(area.top(), qMin(frame.top(), area.bottom() - frame.height() + 1)));
    dialog->move(frame.topLeft());
}

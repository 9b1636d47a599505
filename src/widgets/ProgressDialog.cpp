/*
 * Shows the progress of an operation that runs in the same thread and keeps the window alive from
 * inside its loop. The operation calls Start, then Step for each unit of work, and polls
 * Cancelled; Step lets the event loop run, which is how a click on Cancel reaches the flag. While
 * the window is shown, an event filter on the application keeps a list of modal windows opened
 * since, and the stay-on-top flag is off as long as that list is not empty.
 */
#include "widgets/ProgressDialog.h"

#include "common/ResourceText.h"
#include "platform/BusyCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <optional>

namespace {
constexpr int DialogWidth = 273;
constexpr int HeightWithoutCancel = 112;
// The Cancel button spans 92 to 92 + 25 = 117, which fits into 132 but not into 112.
constexpr int HeightWithCancel = 132;
} // namespace

struct TProgressDialog::TPrivate {
    QLabel* Label1 = nullptr;
    QFrame* Panel1 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QString Text;
    int StepCounter = 0;
    bool Cancelled = false;
    std::optional<TBusyCursor> Busy; // held while the operation cannot be cancelled
    QList<QPointer<QWidget>> Questions; // modal windows shown while this window is up
    bool Watching = false;
};

TProgressDialog::TProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      d(new TPrivate)
{
    setObjectName("ProgressDialog");
    setWindowTitle(Res::Text("Progress"));

    d->Label1 = new QLabel(this);
    d->Label1->setObjectName("Label1");
    d->Label1->setGeometry(16, 12, 241, 31);
    d->Label1->setWordWrap(true);
    d->Label1->setTextFormat(Qt::PlainText);
    d->Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    d->Panel1 = new QFrame(this);
    d->Panel1->setObjectName("Panel1");
    d->Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    d->Panel1->setLineWidth(1);
    d->Panel1->setGeometry(16, 52, 241, 24);

    d->Gauge1 = new QProgressBar(d->Panel1);
    d->Gauge1->setObjectName("Gauge1");
    // Read after the frame style and geometry are set: a 241 x 24 panel with a 1 pixel frame
    // leaves 239 x 22, so the sunken edge stays visible.
    d->Gauge1->setGeometry(d->Panel1->contentsRect());
    d->Gauge1->setOrientation(Qt::Horizontal);
    d->Gauge1->setTextVisible(true);
    d->Gauge1->setFormat("%p%");
    d->Gauge1->setAlignment(Qt::AlignCenter);
    d->Gauge1->setStyleSheet("QProgressBar { background: #C0C0C0; border: none; color: black; }"
                             "QProgressBar::chunk { background: #0080C0; }");
    d->Gauge1->setRange(0, 100);
    d->Gauge1->setValue(0);

    d->btnCancel = new QPushButton(Res::Text("Cancel"), this);
    d->btnCancel->setObjectName("btnCancel");
    d->btnCancel->setGeometry((DialogWidth - 80) / 2, 92, 80, 25);
    d->btnCancel->setDefault(true);
    connect(d->btnCancel, &QPushButton::clicked, this, [this]() { btnCancelClick(); });

    FormCreate();
}

TProgressDialog::~TProgressDialog()
{
    FormDestroy();
    delete d;
}

// ShowCancel(false) also takes the busy cursor, so it is held from construction until Cancel is
// shown or the window is destroyed.
void TProgressDialog::FormCreate()
{
    SetText(Res::Text("PleaseWait"));
    d->Cancelled = false;
    ShowCancel(false);
}

void TProgressDialog::FormDestroy() { d->Busy.reset(); }

// A negative value becomes 0. With a range of 0 to 0 QProgressBar shows a busy indicator instead
// of a percentage.
void TProgressDialog::SetMax(int value) { d->Gauge1->setMaximum(qMax(0, value)); }

void TProgressDialog::SetText(const QString& text)
{
    // Kept as given, so Text() returns the caller's string and not the form prepared for display.
    d->Text = text;
    d->Label1->setText(Res::Display(text));
}

void TProgressDialog::Start()
{
    d->Gauge1->setValue(0);
    d->StepCounter = 0;
    show();
    repaint();
    // The window must reach the screen before the operation blocks the loop again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Steps past the maximum leave the gauge full but still serve the event loop. The counter goes 1,
// then 2, which runs the loop and resets it to 0. Handlers of other windows can run inside this
// call.
void TProgressDialog::Step()
{
    if (d->Gauge1->value() < d->Gauge1->maximum())
        d->Gauge1->setValue(d->Gauge1->value() + 1);
    if (++d->StepCounter > 1) {
        QCoreApplication::processEvents();
        d->StepCounter = 0;
    }
    d->Gauge1->repaint();
}

// Cancel and the busy cursor exclude each other. Hiding Cancel twice keeps the cursor already held
// instead of taking a second one.
void TProgressDialog::ShowCancel(bool visible)
{
    d->btnCancel->setVisible(visible);
    setFixedSize(DialogWidth, visible ? HeightWithCancel : HeightWithoutCancel);
    if (visible)
        d->Busy.reset();
    else if (!d->Busy)
        d->Busy.emplace();
}

bool TProgressDialog::Cancelled() const { return d->Cancelled; }

void TProgressDialog::SetCancelled(bool value) { d->Cancelled = value; }

int TProgressDialog::Position() const { return d->Gauge1->value(); }

int TProgressDialog::Max() const { return d->Gauge1->maximum(); }

QString TProgressDialog::Text() const { return d->Text; }

// The flag outlasts a new Start; SetCancelled(false) clears it.
void TProgressDialog::btnCancelClick() { d->Cancelled = true; }

void TProgressDialog::SetStaysOnTop(bool on)
{
    Qt::WindowFlags flags = windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // Changed on the shown window itself: setWindowFlags would hide and map it again.
    overrideWindowFlags(flags);
    if (QWindow* handle = windowHandle())
        handle->setFlags(flags);
}

// Drops windows that are gone or hidden, then decides by what is left: with two questions open,
// closing one keeps the progress window lowered until the second closes too.
void TProgressDialog::UpdateStacking()
{
    d->Questions.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    SetStaysOnTop(d->Questions.isEmpty());
}

bool TProgressDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and so sees the events of every object; the cheap type
    // test comes first, and the cast waits for isWidgetType().
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched != this && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            if (type == QEvent::Show && widget->windowModality() != Qt::NonModal && !d->Questions.contains(widget)) {
                // Before the question reaches the screen, so the window manager maps it above.
                d->Questions.append(widget);
                connect(widget, &QObject::destroyed, this, [this] { UpdateStacking(); });
                SetStaysOnTop(false);
            } else if (type == QEvent::Hide && d->Questions.contains(widget)) {
                d->Questions.removeAll(widget);
                UpdateStacking();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TProgressDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising; the watch goes
    // on then. A hide by the program ends it and restores stay-on-top for the next show.
    if (event->spontaneous())
        return;
    if (d->Watching) {
        qApp->removeEventFilter(this);
        d->Watching = false;
    }
    d->Questions.clear();
    SetStaysOnTop(true);
}

void TProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!d->Watching && !event->spontaneous()) {
        // Only windows opened from now on count: a modal dialog this operation runs above stays below.
        qApp->installEventFilter(this);
        d->Watching = true;
    }
    // Centres on the screen of the parent's window, without a parent on that of the active window,
    // and failing both on the primary screen.
    QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    QScreen* screen = owner && owner != this ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape would hide the window while the operation still runs; only Cancel may stop it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Spontaneous means that the window system asked for the close; a close() made by the program is
// not spontaneous and goes through.
void TProgressDialog::closeEvent(QCloseEvent* event)
{
    // No close box: the operation that owns the window ends it.
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

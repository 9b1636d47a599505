// Help pages are HTML files with one section per topic (id="topic-N"), shown in a
// help window of the program that belongs to its main window.
#include "common/ResourceText.h"
#include "widgets/ProgramWindow.h"
#include "widgets/HelpWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QWindow>

namespace {
QString GHelpFile;

// The help window: Escape and Ctrl+W close it, as the suite's other windows of their own.
class THelpBrowser : public QTextBrowser {
public:
    THelpBrowser() { setObjectName("HelpWindow"); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
        if (escape || event->matches(QKeySequence::Close) ||
            (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier)) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }
};

QPointer<QTextBrowser> GHelpWindow;
QPointer<QWidget> GModalOwner; // the modal dialog the help window now stands above

// The window the help window stands above: the modal dialog on top (help asked for in a
// dialog must be usable while that dialog is open), else the program's main window.
QWidget* TopModalOwner(const QWidget* except)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != except && modal != GHelpWindow && modal->isVisible())
        return modal;
    return nullptr;
}

// Makes the help window a transient of Owner's window (or of its parent, the main window,
// when Owner is null): the window manager keeps it above that window, and a modal dialog does
// not block the windows that stand above it.
void StandAbove(QWidget* owner)
{
    if (!GHelpWindow)
        return;
    GModalOwner = owner;
    QWidget* above = owner ? owner : GHelpWindow->parentWidget();
    GHelpWindow->winId(); // the window handle exists from now on
    if (QWindow* handle = GHelpWindow->windowHandle())
        handle->setTransientParent(above ? above->window()->windowHandle() : nullptr);
}

// Closes the help window when its owner closes (a minimised owner keeps it); when the modal
// dialog it stood above closes, it stays open above the next owner.
class THelpOwnerWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide || event->spontaneous() || !GHelpWindow)
            return false;
        if (watched == GHelpWindow->parentWidget())
            GHelpWindow->close();
        else if (watched == GModalOwner && GHelpWindow->isVisible())
            StandAbove(TopModalOwner(static_cast<QWidget*>(watched)));
        return false;
    }
};

// The help window belongs to the program's main window: a window of its own above it that
// never keeps the program alive (Qt ends the program when the last window that counts
// closes), and goes when the main window closes.
void AttachToMainWindow(QTextBrowser* help)
{
    help->setAttribute(Qt::WA_QuitOnClose, false);
    QWidget* owner = ProgramMainWindow();
    if (!owner || owner == help || help->parentWidget() == owner)
        return;
    const bool visible = help->isVisible();
    help->setParent(owner, Qt::Window);
    help->setAttribute(Qt::WA_QuitOnClose, false);
    owner->installEventFilter(new THelpOwnerWatch(help));
    if (visible)
        help->show();
}

// Opens centred on the main window (the active window without one), kept on its screen.
void CentreOnMainWindow(QWidget* help)
{
    QWidget* main = help->parentWidget() ? help->parentWidget()->window() : QApplication::activeWindow();
    if (main == help)
        main = nullptr;
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = help->frameGeometry();
    frame.moveCenter(main ? main->frameGeometry().center() : area.center());
    frame.moveLeft(qMax(area.left(), qMin(frame.left(), area.right() - frame.width() + 1)));
    frame.moveTop(qMax(area.top(), qMin(frame.top(), area.bottom() - frame.height() + 1)));
    help->move(frame.topLeft());
}
} // namespace

void SetHelpFile(const QString& fileName) { GHelpFile = fileName; }
QString HelpFile() { return GHelpFile; }

void ShowHelp(const QString& topic)
{
    if (!GHelpWindow) {
        GHelpWindow = new THelpBrowser;
        GHelpWindow->setAttribute(Qt::WA_DeleteOnClose);
        GHelpWindow->setOpenExternalLinks(true);
        GHelpWindow->resize(640, 560);
    }
    AttachToMainWindow(GHelpWindow);
    QWidget* modal = TopModalOwner(nullptr);
    if (modal && !modal->property("helpWatched").toBool()) {
        modal->setProperty("helpWatched", true);
        modal->installEventFilter(new THelpOwnerWatch(modal));
    }
    GHelpWindow->setWindowTitle(Res::FormatText("HelpCaption", QApplication::applicationName()));
    const QFileInfo info(GHelpFile);
    if (info.exists()) {
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        GHelpWindow->setSource(url);
        if (!topic.isEmpty())
            GHelpWindow->scrollToAnchor("topic-" + topic);
    } else {
        GHelpWindow->setHtml("<p>" + Res::FormatText("HelpFileMissing", GHelpFile).toHtmlEscaped() + "</p>");
    }
    const bool opening = !GHelpWindow->isVisible();
    StandAbove(modal);
    if (opening)
        CentreOnMainWindow(GHelpWindow);
    GHelpWindow->show();
    StandAbove(modal); // showing may have set the transient parent from the widget parent again
    GHelpWindow->raise();
    GHelpWindow->activateWindow();
}

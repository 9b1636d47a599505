// Help pages are HTML files with one section per topic (id="topic-N"), shown in a
// help window of the program that belongs to its main window.
#include "common/ResourceText.h"
#include "common/SysOrvan.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {
QString GHelpFile;
QPointer<QTextBrowser> GHelpWindow;

// Closes the help window when its owner closes (a minimised owner keeps it).
class THelpOwnerWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous() && GHelpWindow && watched == GHelpWindow->parentWidget())
            GHelpWindow->close();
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
} // namespace

void SetHelpFile(const QString& fileName) { GHelpFile = fileName; }
QString HelpFile() { return GHelpFile; }

void ShowHelp(const QString& topic)
{
    if (!GHelpWindow) {
        GHelpWindow = new QTextBrowser;
        GHelpWindow->setAttribute(Qt::WA_DeleteOnClose);
        GHelpWindow->setObjectName("HelpWindow");
        GHelpWindow->setOpenExternalLinks(true);
        GHelpWindow->resize(640, 560);
    }
    AttachToMainWindow(GHelpWindow);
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
    GHelpWindow->show();
    GHelpWindow->raise();
    GHelpWindow->activateWindow();
}

// Help pages are HTML files with one section per topic (id="topic-N"), shown in a
// help window of the program.
#include "common/SysOrvan.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {
QString GHelpFile;
QPointer<QTextBrowser> GHelpWindow;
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
    GHelpWindow->setWindowTitle(QApplication::applicationName() + " Help");
    const QFileInfo info(GHelpFile);
    if (info.exists()) {
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        GHelpWindow->setSource(url);
        if (!topic.isEmpty())
            GHelpWindow->scrollToAnchor("topic-" + topic);
    } else {
        GHelpWindow->setHtml("<p>The help file " + GHelpFile.toHtmlEscaped() + " was not found.</p>");
    }
    GHelpWindow->show();
    GHelpWindow->raise();
    GHelpWindow->activateWindow();
}

// The help page answers every topic the programs ask for: each topic a source file passes to a
// Help button or the Help command has its own section with text in data/PhotoHelp.html, listed
// in the contents, and the help window opens at that section.
#include "widgets/HelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

QString SourceDir() { return qEnvironmentVariable("GLIM_SOURCE_DIR"); }

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Topic ids are two-digit string literals: ShowHelp(QStringLiteral("05")), HelpTopic =
// QStringLiteral("07"), a dialog's help topic argument.
QSet<QString> TopicsAskedFor()
{
    static const QRegularExpression topic(R"re((?:QStringLiteral\(|ShowHelp\()\s*"(\d{2})")re");
    QSet<QString> topics;
    for (const char* folder : {"src", "apps"}) {
        QDirIterator it(SourceDir() + "/" + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString text = ReadText(it.next());
            for (auto m = topic.globalMatch(text); m.hasNext();)
                topics.insert(m.next().captured(1));
        }
    }
    return topics;
}

QStringList AnchorsOf(const QTextBlock& block)
{
    QStringList names;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        names << it.fragment().charFormat().anchorNames();
    return names;
}

QTextBrowser* ShownHelpWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "HelpWindow" && w->isVisible())
            return qobject_cast<QTextBrowser*>(w);
    return nullptr;
}

TEST(HelpPage, EveryTopicTheProgramsAskForHasASectionWithText)
{
    const QSet<QString> topics = TopicsAskedFor();
    // The scan itself works: the photo window's and both image dialogs' topics are among them.
    for (const char* known : {"05", "12", "14", "15"})
        ASSERT_TRUE(topics.contains(known)) << known;
    const QString page = ReadText(SourceDir() + "/data/PhotoHelp.html");
    ASSERT_FALSE(page.isEmpty());
    for (const QString& id : topics) {
        SCOPED_TRACE(id.toStdString());
        const QRegularExpression section(QString(R"re(<h2 id="topic-%1">([^<]+)</h2>((?:\s*<p>.*?</p>)+))re").arg(id),
                                         QRegularExpression::DotMatchesEverythingOption);
        const auto m = section.match(page);
        ASSERT_TRUE(m.hasMatch()) << "no section for topic " << id.toStdString();
        EXPECT_FALSE(m.captured(1).trimmed().isEmpty());
        QString text = m.captured(2);
        text.remove(QRegularExpression("<[^>]*>"));
        EXPECT_GE(text.split(QRegularExpression(R"(\s+)"), Qt::SkipEmptyParts).size(), 40)
            << "the section says too little: " << text.toStdString();
        EXPECT_TRUE(page.contains(QString(R"(<a href="#topic-%1">)").arg(id))) << "not in the contents";
        EXPECT_EQ(page.count(QString(R"(id="topic-%1")").arg(id)), 1);
    }
}

// The window opens at the topic: its section stands at the top (or the page is scrolled as far
// as it goes, for the last sections).
TEST(HelpPage, TheHelpWindowOpensAtEachTopic)
{
    const QString oldHelp = HelpFile();
    SetHelpFile(SourceDir() + "/data/PhotoHelp.html");
    QWidget main;
    main.resize(400, 300);
    main.show();
    for (const QString& id : TopicsAskedFor()) {
        SCOPED_TRACE(id.toStdString());
        ShowHelp(id);
        QTextBrowser* help = ShownHelpWindow();
        ASSERT_NE(help, nullptr);
        help->resize(360, 140);
        ShowHelp(id); // again, now that the page cannot fit
        QTextBlock anchored;
        for (QTextBlock b = help->document()->begin(); b.isValid(); b = b.next())
            if (AnchorsOf(b).contains("topic-" + id))
                anchored = b;
        ASSERT_TRUE(anchored.isValid());
        const int y = qRound(help->document()->documentLayout()->blockBoundingRect(anchored).top());
        QScrollBar* bar = help->verticalScrollBar();
        EXPECT_GT(y, 0);
        EXPECT_EQ(bar->value(), qMin(y, bar->maximum()));
        help->close();
    }
    SetHelpFile(oldHelp);
}

} // namespace

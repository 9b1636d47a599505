// The album management page of the editor: its pop-up menu of the main window's album commands.
#include "albums/AlbumIndex.h"
#include "albumwindows/AlbumManager.h"
#include "editor/AlbumPage.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The page's pop-up menu serves commands that ask questions (their own loops) and Close, which
// ends the page as the main window does it (at once, from the menu's command); the program goes on.
TEST(AlbumPage, PopUpMenuCommandsMayAskAndMayEndThePage)
{
    TSandbox box;
    QDir().mkpath(box.Path("Albums"));
    QWidget main;
    main.resize(700, 500);
    QAction actClose("Close", &main), actNew("New...", &main), actOpen("Open...", &main),
        actDelete("Delete...", &main), actRename("Rename...", &main), actImport("Import photos...", &main);
    QPointer<TFAlbumPage> page = new TFAlbumPage(&main);
    page->SetMap(CreateAlbumManagementPage(
        page, [](const QString&) {}, &actNew, &actOpen, &actDelete, &actRename, &actImport));
    page->setContextMenuPolicy(Qt::ActionsContextMenu);
    page->addActions({ &actClose, &actNew, &actOpen, &actDelete, &actRename, &actImport });
    page->resize(700, 500);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QObject::connect(&actClose, &QAction::triggered, &main, [&page] { delete page.data(); });
    // Rename's questions run a loop of their own while the menu is on its way out.
    int renames = 0;
    QObject::connect(&actRename, &QAction::triggered, &main, [&renames] {
        QEventLoop question;
        QTimer::singleShot(100, &question, &QEventLoop::quit);
        question.exec();
        ++renames;
    });

    // A right click in the page's empty area, then the keys as soon as the menu shows, all
    // delivered by a loop of the program's own as the window system's events are.
    QStringList shown;
    const auto choose = [&](QList<Qt::Key> keys) {
        QEventLoop program;
        QTimer chooser;
        chooser.setInterval(20);
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            chooser.stop();
            shown.clear();
            for (QAction* action : menu->actions())
                shown << action->text();
            for (Qt::Key key : keys) {
                QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
                QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            }
            QTimer::singleShot(300, &program, &QEventLoop::quit);
        });
        QTimer::singleShot(0, &program, [&] {
            QWidget* target = page->Map()->childAt(400, 300);
            ASSERT_NE(target, nullptr);
            QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(target, &request);
        });
        QTimer::singleShot(10000, &program, &QEventLoop::quit); // no menu: the checks below fail
        chooser.start();
        program.exec();
    };
    choose({ Qt::Key_Up, Qt::Key_Up, Qt::Key_Return }); // Rename...
    EXPECT_EQ(renames, 1);
    ASSERT_FALSE(page.isNull());
    choose({ Qt::Key_Down, Qt::Key_Return }); // Close
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }));
    EXPECT_EQ(shown, QStringList({ "Close", "New...", "Open...", "Delete...", "Rename...", "Import photos..." }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(main.isVisible());
}

} // namespace

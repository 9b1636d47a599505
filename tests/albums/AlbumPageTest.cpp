// The album management page of the editor: its pop-up menu of the main window's album commands.
#include "albums/AlbumIndex.h"
#include "albums/AlbumManager.h"
#include "editor/AlbumPage.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Close in the page's pop-up menu ends the page as the main window does it (at once, from the
// menu's command): the page goes and the program goes on.
TEST(AlbumPage, CloseFromItsPopUpMenuEndsThePage)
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

    // The menu's first command chosen with the keyboard as soon as the menu shows.
    QStringList shown;
    QTimer chooser;
    chooser.setInterval(20);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        chooser.stop();
        for (QAction* action : menu->actions())
            shown << action->text();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start();
    QWidget* target = page->Map()->childAt(400, 300);
    ASSERT_NE(target, nullptr);
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &request);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }));
    EXPECT_EQ(shown, QStringList({ "Close", "New...", "Open...", "Delete...", "Rename...", "Import photos..." }));
    QTest::qWait(50); // the menu goes after the page
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(main.isVisible());
}

} // namespace

// The floating bar over a full-screen show, on whatever platform the test runs: on X11 (and
// offscreen) a window of its own kept on top; on Wayland, where a window can neither place
// itself nor stay above a full-screen one, a child drawn over the show. The Wayland run of
// this test is part of tests/e2e_wayland (under headless weston).
#include "Fixtures.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "player/PrivateFolder.h"
#include "player/SlideShow.h"
#include "support/Sandbox.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

TEST(PlayerFloatingBar, ShowsOverTheFullScreenShow)
{
    QTextStream(stdout) << "platform=" << QGuiApplication::platformName() << '\n';
    TSandbox box;
    TPrivateFolder folder {"Reelvane"};
    Res::InstallStringTable(&Res::PlayerStringTable());
    CreateMessageDialog();
    {
        TFSlideShow w(box.ProgramFolder(), folder.Path());
        w.resize(800, 600);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.Start({MakeSlideshow(box.Path("bar.SHW"), 2), false});
        w.Play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isFullScreen() && w.FloatingBar()->isVisible(); }, 20000));
        QWidget* bar = w.FloatingBar();
        const QRect screen = w.screen()->geometry();
        if (QGuiApplication::platformName().startsWith("wayland")) {
            ASSERT_FALSE(bar->isWindow());
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == screen.size(); }, 20000));
            // Over the show, inside the window, at the bottom's middle, and in its picture.
            EXPECT_TRUE(w.rect().contains(bar->geometry())) << bar->x() << "," << bar->y();
            EXPECT_GT(bar->y(), w.height() / 2);
            QWidget* above = w.childAt(bar->geometry().center());
            EXPECT_TRUE(above == bar || bar->isAncestorOf(above));
            const QImage picture = w.grab().toImage();
            const QImage strip = picture.copy(QRect(bar->pos() * w.devicePixelRatio(), bar->size() * w.devicePixelRatio()));
            EXPECT_EQ(strip, bar->grab().toImage().convertToFormat(strip.format()));
        } else {
            EXPECT_TRUE(bar->isWindow());
            EXPECT_TRUE(bar->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_TRUE(screen.contains(bar->frameGeometry()));
        }
        w.Stop();
        EXPECT_FALSE(bar->isVisible());
    }
    DestroyMessageDialog();
    Res::InstallStringTable(&Res::EditorStringTable());
}

} // namespace

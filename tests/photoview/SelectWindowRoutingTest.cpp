// The selection frame with mouse input delivered as the window system delivers it: to the
// window, which hands each event to the widget under the mouse or to the one holding it. The
// pressed handle must keep the mouse while the other handles are hidden.
#define QTEST_QPA_MOUSE_HANDLING
#include "photoview/SelectWindow.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(SelectWindowRouting, HandleKeepsTheMouseThroughTheDrag)
{
    QWidget host;
    host.resize(500, 400);
    auto* object = new QWidget(&host);
    object->setGeometry(100, 80, 200, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    THICSelectWindow frame;
    QObject::connect(&frame, &THICSelectWindow::OnChange, object, [object](const QRect& r) { object->setGeometry(r); });
    frame.Attach(object);

    struct Case {
        int Handle;
        QPoint Delta;
        QRect Released;
    };
    const Case cases[] = {
        {hnRight, {30, 0}, {100, 80, 230, 100}},
        {hnTopLeft, {-20, -20}, {80, 60, 250, 108}}, // spans 235 : 105 -> 255 : trunc(113.9) = 113
        {hnBottom, {0, -200}, {80, 60, 250, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Handle);
        QSignalSpy changes(&frame, &THICSelectWindow::OnChange);
        TBlock* block = frame.Handle(c.Handle);
        const QPoint at = block->geometry().topLeft() + QPoint(4, 4); // in the host
        QTest::mousePress(&host, Qt::LeftButton, {}, at);
        ASSERT_TRUE(frame.Resizing());
        QTest::mouseMove(&host, at + c.Delta / 2);
        QTest::mouseMove(&host, at + c.Delta);
        EXPECT_NE(frame.RubberBand(), object->geometry());
        QTest::mouseRelease(&host, Qt::LeftButton, {}, at + c.Delta);
        EXPECT_FALSE(frame.Resizing());
        ASSERT_EQ(changes.count(), 1);
        EXPECT_EQ(object->geometry(), c.Released);
        EXPECT_TRUE(frame.HandlesVisible());
    }

    // A press on the object itself: handles away until the release.
    QTest::mousePress(&host, Qt::LeftButton, {}, object->geometry().center());
    EXPECT_FALSE(frame.HandlesVisible());
    QTest::mouseRelease(&host, Qt::LeftButton, {}, object->geometry().center());
    EXPECT_TRUE(frame.HandlesVisible());
}

// The selection frame as widgets on the offscreen platform, driven with real mouse and key
// events: its handles around an object, resizing by every handle with the rubber band,
// OnChange only for changed bounds, the handles leaving while the object is pressed, the
// arrow keys and the warning colour.
#include "photoview/SelectWindow.h"

#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "photoview/TextBalloon.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

// Drives a selection frame with synthetic mouse and key events and checks both what it shows and
// what it asks of its owner. A press on a handle starts a drag, moves change a rubber band while
// the object stays put, and the release reports new bounds through OnChange; arrow keys report an
// offset through OnMove. The frame does not change the object itself: the fixture's connections do
// that, and the handles then settle around wherever the object really is. Later tests cover
// objects that vanish, change parent or are no widgets, and a real balloon on a card.
const QRect Start(100, 80, 200, 100);

// A photo window's part of the wiring: the owner applies the frame's changes to the object.
class SelectWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host.resize(500, 400);
        // Host owns Object and deletes it. Frame is declared after Host, so it is destroyed first,
        // while the object and the host still exist.
        Object = new QWidget(&Host);
        Object->setGeometry(Start);
        Host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
        // Object is also the context of both connections, so they end when it is deleted. A test
        // that creates a new Object afterwards has no owner applying the changes unless it
        // connects one.
        QObject::connect(&Frame, &THICSelectWindow::OnChange, Object, [this](const QRect& r) { Object->setGeometry(r); });
        QObject::connect(&Frame, &THICSelectWindow::OnMove, Object, [this](const QPoint& d) { Object->move(Object->pos() + d); });
        Frame.Attach(Object);
    }

    // Presses Handle at its centre, moves the mouse by Delta in a few steps and checks the
    // rubber band on the way; the handle is released by the caller.
    void PressAndDrag(int handle, QPoint delta)
    {
        TBlock* block = Frame.Handle(handle);
        ASSERT_NE(block, nullptr);
        const QPoint at(4, 4);
        QTest::mousePress(block, Qt::LeftButton, {}, at);
        ASSERT_TRUE(Frame.Resizing());
        // Positions are relative to the handle. They add up to delta only because the pressed
        // handle stays where it was during the drag; Release relies on the same.
        QTest::mouseMove(block, at + delta / 2);
        QTest::mouseMove(block, at + delta);
    }
    void Release(int handle, QPoint delta) { QTest::mouseRelease(Frame.Handle(handle), Qt::LeftButton, {}, QPoint(4, 4) + delta); }

    void ExpectHandlesAround(const QRect& bounds)
    {
        ASSERT_TRUE(Frame.HandlesVisible());
        // Handle numbers are consecutive from hnTopLeft to hnLeft, so a loop over them reaches all
        // eight.
        for (int k = hnTopLeft; k <= hnLeft; ++k) {
            TBlock* block = Frame.Handle(k);
            ASSERT_NE(block, nullptr) << k;
            EXPECT_EQ(block->parentWidget(), &Host) << k;
            EXPECT_EQ(block->geometry(), HandleRect(k, bounds)) << k;
            EXPECT_TRUE(block->isVisible()) << k;
        }
    }

    TSandbox Sandbox;
    QWidget Host;
    QWidget* Object = nullptr;
    THICSelectWindow Frame;
};

} // namespace

TEST_F(SelectWindowTest, AttachShowsEightHandlesOnTop)
{
    EXPECT_EQ(Frame.Target(), Object);
    EXPECT_EQ(Frame.Host(), &Host);
    EXPECT_EQ(Frame.Bounds(), Start);
    EXPECT_FALSE(Frame.Resizing());
    ExpectHandlesAround(Start);
    // An 8 x 8 handle at (93, 73) ends at (100, 80), the object's first pixel, so it overlaps the
    // object slightly. The bottom-right one starts at 298, within the object's last two columns.
    EXPECT_EQ(Frame.Handle(hnTopLeft)->geometry(), QRect(93, 73, 8, 8));
    EXPECT_EQ(Frame.Handle(hnBottomRight)->geometry(), QRect(298, 178, 8, 8));
    for (int k = hnTopLeft; k <= hnLeft; ++k) {
        TBlock* block = Frame.Handle(k);
        EXPECT_EQ(block->Number(), k);
        EXPECT_EQ(block->cursor().shape(), HandleCursor(k)) << k;
        // Brought to the front: the part over the object belongs to the handle.
        EXPECT_EQ(Host.childAt(block->geometry().bottomRight()), block) << k;
    }
    // The numbers just outside the range give null rather than a neighbouring handle.
    EXPECT_EQ(Frame.Handle(0), nullptr);
    EXPECT_EQ(Frame.Handle(9), nullptr);
    // The bars are created on demand, so code that asks for one before a drag must expect null.
    EXPECT_EQ(Frame.Bar(0), nullptr); // no rubber band before the first drag
}

TEST_F(SelectWindowTest, HandleIsAWhiteSquareWithAnOutline)
{
    TBlock* block = Frame.Handle(hnTop);
    // grab paints the widget into an image of its own, so neither the object nor another handle
    // can show through. The outline is probed at 1 and 7, the white inside from 2 to 6.
    const QImage normal = block->grab().toImage();
    EXPECT_EQ(normal.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(normal.pixelColor(7, 7), QColor(Qt::black));
    EXPECT_EQ(normal.pixelColor(7, 1), QColor(Qt::black));
    EXPECT_EQ(normal.pixelColor(4, 4), QColor(Qt::white));
    EXPECT_EQ(normal.pixelColor(2, 6), QColor(Qt::white));

    Frame.SetFrameColor(fcWarning);
    EXPECT_EQ(Frame.FrameColor(), fcWarning);
    for (int k = hnTopLeft; k <= hnLeft; ++k)
        EXPECT_EQ(Frame.Handle(k)->PenColor(), QColor(Qt::red)) << k;
    const QImage warning = block->grab().toImage();
    EXPECT_EQ(warning.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(warning.pixelColor(4, 4), QColor(Qt::white));

    // The colour stays with the frame when it moves to another object.
    auto* other = new QWidget(&Host);
    other->setGeometry(20, 20, 50, 50);
    // Attaching again must not reset the colour; only SetFrameColor does.
    Frame.Attach(other);
    EXPECT_EQ(Frame.Handle(hnLeft)->PenColor(), QColor(Qt::red));
    Frame.SetFrameColor(fcNormal);
    EXPECT_EQ(Frame.Handle(hnLeft)->PenColor(), QColor(Qt::black));
    EXPECT_EQ(Frame.Handle(hnLeft)->grab().toImage().pixelColor(1, 1), QColor(Qt::black));
}

// Each handle dragged with the mouse: the rubber band while dragging, the object's bounds
// and OnChange after the release, the handles around the new bounds.
TEST_F(SelectWindowTest, EveryHandleResizesThroughTheRubberBand)
{
    struct Case {
        const char* Name;
        int Handle;
        QPoint Delta;
        QRect Band;
        QRect Released;
    };
    // A side handle uses one direction of the mouse. A corner takes the width from the mouse and
    // the height from the spans, each 5 more than the side: 200 + 41 = 241 wide gives 246 * 105 /
    // 205 = 126, so 121 high, whatever the vertical movement. With a top corner the upper edge
    // still follows the mouse, which is why -10 gives top 70. The band may become narrower than
    // the minimum or even negative, and the limit of 10 applies on release.
    const Case cases[] = {
        {"right 30", hnRight, {30, 0}, {100, 80, 230, 100}, {100, 80, 230, 100}},
        {"left", hnLeft, {-20, 9}, {80, 80, 220, 100}, {80, 80, 220, 100}},
        {"top", hnTop, {5, -15}, {100, 65, 200, 115}, {100, 65, 200, 115}},
        {"bottom", hnBottom, {-5, 25}, {100, 80, 200, 125}, {100, 80, 200, 125}},
        {"bottom-right keeps the spans 205 : 105", hnBottomRight, {41, 3}, {100, 80, 241, 121}, {100, 80, 241, 121}},
        {"top-left", hnTopLeft, {-41, -10}, {59, 70, 241, 121}, {59, 70, 241, 121}},
        {"top-right", hnTopRight, {41, -10}, {100, 70, 241, 121}, {100, 70, 241, 121}},
        {"bottom-left", hnBottomLeft, {-41, 2}, {59, 80, 241, 121}, {59, 80, 241, 121}},
        {"right across the left edge", hnRight, {-195, 0}, {100, 80, 5, 100}, {100, 80, 10, 100}},
        {"bottom across the top edge", hnBottom, {0, -150}, {100, 80, 200, -50}, {100, 80, 200, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The previous case resized the object, so each one starts again from the same bounds. The
        // spies are created after the attach and record just this drag.
        Object->setGeometry(Start);
        Frame.Attach(Object);
        QSignalSpy changes(&Frame, &THICSelectWindow::OnChange);
        QSignalSpy resizing(&Frame, &THICSelectWindow::ResizingChanged);

        PressAndDrag(c.Handle, c.Delta);
        EXPECT_EQ(Frame.RubberBand(), c.Band);
        EXPECT_FALSE(Frame.HandlesVisible());
        // The pressed handle turns blank instead of being hidden, because Qt takes the mouse away
        // from a widget that is hidden and the drag would end there.
        for (int k = hnTopLeft; k <= hnLeft; ++k)
            EXPECT_TRUE(k == c.Handle ? Frame.Handle(k)->Blank() : Frame.Handle(k)->isHidden()) << k;
        const auto bars = OutlineBars(c.Band);
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(Frame.Bar(i), nullptr);
            EXPECT_TRUE(Frame.Bar(i)->isVisible()) << i;
            EXPECT_EQ(Frame.Bar(i)->geometry(), bars[i]) << i;
        }
        // Nothing reaches the owner during the drag, so it sees one change for a whole drag, not
        // one for every mouse move.
        EXPECT_EQ(Object->geometry(), Start);            // the object waits for the release
        EXPECT_TRUE(changes.isEmpty());

        Release(c.Handle, c.Delta);
        EXPECT_FALSE(Frame.Resizing());
        ASSERT_EQ(changes.count(), 1);
        EXPECT_EQ(changes.at(0).at(0).toRect(), c.Released);
        EXPECT_EQ(Object->geometry(), c.Released);
        ExpectHandlesAround(c.Released);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Frame.Bar(i)->isHidden()) << i;
        // One signal for the press and one for the release, in that order. An owner can therefore
        // pair them.
        ASSERT_EQ(resizing.count(), 2);
        EXPECT_TRUE(resizing.at(0).at(0).toBool());
        EXPECT_FALSE(resizing.at(1).at(0).toBool());
    }
}

TEST_F(SelectWindowTest, MinSizeIsTheFramesOwn)
{
    // With a minimum of 30, dragging by -190 shows a band 10 wide, and the release widens it to
    // 30. The left edge stays at 100, since the right side is the one being moved.
    Frame.SetMinSize(30);
    QSignalSpy changes(&Frame, &THICSelectWindow::OnChange);
    PressAndDrag(hnRight, {-190, 0});
    EXPECT_EQ(Frame.RubberBand().width(), 10);
    Release(hnRight, {-190, 0});
    EXPECT_EQ(Object->geometry(), QRect(100, 80, 30, 100));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(SelectWindowTest, NoChangeWhenTheBoundsStayTheSame)
{
    struct Case {
        const char* Name;
        int Handle;
        QPoint Delta;
    };
    // The last two cases move the mouse but not the bounds: a right handle ignores vertical
    // movement, and a corner derives its height from the width.
    const Case cases[] = {
        {"released without moving", hnRight, {0, 0}},
        {"corner released without moving", hnBottomRight, {0, 0}},
        {"side moved along its edge", hnRight, {0, 40}},
        {"corner moved only up and down", hnBottomLeft, {0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QSignalSpy changes(&Frame, &THICSelectWindow::OnChange);
        PressAndDrag(c.Handle, c.Delta);
        Release(c.Handle, c.Delta);
        EXPECT_TRUE(changes.isEmpty());
        EXPECT_EQ(Object->geometry(), Start);
        ExpectHandlesAround(Start);
    }

    // Away and back to the start before the release: still no change.
    for (int handle : {hnRight, hnTopLeft, hnBottomRight}) {
        SCOPED_TRACE(handle);
        QSignalSpy changes(&Frame, &THICSelectWindow::OnChange);
        TBlock* block = Frame.Handle(handle);
        QTest::mousePress(block, Qt::LeftButton, {}, QPoint(4, 4));
        // From (4, 4) this is a delta of (36, 26), which makes the bottom-right band 236 x 118.
        QTest::mouseMove(block, QPoint(40, 30));
        EXPECT_NE(Frame.RubberBand(), Start);
        QTest::mouseMove(block, QPoint(4, 4));
        // Holds because the band is worked out from the bounds at the press. Going back from the
        // 236 x 118 band would truncate 205 * 123 / 241 to 104 and end at a height of 99 instead
        // of 100.
        EXPECT_EQ(Frame.RubberBand(), Start);
        QTest::mouseRelease(block, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(changes.isEmpty());
        EXPECT_EQ(Object->geometry(), Start);
    }

    // A drag below the minimum that ends at the minimum's own size is no change either.
    Object->setGeometry(100, 80, 10, 100);
    Frame.Attach(Object);
    QSignalSpy changes(&Frame, &THICSelectWindow::OnChange);
    PressAndDrag(hnRight, {-6, 0});
    EXPECT_EQ(Frame.RubberBand().width(), 4);
    Release(hnRight, {-6, 0});
    // The drag leaves 4, the release raises it to the default minimum of 10, and that is the width
    // the object had. The comparison is therefore made after the limit is applied, not on the
    // band.
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SelectWindowTest, OnlyTheLeftButtonResizes)
{
    QSignalSpy resizing(&Frame, &THICSelectWindow::ResizingChanged);
    TBlock* block = Frame.Handle(hnRight);
    // A press with another button must not start anything, so the move and release that follow
    // find no drag to continue or finish.
    QTest::mousePress(block, Qt::RightButton, {}, QPoint(4, 4));
    EXPECT_FALSE(Frame.Resizing());
    QTest::mouseMove(block, QPoint(30, 4));
    QTest::mouseRelease(block, Qt::RightButton, {}, QPoint(30, 4));
    EXPECT_TRUE(resizing.isEmpty());
    EXPECT_EQ(Object->geometry(), Start);
    ExpectHandlesAround(Start);
}

TEST_F(SelectWindowTest, AnOwnerThatKeepsTheBoundsGetsTheHandlesBack)
{
    // An owner that refuses the change: the handles show where the object really is.
    THICSelectWindow frame;
    auto* other = new QWidget(&Host);
    other->setGeometry(300, 250, 100, 60);
    frame.Attach(other);
    // The spy listens but applies nothing, which makes this an owner that refuses.
    QSignalSpy changes(&frame, &THICSelectWindow::OnChange);
    TBlock* block = frame.Handle(hnBottom);
    QTest::mousePress(block, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseMove(block, QPoint(4, 34));
    QTest::mouseRelease(block, Qt::LeftButton, {}, QPoint(4, 34));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toRect(), QRect(300, 250, 100, 90));
    EXPECT_EQ(other->geometry(), QRect(300, 250, 100, 60));
    // After the signal the frame reads the object's geometry again. Had it kept its own result of
    // 100 x 90, the handles would stand 30 pixels below the real edge.
    EXPECT_EQ(frame.Bounds(), other->geometry());
    EXPECT_EQ(frame.Handle(hnBottom)->geometry(), HandleRect(hnBottom, other->geometry()));
}

TEST_F(SelectWindowTest, HandlesLeaveWhileTheObjectIsPressed)
{
    // The press goes to the object, not to the frame, which has to notice it without being told by
    // the owner.
    QTest::mousePress(Object, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(Frame.ObjectIsPressed());
    EXPECT_FALSE(Frame.HandlesVisible());
    for (int k = hnTopLeft; k <= hnLeft; ++k)
        EXPECT_TRUE(Frame.Handle(k)->isHidden()) << k;
    // The object moves while pressed (as a dragged object does): the handles stay away.
    Object->move(150, 120);
    for (int k = hnTopLeft; k <= hnLeft; ++k)
        EXPECT_TRUE(Frame.Handle(k)->isHidden()) << k;
    QTest::mouseRelease(Object, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(Frame.ObjectIsPressed());
    // The handles return at the place the object reached meanwhile, not where they were when it
    // was pressed.
    ExpectHandlesAround(QRect(150, 120, 200, 100));
}

TEST_F(SelectWindowTest, HandlesFollowTheObject)
{
    // The object is moved directly, without a call to the frame. An attached widget is followed,
    // so its owner has no bounds to report.
    Object->setGeometry(30, 40, 120, 90);
    ExpectHandlesAround(QRect(30, 40, 120, 90));
    EXPECT_EQ(Frame.Bounds(), QRect(30, 40, 120, 90));
    // Hidden handles stay hidden while the object moves, and come back in place.
    Frame.HideHandles();
    // Following the object and showing the handles are separate: this move must update the bounds
    // without undoing HideHandles.
    Object->move(60, 40);
    EXPECT_FALSE(Frame.HandlesVisible());
    Frame.RefreshHandles();
    ExpectHandlesAround(QRect(60, 40, 120, 90));
}

TEST_F(SelectWindowTest, ArrowKeysAskForMoves)
{
    struct Case {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QPoint Moved;
    };
    // Steps of 1, or 10 with Shift. OnMove carries an offset, not a position, and each move has
    // its opposite in the list, so the object ends where it began.
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, {-1, 0}},
        {Qt::Key_Right, Qt::NoModifier, {1, 0}},
        {Qt::Key_Up, Qt::NoModifier, {0, -1}},
        {Qt::Key_Down, Qt::NoModifier, {0, 1}},
        {Qt::Key_Left, Qt::ShiftModifier, {-10, 0}},
        {Qt::Key_Right, Qt::ShiftModifier, {10, 0}},
        {Qt::Key_Up, Qt::ShiftModifier, {0, -10}},
        {Qt::Key_Down, Qt::ShiftModifier, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        QSignalSpy moves(&Frame, &THICSelectWindow::OnMove);
        const QPoint before = Object->pos();
        QTest::keyClick(Object, Qt::Key(c.Key), c.Modifiers);
        ASSERT_EQ(moves.count(), 1);
        EXPECT_EQ(moves.at(0).at(0).toPoint(), c.Moved);
        EXPECT_EQ(Object->pos(), before + c.Moved);
        ExpectHandlesAround(Object->geometry());
    }

    // Not for other keys or with Ctrl, and not while the object is held by the mouse.
    QSignalSpy moves(&Frame, &THICSelectWindow::OnMove);
    QTest::keyClick(Object, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(Object, Qt::Key_A);
    QTest::mousePress(Object, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClick(Object, Qt::Key_Left);
    QTest::mouseRelease(Object, Qt::LeftButton, {}, QPoint(20, 20));
    PressAndDrag(hnRight, {10, 0});
    QTest::keyClick(Object, Qt::Key_Left);
    Release(hnRight, {10, 0});
    EXPECT_TRUE(moves.isEmpty());
}

TEST_F(SelectWindowTest, ArrowKeysAreNotShortcuts)
{
    // Qt sends ShortcutOverride before it looks for a shortcut. Accepting it claims the key, so an
    // arrow reaches the object instead of a menu command. Keys the frame has no use for must be
    // left unaccepted, or their shortcuts would stop working.
    for (auto [key, modifiers, wanted] : {std::tuple{Qt::Key_Left, Qt::NoModifier, true},
                                          std::tuple{Qt::Key_Down, Qt::ShiftModifier, true},
                                          std::tuple{Qt::Key_Left, Qt::ControlModifier, false},
                                          std::tuple{Qt::Key_S, Qt::NoModifier, false}}) {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
        // A new event starts out accepted. Without this call the check would pass for the wanted
        // keys even if nobody handled them.
        override.ignore();
        QCoreApplication::sendEvent(Object, &override);
        EXPECT_EQ(override.isAccepted(), wanted) << key << " " << int(modifiers);
    }
    // Once detached, the frame must no longer claim the arrows of its former object.
    Frame.Attach(nullptr);
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Left, Qt::NoModifier);
    override.ignore();
    QCoreApplication::sendEvent(Object, &override);
    EXPECT_FALSE(override.isAccepted());
}

TEST_F(SelectWindowTest, HandlesWaitForTheEndOfADrag)
{
    // An owner refreshing the handles in the middle of a drag (another object added, say)
    // does not bring them back under the rubber band.
    PressAndDrag(hnBottom, {0, 20});
    // Both calls are made while the handle is held. They must leave the blank handle blank and the
    // others hidden, and the drag must still finish normally with the 20 pixels added.
    Frame.RefreshHandles();
    Frame.ShowHandles();
    EXPECT_TRUE(Frame.Resizing());
    EXPECT_TRUE(Frame.Handle(hnBottom)->Blank());
    for (int k = hnTopLeft; k <= hnLeft; ++k) {
        if (k != hnBottom) {
            EXPECT_TRUE(Frame.Handle(k)->isHidden()) << k;
        }
    }
    Release(hnBottom, {0, 20});
    EXPECT_EQ(Object->geometry(), QRect(100, 80, 200, 120));
    ExpectHandlesAround(Object->geometry());
}

TEST_F(SelectWindowTest, ArrowKeysStopAtTheEdge)
{
    Object->setGeometry(495, 5, 5, 5); // touching the right edge of the 500-wide host
    Frame.Attach(Object);
    QSignalSpy moves(&Frame, &THICSelectWindow::OnMove);
    // 495 + 5 is already the host's width, so nothing is left of the step and no signal is sent,
    // rather than one with an offset of zero.
    QTest::keyClick(Object, Qt::Key_Right);
    EXPECT_TRUE(moves.isEmpty());
    QTest::keyClick(Object, Qt::Key_Up, Qt::ShiftModifier);
    ASSERT_EQ(moves.count(), 1);
    // The step is shortened, not refused: Shift asks for 10 upwards, but the top edge is 5 away.
    EXPECT_EQ(moves.at(0).at(0).toPoint(), QPoint(0, -5));
    EXPECT_EQ(Object->pos(), QPoint(495, 0));
}

TEST_F(SelectWindowTest, DetachingAndDeletingTheObject)
{
    Frame.Attach(nullptr);
    EXPECT_FALSE(Frame.Attached());
    EXPECT_EQ(Frame.Target(), nullptr);
    EXPECT_FALSE(Frame.HandlesVisible());
    // After detaching, a handle may either be gone or be hidden, and callers have to allow for
    // null.
    for (int k = hnTopLeft; k <= hnLeft; ++k)
        EXPECT_TRUE(Frame.Handle(k) == nullptr || Frame.Handle(k)->isHidden()) << k;
    // Presses on the former object do nothing to the frame.
    QTest::mouseClick(Object, Qt::LeftButton);
    EXPECT_FALSE(Frame.HandlesVisible());

    Frame.Attach(Object);
    EXPECT_TRUE(Frame.HandlesVisible());
    // Deleted without detaching first. The frame has to drop its target by itself, or Target would
    // return a dangling pointer.
    delete Object;
    Object = nullptr;
    EXPECT_FALSE(Frame.Attached());
    EXPECT_EQ(Frame.Target(), nullptr);
    EXPECT_FALSE(Frame.HandlesVisible());

    // Deleted in the middle of a drag: the rubber band goes and resizing ends.
    Object = new QWidget(&Host);
    Object->setGeometry(Start);
    Frame.Attach(Object);
    // The spy is created before the press, so its two signals are the start of the drag and the
    // end forced by the deletion.
    QSignalSpy resizing(&Frame, &THICSelectWindow::ResizingChanged);
    PressAndDrag(hnRight, {20, 0});
    delete Object;
    Object = nullptr;
    EXPECT_FALSE(Frame.Resizing());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Frame.Bar(i)->isHidden()) << i;
    EXPECT_EQ(resizing.count(), 2);
    QSignalSpy changes(&Frame, &THICSelectWindow::OnChange);
    // The button is still down when the object goes, so a release arrives later. With no drag left
    // it must not report bounds for an object that no longer exists.
    QTest::mouseRelease(Frame.Handle(hnRight), Qt::LeftButton, {}, QPoint(24, 4));
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SelectWindowTest, MovesToAnObjectOnAnotherHost)
{
    QWidget otherHost(&Host);
    otherHost.setGeometry(0, 0, 300, 200);
    otherHost.show();
    auto* other = new QWidget(&otherHost);
    other->setGeometry(40, 50, 60, 30);
    other->show();
    // A QPointer becomes null when its widget is deleted, which is how the test sees the old
    // handle go.
    QPointer<TBlock> old = Frame.Handle(hnTop);
    Frame.Attach(other);
    // Handles are children of the host, so a new host needs new ones. The old ones are deleted
    // later, and since the test returns to no event loop, this call carries out the pending
    // deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(Frame.Host(), &otherHost);
    for (int k = hnTopLeft; k <= hnLeft; ++k) {
        EXPECT_EQ(Frame.Handle(k)->parentWidget(), &otherHost) << k;
        EXPECT_EQ(Frame.Handle(k)->geometry(), HandleRect(k, QRect(40, 50, 60, 30))) << k;
    }
    // Moved to another parent: the frame goes with it.
    other->setParent(&Host);
    // Changing the parent moves a widget to the origin and hides it, so the geometry is set and
    // the object shown again before the handles are checked.
    other->setGeometry(10, 10, 60, 30);
    other->show();
    EXPECT_EQ(Frame.Host(), &Host);
    EXPECT_EQ(Frame.Handle(hnTopLeft)->parentWidget(), &Host);
    EXPECT_EQ(Frame.Handle(hnTopLeft)->geometry(), HandleRect(hnTopLeft, QRect(10, 10, 60, 30)));
}

TEST_F(SelectWindowTest, BoundsSetByTheOwner)
{
    // An object that is no widget of its own: the owner sets its bounds and reports presses.
    THICSelectWindow frame;
    QRect bounds(200, 150, 80, 40);
    // With no widget to follow, the frame knows only what it is told. The owner has to store the
    // new bounds and hand them back through SetBounds, or the handles would stay around the old
    // ones.
    QObject::connect(&frame, &THICSelectWindow::OnChange, [&](const QRect& r) {
        bounds = r;
        frame.SetBounds(r);
    });
    QObject::connect(&frame, &THICSelectWindow::OnMove, [&](const QPoint& d) {
        bounds.translate(d);
        frame.SetBounds(bounds);
    });
    frame.Attach(&Host, bounds);
    // Attaching a host and a rectangle leaves Target null although the frame is in use, so Target
    // alone does not tell whether something is selected.
    EXPECT_EQ(frame.Target(), nullptr);
    EXPECT_TRUE(frame.HandlesVisible());
    EXPECT_EQ(frame.Handle(hnBottomRight)->geometry(), HandleRect(hnBottomRight, bounds));

    TBlock* block = frame.Handle(hnRight);
    QTest::mousePress(block, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseMove(block, QPoint(24, 4));
    QTest::mouseRelease(block, Qt::LeftButton, {}, QPoint(24, 4));
    EXPECT_EQ(bounds, QRect(200, 150, 100, 40));
    EXPECT_EQ(frame.Handle(hnRight)->geometry(), HandleRect(hnRight, bounds));

    // The owner passes keys on itself here. The result is true for an arrow that was used, moving
    // left from 200 to 190, and false for Tab, which is not an arrow.
    EXPECT_TRUE(frame.MoveByKey(Qt::Key_Left, Qt::ShiftModifier));
    EXPECT_EQ(bounds, QRect(190, 150, 100, 40));
    EXPECT_EQ(frame.Handle(hnLeft)->geometry(), HandleRect(hnLeft, bounds));
    EXPECT_FALSE(frame.MoveByKey(Qt::Key_Tab, Qt::NoModifier));

    // Presses have to be reported in pairs too: the handles stay away until ObjectReleased is
    // called.
    frame.ObjectPressed();
    EXPECT_FALSE(frame.HandlesVisible());
    frame.ObjectReleased();
    EXPECT_TRUE(frame.HandlesVisible());
}

TEST_F(SelectWindowTest, HandlesGoWithTheFrame)
{
    // The fixture's frame is detached first. Otherwise it would answer the arrow key at the end
    // and move the object.
    Frame.Attach(nullptr);
    auto frame = std::make_unique<THICSelectWindow>();
    frame->Attach(Object);
    QPointer<TBlock> handle = frame->Handle(hnTop);
    TBlock* block = handle;
    QTest::mousePress(block, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseMove(block, QPoint(4, 30));
    // The drag has begun, so the bar exists. The frame is then destroyed with the mouse still
    // held, its hardest moment to clean up.
    QPointer<QWidget> bar = frame->Bar(0);
    frame.reset();
    // Deletion may be deferred, so the handle can outlive the frame for a while, but it must not
    // be visible. After the pending deletions have run, both pointers must be null.
    EXPECT_TRUE(handle.isNull() || handle->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(handle.isNull());
    EXPECT_TRUE(bar.isNull());
    // Input to the object after the frame has gone reaches no frame.
    QTest::mouseClick(Object, Qt::LeftButton);
    QTest::keyClick(Object, Qt::Key_Left);
    // The unfinished drag was never applied, and the key moved nothing.
    EXPECT_EQ(Object->geometry(), Start);
}

// The frame on a real text object of a photo card: dragging the object takes the handles
// away and the release brings them back around its new place.
TEST(SelectWindowOnCard, DraggedBalloon)
{
    TSandbox sandbox;
    // The screen size is static and so shared between tests. It is set before the card loads the
    // photo and put back to an empty size at the end.
    TDisplayCopy::SetScreenSize(QSize(640, 480));
    TImageCard card;
    card.resize(660, 500);
    card.show();
    const QString path = sandbox.Path(QStringLiteral("photo.bmp"));
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(Qt::white);
    ASSERT_TRUE(WriteBmp24(photo, path));
    card.SetFilename(path);
    card.LoadImage();
    card.ShowPhoto(photo);
    ASSERT_NE(card.InnerPanel(), nullptr);

    auto* balloon = new TTextBaloon(&card);
    balloon->setGeometry(100, 100, 220, 100); // a new balloon's size
    balloon->show();
    THICSelectWindow frame;
    QObject::connect(&frame, &THICSelectWindow::OnChange, balloon, [balloon](const QRect& r) { balloon->setGeometry(r); });
    frame.Attach(balloon);
    // The balloon is constructed with the card, yet its parent is the inner panel. The frame takes
    // its host from the parent, so handles and balloon share one coordinate system.
    EXPECT_EQ(frame.Host(), card.InnerPanel());
    EXPECT_TRUE(frame.HandlesVisible());

    QTest::mousePress(balloon, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(frame.HandlesVisible());
    // 30 right and 20 down from the pressed point. The balloon moves itself, so the frame has no
    // OnMove connection here.
    QTest::mouseMove(balloon, QPoint(40, 30));
    EXPECT_EQ(balloon->pos(), QPoint(130, 120));
    EXPECT_FALSE(frame.HandlesVisible());
    QTest::mouseRelease(balloon, Qt::LeftButton, {}, QPoint(10, 10)); // the mouse moved with it
    EXPECT_EQ(balloon->pos(), QPoint(130, 120));
    EXPECT_TRUE(frame.HandlesVisible());
    for (int k = hnTopLeft; k <= hnLeft; ++k)
        EXPECT_EQ(frame.Handle(k)->geometry(), HandleRect(k, QRect(130, 120, 220, 100))) << k;

    // Resizing by a corner handle keeps the spans 225 : 105.
    TBlock* corner = frame.Handle(hnBottomRight);
    QTest::mousePress(corner, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseMove(corner, QPoint(49, 4));
    QTest::mouseRelease(corner, Qt::LeftButton, {}, QPoint(49, 4));
    // 265 wide: spans 270 : trunc(126) = 126, height 121.
    EXPECT_EQ(balloon->geometry(), QRect(130, 120, 265, 121));
    EXPECT_TRUE(frame.HandlesVisible());
    TDisplayCopy::SetScreenSize(QSize());
}

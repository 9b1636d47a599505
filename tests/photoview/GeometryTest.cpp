// The selection frame's geometry on its own: the handle table, the rubber band, every
// handle's drag with the corner proportions and the minimum size, the arrow-key steps and
// the warning colour rule.
#include "photoview/SelectionGeometry.h"

#include <gtest/gtest.h>

namespace {

const QRect Object(50, 40, 200, 100); // L 50, T 40, W 200, H 100
const QSize Spans(205, 105);

} // namespace

TEST(SelectionGeometry, HandleTable)
{
    struct Case {
        int Handle;
        QRect Bounds;
        QPoint TopLeft;
        Qt::CursorShape Cursor;
    };
    // W div 2 and H div 2 truncate: a 33 x 21 object at (10, 20) has its middle handles at
    // 10 + 16 - 1 and 20 + 10 - 2.
    const QRect odd(10, 20, 33, 21);
    const Case cases[] = {
        {hnTopLeft, Object, {43, 33}, Qt::SizeFDiagCursor},
        {hnTop, Object, {149, 33}, Qt::SizeVerCursor},
        {hnTopRight, Object, {248, 33}, Qt::SizeBDiagCursor},
        {hnRight, Object, {248, 88}, Qt::SizeHorCursor},
        {hnBottomRight, Object, {248, 138}, Qt::SizeFDiagCursor},
        {hnBottom, Object, {149, 138}, Qt::SizeVerCursor},
        {hnBottomLeft, Object, {43, 138}, Qt::SizeBDiagCursor},
        {hnLeft, Object, {43, 88}, Qt::SizeHorCursor},
        {hnTop, odd, {25, 13}, Qt::SizeVerCursor},
        {hnRight, odd, {41, 28}, Qt::SizeHorCursor},
        {hnBottom, odd, {25, 39}, Qt::SizeVerCursor},
        {hnLeft, odd, {3, 28}, Qt::SizeHorCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Handle);
        EXPECT_EQ(HandleRect(c.Handle, c.Bounds), QRect(c.TopLeft, QSize(8, 8)));
        EXPECT_EQ(HandleCursor(c.Handle), c.Cursor);
    }
    const auto all = HandleRects(Object);
    for (int k = hnTopLeft; k <= hnLeft; ++k)
        EXPECT_EQ(all[k - 1], HandleRect(k, Object)) << k;
    EXPECT_TRUE(HandleRect(0, Object).isNull());
    EXPECT_TRUE(HandleRect(9, Object).isNull());
    EXPECT_EQ(HandleSpans(Object), Spans);
    EXPECT_EQ(HandleSpans(odd), QSize(38, 26));
}

TEST(SelectionGeometry, OutlineBars)
{
    const auto bars = OutlineBars(QRect(50, 40, 230, 120));
    EXPECT_EQ(bars[0], QRect(48, 38, 230, 2));  // top
    EXPECT_EQ(bars[1], QRect(278, 38, 2, 120)); // right
    EXPECT_EQ(bars[2], QRect(48, 158, 230, 2)); // bottom
    EXPECT_EQ(bars[3], QRect(48, 38, 2, 120));  // left
    // A band turned inside out horizontally: the bars along it have no length.
    const auto flat = OutlineBars(QRect(50, 40, -15, 100));
    EXPECT_EQ(flat[0].width(), 0);
    EXPECT_EQ(flat[2].width(), 0);
    EXPECT_EQ(flat[1], QRect(33, 38, 2, 100));
    EXPECT_EQ(flat[3], QRect(48, 38, 2, 100));
}

// Every handle dragged by a delta from its press, with the band before release and the
// bounds the object takes on release (minimum 10).
TEST(SelectionGeometry, HandleDrags)
{
    struct Case {
        const char* Name;
        int Handle;
        QPoint Delta;
        QRect Band;
        QRect Released;
    };
    const Case cases[] = {
        // Side handles change one dimension; left and top also move their edge.
        {"right 30 widens by 30", hnRight, {30, 0}, {50, 40, 230, 100}, {50, 40, 230, 100}},
        {"right ignores vertical", hnRight, {30, 17}, {50, 40, 230, 100}, {50, 40, 230, 100}},
        {"left", hnLeft, {-20, 5}, {30, 40, 220, 100}, {30, 40, 220, 100}},
        {"top", hnTop, {3, -15}, {50, 25, 200, 115}, {50, 25, 200, 115}},
        {"bottom", hnBottom, {-8, 25}, {50, 40, 200, 125}, {50, 40, 200, 125}},
        {"bottom shrinks", hnBottom, {0, -60}, {50, 40, 200, 40}, {50, 40, 200, 40}},
        // Corners: width from the mouse, height so that the spans keep 205 : 105.
        // 241 wide: spans 246 : 126 (= 105 / 205 x 246), height 121.
        {"bottom-right", hnBottomRight, {41, 0}, {50, 40, 241, 121}, {50, 40, 241, 121}},
        {"bottom-right ignores vertical", hnBottomRight, {41, 80}, {50, 40, 241, 121}, {50, 40, 241, 121}},
        {"top-left moves top by mouse", hnTopLeft, {-41, -10}, {9, 30, 241, 121}, {9, 30, 241, 121}},
        {"top-right moves top by mouse", hnTopRight, {41, -10}, {50, 30, 241, 121}, {50, 30, 241, 121}},
        {"bottom-left", hnBottomLeft, {-41, 7}, {9, 40, 241, 121}, {9, 40, 241, 121}},
        // 150 wide: spans 155 : trunc(79.39) = 79, height 74.
        {"bottom-right smaller", hnBottomRight, {-50, -3}, {50, 40, 150, 74}, {50, 40, 150, 74}},
        // Across the opposite edge: at most 9 before release, 10 after.
        {"right across left edge", hnRight, {-215, 0}, {50, 40, -15, 100}, {50, 40, 10, 100}},
        {"right to 9", hnRight, {-191, 0}, {50, 40, 9, 100}, {50, 40, 10, 100}},
        {"right to 10", hnRight, {-190, 0}, {50, 40, 10, 100}, {50, 40, 10, 100}},
        {"left across right edge", hnLeft, {250, 0}, {300, 40, -50, 100}, {300, 40, 10, 100}},
        {"top across bottom edge", hnTop, {0, 130}, {50, 170, 200, -30}, {50, 170, 200, 10}},
        {"bottom across top edge", hnBottom, {0, -120}, {50, 40, 200, -20}, {50, 40, 200, 10}},
        // -100 wide: spans -95 : trunc(-48.66) = -48, height -53.
        {"corner across", hnBottomRight, {-300, 0}, {50, 40, -100, -53}, {50, 40, 10, 10}},
        // Back where it started: the object as it was, corners included.
        {"corner no move", hnBottomRight, {0, 0}, Object, Object},
        {"top-left no move", hnTopLeft, {0, 0}, Object, Object},
        {"side no move", hnLeft, {0, 0}, Object, Object},
        // A corner moved only vertically keeps the width and so the height.
        {"corner vertical only", hnBottomLeft, {0, 30}, Object, Object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QRect band = DragBounds(c.Handle, Object, Spans, c.Delta);
        EXPECT_EQ(band, c.Band);
        EXPECT_EQ(ReleasedBounds(band, DefaultMinSize), c.Released);
    }
}

TEST(SelectionGeometry, CornerKeepsTheSpanRatio)
{
    for (int dx = -150; dx <= 300; dx += 7) {
        const QRect band = DragBounds(hnBottomRight, Object, Spans, {dx, 0});
        const int spanX = band.width() + 5;
        const int spanY = band.height() + 5;
        // spanY = trunc(105 / 205 x spanX)
        EXPECT_EQ(spanY, spanX * 105 / 205) << dx;
    }
}

TEST(SelectionGeometry, ReleasedBoundsUseMinSize)
{
    EXPECT_EQ(ReleasedBounds(QRect(5, 6, 25, -3), 30), QRect(5, 6, 30, 30));
    EXPECT_EQ(ReleasedBounds(QRect(5, 6, 40, 50), 30), QRect(5, 6, 40, 50));
    EXPECT_EQ(ReleasedBounds(QRect(5, 6, 0, 0), DefaultMinSize), QRect(5, 6, 10, 10));
}

TEST(SelectionGeometry, DragOfNoHandleChangesNothing)
{
    EXPECT_EQ(DragBounds(0, Object, Spans, {30, 30}), Object);
    EXPECT_EQ(DragBounds(9, Object, Spans, {30, 30}), Object);
    // Spans of nothing cannot divide by zero.
    EXPECT_EQ(DragBounds(hnBottomRight, Object, QSize(0, 0), {30, 0}), QRect(50, 40, 230, 100));
}

TEST(SelectionGeometry, ArrowKeySteps)
{
    struct Case {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QPoint Step;
    };
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, {-1, 0}},
        {Qt::Key_Right, Qt::NoModifier, {1, 0}},
        {Qt::Key_Up, Qt::NoModifier, {0, -1}},
        {Qt::Key_Down, Qt::NoModifier, {0, 1}},
        {Qt::Key_Left, Qt::ShiftModifier, {-10, 0}},
        {Qt::Key_Right, Qt::ShiftModifier, {10, 0}},
        {Qt::Key_Up, Qt::ShiftModifier, {0, -10}},
        {Qt::Key_Down, Qt::ShiftModifier, {0, 10}},
        {Qt::Key_Down, Qt::KeypadModifier, {0, 1}},
        {Qt::Key_Left, Qt::ShiftModifier | Qt::KeypadModifier, {-10, 0}},
        {Qt::Key_Left, Qt::ControlModifier, {}},
        {Qt::Key_Right, Qt::AltModifier, {}},
        {Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier, {}},
        {Qt::Key_Down, Qt::MetaModifier, {}},
        {Qt::Key_A, Qt::NoModifier, {}},
        {Qt::Key_PageDown, Qt::NoModifier, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrowKeyStep(c.Key, c.Modifiers), c.Step) << c.Key << " " << int(c.Modifiers);
}

TEST(SelectionGeometry, MovesStayInTheArea)
{
    const QRect area(0, 0, 400, 300);
    struct Case {
        const char* Name;
        QRect Bounds;
        QPoint Delta;
        QPoint Moved;
    };
    const Case cases[] = {
        {"inside", {50, 40, 200, 100}, {10, -10}, {10, -10}},
        {"to the right edge", {195, 40, 200, 100}, {10, 0}, {5, 0}},
        {"at the right edge", {200, 40, 200, 100}, {1, 0}, {0, 0}},
        {"to the left edge", {3, 40, 200, 100}, {-10, 0}, {-3, 0}},
        {"to the top edge", {50, 0, 200, 100}, {0, -1}, {0, 0}},
        {"to the bottom edge", {50, 195, 200, 100}, {0, 10}, {0, 5}},
        {"outside moves back in", {-20, 40, 200, 100}, {10, 0}, {10, 0}},
        {"outside not further out", {-20, 40, 200, 100}, {-10, 0}, {0, 0}},
        {"larger than the area", {-20, -20, 500, 400}, {10, 10}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampedMove(c.Bounds, c.Delta, area), c.Moved) << c.Name;
}

TEST(SelectionGeometry, FrameColourWarnsForObjectsOffThePhoto)
{
    const QRect image(10, 20, 300, 200); // right edge at 310, bottom at 220
    struct Case {
        const char* Name;
        QRect Object;
        bool Outside;
    };
    const Case cases[] = {
        {"inside", {10, 20, 300, 200}, false},
        {"left", {9, 30, 50, 50}, true},
        {"top", {20, 19, 50, 50}, true},
        {"right", {261, 30, 50, 50}, true},
        {"right edge on the edge", {260, 30, 50, 50}, false},
        {"bottom", {20, 171, 50, 50}, true},
        {"bottom edge on the edge", {20, 170, 50, 50}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutsideImage(c.Object, image), c.Outside) << c.Name;
    EXPECT_EQ(FrameColorFor({}, image), fcNormal);
    EXPECT_EQ(FrameColorFor({QRect(20, 30, 50, 50), QRect(100, 100, 20, 20)}, image), fcNormal);
    EXPECT_EQ(FrameColorFor({QRect(20, 30, 50, 50), QRect(300, 100, 20, 20)}, image), fcWarning);
}

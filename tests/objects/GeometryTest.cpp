// Balloon geometry: pointer points, thought bubbles, stress outline, size model, text boxes.
#include "objects/BalloonGeometry.h"

#include <gtest/gtest.h>

namespace {

// Width and height are the outer size, including the strips l, t, r and b kept free for the
// pointer: 180 x 120 with b = 20 leaves a body of 180 x 100. Type and ScalePerc keep their
// defaults, which some tests then change.
TBalloonShape Shape(int w, int h, TBalloonFocus focus, double l, double t, double r, double b, int cd = 60)
{
    TBalloonShape s;
    s.Width = w;
    s.Height = h;
    s.Focus = focus;
    s.FocusSize = 20;
    s.FocusLeft = l;
    s.FocusTop = t;
    s.FocusRight = r;
    s.FocusBottom = b;
    s.CornerDegree = cd;
    s.LineWidth = 1;
    return s;
}

} // namespace

TEST(BalloonGeometry, TailPointsTable)
{
    struct TCase {
        TBalloonShape S;
        QPoint B1, B2, Tip;
    };
    // The tip lies on the outer edge or corner, and the base on the body's side of the strip.
    // Lower and right pointers start 2 pixels further inside: for bfBottom, 120 - 20 - 2 = 98,
    // with the base running from 80 to 100 around the tip at 90. Upper and left ones start at the
    // strip itself, at 20, and the straight ones are 18 wide instead of 20.
    const TCase cases[] = {
        {Shape(180, 120, bfBottom, 0, 0, 0, 20), {80, 98}, {100, 98}, {90, 120}},
        {Shape(200, 120, bfBottomRight, 0, 0, 20, 20), {150, 98}, {130, 98}, {200, 120}},
        {Shape(200, 120, bfTopLeft, 20, 20, 0, 0), {49, 20}, {68, 20}, {0, 0}},
        {Shape(200, 120, bfBottomLeft, 20, 0, 0, 20), {51, 98}, {71, 98}, {0, 120}},
        {Shape(200, 120, bfTopRight, 0, 20, 20, 0), {151, 20}, {132, 20}, {200, 0}},
        {Shape(180, 120, bfTop, 0, 20, 0, 0), {81, 20}, {99, 20}, {90, 0}},
        {Shape(220, 100, bfRight, 0, 0, 20, 0), {198, 40}, {198, 60}, {220, 50}},
        {Shape(220, 100, bfLeft, 20, 0, 0, 0), {20, 41}, {20, 59}, {0, 50}},
    };
    for (const TCase& c : cases) {
        const TTailPoints t = ComputeTail(c.S, c.S.Height);
        // Fatal, because the points mean nothing without a valid tail.
        ASSERT_TRUE(t.Valid);
        EXPECT_EQ(t.Base1, c.B1) << "focus " << c.S.Focus;
        EXPECT_EQ(t.Base2, c.B2) << "focus " << c.S.Focus;
        EXPECT_EQ(t.Tip, c.Tip) << "focus " << c.S.Focus;
    }
    // A balloon without a pointer reports that through Valid.
    EXPECT_FALSE(ComputeTail(Shape(200, 100, bfNone, 0, 0, 0, 0), 100).Valid);
}

TEST(BalloonGeometry, EnlargedDrawingWidensLowerAndRightPointersByLineWidthMinusOne)
{
    TBalloonShape s = Shape(180, 120, bfBottom, 0, 0, 0, 20);
    s.LineWidth = 3;
    const TTailPoints screen = ComputeTail(s, s.Height);
    // At the default scale the base is as wide as FocusSize, even with a 3-pixel line.
    EXPECT_EQ(screen.Base2.x() - screen.Base1.x(), 20);
    s.ScalePerc = 2.0;
    const TTailPoints enlarged = ComputeTail(s, s.Height);
    // Enlarged, the base grows by the line width minus one: 20 + 3 - 1 = 22.
    EXPECT_EQ(enlarged.Base2.x() - enlarged.Base1.x(), 22);
    // A one-pixel line changes nothing.
    s.LineWidth = 1;
    // ScalePerc is still 2.0 here, but the line adds 1 - 1 = 0, so the base starts where it does
    // on screen.
    EXPECT_EQ(ComputeTail(s, s.Height).Base1, ComputeTail(Shape(180, 120, bfBottom, 0, 0, 0, 20), 120).Base1);
}

TEST(BalloonGeometry, ThoughtBubblesForDiagonalDirectionsOnly)
{
    // The bubbles form a chain from the body to the corner: the small one begins where the large
    // one ends, at (185, 98), and ends at the pointer's tip.
    const TThoughtBubbles br = ComputeThoughtBubbles(Shape(200, 120, bfBottomRight, 0, 0, 20, 20), {0, 0}, 120);
    ASSERT_TRUE(br.Valid);
    EXPECT_EQ(br.Large.A, QPoint(155, 65));
    EXPECT_EQ(br.Large.B, QPoint(185, 98));
    EXPECT_EQ(br.Small.A, QPoint(185, 98));
    EXPECT_EQ(br.Small.B, QPoint(200, 120));

    const TThoughtBubbles tl = ComputeThoughtBubbles(Shape(200, 120, bfTopLeft, 20, 20, 0, 0), {0, 0}, 120);
    ASSERT_TRUE(tl.Valid);
    EXPECT_EQ(tl.Large.A, QPoint(42, 50));
    EXPECT_EQ(tl.Large.B, QPoint(14, 20));
    EXPECT_EQ(tl.Small.A, QPoint(14, 20));
    EXPECT_EQ(tl.Small.B, QPoint(0, 0));
    // Towards the top left, A lies below and to the right of B, so the corners must be ordered
    // before use as a rectangle: 42 - 14 = 28 wide and 50 - 20 = 30 high.
    EXPECT_EQ(tl.Large.Normalized(), QRect(14, 20, 28, 30));

    // Moved by the draw area's origin.
    const TThoughtBubbles moved = ComputeThoughtBubbles(Shape(200, 120, bfBottomRight, 0, 0, 20, 20), {10, 5}, 120);
    EXPECT_EQ(moved.Small.B, QPoint(210, 125));

    // The four straight directions and no pointer at all yield no bubbles.
    for (TBalloonFocus f : {bfNone, bfTop, bfLeft, bfRight, bfBottom})
        EXPECT_FALSE(ComputeThoughtBubbles(Shape(200, 120, f, 0, 0, 0, 0), {0, 0}, 120).Valid) << f;
}

TEST(BalloonGeometry, StressPolygonHasTheTwentyFivePoints)
{
    // The outline is closed by repeating its first point, so 25 points make 24 corners. Outer
    // points sit on the edges at the corners and thirds (100 and 200 of 300); inner ones lie 20
    // inside, at the quarters and the middle. Fractions are dropped: a quarter of 150 is 37, three
    // quarters are 112.
    const QPolygon p = StressPolygon(QRect(0, 0, 300, 150), 20);
    const QPolygon expected{QList<QPoint>{
        {0, 50}, {20, 37}, {0, 0}, {75, 20}, {100, 0}, {150, 20}, {200, 0}, {225, 20}, {300, 0},
        {280, 37}, {300, 50}, {280, 75}, {300, 100}, {280, 112}, {300, 150}, {225, 130}, {200, 150},
        {150, 130}, {100, 150}, {75, 130}, {0, 150}, {20, 112}, {0, 100}, {20, 75}, {0, 50}}};
    EXPECT_EQ(p, expected);
    // The first point lies a third down the left edge, moved by the origin: 5 + 150 / 3 = 55.
    EXPECT_EQ(StressPolygon(QRect(10, 5, 300, 150), 20).first(), QPoint(10, 55));
}

TEST(BalloonGeometry, SizeModelKeepsTheBodyWhileThePointerChangesSides)
{
    // Created: 200 x 100 with the right strip added.
    TBalloonShape s;
    s.Width = 200;
    s.Height = 100;
    s.FocusSize = 20;
    s.Focus = bfRight;
    QPoint pos(100, 100);
    // Focus already is bfRight, yet with true as the last argument the call still adds the strip,
    // so the width goes from 200 to 220.
    ChangeFocus(s, pos, bfRight, true);
    EXPECT_EQ(QRect(pos, QSize(s.Width, s.Height)), QRect(100, 100, 220, 100));

    struct TCase {
        TBalloonFocus Focus;
        // The outer rectangle, strips included.
        QRect Bounds;
    };
    // The order matters, as each change starts from the shape and position left by the one before.
    // From bfBottom to bfTopLeft the position moves from (100, 100) to (80, 80), and the width
    // grows by the left strip.
    const TCase cases[] = {
        {bfBottom, {100, 100, 200, 120}}, {bfTopLeft, {80, 80, 220, 120}}, {bfTop, {100, 80, 200, 120}},
        {bfTopRight, {100, 80, 220, 120}}, {bfLeft, {80, 100, 220, 100}},  {bfBottomLeft, {80, 100, 220, 120}},
        {bfBottomRight, {100, 100, 220, 120}}, {bfNone, {100, 100, 200, 100}}, {bfRight, {100, 100, 220, 100}},
    };
    for (const TCase& c : cases) {
        ChangeFocus(s, pos, c.Focus);
        EXPECT_EQ(QRect(pos, QSize(s.Width, s.Height)), c.Bounds) << "focus " << c.Focus;
        // Taking the strips off again must give the same 200 x 100 body at (100, 100) after each
        // change; otherwise the balloon would wander as its pointer is switched.
        const QRect body(pos.x() + s.Lm(), pos.y() + s.Tm(), s.Width - s.Lm() - s.Rm(), s.Height - s.Tm() - s.Bm());
        EXPECT_EQ(body, QRect(100, 100, 200, 100)) << "focus " << c.Focus;
    }
}

TEST(BalloonGeometry, TextBoxes)
{
    TBalloonShape talk = Shape(220, 100, bfRight, 0, 0, 20, 0);
    EXPECT_EQ(DrawTextBox(talk, rtNone), QSize(160, 75));
    // A quarter turn swaps width and height of the box; rt270 below does the same.
    EXPECT_EQ(DrawTextBox(talk, rt90), QSize(75, 160));
    // Drawing and fitting use different boxes for the same balloon: 75 against 80 high here, and
    // 120 against 140 wide for the thought balloon below.
    EXPECT_EQ(FitTextBox(talk), QSize(160, 80));
    // The same body with its pointer at the bottom or the top has the same text box.
    for (TBalloonFocus focus : {bfBottom, bfTop}) {
        // Both variants leave the 200 x 100 body that the balloon above has.
        TBalloonShape down = focus == bfBottom ? Shape(200, 120, bfBottom, 0, 0, 0, 20) : Shape(200, 120, bfTop, 0, 20, 0, 0);
        EXPECT_EQ(DrawTextBox(down, rtNone), QSize(160, 75)) << focus;
        EXPECT_EQ(FitTextBox(down), QSize(160, 80)) << focus;
    }
    TBalloonShape think = Shape(200, 120, bfBottomRight, 0, 0, 20, 20);
    think.Type = btThink;
    EXPECT_EQ(DrawTextBox(think, rtNone), QSize(120, 80));
    EXPECT_EQ(FitTextBox(think), QSize(140, 80));
    TBalloonShape stress = Shape(300, 150, bfNone, 0, 0, 0, 0);
    stress.Type = btScreem;
    // Matches an inset of FocusSize on each side: 300 - 2 * 20 = 260 and 150 - 2 * 20 = 110.
    EXPECT_EQ(DrawTextBox(stress, rtNone), QSize(260, 110));
    TBalloonShape text = Shape(180, 100, bfNone, 0, 0, 0, 0);
    text.Type = btText;
    // Without a pointer size, plain text gets the whole area.
    text.FocusSize = 0;
    EXPECT_EQ(DrawTextBox(text, rtNone), QSize(180, 100));
    EXPECT_EQ(DrawTextBox(text, rt270), QSize(100, 180));
}

// The one turn numbering: the dialog's order, angles, quarter turns and the way back.
#include "objects/Turn.h"

#include <gtest/gtest.h>

TEST(Turn, OneNumberingForEveryTurn)
{
    const struct {
        TTurn Turn;
        int Value;
        int Degrees; // 0: not a turn by an angle
        int Quarters;
        TTurn Back;
    } cases[] = {
        {tnNone, 0, 0, 0, tnNone},
        {tnMirror, 1, 0, 0, tnMirror},
        {tnUpsideDown, 2, 0, 0, tnUpsideDown},
        {tnTurn90, 3, 90, 1, tnTurn270},
        {tnTurn180, 4, 180, 2, tnTurn180},
        {tnTurn270, 5, 270, 3, tnTurn90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(int(c.Turn), c.Value); // the swap-and-rotate dialog's choices, in its order
        EXPECT_EQ(IsTurn(c.Turn), c.Turn != tnNone);
        EXPECT_EQ(QuarterTurnsOf(c.Turn), c.Quarters);
        EXPECT_EQ(InverseTurn(c.Turn), c.Back);
        if (c.Degrees)
            EXPECT_EQ(TurnByDegrees(c.Degrees), c.Turn);
    }
    for (int degrees : {0, 45, -90, 360, 450})
        EXPECT_EQ(TurnByDegrees(degrees), tnNone) << degrees;
    EXPECT_FALSE(IsTurn(6));
    EXPECT_FALSE(IsTurn(-1));
}

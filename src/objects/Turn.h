#pragma once
// How a photo or a picture is turned or mirrored: the one numbering of the swap-and-rotate
// dialog, the album's photo files, the document and its picture objects. The values are fixed:
// they are the dialog's choices in its order.
enum TTurn : int { tnNone = 0, tnMirror = 1, tnUpsideDown = 2, tnTurn90 = 3, tnTurn180 = 4, tnTurn270 = 5 };

// A turn or mirror, not none and nothing out of the range.
constexpr bool IsTurn(int value) { return value >= tnMirror && value <= tnTurn270; }

// The turn by Degrees clockwise (90, 180 or 270); none for any other angle.
constexpr TTurn TurnByDegrees(int degrees)
{
    return degrees == 90 ? tnTurn90 : degrees == 180 ? tnTurn180 : degrees == 270 ? tnTurn270 : tnNone;
}

// Quarter turns clockwise (1 to 3); 0 for none and the mirrors.
constexpr int QuarterTurnsOf(TTurn turn)
{
    return turn == tnTurn90 ? 1 : turn == tnTurn180 ? 2 : turn == tnTurn270 ? 3 : 0;
}

// The turn that takes Turn back (a mirror is its own).
constexpr TTurn InverseTurn(TTurn turn)
{
    return turn == tnTurn90 ? tnTurn270 : turn == tnTurn270 ? tnTurn90 : turn;
}

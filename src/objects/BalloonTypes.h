#pragma once
// The kinds, pointer directions and text turns of the objects placed on a photo. The ordinal
// values are fixed: scene files, dialogs and button tags use them.

enum TBalloonType : int { btTalk = 0, btThink = 1, btScreem = 2, btText = 3 };

enum TBalloonFocus : int {
    bfNone = 0,
    bfTopLeft = 1,
    bfTop = 2,
    bfTopRight = 3,
    bfLeft = 4,
    bfRight = 5,
    bfBottomLeft = 6,
    bfBottom = 7,
    bfBottomRight = 8,
};

enum TRotateType : int { rtNone = 0, rt90 = 1, rt180 = 2, rt270 = 3 };

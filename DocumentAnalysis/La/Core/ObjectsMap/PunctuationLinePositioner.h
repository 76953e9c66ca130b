#pragma once

// The punctuation line positioner: for one small word object near a text line it
// tells what punctuation mark the object could be and where it sits on the line, the
// upper zone (apostrophes, quotes, raised dots), the lower zone at the baseline
// (periods, commas, low quotes) or the middle zone (dashes), with a quality. A mark
// made of pixels is judged by its shape (size, black pixels, runs), a supplied text
// word by its one character. The positioner keeps no state.

class CWordImageObject;

enum TPunctuationKind {
    PK_Period = 0,
    PK_Comma = 1,
    PK_Dash = 2,
    // A comma shape in the upper zone.
    PK_Apostrophe = 3,
    PK_Quote = 4,
    PK_Other = 5
};

enum TPunctuationZone { PZ_Upper = 0, PZ_Lower = 1, PZ_Middle = 2, PZ_Outside = 3 };

struct CPunctuationPosition {
    int kind = PK_Other;
    int zone = PZ_Outside;
    int quality = 0;
};

// The kind, zone and quality of the mark for a line whose extent across its direction
// is [lineStart, lineEnd) (top and bottom for a horizontal line, left and right for a
// vertical one). Square characters: the variant of CJK text, which keeps marks closer
// to the line. A mark that lies far from the line answers (other, outside, 0); among
// the three zones the best quality wins, ties going to upper, then lower, then middle.
CPunctuationPosition PositionPunctuationMark(int lineStart, int lineEnd, const CWordImageObject& mark, bool horizontal,
                                             bool squareCharacters);

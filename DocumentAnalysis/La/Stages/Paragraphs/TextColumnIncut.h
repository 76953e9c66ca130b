#pragma once

// An incut of a text column: a rectangle cut into the column from its left or right
// edge that holds something the text flows around (a framed box, a picture, a block
// bounded by separators). The column models, the incut finder and the text column
// extractor exchange arrays of these records.

#include "Export/RectangularArea.h"
#include "OxObj/Array.h"
#include "OxObj/Exception.h"

enum TIncutSide { IS_None = 0, IS_Left = 1, IS_Right = 2 };

// The source that found an incut: its flag bit of the incut finder.
enum TIncutSource {
    ISRC_SplitPoints = 2,
    ISRC_BlackSeparators = 4,
    ISRC_DottedSeparators = 8,
    ISRC_GradientSeparators = 16,
    ISRC_WhiteSeparators = 32,
    ISRC_LineGaps = 64
};

struct CTextColumnIncut {
    // Reaches the column edge on its side.
    CRectangularArea rect;
    // Not negative: the depth from the column edge (line gaps) or the distance from the
    // column edge to the candidate's near edge (separators and split points).
    int margin = 0;
    int side = IS_None;
    int reserved = 0;
    int source = 0;

    CTextColumnIncut() = default;
    // Internal error ("TextColumnIncut.h" 127) for a negative margin.
    CTextColumnIncut(const CRectangularArea& rect, int margin, int side, int source)
        : rect(rect), margin(margin), side(side), source(source) {
        if (margin < 0) {
            OX_INTERNAL_ERROR_AT("TextColumnIncut.h", 127);
        }
    }
};

// The flags of an incut record's reserved word: the column models leave an incut
// unanalysed, or read it as one picture (incuts made from a rejected drop capital), or
// never as one picture (a picture with its caption under it, whose caption is text).
constexpr int IncutNotAnalysedFlag = 0x1;
constexpr int IncutOnePictureFlag = 0x2;
constexpr int IncutWithCaptionFlag = 0x4;

using CTextColumnIncutArray = OxObj::CArray<CTextColumnIncut>;

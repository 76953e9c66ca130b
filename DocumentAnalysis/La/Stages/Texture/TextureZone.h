#pragma once

// The records of the texture stage: a zone of texture with the limits under which a
// connected component inside it is a speck of the texture, and the analysis cell
// (also a zone candidate made of merged cells) with its measures.

#include <cstdint>
#include <vector>

#include "Core/RunLength/RLELine.h"
#include "Export/RectangularArea.h"

// Whether a lies inside b (edges may coincide).
inline bool LiesInside(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}

// Appends the run [s, e) to a row being built from left to right, joined with the last
// run when it touches or overlaps it; empty runs are skipped.
inline void AppendJoinedRun(std::vector<RLELine::CRun>& row, int s, int e) {
    if (s >= e) {
        return;
    }
    if (!row.empty() && row.back().End() >= s) {
        if (e > row.back().End()) {
            row.back().end = static_cast<std::int16_t>(e);
        }
    } else {
        row.push_back(RLELine::CRun{static_cast<std::int16_t>(s), static_cast<std::int16_t>(e)});
    }
}

// kind 0 and 1: sparse texture, limits measured on the 8- and the 4-connected
// components; 2: dense texture; 3: dense texture with few small components.
struct CTextureZone {
    CRectangularArea rect;
    int kind = 0;
    int maxArea = 0;
    int maxExtent = 0;
};

// A small component kept by a cell for its line correction.
struct CTextureSpeck {
    CRectangularArea rect;
    int pixelCount;
};

struct CTextureCell {
    CRectangularArea rect;
    // Small 8-connected components that overlap the rectangle (after the line
    // correction) and small 4-connected ones.
    int smallComponents8 = 0;
    int smallComponents4 = 0;
    // Short runs of the filled image F and of the expanded image E.
    int shortRuns = 0;
    int shortRunsExpanded = 0;
    // Black pixels of F dilated by 2 and by 4 beyond those of F, and those of F.
    int extraBlack2 = 0;
    int extraBlack4 = 0;
    int black = 0;
    std::vector<CTextureSpeck> components;
    bool finished = false;

    // The counters of other added to these, the rectangles united.
    void Absorb(const CTextureCell& other);
};

// The classes of a cell or candidate (lower is surer), from its counters.
enum TTextureClass {
    TC_SureHighDensity = 0,
    TC_PossibleHighDensity = 1,
    TC_SureTexture = 2,
    TC_PossibleTexture = 3,
    TC_NoTexture = 4,
};

// The limits that depend on the legacy block model.
struct CTextureRules {
    bool legacy = false;

    // Components a cell counts before it stops keeping copies (40 / 36).
    int ComponentLimit() const { return legacy ? 36 : 40; }
    bool DenseShortRuns(const CTextureCell& cell) const;
    bool FairShortRuns(const CTextureCell& cell) const;
    TTextureClass ClassOf(const CTextureCell& cell) const;
};

#pragma once

// Helpers of the drawn-page tests of the legacy pipeline: the region of a rectangle,
// the leaves of an X-Y cut tree and the text builders run over each leaf.

#include <vector>

#include "Core/Regions/RegionN.h"
#include "Legacy/La7/LA7RXYCBlock.h"
#include "Legacy/La7/La7LineBuilder.h"
#include "Legacy/La7/La7WordBuilder.h"
#include "Legacy/La7/LayoutBuilder.h"
#include "Legacy/La7Cuts/La7ParagraphBuilder.h"

inline Rgn::CRegion RegionOfRect(const CRectangularArea& rect) {
    OxObj::CArray<OxObj::CRect> rects;
    rects.Add(rect.ToRect());
    Rgn::CRegion region;
    region.SetRects(rects);
    return region;
}

// The leaves in tree order.
inline void CollectLeaves(LA7::CRXYCBlock* block, std::vector<LA7::CRXYCBlock*>& leaves) {
    if (!block->HasChildren()) {
        leaves.push_back(block);
    }
    for (LA7::CRXYCBlock* c = block->First(); c != nullptr; c = c->Next()) {
        CollectLeaves(c, leaves);
    }
}

// Words, lines, line pieces joined, then text blocks over each leaf.
inline void BuildLeafText(const std::vector<LA7::CRXYCBlock*>& leaves) {
    for (LA7::CRXYCBlock* leaf : leaves) {
        const LA7::CWordBuilderParams wordParams;
        LA7::CWordBuilder(leaf->objects, wordParams).Build();
        const LA7::CLineBuilderParameters lineParams;
        const CImageObjectList noRules;
        LA7::CLineBuilder(leaf->objects, leaf->separators, noRules, lineParams).Build();
        const LA7::CLayoutBuilderParameters layoutParams;
        LA7::CLayoutBuilder(leaf->objects, leaf->separators, layoutParams).Build();
        LA7::CParagraphBuilder paragraphs;
        paragraphs.Init(leaf->objects, leaf->separators, LA7::CParagraphBuilderParams::LeafBlockParameters());
        paragraphs.Run();
    }
}

#pragma once

// Tables of contents of a page of the legacy pipeline: stacks of text rows, each
// joined to its page number by a dotted leader. The extractor finds stacks of
// horizontal dotted leaders, grows each stack by the words and text blocks above,
// below and beside it, drops the stacks that look like something else (a vertical
// rule across them, a supplied picture over them, leaders that do not line up or
// carry no text on their rows) and replaces every region left by one text block
// holding all text of the region; the plain rules inside the region are deleted.
//
// Lengths are pixels of the legacy image; rectangles have right and bottom exclusive.

#include <memory>
#include <vector>

#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

// One candidate region: its leaders first, then the text taken in (clones owned here).
struct CTableOfContentsHypothesis {
    CImageObjectList items;
    // Union of the leaders' rectangles.
    CRectangularArea leaderExtent;
    // Union of all items' rectangles: the region that is finally replaced.
    CRectangularArea region;
};

class CTableOfContentsExtractor {
public:
    // The character height (> 0, internal error 190) and line gap (>= 0, internal
    // error 191) of the block whose objects are searched.
    CTableOfContentsExtractor(int characterHeight, int lineGap);

    // Replaces each table of contents among the objects by one text block (appended,
    // then the list is sorted by top, then left) and deletes the plain rules inside it.
    // A page without dotted leaders keeps both lists unchanged.
    void Run(CImageObjectList& objects, CImageObjectList& separators);

private:
    using THypotheses = std::vector<std::unique_ptr<CTableOfContentsHypothesis>>;

    int characterHeight;
    int lineGap;

    void BuildHypotheses(const CImageObjectList& objects, const CImageObjectList& separators,
                         THypotheses& hypotheses) const;
    // The leaders after the first one that stack with it (the first included).
    std::vector<CImageObject*> GrowStack(CImageObject* first) const;
    bool TakeTextAboveAndBelow(CImageObjectList& text, CTableOfContentsHypothesis& hypothesis) const;
    bool TakeTextBeside(CImageObjectList& text, const CImageObjectList& separators,
                        CTableOfContentsHypothesis& hypothesis) const;
    static void MergeHypotheses(THypotheses& hypotheses);
    bool Reject(const CImageObjectList& objects, const CImageObjectList& separators,
                const CTableOfContentsHypothesis& hypothesis) const;
    bool TextPictureCovers(const CImageObjectList& objects, const CRectangularArea& region) const;
    static CImageObject* MakeBlock(CImageObjectList& objects, CImageObjectList& separators,
                                   const CRectangularArea& region);
};

} // namespace LA7

// The result of one page analysis: the found blocks in the order they were
// added and the page-level values the analysis pass writes.
#pragma once

#include "Page/Results/FoundBlock.h"
#include "Host/Layout.h"
#include "OxObj/Array.h"
#include "OxObj/Rational.h"

#include <vector>

class CDocumentAnalysisResult : public OxObj::IObject {
public:
    CDocumentAnalysisResult() = default;
    ~CDocumentAnalysisResult() override = default;

    void AddBlock(CFoundBlock* block) { blocks.Add(OxObj::CPtr<CFoundBlock>(block)); }
    // Appends the blocks of source to destination, in order, sharing them.
    static void CopyBlocksTo(const CDocumentAnalysisResult& source, CDocumentAnalysisResult& destination);

    int GetBlockCount() const { return blocks.Size(); }
    // Puts the blocks in the order of their indexes in order (a permutation of them; internal error
    // "DocumentAnalysisResult" 40 otherwise, the blocks staying as they were).
    void ReorderBlocks(const std::vector<int>& order);
    CFoundBlock* GetBlock(int index) const { return blocks[index].Get(); }

    CRect16 EffectiveRect;
    // The x where a double page divides, in the analysed image; -1 none.
    int PageSplitPosition = -1;
    // The split proposed by the page interpretation; -1 none.
    int ProposedPageSplitPosition = -1;
    CRect16 SecondRect;

private:
    OxObj::CArray<OxObj::CPtr<CFoundBlock>> blocks;
};

// True when the result holds a text or a table block.
bool HasTextOrTableBlock(const CDocumentAnalysisResult& result);

// Appends the rectangles of every picture block of the layout that a block
// with content covers to at least nine tenths.
void CollectCoveredPictureRects(IPageLayout* layout, OxObj::CArray<OxObj::CRect>& rects);

// The four block margins in points (barcode, picture, table, text).
const OxObj::rational& GetBlockMargin(int index);
// The largest of 0 and the four margins, compared exactly.
OxObj::rational MaxOfRationalLimits();
// The region former's border limits: {points, multiple of the base length}.
struct CRegionFormerLimit {
    OxObj::rational Points;
    OxObj::rational Multiple;
};
const CRegionFormerLimit& GetRegionFormerLimit(int index);

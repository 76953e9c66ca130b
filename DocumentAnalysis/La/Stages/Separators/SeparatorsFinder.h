#pragma once

// The layout separators of a page for the host: the solid black rules, joined into
// long lines where the extraction left them in pieces (unless a rule of the other
// direction crosses the gap), and the dotted rules as found, written into the host's
// page layout; and, for every table of the text tree (nested ones included), which
// borders of its cells are ruled, written into the host's table block.
//
// Construct on the stack with the resolution of the analysed image, call
// FindLayoutSeparators once after the found blocks were written into the host's
// layout.

#include "Host/Layout.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Page/Images/ImageForAnalysis.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Page/Results/LAText.h"

// Joins the black separators of one direction: pieces on one line whose gap along is
// at most resolution / 6 (or that overlap by at most resolution / 30), touching or
// overlapping across, with no crossing separator of the other direction in the gap.
class CLALayoutSeparatorsBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // The list must be sorted by top edge (horizontal) or left edge (vertical), the
    // crossing list likewise by its own key; neither list's objects are owned here.
    CLALayoutSeparatorsBuilder(CImageObjectList& list, bool horizontal, int resolution,
                               const CImageObjectList& crossing);

    bool IsSeed(const CImageObject*) const override { return true; }
    bool TryMerge(CImageObject*& current, CImageObject* candidate) override;
    bool IsInForwardRange(const CImageObject* current, const CImageObject* next) const override;
    bool IsInBackwardRange(const CImageObject* current, const CImageObject* previous) const override;

    bool CanMerge(const CImageObject& a, const CImageObject& b) const;
    // Whether a crossing separator strictly overlaps the rectangle (page coordinates).
    bool CrossesOtherSeparator(const CRectangularArea& rect) const;

private:
    bool horizontal;
    int maximalGapAlong;
    int maximalGapAcross = 0;
    int maximalOverlapAlong;
    int backwardScanReach;
    const CImageObjectList& crossing;
    int gapWidening = 1;

    CRectangularArea InBuilderTerms(const CRectangularArea& r) const {
        return horizontal ? r : TransposeIfVertical(false, r);
    }
    int Key(const CImageObject* o) const { return horizontal ? o->top : o->left; }
    int FarEdge(const CImageObject* o) const { return horizontal ? o->bottom : o->right; }
};

class CSeparatorsFinder {
public:
    explicit CSeparatorsFinder(int resolution) : resolution(resolution) {}
    CSeparatorsFinder(const CSeparatorsFinder&) = delete;
    CSeparatorsFinder& operator=(const CSeparatorsFinder&) = delete;

    // Writes the page's separators into the layout and the rulings of the tree's
    // tables into their host table blocks. Internal error "SeparatorsFinder" when the
    // extraction resolution is above the finder's resolution.
    void FindLayoutSeparators(CTextTree& tree, IPageLayout& layout, const CImageForAnalysis* image,
                              CExtractedImageObjects& objects);

    // The thickness written for a separator: scale x pixels / coverage along (black)
    // or x dot pixels / dot runs across (dotted), rounded half away from zero, at least 1.
    static int ThicknessOf(const CImageObject& separator, int scale);

private:
    CImageObjectList vertical;
    CImageObjectList horizontal;
    const CImageObjectList* dotted = nullptr;
    int resolution;
    int scale = 1;

    void MergeSeparators();
    void MarkTableBorders(CLATextTable& table);
    int MarkCellBorders(CLATextTable& table, const CLATextTableCell& cell);
    int GetBorderCoverage(const CRectangularArea& probe, bool verticalDirection) const;
    int SumCoveredLength(const CImageObjectList& list, const CRectangularArea& probe, bool verticalDirection) const;
    void WriteSeparators(IPageLayout& layout) const;
    int BorderWidth() const;
};

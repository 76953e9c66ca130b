#pragma once

// Finds the incuts of a text column: rectangles that touch the column's left or
// right edge and hold something the text flows around. The incuts of the sources are
// sorted by top, merged (incuts of one side that overlap vertically become one) and
// filtered (an incut whose vertical range holds other incuts keeps it alone; incuts
// whose ranges cross each other are all dropped).
//
// The split points and the separators give candidates: the vertical cuts that the
// page's block tree used, and vertical rules with text on both sides (a rule that
// forms corners with horizontal rules on one side belongs to a box on that side). A
// candidate becomes an incut on its side, or, with the column's lines at hand, on the
// side that the text and the noise beside it or the free rows above and below it
// point to. The line-gap source looks at the column's tall noise objects (pictures,
// boxes): grouped into rectangles, a rectangle that no line runs across becomes an
// incut on the side away from the text beside it.
//
// The finder reads the block tree's used split points as an array, so that it does not
// depend on the tree itself; the column models hand them over from their page.

#include <cstdint>
#include <vector>

#include "Page/Interpretation/DropCapDocumentModelObject.h"
#include "Page/Interpretation/LineDocumentModelObject.h"
#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Lines/LineExtractor.h"
#include "Stages/Paragraphs/TextColumnIncut.h"
#include "Core/Regions/RegionN.h"
#include "Core/Types/SplitPoint.h"

// The split points that the block tree of the page used for its splits.
using CSplitPointArray = OxObj::CArray<OxObj::CPtr<CSplitPoint>>;

class CTextColumnIncutFinder {
public:
    // Flag bits of the sources.
    static constexpr int BlockCuts = 0x1;
    static constexpr int SplitPoints = 0x2;
    static constexpr int BlackSeparators = 0x4;
    static constexpr int DottedSeparators = 0x8;
    static constexpr int GradientSeparators = 0x10;
    static constexpr int WhiteSeparators = 0x20;
    static constexpr int LineGaps = 0x40;
    static constexpr int SeparatorSources = BlackSeparators | DottedSeparators | GradientSeparators | WhiteSeparators;

    // A possible incut before the geometric tests: a split point's interval or a
    // vertical separator, with the side it belongs to when known (IS_None otherwise)
    // and the rows where the text beside it resumes (-1 when unknown).
    struct CCandidate {
        CRectangularArea rect;
        int sideHint = IS_None;
        int topLimit = -1;
        int bottomLimit = -1;
        bool useLimits = false;
        int source = 0;
    };

    // The column region over the page's used split points (may be null: none) and
    // extracted objects, with the typical text height of the column. Every source but
    // the line gaps is on; the line gaps need the column's lines.
    CTextColumnIncutFinder(const Rgn::CRegion& region, const CSplitPointArray* usedSplitPoints,
                           CExtractedImageObjects& objects, int lineHeight);
    // The column region and its lines (sorted by lower text bound, internal error
    // "TextColumnIncutFinder.cpp" 950), drop caps and noise (sorted by top and left,
    // 952 and 954) and failure intervals (955 unless start <= end). The line height
    // is the median text height of the lines (0 without lines). With the lines at
    // hand every source is on, the line gaps too.
    CTextColumnIncutFinder(const Rgn::CRegion& region, const CSplitPointArray* usedSplitPoints,
                           CExtractedImageObjects& objects, const CLineArray& lines, const CDropCapArray& dropCaps,
                           const OxObj::CArray<CImageObject*>& noise,
                           const OxObj::CArray<CLineInterval>& failureIntervals);

    // The line gaps need the lines, drop caps, noise and failure intervals (internal
    // errors "TextColumnIncutFinder.cpp" 982-985 for the first one missing).
    void SetFlags(int value);
    int Flags() const { return flags; }
    // Negative values are internal errors ("TextColumnIncutFinder.h" 211, 217, 223, 229).
    void SetMinimumGap(int value);
    void SetMaximumDepth(int value);
    void SetHeightRatio(const OxObj::rational& value);
    void SetWidthRatio(const OxObj::rational& value);

    int LineHeight() const { return lineHeight; }

    // Appends the incuts found and leaves the array sorted, merged and filtered.
    void FindIncuts(CTextColumnIncutArray& incuts) const;

    // The merge and filter steps over incuts sorted by top.
    static void MergeIncuts(CTextColumnIncutArray& incuts);
    static void FilterIncuts(CTextColumnIncutArray& incuts);

    // Appends the incut a candidate gives, if any.
    void AddCandidateIncut(const CCandidate& candidate, CTextColumnIncutArray& incuts) const;
    // The side the text beside a candidate leaves for an incut by the areas of lines
    // and noise beside it, or by the free rows above and below it (IS_None for none).
    int AreaDecision(const CRectangularArea& candidate) const;
    int GapDecision(const CRectangularArea& candidate) const;

    // The candidates of the used split points and of the separators.
    std::vector<CCandidate> SplitPointCandidates() const;
    std::vector<CCandidate> SeparatorCandidates(CImageObjectList& separators, int source) const;

private:
    CRectangularArea bounds;
    Rgn::CRegion region;
    const CSplitPointArray* usedSplitPoints;
    CExtractedImageObjects& objects;
    // Null without the line data.
    const CLineArray* lines = nullptr;
    const CDropCapArray* dropCaps = nullptr;
    const OxObj::CArray<CImageObject*>* noise = nullptr;
    const OxObj::CArray<CLineInterval>* failureIntervals = nullptr;
    int minimumGap = 0;
    int maximumDepth = INT32_MAX;
    OxObj::rational heightRatio = OxObj::rational(0, 1);
    OxObj::rational widthRatio = OxObj::rational(0, 1);
    int flags = 0x3F;
    int lineHeight = 0;

    bool HasLineData() const { return lines != nullptr; }
    void AddLineGapIncuts(CTextColumnIncutArray& incuts) const;
    std::vector<CRectangularArea> GroupTallNoise() const;
    // Joins the groups of tall noise one above the other whose sides run on level and
    // between which the column holds nothing.
    void JoinAlignedGroups(std::vector<CRectangularArea>& groups) const;
    // Whether no line, drop cap or noise object of the column meets the rectangle.
    bool HoldsNothingBetween(const CRectangularArea& rect) const;
    bool IsCrossedByLine(const CRectangularArea& rect) const;
    // The side of the incut a rectangle gives (IS_None for none).
    int SideOf(const CRectangularArea& rect) const;
    bool PassesDepthTests(int depth, int width) const;
    int RoundedHeightRatioTimes(int numerator) const;

    bool HasTextOnBothSides(const CRectangularArea& candidate) const;
    bool AddSideIncut(const CCandidate& candidate, int side, CTextColumnIncutArray& incuts) const;
    // The page and white objects (other than kind 3) inside the region whose top lies
    // within the rows [top, bottom).
    std::vector<const CImageObject*> TextObjectsInRows(int top, int bottom) const;
    // Drops the candidates that a horizontal black or dotted separator runs across.
    void DropCrossedCandidates(std::vector<CCandidate>& candidates) const;
    // The horizontal rules that form corners with a vertical separator: the side they
    // lie on (IS_None without any), the widest at its top and at its bottom, and
    // whether a rule that meets it forms no corner or corners lie on both sides.
    struct CCorners {
        bool rejected = false;
        int side = IS_None;
        const CImageObject* topEdge = nullptr;
        const CImageObject* bottomEdge = nullptr;
    };
    bool HasTextAcross(const CImageObject& separator) const;
    CCorners FindCorners(const CImageObject& separator) const;
    // Text beyond the far ends of the corners, on their side.
    bool IsTextBeyondCorners(const CImageObject& separator, const CCorners& corners) const;
    // The top (or bottom) limit of a separator on its side of the column.
    int SeparatorLimit(const CImageObject& separator, const CImageObject* edge, int side, bool atTop) const;
    const CImageObject* SearchEdge(const CImageObject& separator, int side, bool atTop) const;
};

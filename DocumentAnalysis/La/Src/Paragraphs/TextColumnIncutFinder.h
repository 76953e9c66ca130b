#pragma once

// Finds the incuts of a text column: rectangles that touch the column's left or
// right edge and hold something the text flows around. The incuts of the sources are
// sorted by top, merged (incuts of one side that overlap vertically become one) and
// filtered (an incut whose vertical range holds other incuts keeps it alone; incuts
// whose ranges cross each other are all dropped).
//
// The line-gap source looks at the column's tall noise objects (pictures, boxes):
// grouped into rectangles, a rectangle that no line runs across becomes an incut on
// the side away from the text beside it.

#include <cstdint>
#include <vector>

#include "Models/Objects/DropCapDocumentModelObject.h"
#include "Models/Objects/LineDocumentModelObject.h"
#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "Src/Extraction/ExtractedImageObjects.h"
#include "Src/Lines/LineExtractor.h"
#include "Src/Paragraphs/TextColumnIncut.h"
#include "Src/Regions/RegionN.h"

class CTextColumnIncutFinder {
public:
    // Flag bits of the sources.
    static constexpr int LineGaps = 0x40;

    // The column region and its lines (sorted by lower text bound, internal error
    // "TextColumnIncutFinder.cpp" 950), drop caps and noise (sorted by top and left,
    // 952 and 954) and failure intervals (955 unless start <= end). The line height
    // is the median text height of the lines (0 without lines). With the lines at
    // hand every source is on, the line gaps too.
    CTextColumnIncutFinder(const Rgn::CRegion& region, CExtractedImageObjects& objects, const CLineArray& lines,
                           const CDropCapArray& dropCaps, const OxObj::CArray<CImageObject*>& noise,
                           const OxObj::CArray<CLineInterval>& failureIntervals);

    void SetFlags(int value) { flags = value; }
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

private:
    CRectangularArea bounds;
    CExtractedImageObjects& objects;
    const CLineArray& lines;
    const CDropCapArray& dropCaps;
    const OxObj::CArray<CImageObject*>& noise;
    const OxObj::CArray<CLineInterval>& failureIntervals;
    int minimumGap = 0;
    int maximumDepth = INT32_MAX;
    OxObj::rational heightRatio = OxObj::rational(0, 1);
    OxObj::rational widthRatio = OxObj::rational(0, 1);
    int flags = 0x7F;
    int lineHeight = 0;

    void AddLineGapIncuts(CTextColumnIncutArray& incuts) const;
    std::vector<CRectangularArea> GroupTallNoise() const;
    bool IsCrossedByLine(const CRectangularArea& rect) const;
    // The side of the incut a rectangle gives (IS_None for none).
    int SideOf(const CRectangularArea& rect) const;
    bool PassesDepthTests(int depth, int width) const;
    int RoundedHeightRatioTimes(int numerator) const;
};

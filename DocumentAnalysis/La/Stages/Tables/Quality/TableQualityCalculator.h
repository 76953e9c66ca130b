#pragma once

// Rates one table structure: how plausible it is that its grid of cells is the real
// cell structure of the table. The total quality is the product of eleven factors taken
// in a fixed order (spanning cells, empty rows and columns, two-columns alignment,
// empty border cells, cells geometry, inner gaps, neighbour gaps, non-text cells,
// vertical gaps, frame, separate boxes); the grid quality rates the numbers of rows, columns and
// cells. The table finder multiplies further measures into its hypotheses: band
// occupancy, cell shapes, line continuity, separators and foreign objects.
//
// A calculator is made on the stack for one rating; construct it, then call any
// operations in any order. No operation changes the calculator or the structure.
// Qualities are products a x b >> 10 taken left to right in the order each
// operation states; a range whose low bound exceeds its high bound and a quality
// ratio out of [0, 1] are internal errors.

#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "Core/Objects/ImageObject.h"
#include "Stages/Tables/TableStructure.h"
#include "UnSup/Quality.h"

class CExtractedImageObjects;

class CTableQualityCalculator {
public:
    // Binds the structure; takes its text height and its number of cells. The rescore
    // and mode flags relax some geometric tests.
    CTableQualityCalculator(const CTableStructure& structure, bool rescoreFlag, bool modeFlag);

    CQuality CalculateTotalQuality() const;
    CQuality CalculateGridQuality() const;

    // The eleven factors of the total quality.
    CQuality CalculateSpanningCellsQuality() const;
    CQuality CalculateEmptyRowsAndColumnsQuality() const;
    CQuality CalculateTwoColumnsAlignmentQuality() const;
    CQuality CalculateEmptyBorderCellsQuality() const;
    CQuality CalculateFrameQuality() const;
    CQuality CalculateCellsGeometryQuality() const;
    CQuality CalculateInnerGapsQuality() const;
    CQuality CalculateNeighbourGapsQuality() const;
    CQuality CalculateNonTextCellsQuality() const;
    CQuality CalculateVerticalGapsQuality() const;
    // Boxes drawn apart, each closed by its own rules round its words, are a drawing
    // (a diagram of boxes and arrows, a screen's fields), not a table: 0 where two or
    // more cells hold text, each ruled on all four sides and none beside another.
    CQuality CalculateSeparateBoxesQuality() const;

    // The measures of the table finder.
    CQuality CalculateOccupancyQuality() const;
    CQuality CalculateCellsShapeQuality() const;
    CQuality CalculateLineContinuityQuality() const;
    // The separators inside the table that are not its grid (inside quality) and the
    // separators along its border (border quality). The text lines may be null.
    void CalculateSeparatorsQuality(CExtractedImageObjects& objects, const CImageObjectList* lines,
                                    CQuality& insideQuality, CQuality& borderQuality) const;
    // What crosses the border (crossing quality) and the non-text objects and inverted
    // zones that are not the table's own drawing (non-text quality).
    void CalculateForeignObjectsQuality(const OxObj::CArray<Rgn::CRegion>& regions, CExtractedImageObjects& objects,
                                        CQuality& crossingQuality, CQuality& nonTextQuality) const;

    // Cell measures shared by the factors.
    bool IsTextLine(const CImageObject& line) const;
    CRectangularArea GetCellLineBox(const CTableCell& cell) const;
    CRectangularArea GetCellTextBox(const CTableCell& cell) const;
    bool IsCrossedByRuling(const CImageObject& object, const CSplitLine* line) const;
    bool AreHorizontalSidesRuled(const CTableCell& cell) const;
    bool AreVerticalSidesRuled(const CTableCell& cell) const;
    bool IsClosedBox(const CTableCell& cell) const;
    // The columns [first, last] and rows [first, last] a cell covers.
    struct CGridSpan {
        int firstColumn;
        int lastColumn;
        int firstRow;
        int lastRow;
    };
    CGridSpan GetGridSpan(const CTableCell& cell) const;

    // Helpers of the geometry factor that the foreign-objects measure shares.
    CQuality RateReliableCellCount() const;
    CRectangularArea GetCellRulingRect(const CTableCell& cell) const;
    int CountTextColumns(const CTableCell& cell) const;
    // The number of deep valleys between the runs of at least 6 of the profile.
    static int CountDeepValleys(const OxObj::CArray<int>& profile);

    // Helpers of the text-flow factors.
    void CollectCellGaps(const CTableCell& cell, OxObj::CArray<int>& gaps) const;
    static void CollectWordGaps(const CImageObject& line, int minGap, OxObj::CArray<int>& gaps);
    int GetLineSpacing(const CTableCell& cell) const;

    // Helpers of the table finder's measures.
    static CQuality RateBandMaxima(OxObj::CArray<int>& values);
    bool IsInFilledBand(const CRectangularArea& rect) const;
    bool LiesAlongSplitLine(int tolerance, const CRectangularArea& separator) const;
    int GetSolidRuledLength() const;

    int TextHeight() const { return th; }
    int CellCount() const { return cellCount; }

private:
    const CTableStructure& structure;
    int th;
    bool modeFlag;
    int cellCount;
    bool rescoreFlag;

    bool IsFullyRuled() const { return (structure.Flags & TSF_FullyRuled) != 0; }
    int Rows() const { return structure.GetRowCount(); }
    int Columns() const { return structure.GetColumnCount(); }
    int Width() const { return structure.Width(); }
    int Height() const { return structure.Height(); }
    const CTableCellsStructure& Cells() const { return structure.GetCells(); }
    bool IsLineObject(const CImageObject& object) const;
    bool HasTextLineHeight(const CImageObject& object) const;

    CQuality CalculateTwoColumnsEmptyCellsQuality() const;
    CQuality RateRuledFrame() const;
    CQuality RateOpenRightSide() const;
    CQuality RateRuledCellSides() const;
    CQuality RateTextColumnsWidth(int minHeight, int low, int high) const;
    bool MeasureColumnText(const OxObj::CArray<const CTableCell*>& cells, int minHeight, int& span,
                           int& meanWidth) const;
    OxObj::rational GetMeanNeighbourGap(const CTableCell& cell) const;
    OxObj::rational GetMeanWordGap(const CTableCell& cell) const;
    int GetVerticalTextGap(const CTableCell& cell, const CTableCell& below) const;
    CQuality RateHorizontalLineContinuity() const;
    CQuality RateVerticalLineContinuity() const;
    void GetBandMaxima(const OxObj::CArray<int>& profile, int low, int high, const CSplitLineArray& lines, int margin,
                       OxObj::CArray<int>& out) const;
    void CountTableSeparators(CExtractedImageObjects& objects, const CImageObjectList& separators,
                              const CImageObjectList* lines, int b, int& border, int& inside) const;

    // Foreign objects.
    void RateForeignObjects(const OxObj::CArray<Rgn::CRegion>& regions, CExtractedImageObjects& objects,
                            CQuality& crossingQuality, CQuality& nonTextQuality) const;
    struct CForeignCounts {
        int crossingCount = 0;
        long long crossingArea = 0;
        int nonTextCount = 0;
        long long nonTextArea = 0;
    };
    void CountForeignObjects(const OxObj::CArray<Rgn::CRegion>& regions, CExtractedImageObjects& objects,
                             const CImageObjectList& list, bool ruledGrid, CForeignCounts& counts) const;
    void CountForeignRegions(const OxObj::CArray<Rgn::CRegion>& regions, const CRectangularArea& ruled,
                             CForeignCounts& counts) const;
    CQuality RateInvertedZones(CExtractedImageObjects& objects) const;
    CRectangularArea ClipToBorderRulings(const CRectangularArea& rect) const;
    CRectangularArea GetCellTextLinesBox(const CTableCell& cell) const;
    bool IsCellTextLine(const CImageObject& line) const;
    bool IsNonTextObject(const CImageObject& object) const;
    bool IsSmallObject(const CImageObject& object) const;
    bool IsGridDrawing(const CImageObject& object) const;
    bool IsThinStroke(const CImageObject& object) const;
    bool IsGradientBandPiece(const CImageObject& object) const;
    bool TouchesGradientLine(const CImageObject& object) const;
    bool IsTopLeftCellFrame(const CImageObject& object) const;
    const CTableCell* GetTopLeftCell() const;
    bool IsFramedByGradientSeparators(CExtractedImageObjects& objects, const CImageObject& object) const;
    long long GetFilledPixelCount(CExtractedImageObjects& objects, const CImageObject& object) const;
    static bool IsJoinedToRulings(const CImageObject& object, const CImageObjectList& blackSeparators);
    bool LiesWithinOneCell(bool ruledGrid, const CImageObject& object) const;
    bool OverlapsTextObject(const CImageObjectList& list, const CRectangularArea& rect,
                            const CImageObject& object) const;
};

// Product of qualities: a x b >> 10 with a 64-bit intermediate.
inline CQuality QualityProduct(int a, int b) { return CQuality::Product(a, b); }
// Independent qualities combined: a + b - (a x b >> 10).
inline CQuality QualityOr(int a, int b) { return CQuality::CombineIndependent(CQuality(a), CQuality(b)); }
// Rising and falling qualities of an integer over [low, high].
CQuality RisingQualityOver(int x, int low, int high);
CQuality FallingQualityOver(int x, int low, int high);
// The same over rational values and bounds.
CQuality RisingQualityOver(const OxObj::rational& x, const OxObj::rational& low, const OxObj::rational& high);
CQuality FallingQualityOver(const OxObj::rational& x, const OxObj::rational& low, const OxObj::rational& high);
// Rising and falling qualities of a real value (sums whose exact fractions would
// outgrow 32-bit terms) over rational bounds.
CQuality RisingQualityOver(double x, const OxObj::rational& low, const OxObj::rational& high);
CQuality FallingQualityOver(double x, const OxObj::rational& low, const OxObj::rational& high);

// The summed overlap of the split point's intervals of the kinds with [start, end)
// along its line.
int GetKindOverlap(const CSplitPoint& point, int start, int end, std::uint32_t kinds);
// True when the intervals of the kinds overlap [start, end) along the line by at
// least (end - start) x numerator / denominator, rounded half away from zero, in
// total; with numerator 0, true when they overlap it by a positive length.
bool CoversWithKinds(const CSplitPoint& point, int start, int end, int numerator, int denominator,
                     std::uint32_t kinds = SPK_Explicit);
// True when some interval of the kinds reaches outside [start, end] along the line.
bool HasIntervalLeaving(const CSplitPoint& point, int start, int end, std::uint32_t kinds = SPK_Explicit);
// The lines are mostly ruled when their ruled length exceeds 3/4 of their length.
bool AreMostlyRuled(const CSplitLineArray& lines);
// The index of the line in the array by identity; internal error for a null or
// missing line.
int FindSplitLineIndex(const CSplitLineArray& lines, const CSplitLine* line);
// The total quality times the grid quality of the structure.
CQuality RateTableStructure(const CTableStructure& structure, bool modeFlag);

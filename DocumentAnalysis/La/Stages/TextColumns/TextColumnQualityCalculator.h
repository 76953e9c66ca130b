#pragma once

// Rates how well a proposed text column fits its page. The page models multiply the
// partial qualities into the quality of a column reading:
//   - blocks: the cuts of the block tree inside the column should not part text
//     that reads across them;
//   - separators: black, dotted and white separators should not run through the
//     column's text;
//   - layout: gaps between the column's objects and inside its lines stay small;
//   - uncovered objects: page objects that the column's contents leave unexplained;
//   - object sequence: pictures stacked above or below text.
//
// Call order: Init, then CollectLines of a finished column; every rating that takes
// lines takes them in the order CollectLines gives. All lengths are pixels of the
// analysed image; points convert with the resolution of the extracted objects.
// Broken preconditions (a column or line not finished, a nested text column, a
// shared split point across the blocks) are internal errors
// ("TextColumnQualityCalculator"); the ratings themselves never fail.

#include "Page/Interpretation/LineDocumentModelObject.h"
#include "Page/Interpretation/TextColumnDocumentModelObject.h"
#include "OxObj/Array.h"
#include "Stages/BlockSplitting/RXYCCoverage.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Regions/RegionN.h"
#include "UnSup/Quality.h"

class CDottedSeparatorImageObject;
class CQualifiedImageObject;

using CColumnLineArray = OxObj::CArray<CLineDocumentModelObject*>;

class CTextColumnQualityCalculator {
public:
    // Binds the page's objects (not owned); cjk and direction go to the garbage rating
    // of the blocks.
    void Init(CExtractedImageObjects& objects, bool cjk, bool direction);

    // Appends the text lines of a finished column: each paragraph's lines, the lines
    // of each table of contents, and the lines of the caption paragraphs of each table
    // and picture. Internal error 933 for a text column inside the column.
    static void CollectLines(const CTextColumnDocumentModelObject& column, CColumnLineArray& lines);

    // The product over the coverage blocks of how little their cuts part the
    // column's text.
    CQuality CalculateBlocksQuality(CRXYCCoverage& coverage, const CTextColumnDocumentModelObject& column) const;
    // The product of the ratings of the black, dotted and white separators that run
    // through the column's lines.
    CQuality CalculateSeparatorsQuality(const CColumnLineArray& lines,
                                        const CTextColumnDocumentModelObject& column) const;
    // The spacing between the column's objects times the gaps inside its lines.
    CQuality CalculateLayoutQuality(const CColumnLineArray& lines, const CTextColumnDocumentModelObject& column) const;
    // The area the contents of the columns explain: the lines grown by a point, drop
    // caps, the bodies of tables of contents and tables, and picture regions.
    Rgn::CRegion BuildContentsRegion(const CColumnLineArray& lines,
                                     const OxObj::CArray<const CTextColumnDocumentModelObject*>& columns) const;
    // Falls with the sizeable page objects and white objects inside the region that
    // the contents region leaves uncovered; lineStep -1 stands for 8 points.
    CQuality CalculateUncoveredObjectsQuality(const Rgn::CRegion& region, const Rgn::CRegion& contents,
                                              int lineStep) const;
    // Falls when a picture and a text object of the column follow each other without
    // overlapping vertically; never below 960.
    static CQuality RateObjectSequence(const CTextColumnDocumentModelObject& column);

private:
    // A white separator with the range of lines it runs through.
    struct CWhiteGapRecord {
        CRectangularArea rect;
        CQuality quality = CQuality::Minimum;
        int first = -1;
        int last = -1;
    };
    using CWhiteGapRecords = OxObj::CArray<CWhiteGapRecord>;
    // The lines with text on either side of a vertical separator.
    struct CSideCounts {
        int left = 0;
        int right = 0;
        // The text heights of the counted lines, once per side.
        int heightSum = 0;
    };

    CExtractedImageObjects* objects = nullptr;
    bool cjk = false;
    bool direction = false;

    CExtractedImageObjects& Objects() const;
    int Resolution() const;

    // Blocks.
    CQuality RateBlock(CRXYCBlock& block, const CTextColumnDocumentModelObject& column,
                       const Rgn::CRegion& region) const;
    CQuality RateBlockPair(const CRXYCBlock& right, const CRXYCBlock& left, const CSplitPoint& split,
                           const CTextColumnDocumentModelObject& column) const;

    // Black and dotted separators.
    CSideCounts CountSides(const CImageObject& separator, const CColumnLineArray& lines,
                           const CTextColumnDocumentModelObject& column) const;
    bool HasTextLeftOf(const CLineDocumentModelObject& line, const CImageObject& separator) const;
    bool HasTextRightOf(const CLineDocumentModelObject& line, const CImageObject& separator) const;
    CQuality RateBlackSeparator(const CQualifiedImageObject& separator, const CColumnLineArray& lines,
                                const CTextColumnDocumentModelObject& column) const;
    // The common rating of a vertical separator by the fewer lines on its sides; from
    // five lines on it is manyLines.
    static CQuality RateBySideLines(const CSideCounts& counts, const CQualifiedImageObject& separator,
                                    CQuality manyLines);
    CQuality RateDottedSeparator(const CDottedSeparatorImageObject& separator, const CColumnLineArray& lines,
                                 const CTextColumnDocumentModelObject& column) const;

    // White separators.
    CQuality RateWhiteSeparators(const CColumnLineArray& lines, const CTextColumnDocumentModelObject& column) const;
    bool BuildWhiteGapRecord(const CQualifiedImageObject& separator, const CColumnLineArray& lines, int lineStep,
                             CWhiteGapRecord& record) const;
    CQuality RateWhiteGap(const CQualifiedImageObject& separator, const CColumnLineArray& spanning, int lineCount,
                          int lineStep) const;
    static void InsertWhiteGapRecord(const CWhiteGapRecord& record, const CColumnLineArray& lines,
                                     CWhiteGapRecords& records);
    static bool CutWhiteGapRecord(CWhiteGapRecord& record, const CWhiteGapRecord& by, const CColumnLineArray& lines,
                                  CWhiteGapRecords& pending);
    static void SetWhiteGapRange(CWhiteGapRecord& record, int first, int last, const CColumnLineArray& lines);

    // Layout.
    static CQuality RateObjectSpacing(const CTextColumnDocumentModelObject& column);
    CQuality RateLineGaps(const CColumnLineArray& lines, const CTextColumnDocumentModelObject& column) const;

    // Uncovered objects.
    CQuality RateUncoveredList(const CExtractedImageObjectList& list, const Rgn::CRegion& region,
                               const Rgn::CRegion& contents, int lineStep, int minimumSide,
                               long long coveredArea) const;
    static bool IsUncovered(const CImageObject& object, const Rgn::CRegion& region, const Rgn::CRegion& contents);
    CQuality RateUncoveredObject(const CImageObject& object, const Rgn::CRegion& region, const Rgn::CRegion& contents,
                                 int lineStep, int minimumSide, long long coveredArea) const;
};

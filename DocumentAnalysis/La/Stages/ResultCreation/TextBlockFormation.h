#pragma once

// The shaping of the text blocks the result creator makes: a group of lines or
// paragraphs is measured (median text height H and median spacing G), a group of
// paragraphs is cut into runs that must not share a block, one text region is
// formed around the objects of a run, and a region becomes one text block per
// connected chain of its short form. All lengths are pixels of the extraction
// resolution; all coordinates are 16-bit values of the extraction image.

#include "Page/Interpretation/CaptionParagraphs.h"
#include "Page/Interpretation/LineDocumentModelObject.h"
#include "Page/Interpretation/ParagraphDocumentModelObject.h"
#include "Page/Interpretation/TableOfContentsDocumentModelObject.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Regions/RegionN.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "UnSup/ShortRegion.h"

// A vertical extent [start, end).
struct CVerticalInterval {
    std::int16_t start;
    std::int16_t end;
};

// What a group measures: the union of the objects' rectangles, the median text
// height (-1 when there is none) and the median spacing (-1 when there is none).
struct CGroupMeasures {
    CRectangularArea rect;
    int textHeight = -1;
    int spacing = -1;
};

// The upper medians of the heights and of the non-negative gaps of consecutive
// intervals (the array in its sorted order). Internal errors
// ("DocumentAnalysisResultCreator" 47, 66) for no intervals.
CGroupMeasures GetMedianSizes(const OxObj::CArray<CVerticalInterval>& intervals);
// Lines: one interval per line band, sorted by start.
CGroupMeasures MeasureLines(const OxObj::CArray<CLineDocumentModelObject*>& lines);
// Paragraphs: the upper medians of their text heights and of the line gaps they
// have. Internal error 450 for an empty group.
CGroupMeasures MeasureParagraphs(const CParagraphArray& paragraphs);

// Whether the paragraph `small` stands apart from the paragraph `text` as a
// caption or a byline does: a few lines in type at least a tenth smaller, across
// white (between the two) wider than the text's own line white and than its type.
bool IsSmallTypeApart(const CParagraphDocumentModelObject& small, const CParagraphDocumentModelObject& text, int white);

// The ascending cut indices of a paragraph group, from 0 to the number of paragraphs:
// where the inverted bit changes and where white space (or a stray rule) separates.
void SplitParagraphsIntoRuns(const CParagraphArray& paragraphs, const CGroupMeasures& measures,
                             CExtractedImageObjects& objects, OxObj::CArray<int>& cuts);

// The white a text block's region grows by round its objects (3/2 points), in pixels.
int TextRegionMargin(int resolution);

// The region around the objects of one block: the rectangle grown by 3/2 points and
// clipped is the limit, the objects must be inside. Internal error 289 when the
// formed region is empty.
Rgn::CRegion FormTextRegion(const CRectangularArea& rect, const OxObj::CArray<CDocumentModelObject*>& modelObjects,
                            const OxObj::CArray<CImageObject*>& imageObjects,
                            const OxObj::CArray<CRectangularArea>& rects, const Rgn::CRegion& clip, int resolution,
                            int textHeight, const OxObj::CArray<CRectangularArea>& excludeRects = {});

// The region's short form: its rectangles, one x interval per row.
CShortRegion ToShortRegion(const Rgn::CRegion& region);
// The short form's chains, from the top down: the whole when it is one connected
// chain (or splitting is not asked for), else its maximal chains.
void GetBlockChains(const Rgn::CRegion& region, bool splitIntoChains, OxObj::CArray<CShortRegion>& chains);
// One text block per chain of the region, appended in order.
void AddTextBlocksForRegion(const Rgn::CRegion& region, int textType, bool inverted, CDocumentAnalysisResult& result);
// The words of a run of paragraphs that stand side by side over columns of their own
// (two headlines each over its own story): a run of at most four lines parted all down
// by white wider than its type is high, over text below in type at most 4/5 of its own,
// parted by a gutter no wider than that white and overlapping it by a third of the
// height. Both sides empty when the run is one text (or has a drop cap).
struct CSideBySideSplit {
    OxObj::CArray<CImageObject*> left;
    OxObj::CArray<CImageObject*> right;
    bool IsEmpty() const { return left.IsEmpty(); }
};
CSideBySideSplit SideBySideSplitOf(const CParagraphArray& run, int textHeight, CExtractedImageObjects& objects);
// The text blocks of a measured paragraph group: one region per run, two for a run
// whose texts stand side by side over columns of their own.
// The blocks keep out of excludeRects (the rectangles of the pictures and tables the
// paragraphs run beside).
void AddParagraphTextBlocks(const CParagraphArray& paragraphs, const CGroupMeasures& measures, int textType,
                            const Rgn::CRegion& clip, CExtractedImageObjects& objects, CDocumentAnalysisResult& result,
                            const OxObj::CArray<CRectangularArea>& excludeRects = {});

// The body of a table of contents: one interval per entry, then one per free line.
CGroupMeasures MeasureContentsBody(const CTableOfContentsDocumentModelObject& contents);
// The horizontal bands of a table of contents' body between the white spaces (or
// stray rules) that separate its entries.
void FindContentsBands(const CTableOfContentsDocumentModelObject& contents, CExtractedImageObjects& objects,
                       const CGroupMeasures& measures, OxObj::CArray<CVerticalInterval>& bands);
// One text block of type 6 per band of the body, with the title right edge and the
// number left edge of its entries. Internal error 1208 without a text height.
void AddContentsBody(const CTableOfContentsDocumentModelObject& contents, const Rgn::CRegion& clip,
                     CExtractedImageObjects& objects, CDocumentAnalysisResult& result);

#pragma once

// The multi-column model: readings of the context's region as N text columns side by
// side (N from 2 to 7), with incuts that interrupt or span the columns (titles,
// pictures, tables, boxed text) and a header and a footer area above and below the
// column zone. Everything outside the columns is read by nested layout searches, so a
// reading covers the whole region.
//
// The generator first distributes the blocks of a coverage of the block tree into N
// regular column slots; when no such reading is found for any N it looks for
// inter-column bounds (stepped white paths) near the regular division lines, through
// the bound services below. Each call proposes at most one reading.

#include <memory>
#include <vector>

#include "Models/MultiColumn/MultyColumnDocumentModelInstance.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Map.h"

// A stepped white path between two neighbouring columns, as the separator stage makes
// it: the vertical range it covers, its leftmost and rightmost x, and the regions it
// bounds.
class CColumnBound {
public:
    virtual ~CColumnBound() = default;
    virtual int Top() const = 0;
    virtual int Bottom() const = 0;
    virtual int LeftmostX() const = 0;
    virtual int RightmostX() const = 0;
    // The region from x to this bound, from this bound to x, and from this bound to
    // the next one on its right, each from top to bottom.
    virtual Rgn::CRegion RegionFromX(int x, int top, int bottom) const = 0;
    virtual Rgn::CRegion RegionToX(int x, int top, int bottom) const = 0;
    virtual Rgn::CRegion RegionTo(const CColumnBound& right, int top, int bottom) const = 0;
};

// The inputs of one bound search.
struct CColumnBoundRequest {
    int X = 0;
    CRectangularArea Rect;
    OxObj::CArray<CImageObject*> HeadObjects;
    OxObj::CArray<CImageObject*> WhiteSeparators;
    OxObj::CArray<CImageObject*> HorizontalSeparators;
    int LineGap = 0;
    int TextHeight = 0;
    int WordGap = 0;
};

// What the multi-column model needs of the separator stage; a null entry is a service
// that is not there, and the bounds phase then proposes nothing.
struct CColumnBoundServices {
    // A new bound near the request's x inside its rectangle, owned by the caller, or null.
    CColumnBound* (*CreateBound)(const CColumnBoundRequest& request) = nullptr;
};
CColumnBoundServices& ColumnBoundServices();

// The mode flag of a nested incut search: no incuts and no spanning blocks.
constexpr std::uint32_t MultyColumnNestedMode = 0x1;

// A column slot of the coverage phase: its x range, its index and its blocks.
struct CColumnSlot {
    int Left = 0;
    int Right = 0;
    int Index = 0;
    OxObj::CArray<CRXYCBlock*> Blocks;
};

// Blocks of the coverage that belong to no column.
struct CSpanningBlockGroup {
    CRectangularArea Rect;
    OxObj::CArray<CRXYCBlock*> Blocks;
};

using CColumnSlots = std::vector<std::unique_ptr<CColumnSlot>>;
using CSpanningGroups = std::vector<std::unique_ptr<CSpanningBlockGroup>>;

class CMultyColumnDocumentModelGenerator : public CDocumentModelGenerator {
public:
    CMultyColumnDocumentModelGenerator();
    ~CMultyColumnDocumentModelGenerator() override;

    int ColumnCount() const { return columnCount; }
    void SetColumnCount(int n) { columnCount = n; }
    bool IsBoundsPhase() const { return boundsPhase; }
    bool HasRated(int n) const { return (ratedCounts >> n) & 1u; }
    const CRectangularArea& WorkRect() const { return workRect; }
    int TextHeight() const { return textHeight; }
    int WordGap() const { return wordGap; }
    int LineGap() const { return lineGap; }
    const CIncutLayoutArray& PageIncuts() const { return pageIncuts; }
    const OxObj::CArray<CRectangularArea>& SeparatorGroups() const { return separatorGroups; }

    // Sets the three text measures once from the coverage.
    void CalculateTextMeasures();
    // Sets the measures (tests of the geometry that need no coverage).
    void SetTextMeasures(int height, int wordGapValue, int lineGapValue);
    void SetWorkRect(const CRectangularArea& rect) { workRect = rect; }

    // The cell of the regular grid over the work rectangle that holds the rectangle;
    // -1 for none.
    int GetColumnIndex(const CRectangularArea& rect) const;
    bool FitsColumnGrid(const CRectangularArea& rect, const CRectangularArea& columns, bool loose) const;
    bool IsColumnBlock(const CRectangularArea& rect, int blockTextHeight) const;
    bool CrossesColumnBoundary(const CRectangularArea& rect) const;
    // Whether a frame of separators runs across the division line at x, H to spare at both
    // ends. The two edges of a picture with no lines of its own (a photograph's top and
    // bottom rows, found as separators) are no frame across the columns: the picture is
    // read as an incut over them.
    bool IsCrossedBySeparatorLine(int x);
    // The bottom of the lines at the head of the work rectangle that the bounds cut at a
    // word's spacing (a title of large type whose words run across a gutter): two
    // objects side by side in neighbouring column regions, of like height, on one line,
    // closer than their height; or a line at the head that reaches over the middle of a
    // gutter, round whose end the bound steps. -1 when the bounds cut no such line, when
    // they cut one below the upper third of the work rectangle (then they run through
    // text of one column), or when text stands side by side in two columns above the
    // lines so cut (then these are no head of the columns).
    int FindHeadLinesCutByBounds(const std::vector<Rgn::CRegion>& columnRegions) const;
    // The end of a head over the columns that the bounds, beginning at boundsTop, could
    // not cross: the bottom of the objects that start more than a line above it, at
    // most boundsTop.
    // Only the objects whose middle lies between left and right count.
    int HeadEndAbove(int boundsTop, int left, int right) const;
    // Where the head above the bounds' top ends: at the top of the widest white band
    // between the rows of the work rectangle's objects above it (boundsTop without one),
    // of the objects whose middle lies between left and right.
    int HeadEndAtWidestGap(int boundsTop, int left, int right) const;

    // One attempt with the current N over the coverage and over inter-column bounds;
    // a new reading or null.
    CDocumentModelInstancePtr TryCoverageLayout();
    CDocumentModelInstancePtr TryBoundsLayout();
    // One attempt over the bounds, the head ending as HeadEndAbove says or, with
    // headAtWidestGap, as HeadEndAtWidestGap says; headFailed tells whether the attempt
    // ended for want of a reading of the head.
    CDocumentModelInstancePtr TryBoundsLayout(bool headAtWidestGap, bool& headFailed);

    // The column slots, spanning groups and columns rectangle of the current N; with
    // runningLinesApart, running lines leave their slots (setApart, when given, tells
    // whether any did).
    bool FindColumnSlots(CColumnSlots& slots, CSpanningGroups& groups, CRectangularArea& columns,
                         bool runningLinesApart = true, bool* setApart = nullptr);

    // The rating of the reading and, when positive, the reading; the containers are
    // taken over when a reading is made.
    CDocumentModelInstancePtr CreateInstance(CTextColumnArray& columns, CDocumentModelInstance* header,
                                             CDocumentModelInstance* footer, CIncutLayoutArray& incuts,
                                             CModelObjectArray& objects, CImageObjectList& list, bool neighbourGaps);

protected:
    void Initialize() override;
    CDocumentModelInstancePtr GenerateNextInstance() override;
    CQuality GetQualityUpperBound() const override;

private:
    int columnCount = 2;
    bool boundsPhase = false;
    std::uint32_t ratedCounts = 0;
    std::unique_ptr<CRXYCCoverage> coverage;
    OxObj::CArray<CRXYCBlock*> garbage;
    CRectangularArea workRect;
    int textHeight = -1;
    int wordGap = -1;
    int lineGap = -1;
    std::vector<std::unique_ptr<CColumnBound>> bounds;
    OxObj::CMap<int, CColumnBound*> boundsByX;
    CIncutLayoutArray pageIncuts;
    Rgn::CRegion pageIncutRegion;
    OxObj::CArray<CImageObject*> separatorLines;
    OxObj::CArray<CRectangularArea> separatorGroups;

    // A picture set into the gutter of columns, their text wrapped round it on both
    // sides, leaves no white channel between the columns: the block tree keeps columns
    // and picture in one block that no column grid fits, and no bound runs down the
    // gutter. When the coverage phase read no columns, the pictures that the column
    // of the whole region, or of a large object's own area, finds with text wrapped round
    // them on both sides (and the caption under each) are set apart: the bounds run through them, the columns
    // leave them out and each is read as an incut. Not in a nested search.
    void SetApartPicturesAcrossGutters();
    // Sets apart the pictures of the column read over the context's region that the text
    // (of inWork) wraps on both sides, each with its caption, where none is set apart yet;
    // the pictures set apart before that lie in one of them (its pieces) are dropped.
    void SetApartWrappedPictures(const CDocumentModelContext& context, const OxObj::CArray<CImageObject*>& inWork);
    // Whether the rectangle lies in a picture set apart (on its frame, too).
    bool InGutterPicture(const CRectangularArea& rect) const;
    // Whether the rectangle lies in a picture set apart or on the rules of a frame round
    // it and its caption, which stand up to three text heights away from them (a page's
    // own drawing may frame the picture with the caption's white below it): such rules
    // run across no gutter between the columns.
    bool OnGutterPictureFrame(const CRectangularArea& rect) const;
    // Whether a picture set apart that meets the rectangle covers at least half the hole
    // round it (HoleAround): read in its own area, the rectangle was found as a picture
    // of its own. A piece that the thresholding left of a pale photograph, set apart
    // alone, covers but a small part of the hole that the photograph leaves in the text.
    bool FillsHole(const CRectangularArea& rect, const CRectangularArea& hole) const;
    CIncutLayoutArray gutterPictures;
    // Whether the frame of separators is a picture's own edges: it lies in a picture of
    // the column read over the whole region, grown by half a text height.
    bool IsEdgeOfPicture(const CRectangularArea& frame);
    // The pictures of the column read over the whole region, read on first need.
    std::vector<CRectangularArea> regionPictures;
    bool regionPicturesRead = false;

    // Coverage phase.
    // One attempt, with running lines set apart from the columns or left in them.
    CDocumentModelInstancePtr TryCoverageLayout(bool runningLinesApart, bool& setApart);
    void FindPageIncuts();
    void FindSeparatorLines();
    void BuildColumnSlots(CColumnSlots& slots) const;
    bool DistributeBlocks(CColumnSlots& slots, CSpanningGroups& groups, CRectangularArea& columns);
    // The bounding rectangle of the block's region inside the context region (whole) and
    // its part inside the work rectangle (the result).
    CRectangularArea BlockBounds(CRXYCBlock& block, CRectangularArea& whole) const;
    // A line of column width standing alone above or below the column zone (a running
    // header or footer) is no column text: the slot blocks above the first, and below the
    // last, gap of more than 4H between the slots' blocks, in a band no taller than 4H,
    // leave their slots as spanning groups for the header and footer step; the columns
    // rectangle is made anew from the blocks that stay. A group that far from the columns
    // is not taken back into one by the loose grid fit either. Not in a nested search.
    // Whether any block left its slot.
    bool SetApartRunningLines(CColumnSlots& slots, CSpanningGroups& groups, CRectangularArea& columns);
    bool ReassignBlocks(CRectangularArea& columns, CColumnSlots& slots, CSpanningGroups& groups);
    void MergeSpanningGroups(const Rgn::CRegion& region, CSpanningGroups& groups) const;
    int FindNearGroup(const CRectangularArea& rect, int allowance, const Rgn::CRegion& region,
                      const CSpanningGroups& groups) const;
    Rgn::CRegion SlotBlocksRegion(CColumnSlots& slots) const;

    // Columns and incut checks.
    CColumnExtractorSettings ExtractorSettings() const;
    CDocumentModelContext ContextOver(const Rgn::CRegion& region) const;
    Rgn::CRegion GetSlotColumnRegion(const CRectangularArea& columns, const CColumnSlot& slot,
                                     const CSpanningGroups& groups);
    bool CreateTextColumns(const CRectangularArea& columnsRect, CColumnSlots& slots, const CSpanningGroups& groups,
                           CTextColumnArray& columns, CTextColumnIncutArray& columnIncuts, CModelObjectArray& objects,
                           CImageObjectList& list);
    bool CrossesSeparatorLine(const CColumnSlots& slots) const;
    void RemoveIncutsInsideTables(const CTextColumnArray& columns, CSpanningGroups& groups) const;
    bool CheckIncutPlacement(const CTextColumnArray& columns, const CSpanningGroups& groups) const;
    bool IsIncutCrossed(const CRectangularArea& rect, const CTextColumnArray& columns) const;
    bool IsColumnCutBySeparator(const CImageObject& separator, const CTextColumnDocumentModelObject& column) const;
    bool IsTableBorder(const CTextColumnDocumentModelObject& column, const CImageObject& separator) const;

    // Header, footer and incuts.
    bool AnalyseHeaderAndFooter(const CTextColumnArray& columns, CSpanningGroups& groups,
                                CDocumentModelInstancePtr& header, CDocumentModelInstancePtr& footer);
    CDocumentModelInstancePtr AnalyseRectLayout(const CRectangularArea& rect, bool withPictures);
    bool PageTextContinuesBelow(const CRectangularArea& area, const CRectangularArea& columnsRect);
    CRectangularArea ExpandIncutRect(const CRectangularArea& rect, const CTextColumnArray& columns,
                                     const CSpanningGroups& groups, int skipped) const;
    CRectangularArea ExpandToObstacles(const CRectangularArea& rect,
                                       const OxObj::CArray<CRectangularArea>& obstacles) const;
    void AnalyseIncuts(const CSpanningGroups& groups, const CTextColumnIncutArray& columnIncuts,
                       const CTextColumnArray& columns, CDocumentModelInstance* header, CDocumentModelInstance* footer,
                       bool withoutPageIncuts, CIncutLayoutArray& out);
    CDocumentModelInstancePtr AnalyseIncutLayout(const CTextColumnIncut& incut, const Rgn::CRegion& region,
                                                 const Rgn::CRegion& headerRegion, const Rgn::CRegion& footerRegion);

    // Bounds phase.
    CColumnBound* FindBound(int x, int low, int high);
    CColumnBound* CreateBoundAt(int x, const CRectangularArea& window);
    // Where pictures are set apart from the gutters and no bound of the request spans
    // the work rectangle: the bound of the request without the objects above the
    // highest picture, when it spans the work rectangle, else null.
    CColumnBound* BoundUnderHeadOfPictures(CColumnBoundRequest& request);
    bool SpansWorkRect(const CColumnBound& bound) const;
    // A bound that runs down to the work rectangle's bottom from under a head in its
    // upper third (a title over some of the columns whose letters stand on the gutter).
    bool BeginsUnderHead(const CColumnBound& bound) const;
    // Whether a line of the head over the bounds (beginning at boundsTop) runs across the
    // bound: objects of the head in one row within a few word gaps of it on both sides.
    bool IsCrossedAboveBy(const CColumnBound& bound, int boundsTop) const;
    Rgn::CRegion GetBoundsColumnRegion(int index, const std::vector<CColumnBound*>& columnBounds);

    // Rating.
    CQuality ColumnsAndIncutsQuality(const CTextColumnArray& columns, const CIncutLayoutArray& incuts) const;
    CQuality LayoutQuality(const CTextColumnArray& columns, const CModelObjectArray& objects,
                           CDocumentModelInstance* header, CDocumentModelInstance* footer,
                           const CIncutLayoutArray& incuts, int& alignment) const;
    CQuality EdgesQuality(const CTextColumnArray& columns, const CIncutLayoutArray& incuts) const;
    CQuality MarginQuality(const CTextColumnArray& columns, CDocumentModelInstance* reading) const;
    CQuality ContentQuality(const CTextColumnArray& columns, const CIncutLayoutArray& incuts,
                            CDocumentModelInstance* header, CDocumentModelInstance* footer) const;
};

// The quality factors of a multi-column reading that need no generator.
namespace MultyColumnQuality {
// 1024 for a prevailing alignment of no column, times a penalty for each column of
// another dominant alignment; 0 without a prevailing alignment.
CQuality PrevailingAlignment(const CTextColumnArray& columns, int prevailing);
CQuality Alignment(const CTextColumnArray& columns, int resolution);
CQuality ObjectGap(const CDocumentModelObject& left, const CDocumentModelObject& right, int textHeight, int wordGap);
CQuality Widths(const CTextColumnArray& columns);
CQuality NeighbourGaps(const CTextColumnArray& columns);
// The bonus of a prevailing alignment code (internal error
// "MultyColumnDocumentModelGenerator" 974 for another code, which counts as none).
CQuality AlignmentBonus(int alignment);
} // namespace MultyColumnQuality

// Registers the generator under its mask bit.
void RegisterMultyColumnModel();

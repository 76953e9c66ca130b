// The column quality calculator: collecting a column's lines, the block rating, the
// layout rating, the contents region, the uncovered-objects rating and the object
// sequence. The separator ratings live in TextColumnSeparatorsQuality.cpp.

#include "Stages/TextColumns/TextColumnQualityCalculator.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Page/Interpretation/TableDocumentModelObject.h"
#include "Page/Interpretation/TableOfContentsDocumentModelObject.h"
#include "OxObj/Exception.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "Stages/ResultCreation/GarbageRXYCBlocksRemover.h"

namespace {

const char* const sourceName = "TextColumnQualityCalculator.cpp";

// Children of a block rated below this level as garbage hold no real contents.
const int realContentsLevel = 64;
// Text lines crossing the gap of a split point count up to this many times.
const int crossingCountLimit = 8;
// Block widths in text heights from which a narrow block stops excusing a split.
const int narrowBlockHeights = 4;
const int wideBlockHeights = 8;
// The gaps between the objects of a column: up to 4 line spacings cost nothing,
// from 6 line spacings (or a third of the column) nothing is left; around pictures
// and headings the gaps may reach a quarter and half of the column.
const int freeSpacings = 4;
const int fullSpacings = 6;
// Every line's widest word gap counts at least this much.
const int lineGapFloorLevel = 768;
// A word gap narrower than this many points is never suspicious.
const int suspiciousGapPoints = 32;
// The lines are grown by this many points into the contents region.
const int contentsMarginPoints = 1;
// Unknown line step of the uncovered-objects rating.
const int defaultLineStepPoints = 8;
// Uncovered objects smaller than this (or a quarter line step) are ignored.
const int minimumObjectPoints = 4;
// An uncovered object smaller than a 25th of the covered area is partly excused.
const int smallObjectShare = 25;
const int smallObjectLevel = 768;
// The uncovered width from which an object counts with its full text quality.
const int narrowUncoveredPoints = 10;
const int wideUncoveredPoints = 40;
// Supplied words shorter than this keep their full rectangle in the shrunk test.
const int shrinkableSide = 16;
// The object sequence never costs more than this.
const int sequenceFloorLevel = 960;

bool IsParagraph(const CDocumentModelObject& object) { return object.Kind() == DMOK_Paragraph; }

// The cast is unchecked, so the caller must have tested Kind() first; IsPictureOrHeading relies on
// the short circuit of && for that.
const CParagraphDocumentModelObject& AsParagraph(const CDocumentModelObject& object) {
    return static_cast<const CParagraphDocumentModelObject&>(object);
}

// Only pointers are gathered. The lines stay with their paragraphs, tables of contents and
// captions, so a collected array is usable no longer than the column it came from.
void AddLines(const OxObj::CArray<CLineDocumentModelObject*>& from, CColumnLineArray& lines) {
    for (CLineDocumentModelObject* line : from) {
        lines.Add(line);
    }
}

void AddParagraphLines(const CParagraphArray& paragraphs, CColumnLineArray& lines) {
    for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
        AddLines(paragraph->Lines(), lines);
    }
}

void AddContentsLines(const CTableOfContentsDocumentModelObject& contents, CColumnLineArray& lines) {
    AddLines(contents.HeaderLines(), lines);
    // Title and number go in as two separate lines, so the space between them is not taken for a
    // word gap when RateLineGaps looks at each line's widest gap.
    for (const CTableOfContentsEntry& entry : contents.Entries()) {
        lines.Add(entry.Title);
        lines.Add(entry.Number);
    }
    AddLines(contents.FreeLines(), lines);
    AddLines(contents.FooterLines(), lines);
}

void AddCaptionLines(const CCaptionParagraphs& captions, CColumnLineArray& lines) {
    AddParagraphLines(captions.HeaderParagraphs, lines);
    AddParagraphLines(captions.FooterParagraphs, lines);
    AddParagraphLines(captions.LeftCaptions, lines);
    AddParagraphLines(captions.RightCaptions, lines);
}

// Pictures and headings may stand further from their neighbours.
bool IsPictureOrHeading(const CDocumentModelObject& object) {
    const int headingCategory = 2;
    return object.Kind() == DMOK_Picture || (IsParagraph(object) && AsParagraph(object).Category() == headingCategory);
}

bool IsTextObject(const CDocumentModelObject& object) {
    switch (object.Kind()) {
    case DMOK_Line:
    case DMOK_DropCap:
    case DMOK_Paragraph:
    case DMOK_TableOfContents:
        return true;
    default:
        return false;
    }
}

// The text quality of a word object; other objects are not text.
CQuality OwnQuality(const CImageObject& object) {
    const auto* word = AsWordObject(&object);
    return word != nullptr ? word->GetLetterQuality() : CQuality(CQuality::Minimum);
}

// An object counts with its whole area if its box lies fully inside the contents, and with nothing
// if any part sticks out. The sum is kept in 64 bits because a page of large objects can add up to
// more than an int holds.
long long CoveredArea(const CImageObjectList& list, const Rgn::CRegion& contents) {
    long long area = 0;
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (contents.ContainsRect(object->ToRect())) {
            area += object->GetArea();
        }
    }
    return area;
}

} // namespace

// Must run before any rating that needs the resolution or the page objects. Only the address of
// extractedObjects is kept, so the caller has to keep that object alive as long as the calculator
// is used.
void CTextColumnQualityCalculator::Init(CExtractedImageObjects& extractedObjects, bool cjkFlag, bool directionFlag) {
    objects = &extractedObjects;
    cjk = cjkFlag;
    direction = directionFlag;
}

// The single access point to the page objects; a calculator used before Init ends in an internal
// error here instead of a null dereference.
CExtractedImageObjects& CTextColumnQualityCalculator::Objects() const {
    if (objects == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 60);
    }
    return *objects;
}

int CTextColumnQualityCalculator::Resolution() const { return Objects().ExtractionResolution(); }

// Appends to lines without clearing it, so the lines of several columns can be gathered in one
// array. Tables and pictures give only their captions; the text inside a table is left out here
// and is covered through the table's rectangle in BuildContentsRegion. A column nested in a column
// breaks the model and is an internal error.
void CTextColumnQualityCalculator::CollectLines(const CTextColumnDocumentModelObject& column, CColumnLineArray& lines) {
    for (const CDocumentModelObject* object : column.Objects()) {
        switch (object->Kind()) {
        case DMOK_Paragraph:
            AddLines(AsParagraph(*object).Lines(), lines);
            break;
        case DMOK_TableOfContents:
            AddContentsLines(static_cast<const CTableOfContentsDocumentModelObject&>(*object), lines);
            break;
        case DMOK_Table:
        case DMOK_Picture:
            AddCaptionLines(static_cast<const CCaptionedDocumentModelObject&>(*object).Captions(), lines);
            break;
        case DMOK_TextColumn:
            OX_INTERNAL_ERROR_AT(sourceName, 933);
            break;
        default:
            break;
        }
    }
}

// Blocks --------------------------------------------------------------------------

CQuality CTextColumnQualityCalculator::CalculateBlocksQuality(CRXYCCoverage& coverage,
                                                              const CTextColumnDocumentModelObject& column) const {
    // The column's rectangle is turned into a region once and handed down the whole recursion,
    // where the garbage test of every child needs it. A coverage without blocks keeps the maximum.
    const Rgn::CRegion region(column.Rect().ToRect());
    int quality = CQuality::Maximum;
    for (int i = 0; i < coverage.GetBlockCount(); i++) {
        quality = CQuality::Product(quality, RateBlock(*coverage.GetBlock(i), column, region));
    }
    return quality;
}

// Works down the block tree. Each level multiplies two things: how badly text runs across the cuts
// between the children, and how well the children rate themselves, the latter softened when the
// block's own split is weak.
CQuality CTextColumnQualityCalculator::RateBlock(CRXYCBlock& block, const CTextColumnDocumentModelObject& column,
                                                 const Rgn::CRegion& region) const {
    OxObj::CArray<CRXYCBlock*> children;
    // Children dropped here take no further part: they are neither paired with their siblings nor
    // descended into, so noise beside a text block cannot make a cut look wrong.
    for (CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        if (CGarbageRXYCBlocksRemover::GetGarbageQuality(*child, Resolution(), region, cjk, direction) >=
            CQuality::Level(realContentsLevel)) {
            children.Add(child);
        }
    }
    // The recursion ends here: a block with no children, or with nothing but garbage in it, has no
    // cut that could be wrong.
    if (children.IsEmpty()) {
        return CQuality::Maximum;
    }
    // Side-by-side children across one cut: text that reads across it costs.
    int pairs = CQuality::Maximum;
    // Visits each pair of children once. Two children are neighbours across a cut when they point
    // to the same split point object, so the addresses are compared, not the coordinates. The
    // order of the children is not relied on, hence the test both ways round; RateBlockPair needs
    // the right block first and the left one second.
    for (int later = 1; later < children.Size(); later++) {
        for (int earlier = 0; earlier < later; earlier++) {
            const CRXYCBlock& a = *children[later];
            const CRXYCBlock& b = *children[earlier];
            if (a.LeftSplitPoint != nullptr && a.LeftSplitPoint == b.RightSplitPoint) {
                pairs = CQuality::Product(pairs, RateBlockPair(a, b, *a.LeftSplitPoint, column));
            } else if (a.RightSplitPoint != nullptr && a.RightSplitPoint == b.LeftSplitPoint) {
                pairs = CQuality::Product(pairs, RateBlockPair(b, a, *a.RightSplitPoint, column));
            }
        }
    }
    // Nothing below can raise the result again, so the descent into the children is spared.
    if (pairs == CQuality::Minimum) {
        return CQuality::Minimum;
    }
    int childrenQuality = CQuality::Maximum;
    for (CRXYCBlock* child : children) {
        childrenQuality = CQuality::Product(childrenQuality, RateBlock(*child, column, region));
    }
    // The weaker the split of this block, the more a poor rating of its children is forgiven. The
    // pairs are multiplied in afterwards, so text running across a cut is not forgiven this way.
    const CQuality weakness = CQuality::Maximum - block.GetSplitStrength();
    return CQuality::Product(CQuality::CombineIndependent(weakness, childrenQuality), pairs);
}

// Gives the maximum when nothing speaks against the cut. The cost grows with three factors
// together: the quality of the split, the widths of both blocks and the number of text lines
// crossing the gap. If one of them is low, the cost is low.
CQuality CTextColumnQualityCalculator::RateBlockPair(const CRXYCBlock& right, const CRXYCBlock& left,
                                                     const CSplitPoint& split,
                                                     const CTextColumnDocumentModelObject& column) const {
    // Only cuts between side-by-side blocks are expected, since the caller matches left and right
    // split points.
    if (split.IsHorizontal) {
        OX_INTERNAL_ERROR_AT(sourceName, 1008);
        return CQuality::Maximum;
    }
    // Narrow blocks beside each other excuse the cut less.
    int widths = CQuality::Maximum;
    const int lineStep = column.TextHeight();
    // With a text height of 20 the widths are rated over 80 to 160 pixels. If either block is too
    // narrow to score at all, the pair costs nothing and the search for crossing lines is skipped.
    // With an unknown text height (-1) the widths stay at the maximum and do not soften the cost.
    if (lineStep != -1) {
        const CQualityRange<int> wide(narrowBlockHeights * lineStep, wideBlockHeights * lineStep);
        widths = CQuality::Product(wide.RisingQuality(right.Width()), wide.RisingQuality(left.Width()));
        if (widths == CQuality::Minimum) {
            return CQuality::Maximum;
        }
    }
    // The gap keeps the split's horizontal extent but is stretched vertically over both blocks, so
    // that lines at the height of the taller block are also seen.
    CRectangularArea gap = split.BoundingRect;
    gap.top = static_cast<std::int16_t>(std::min({right.top, left.top, gap.top}));
    gap.bottom = static_cast<std::int16_t>(std::max({right.bottom, left.bottom, gap.bottom}));

    // Lines of paragraphs that reach over the gap and run through both blocks.
    int count = 0;
    for (const CDocumentModelObject* object : column.Objects()) {
        if (!IsParagraph(*object)) {
            continue;
        }
        const CParagraphDocumentModelObject& paragraph = AsParagraph(*object);
        // The paragraph as a whole must reach from one side of the gap to the other; touching the
        // gap's edges exactly is enough.
        if (paragraph.LeftEdge() > gap.left || paragraph.RightEdge() < gap.right) {
            continue;
        }
        for (const CLineDocumentModelObject* line : paragraph.Lines()) {
            const bool overlapsBand = line->UpperBound() < gap.bottom && line->LowerBound() > gap.top;
            // A line counts only if it lies entirely within the band and meets both blocks. A long
            // paragraph that continues above or below the blocks thus adds only the lines beside
            // them.
            if (overlapsBand && line->top >= gap.top && line->bottom <= gap.bottom && line->Intersects(right) &&
                line->Intersects(left)) {
                // Each crossing line counts once per interval of the split: three lines over a
                // split with two intervals give 6, which rates as 6/8 below, and from 8 on the
                // count has its full effect.
                count += split.Intervals.Size();
            }
        }
    }
    if (count == 0) {
        return CQuality::Maximum;
    }
    const CQuality crossing = CQuality::FromRatio(std::min(count, crossingCountLimit), crossingCountLimit);
    return CQuality::Maximum - CQuality::Product(split.Quality, CQuality::Product(widths, crossing));
}

// Layout --------------------------------------------------------------------------

CQuality CTextColumnQualityCalculator::CalculateLayoutQuality(const CColumnLineArray& lines,
                                                              const CTextColumnDocumentModelObject& column) const {
    // Two independent views of the layout: vertical gaps between the column's objects and
    // horizontal gaps between the words of its lines. The lines passed in should be those of this
    // column, as their gaps are measured against its width.
    return CQuality::Product(RateObjectSpacing(column), RateLineGaps(lines, column));
}

// Rates each pair of neighbours in the column's object order. An unknown line gap (-1) leaves no
// measure for the distances, so nothing is charged.
CQuality CTextColumnQualityCalculator::RateObjectSpacing(const CTextColumnDocumentModelObject& column) {
    int spacing = column.LineGap();
    if (spacing == -1) {
        return CQuality::Maximum;
    }
    // Lines taken from a page's own text have boxes as tall as the font, so the
    // space measured between them is smaller than between the inked lines of a
    // scan; a third of a text height is the least line spacing that rates the gaps alike.
    if (const int textHeight = column.TextHeight(); textHeight != -1) {
        spacing = std::max(spacing, textHeight / 3);
    }
    const int height = column.Height();
    const OxObj::CArray<CDocumentModelObject*>& items = column.Objects();
    int quality = CQuality::Maximum;
    for (int i = 1; i < items.Size(); i++) {
        const CDocumentModelObject& first = *items[i - 1];
        const CDocumentModelObject& second = *items[i];
        // With a spacing of 10 and a column height of 600, gaps are free up to 40 and lose
        // everything from max(60, 200) = 200. Next to a picture or heading the limits move to 150
        // and 300. Both are only ever raised, so a short column keeps the limits that follow from
        // the spacing.
        int free = freeSpacings * spacing;
        int full = std::max(fullSpacings * spacing, height / 3);
        if (IsPictureOrHeading(first) || IsPictureOrHeading(second)) {
            full = std::max(full, height / 2);
            free = std::max(free, height / 4);
        }
        // Objects that overlap vertically give a negative gap, which lies below the free limit and
        // costs nothing.
        const int gap = second.top - first.bottom;
        quality = CQuality::Product(quality, CQualityRange<int>(free, full).FallingQuality(gap));
    }
    return quality;
}

CQuality CTextColumnQualityCalculator::RateLineGaps(const CColumnLineArray& lines,
                                                    const CTextColumnDocumentModelObject& column) const {
    const int alignment = column.Alignment();
    // The alignment decides for each side whether the width runs to the column's edge value or to
    // its box; alignment 3 uses the edge values on both sides. The result must be positive, as the
    // gap limits are derived from it.
    const int leftBound = alignment == 1 || alignment == 3 ? column.LeftEdge() : column.left;
    const int rightBound = alignment == 2 || alignment == 3 ? column.RightEdge() : column.right;
    const int width = rightBound - leftBound;
    if (width <= 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 1174);
        return CQuality::Maximum;
    }
    const int suspicious = PointsToPixels(suspiciousGapPoints, Resolution());
    // For a width of 1600 and a suspicious gap of 133 pixels the range is 200 to 1600. For a
    // column only 100 wide it becomes 133 to 134: the added 1 keeps the upper limit above the
    // lower one when the column is narrower than the suspicious gap.
    const CQualityRange<int> gaps(std::max(width / 8, suspicious), std::max(suspicious + 1, width));
    int quality = CQuality::Maximum;
    for (const CLineDocumentModelObject* line : lines) {
        // A line whose widest word gap is unknown (-1) is left out of the rating.
        if (line->MaxWordGap() != -1) {
            const CQuality lineQuality = CQuality::CombineIndependent(gaps.FallingQuality(line->MaxWordGap()),
                                                                      CQuality::Level(lineGapFloorLevel));
            quality = CQuality::Product(quality, lineQuality);
        }
    }
    return quality;
}

// Contents and uncovered objects --------------------------------------------------

Rgn::CRegion CTextColumnQualityCalculator::BuildContentsRegion(
        const CColumnLineArray& lines, const OxObj::CArray<const CTextColumnDocumentModelObject*>& columns) const {
    const int margin = PointsToPixels(contentsMarginPoints, Resolution());
    OxObj::CArray<OxObj::CRect> rects;
    for (const CLineDocumentModelObject* line : lines) {
        // Empty lines must be skipped before growing, since the margin would turn an empty
        // rectangle into one that covers something.
        if (line->IsEmpty()) {
            continue;
        }
        CRectangularArea grown = line->Rect();
        grown.Inflate(margin, margin);
        rects.Add(grown.ToRect());
    }
    // Pictures are kept apart because they have a region of their own instead of a plain
    // rectangle. The pointers lead into the columns' objects, which must stay unchanged until the
    // regions are united below.
    OxObj::CArray<const Rgn::CRegion*> pictures;
    for (const CTextColumnDocumentModelObject* column : columns) {
        for (const CDocumentModelObject* object : column->Objects()) {
            switch (object->Kind()) {
            case DMOK_Paragraph:
                // CollectLines does not gather drop caps, so without this their letters would
                // count as uncovered.
                if (const CDropCapDocumentModelObject* dropCap = AsParagraph(*object).DropCap()) {
                    rects.Add(dropCap->Rect().ToRect());
                }
                break;
            case DMOK_TableOfContents:
                // The entries' whole rectangle is added, so whatever stands between a title and
                // its number is covered too, although the two lines leave that space open.
                rects.Add(static_cast<const CTableOfContentsDocumentModelObject&>(*object).EntriesRect().ToRect());
                break;
            case DMOK_Table:
                rects.Add(static_cast<const CTableDocumentModelObject&>(*object).TableRect().ToRect());
                break;
            case DMOK_Picture:
                pictures.Add(&static_cast<const CPictureDocumentModelObject&>(*object).Region());
                break;
            default:
                break;
            }
        }
    }
    Rgn::CRegion contents(rects);
    for (const Rgn::CRegion* picture : pictures) {
        Rgn::CRegion united;
        Rgn::Unite(united, contents, *picture);
        contents = united;
    }
    return contents;
}

// Rates what the column's region contains but its contents do not explain. Both object lists of
// the page are judged with the same limits and against one common covered area. A lineStep of -1
// means unknown and is replaced by the default.
CQuality CTextColumnQualityCalculator::CalculateUncoveredObjectsQuality(const Rgn::CRegion& region,
                                                                        const Rgn::CRegion& contents,
                                                                        int lineStep) const {
    const int resolution = Resolution();
    const int step = lineStep == -1 ? PointsToPixels(defaultLineStepPoints, resolution) : lineStep;
    CExtractedImageObjects& page = Objects();
    const long long coveredArea = CoveredArea(page.Objects(), contents) + CoveredArea(page.WhiteObjects(), contents);
    // At 300 dpi 4 points are about 17 pixels; with a line step of 40 the quarter step of 10 is
    // smaller and wins, so small print keeps its small objects in the rating.
    const int minimumSide = std::min(PointsToPixels(minimumObjectPoints, resolution), DivideRounded(step, 4));
    return CQuality::Product(RateUncoveredList(page.Objects(), region, contents, step, minimumSide, coveredArea),
                             RateUncoveredList(page.WhiteObjects(), region, contents, step, minimumSide, coveredArea));
}

CQuality CTextColumnQualityCalculator::RateUncoveredList(const CExtractedImageObjectList& list,
                                                         const Rgn::CRegion& region, const Rgn::CRegion& contents,
                                                         int lineStep, int minimumSide, long long coveredArea) const {
    int quality = CQuality::Maximum;
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // Both sides must exceed the limit, so specks and thin rules drop out here, before the
        // costlier region tests.
        if (object->Width() > minimumSide && object->Height() > minimumSide && IsUncovered(*object, region, contents)) {
            quality = CQuality::Product(
                    quality, RateUncoveredObject(*object, region, contents, lineStep, minimumSide, coveredArea));
        }
    }
    return quality;
}

// True for an object that touches the region and whose box is not fully inside the contents.
// Supplied words are judged by their quality: none at all excludes them, the maximum grants them a
// pixel of tolerance, and anything between is held to the exact box.
bool CTextColumnQualityCalculator::IsUncovered(const CImageObject& object, const Rgn::CRegion& region,
                                               const Rgn::CRegion& contents) {
    if (!object.Intersects(region) || contents.ContainsRect(object.ToRect())) {
        return false;
    }
    if (object.Kind() != IOK_XText) {
        return true;
    }
    // A supplied word of no quality is no evidence; a sure one may miss the contents
    // by a pixel at its edges.
    const CQuality quality = static_cast<const CXTextImageObject&>(object).Quality();
    if (quality == CQuality::Minimum) {
        return false;
    }
    if (quality == CQuality::Maximum) {
        CRectangularArea shrunk = object.Rect();
        // Each side is tested on its own: a word 20 wide and 12 high is narrowed but keeps its
        // full height, as a pixel off a short side would be too large a share of it.
        if (shrunk.Width() >= shrinkableSide) {
            shrunk.Inflate(-1, 0);
        }
        if (shrunk.Height() >= shrinkableSide) {
            shrunk.Inflate(0, -1);
        }
        return !contents.ContainsRect(shrunk.ToRect());
    }
    return true;
}

// Rates one object from the part of its shape that lies in the region but outside the contents. A
// high result means that leaving the object uncovered does little harm.
CQuality CTextColumnQualityCalculator::RateUncoveredObject(const CImageObject& object, const Rgn::CRegion& region,
                                                           const Rgn::CRegion& contents, int lineStep, int minimumSide,
                                                           long long coveredArea) const {
    Rgn::CRegion shape;
    object.GetRegion(shape);
    Rgn::CRegion inside;
    Rgn::Intersect(inside, shape, region);
    Rgn::CRegion uncovered;
    Rgn::Subtract(uncovered, inside, contents);
    // Size and area below are measured on the uncovered remainder, so a large object that is
    // nearly covered costs little. IsUncovered compares boxes only, so the remainder of the true
    // shape can be much smaller than the object.
    const OxObj::CRect box = uncovered.GetBoundingRect();
    const int resolution = Resolution();

    const long long squareStep = static_cast<long long>(lineStep) * lineStep;
    // With a line step of 20 the shorter side is rated from minimumSide to 35 pixels and the area
    // from 25 to 1600. As minimumSide is at most a quarter of the step, the size range keeps its
    // limits in order.
    const CQuality size = CQualityRange<int>(minimumSide, DivideRounded(7LL * lineStep, 4))
                                  .FallingQuality(std::min(box.Width(), box.Height()));
    const CQuality area = CQualityRange<int>(DivideRounded(squareStep, 16), static_cast<int>(4 * squareStep))
                                  .FallingQuality(uncovered.Area());
    // Being thin or being small in area is enough to be excused: a long narrow strip is forgiven
    // by its short side even when its area is large.
    int rating = std::max<int>(size, area);
    // Compares the whole object, not its remainder: with 50000 pixels covered, objects under 2000
    // qualify. Zero covered area needs its own test because no object is smaller than 0.
    if (coveredArea == 0 || object.GetArea() < coveredArea / smallObjectShare) {
        rating = CQuality::CombineIndependent(rating, CQuality::Level(smallObjectLevel));
    }
    // Wide uncovered text weighs with its text quality.
    const CQuality wide = CQualityRange<int>(PointsToPixels(narrowUncoveredPoints, resolution),
                                             PointsToPixels(wideUncoveredPoints, resolution))
                                  .RisingQuality(box.Width());
    // For objects that are not words OwnQuality is the minimum, so no text is lost and the first
    // term below stays at the maximum; for them size and area decide.
    const CQuality lostText = CQuality::Product(wide, OwnQuality(object));
    return CQuality::Combine(CQuality::Maximum - lostText, 1, rating, 3);
}

// Object sequence -----------------------------------------------------------------

CQuality CTextColumnQualityCalculator::RateObjectSequence(const CTextColumnDocumentModelObject& column) {
    const int spacing = column.LineGap();
    const int lineStep = column.TextHeight();
    // One known measure is enough; the line gap is preferred and the text height stands in for it.
    if (spacing == -1 && lineStep == -1) {
        return CQuality::Maximum;
    }
    // A line gap of 10 asks for 16 pixels, so an overlap of 8 rates as 8/16. The added 1 keeps the
    // divisor above zero even when the line gap is 0.
    const int enough = spacing != -1 ? spacing * 3 / 2 + 1 : lineStep + 1;
    const OxObj::CArray<CDocumentModelObject*>& items = column.Objects();
    int quality = CQuality::Maximum;
    for (int i = 1; i < items.Size(); i++) {
        const CDocumentModelObject& first = *items[i - 1];
        const CDocumentModelObject& second = *items[i];
        const bool mixed = (first.Kind() == DMOK_Picture && IsTextObject(second)) ||
                           (second.Kind() == DMOK_Picture && IsTextObject(first));
        // Only a picture next to a text object is rated. Two texts, two pictures, or a picture
        // beside a table say nothing here and leave the quality as it is.
        if (!mixed) {
            continue;
        }
        const int overlap = first.bottom - second.top;
        int pair = CQuality::Maximum;
        if (overlap <= 0) {
            pair = CQuality::Minimum;
        } else if (overlap < enough) {
            pair = CQuality::FromRatio(overlap, enough);
        }
        quality = CQuality::Product(quality, pair);
    }
    return CQuality::CombineIndependent(quality, CQuality::Level(sequenceFloorLevel));
}

/*
 * Carries the blocks found on one image of a page over to the coordinates of another image store,
 * rebuilding a result there block by block. Coordinates go up by the source's reduction factor,
 * onto the page, back from the page into the target and down by the target's factor, rounded
 * outwards. Convert first maps the area of every block, then forms the blocks' regions one after
 * another against all the other areas, and ConvertBlock builds the new block from what remains.
 * Shapes that vanish or can only be kept roughly are put to the callback, whose refusal ends the
 * whole conversion with a null result.
 */
#include "Stages/ResultCreation/DocumentAnalysisResultConverter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Export/RationalFunctions.h"
#include "OxObj/Archive.h"
#include "OxObj/Exception.h"
#include "Core/RegionForming/RegionArea.h"
#include "Core/RegionForming/RegionFormer.h"
#include "Page/Results/FoundTableBlock.h"

namespace {

const char* const sourceName = "DocumentAnalysisResultConverter";

// Floor and ceiling of a division by a positive factor.
int DivideDown(int value, int factor) { return value >= 0 ? value / factor : -((-value + factor - 1) / factor); }
// Integer division in C++ cuts towards zero, so negative coordinates need their own branch: -7 / 4
// would give -1, while DivideDown(-7, 4) is -((7 + 3) / 4) = -2. The ceiling is the mirrored
// floor: DivideUp(7, 4) = -DivideDown(-7, 4) = 2.
int DivideUp(int value, int factor) { return -DivideDown(-value, factor); }

OxObj::CRect Multiplied(const OxObj::CRect& rect, int factor) {
    return OxObj::CRect(rect.left * factor, rect.top * factor, rect.right * factor, rect.bottom * factor);
}

// The rectangle in the reduced image that holds every pixel of rect.
OxObj::CRect Reduced(const OxObj::CRect& rect, int factor) {
    // Left and top round down, right and bottom round up, so the result can only cover more: 5 to
    // 9 at factor 4 becomes 1 to 3, which stands for 4 to 12 in the full image.
    return OxObj::CRect(DivideDown(rect.left, factor), DivideDown(rect.top, factor), DivideUp(rect.right, factor),
                        DivideUp(rect.bottom, factor));
}

// The region of one rectangle per band from the first run's left to the last run's right.
Rgn::CRegion BandHull(const Rgn::CRegion& region) {
    OxObj::CArray<OxObj::CRect> spans;
    region.GetBandSpans(spans);
    return Rgn::CRegion(spans);
}

// The hull of a formed region: per row band, or per column band when the source
// block had several runs in some row band (columns side by side stay apart).
Rgn::CRegion TargetHull(const Rgn::CRegion& formed, const Rgn::CRegion& sourceRegion) {
    OxObj::CArray<OxObj::CRect> rects;
    OxObj::CArray<OxObj::CRect> spans;
    sourceRegion.GetRects(rects);
    sourceRegion.GetBandSpans(spans);
    // Equal counts mean that every row band of the source had a single run, so filling the gaps
    // within a band joins nothing that was apart. Two columns side by side in one band give two
    // rectangles but one span, and a row hull would bridge the white between them.
    if (rects.Size() == spans.Size()) {
        return BandHull(formed);
    }
    // Once transposed, column bands are row bands, so BandHull closes gaps from top to bottom and
    // leaves those between columns open. The second transposition brings the hull back to its own
    // axes.
    Rgn::CRegion transposed(formed);
    transposed.Transpose();
    Rgn::CRegion hull = BandHull(transposed);
    hull.Transpose();
    return hull;
}

// Checks the split points of one direction against the new extent [lower, upper] and
// moves the outer borders onto it.
bool AreInOrder(int lower, int upper, CSplitPoint* first, CSplitPoint* last,
                const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& inner) {
    // An extent of no length still passes here; only a reversed one fails.
    if (upper < lower) {
        return false;
    }
    // Either border may be null, and then the extent's own side is the limit. A border outside the
    // extent fails the check; one inside narrows the limits that the inner points are held to. The
    // split points themselves are only read.
    if (last != nullptr) {
        if (last->Position > upper) {
            return false;
        }
        upper = last->Position;
    }
    if (first != nullptr) {
        if (first->Position < lower) {
            return false;
        }
        lower = first->Position;
    }
    int previous = lower;
    for (const OxObj::CPtr<CSplitPoint>& point : inner) {
        // The comparison is strict at both ends, so a point on a border or two points at one place
        // fail. Between 10 and 50 the points 20, 30 pass, while 10, 30 or 20, 20 do not; close
        // separators can fall together like this once a larger reduction has rounded their
        // positions.
        if (point->Position <= previous || point->Position >= upper) {
            return false;
        }
        previous = point->Position;
    }
    return true;
}

} // namespace

// The region and its bounding rectangle are in the source store's reduced coordinates and are
// converted only when blocks are. With toggleInverted set, every text block comes out with the
// opposite inverted flag. The two stores must be different objects.
CDocumentAnalysisResultConverter::CDocumentAnalysisResultConverter(const Rgn::CRegion& region, bool toggleInverted,
                                                                   CImagesAndObjectsStore* sourceStore,
                                                                   CImagesAndObjectsStore* targetStore)
    : region(region), regionRect(CRectangularArea::FromRect(region.GetBoundingRect())), toggleInverted(toggleInverted),
      sourceStore(sourceStore), targetStore(targetStore) {
    if (sourceStore == targetStore) {
        OX_INTERNAL_ERROR_AT(sourceName, 252);
    }
}

OxObj::CRect CDocumentAnalysisResultConverter::ConvertRect(const OxObj::CRect& rect,
                                                           const CImagesAndObjectsStore& source,
                                                           const CImagesAndObjectsStore& target) {
    // An empty rectangle has to leave before the rounding, which could give it an area: left and
    // right both 5 at factor 4 would become 1 and 2. It is returned with its coordinates
    // untouched.
    if (rect.IsEmpty()) {
        return rect;
    }
    // The stores' page transforms work on unreduced coordinates, so the source factor is undone
    // before them and the target factor applied after them.
    OxObj::CRect converted = Multiplied(rect, source.GetReductionFactor());
    source.RectToPage(converted);
    target.RectFromPage(converted);
    return Reduced(converted, target.GetReductionFactor());
}

Rgn::CRegion CDocumentAnalysisResultConverter::ConvertRegion(const Rgn::CRegion& region,
                                                             const CImagesAndObjectsStore& source,
                                                             const CImagesAndObjectsStore& target) {
    if (region.IsEmpty()) {
        return region;
    }
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    const int sourceFactor = source.GetReductionFactor();
    for (OxObj::CRect& rect : rects) {
        rect = Multiplied(rect, sourceFactor);
    }
    // The stores transform regions through the Image.Region object, so the rectangles are loaded
    // into it, moved to the page and on to the target, and then read back.
    OxObj::CPtr<Image::IRegion> hostRegion = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    hostRegion->SetRects(rects);
    source.RegionToPage(hostRegion.Get());
    target.RegionFromPage(hostRegion.Get());
    hostRegion->GetRects(rects);
    const int targetFactor = target.GetReductionFactor();
    const OxObj::CRect pageRect = target.GetExtractedObjects().PageRect().ToRect();
    OxObj::CArray<OxObj::CRect> clipped;
    for (const OxObj::CRect& rect : rects) {
        const OxObj::CRect reduced = Reduced(rect, targetFactor);
        // Outward rounding can push a rectangle past the page's edge, so each is cut to the target
        // page after the reduction. Rectangles wholly outside are dropped, and a region that was
        // not empty can therefore come back empty.
        const OxObj::CRect inside(std::max(reduced.left, pageRect.left), std::max(reduced.top, pageRect.top),
                                  std::min(reduced.right, pageRect.right), std::min(reduced.bottom, pageRect.bottom));
        if (!inside.IsEmpty()) {
            clipped.Add(inside);
        }
    }
    return Rgn::CRegion(clipped);
}

void CDocumentAnalysisResultConverter::ConvertRegionBetweenStores(Rgn::CRegion& out, const Rgn::CRegion& region,
                                                                  const CImagesAndObjectsStore& source,
                                                                  const CImagesAndObjectsStore& target) {
    // The stores are compared by address. For one and the same store the region is copied as it
    // is, with no rounding and no clipping to the page.
    out = &source == &target ? region : ConvertRegion(region, source, target);
}

OxObj::CPtr<CSplitPoint> CDocumentAnalysisResultConverter::ConvertSplitPoint(const CSplitPoint* splitPoint,
                                                                             const CImagesAndObjectsStore& source,
                                                                             const CImagesAndObjectsStore& target) {
    // A null split point gives null, so a table's missing borders can be passed through without a
    // test at the caller.
    if (splitPoint == nullptr) {
        return nullptr;
    }
    OxObj::CArray<CSplitInterval> intervals;
    for (const CSplitInterval& interval : splitPoint->Intervals) {
        intervals.Add(
                {CRectangularArea::FromRect(ConvertRect(interval.rect.ToRect(), source, target)), interval.flags});
    }
    // The new split point takes its bounding rectangle from the converted intervals, which is why
    // they are all converted before it is made.
    OxObj::CPtr<CSplitPoint> converted(new CSplitPoint(splitPoint->IsHorizontal, intervals));
    converted->Quality = splitPoint->Quality;
    // The position keeps its relative place between the bounding rectangle's sides.
    const bool horizontal = splitPoint->IsHorizontal;
    const CRectangularArea& before = splitPoint->BoundingRect;
    const CRectangularArea& after = converted->BoundingRect;
    const int oldStart = horizontal ? before.top : before.left;
    const int oldLength = (horizontal ? before.bottom : before.right) - oldStart;
    const int newStart = horizontal ? after.top : after.left;
    const int newLength = (horizontal ? after.bottom : after.right) - newStart;
    // A horizontal split is placed between top and bottom, a vertical one between left and right.
    // Position 105 in a span from 100 to 120 has the ratio 1/4; in a new span from 30 to 40 it
    // lands at 30 + floor(2.5) = 32. Without a length there is no ratio, and the position stays as
    // the constructor left it.
    if (oldLength > 0) {
        const OxObj::rational ratio(splitPoint->Position - oldStart, oldLength);
        converted->Position = static_cast<std::int16_t>(newStart + RationalTimesInt(ratio, newLength).Floor());
    }
    return converted;
}

// Returns an empty result for a source without blocks, and null when the callback refuses a block;
// the blocks converted up to then are dropped with the unfinished result.
OxObj::CPtr<CDocumentAnalysisResult>
CDocumentAnalysisResultConverter::Convert(const CDocumentAnalysisResult& sourceResult,
                                          CDocumentAnalysisResultConverterCallback& callback) const {
    OxObj::CPtr<CDocumentAnalysisResult> result(new CDocumentAnalysisResult());
    const int count = sourceResult.GetBlockCount();
    if (count == 0) {
        return result;
    }
    // All areas are made before any region is formed, because each block needs the areas of the
    // later blocks as well as the earlier ones. They stand in block order, so areas[i] belongs to
    // block i, and must live until the last region is formed, as the include and exclude lists
    // hold plain pointers to them.
    std::vector<std::unique_ptr<CIndirectRegionArea>> areas;
    for (int i = 0; i < count; i++) {
        const CFoundBlock& block = *sourceResult.GetBlock(i);
        switch (block.GetKind()) {
        case FBK_Text:
        case FBK_Picture:
            areas.push_back(std::make_unique<CIndirectRegionArea>(
                    ConvertRegion(block.GetRegion(), *sourceStore, *targetStore)));
            break;
        // Tables and barcodes are carried over as rectangles, so only their outer rectangle is
        // converted, whereas text and pictures keep the outline of their region.
        case FBK_Table:
        case FBK_Barcode:
            areas.push_back(std::make_unique<CIndirectRegionArea>(
                    Rgn::CRegion(ConvertRect(block.GetRect().ToRect(), *sourceStore, *targetStore))));
            break;
        default:
            OX_INTERNAL_ERROR_AT(sourceName, 354);
        }
    }
    const Rgn::CRegion work = ConvertRegion(region, *sourceStore, *targetStore);
    const OxObj::CArray<const CRegionArea*> none;
    // The region former keeps an include area whole even where an excluded area
    // overlaps it: the part two blocks share stays with the earlier block.
    Rgn::CRegion taken;
    for (int i = 0; i < count; i++) {
        // Each block takes its own area and gives way to every other block's.
        OxObj::CArray<const CRegionArea*> include;
        OxObj::CArray<const CRegionArea*> exclude;
        include.Add(areas[i].get());
        for (int j = 0; j < count; j++) {
            if (j != i) {
                exclude.Add(areas[j].get());
            }
        }
        Rgn::CRegion formed;
        // When nothing of the converter's region falls on the target page, the formed region stays
        // empty and every block goes to the callback as lost.
        if (!work.IsEmpty()) {
            CRegionFormerParameters parameters;
            parameters.resolution = sourceStore->GetExtractedObjects().ExtractionResolution();
            parameters.letterHeight = 0;
            parameters.baseRegion = &work;
            parameters.includeObjects = &include;
            parameters.excludeObjects = &exclude;
            parameters.optionalExcludeObjects = &none;
            CRegionFormer(parameters).FormRegion(formed, 0, true);
        }
        Rgn::CRegion own;
        // Only what earlier blocks have not taken is left to this one, and just that part is added
        // to the taken area. If blocks 0 and 1 both cover a strip, block 0 keeps it and block 1
        // loses it; a block wholly covered by earlier ones ends up empty. The order of the source
        // blocks thus decides every overlap.
        Rgn::Subtract(own, formed, taken);
        taken.Combine(own, Rgn::UniteRuns);
        if (!ConvertBlock(*sourceResult.GetBlock(i), own, *result, callback)) {
            return nullptr;
        }
    }
    return result;
}

bool CDocumentAnalysisResultConverter::ConvertBlock(const CFoundBlock& block, const Rgn::CRegion& formed,
                                                    CDocumentAnalysisResult& result,
                                                    CDocumentAnalysisResultConverterCallback& callback) const {
    // A block with no area left adds nothing to the result; the callback's answer decides whether
    // the conversion goes on.
    if (formed.IsEmpty()) {
        return callback.OnLostBlock(block);
    }
    switch (block.GetKind()) {
    case FBK_Text:
        return ConvertTextBlock(static_cast<const CFoundTextBlock&>(block), formed, result, callback);
    case FBK_Picture:
        return ConvertPictureBlock(static_cast<const CFoundPictureBlock&>(block), formed, result);
    case FBK_Barcode: {
        // A barcode keeps only the bounding rectangle of its formed region, so the callback has to
        // accept the approximation before the block is made.
        if (!callback.OnApproximateBlock(block)) {
            return false;
        }
        CFoundBarcodeBlock* converted = new CFoundBarcodeBlock(CRect16::FromRect(formed.GetBoundingRect()));
        converted->SetBarcodeText(static_cast<const CFoundBarcodeBlock&>(block).GetBarcodeText());
        result.AddBlock(converted);
        return true;
    }
    case FBK_Table:
        return ConvertTableBlock(block, formed, result, callback);
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 377);
        return false;
    }
}

// One source block can become several target blocks, one for each connected part of its hull, all
// with the same type, quality, orientation and inversion.
bool CDocumentAnalysisResultConverter::ConvertTextBlock(const CFoundTextBlock& block, const Rgn::CRegion& formed,
                                                        CDocumentAnalysisResult& result,
                                                        CDocumentAnalysisResultConverterCallback& callback) const {
    std::int16_t titleRight = block.GetTitleRightEdge();
    std::int16_t numberLeft = block.GetNumberLeftEdge();
    const bool contentsBand = block.GetTextType() == 6;
    if (contentsBand && numberLeft > titleRight) {
        // ConvertRect takes rectangles, not single edges, so each edge is carried as the inner
        // side of a rectangle that reaches from it to the region's outer side.
        const OxObj::CRect titleSide =
                ConvertRect(OxObj::CRect(regionRect.left, regionRect.top, titleRight, regionRect.bottom), *sourceStore,
                            *targetStore);
        const OxObj::CRect numberSide =
                ConvertRect(OxObj::CRect(numberLeft, regionRect.top, regionRect.right, regionRect.bottom), *sourceStore,
                            *targetStore);
        // Outward rounding moves the two edges towards each other and can close a narrow gap:
        // target coordinates 9 and 11 at factor 4 become 3 and 2. Edges that touch or cross are
        // not taken over, and the callback is asked whether to go on.
        if (titleSide.right < numberSide.left) {
            titleRight = static_cast<std::int16_t>(titleSide.right);
            numberLeft = static_cast<std::int16_t>(numberSide.left);
        } else if (!callback.OnApproximateBlock(block)) {
            return false;
        }
    }
    OxObj::CArray<Rgn::CRegion> components;
    // The hull is taken before the split so that gaps between runs of one band do not break the
    // block into pieces.
    TargetHull(formed, block.GetRegion()).SplitIntoComponents(components);
    const bool inverted = toggleInverted ? !block.IsInverted() : block.IsInverted();
    for (const Rgn::CRegion& component : components) {
        CFoundTextBlock* converted = new CFoundTextBlock(component, block.GetTextType(), inverted, block.IsVertical());
        converted->SetQuality(block.GetQuality());
        if (contentsBand) {
            converted->SetHorizontalRange(titleRight, numberLeft);
        }
        result.AddBlock(converted);
    }
    return true;
}

bool CDocumentAnalysisResultConverter::ConvertPictureBlock(const CFoundPictureBlock& block, const Rgn::CRegion& formed,
                                                           CDocumentAnalysisResult& result) const {
    OxObj::CPtr<ILARasterPicture> picture;
    if (block.GetRasterPicture() != nullptr) {
        // The raster picture is duplicated once, so the new blocks do not hold the source's
        // object; all the parts of a divided picture share that one copy. A block without a raster
        // picture passes null on.
        OxObj::CPtr<OxObj::IObject> duplicate = OxObj::DuplicateObject(block.GetRasterPicture());
        picture = dynamic_cast<ILARasterPicture*>(duplicate.Get());
        if (picture.IsNull()) {
            OX_INTERNAL_ERROR_AT("Errors", 128);
        }
    }
    OxObj::CArray<Rgn::CRegion> components;
    TargetHull(formed, block.GetRegion()).SplitIntoComponents(components);
    for (const Rgn::CRegion& component : components) {
        CFoundPictureBlock* converted = new CFoundPictureBlock(component);
        converted->SetRasterPicture(picture.Get());
        result.AddBlock(converted);
    }
    return true;
}

bool CDocumentAnalysisResultConverter::ConvertTableBlock(const CFoundBlock& block, const Rgn::CRegion& formed,
                                                         CDocumentAnalysisResult& result,
                                                         CDocumentAnalysisResultConverterCallback& callback) const {
    if (!callback.OnApproximateBlock(block)) {
        return false;
    }
    const CFoundTableBlock& table = static_cast<const CFoundTableBlock&>(block);
    // The table's new extent is what the region former and the earlier blocks left of it, which
    // may be smaller than the converted source rectangle. A border can then fall outside it, which
    // the order check below catches.
    const OxObj::CRect rect = formed.GetBoundingRect();
    auto convert = [&](const CSplitPoint* point) { return ConvertSplitPoint(point, *sourceStore, *targetStore); };
    const OxObj::CPtr<CSplitPoint> left = convert(table.GetLeftBorder());
    const OxObj::CPtr<CSplitPoint> top = convert(table.GetTopBorder());
    const OxObj::CPtr<CSplitPoint> right = convert(table.GetRightBorder());
    const OxObj::CPtr<CSplitPoint> bottom = convert(table.GetBottomBorder());
    // Separators are converted one for one and in their order, because the cells refer to them by
    // index.
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> rows;
    for (const OxObj::CPtr<CSplitPoint>& point : table.GetRowBoundaries()) {
        rows.Add(convert(point.Get()));
    }
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> columns;
    for (const OxObj::CPtr<CSplitPoint>& point : table.GetColumnBoundaries()) {
        columns.Add(convert(point.Get()));
    }
    // Rows are checked against the vertical extent and columns against the horizontal one. If
    // either fails, no table is built and the block is reported as lost, even though the callback
    // has already accepted an approximation.
    if (!AreInOrder(rect.top, rect.bottom, top.Get(), bottom.Get(), rows) ||
        !AreInOrder(rect.left, rect.right, left.Get(), right.Get(), columns)) {
        return callback.OnLostBlock(block);
    }
    CFoundTableBlock* converted = new CFoundTableBlock(CRect16::FromRect(rect));
    // Holds the table while it is being filled, so that an exception before AddBlock does not leak
    // it.
    OxObj::CPtr<CFoundBlock> owner(converted);
    converted->SetBorders(left.Get(), top.Get(), right.Get(), bottom.Get());
    converted->SetHorizontalSeparators(rows);
    converted->SetVerticalSeparators(columns);
    // Index -1 stands for the outer border on the side asked for, any other index for a converted
    // separator. With one column separator, the left cell has Left -1 and Right 0, the right cell
    // Left 0 and Right -1.
    auto pick = [](const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points, int index, CSplitPoint* border) {
        return index == -1 ? border : points[index].Get();
    };
    for (int i = 0; i < table.GetCellCount(); i++) {
        const CFoundTableCell& cell = *table.GetCell(i);
        const OxObj::CRect content = ConvertRect(cell.ContentRect.ToRect(), *sourceStore, *targetStore);
        // The cells get the very split point objects that were set above as borders and
        // separators, not copies of them, and the grid is built only after the last cell is in.
        converted->AddCellBySeparators(CRect16::FromRect(content), pick(columns, cell.Left, left.Get()),
                                       pick(rows, cell.Top, top.Get()), pick(columns, cell.Right, right.Get()),
                                       pick(rows, cell.Bottom, bottom.Get()));
    }
    converted->BuildGrid();
    result.AddBlock(converted);
    return true;
}

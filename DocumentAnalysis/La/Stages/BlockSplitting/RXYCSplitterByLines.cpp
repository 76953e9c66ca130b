/*
 * Separates horizontal from vertical text within one block, using text lines already found for
 * both directions. Both splitters first reduce the lines to one bounding rectangle per direction.
 * CRXYCSplitterByLines needs a clear white gap between the two rectangles and cuts along it.
 * CAdditionalRXYCSplitterByLines needs no such gap: it lifts out a rectangle around one direction,
 * grown to take in stray text at its ends, and leaves the rest as a block with that rectangle cut
 * out.
 */
#include "Stages/BlockSplitting/RXYCSplitterByLines.h"

#include <algorithm>
#include <vector>

#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/RXYCTools.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Export/RoundingDivisions.h"
#include "UnSup/Quality.h"

namespace {

// The comparisons are strict, so rectangles that merely touch, one ending at 100 and the other
// starting there, do not overlap.
bool Overlaps(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool InsideAnyTable(const OxObj::CArray<CRectangularArea>& tables, const CRectangularArea& rect) {
    for (const CRectangularArea& table : tables) {
        if (table.ContainsWithTolerance(rect, 0, 0)) {
            return true;
        }
    }
    return false;
}

bool MeetsAnyLine(const CImageObjectList& lines, const CRectangularArea& rect) {
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (Overlaps(line->Rect(), rect)) {
            return true;
        }
    }
    return false;
}

// Internal error source of the additional split.
const char* const additionalSourceName = "AdditionalRXYCSplitterByLines";

} // namespace

// Only lines lying completely in the block's region count, so lines reaching into a cut-out are
// ignored. Tables belong to the horizontal side: their rectangles are added whole, without the
// region test, and vertical lines inside them widen horizontalRect instead of verticalRect. Either
// output stays empty when nothing falls to it.
void GetTextRectsByDirection(CRXYCBlock& block, const CImageObjectList& horizontalLines,
                             const CImageObjectList& verticalLines, const OxObj::CArray<CRectangularArea>& tableRects,
                             CRectangularArea& horizontalRect, CRectangularArea& verticalRect) {
    horizontalRect = CRectangularArea();
    verticalRect = CRectangularArea();
    const Rgn::CRegion& region = block.GetRegion();
    for (const CImageObject* line = horizontalLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (!line->IsEmpty() && region.ContainsRect(line->Rect().ToRect())) {
            horizontalRect.Union(horizontalRect, line->Rect());
        }
    }
    for (const CImageObject* line = verticalLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (line->IsEmpty() || !region.ContainsRect(line->Rect().ToRect())) {
            continue;
        }
        CRectangularArea& target = InsideAnyTable(tableRects, line->Rect()) ? horizontalRect : verticalRect;
        target.Union(target, line->Rect());
    }
    for (const CRectangularArea& table : tableRects) {
        horizontalRect.Union(horizontalRect, table);
    }
}

// Shrinks the gap to its longest stretch free of text-like objects. Each object adds one where it
// starts and takes one off where it ends, so the running sum tells how many objects cover a
// position. For a gap of 100..200 and an object at 120..130, the free runs are 20 and 71 positions
// long, and the gap becomes 130..200.
void CRXYCSplitterByLines::NarrowGap(const CRXYCBlock& block, bool horizontal, int& start, int& end) {
    const int b = start;
    const int c = end;
    if (b + 1 >= c) {
        return;
    }
    std::vector<int> counters(c - b + 1, 0);
    if (static_cast<int>(counters.size()) != c - b + 1) {
        OX_INTERNAL_ERROR_AT("RXYCSplitterByLines", 129);
        return;
    }
    const auto add = [&](const CImageObject* object) {
        if (!IsTextLikeObject(*object)) {
            return;
        }
        const int s = horizontal ? object->top : object->left;
        const int e = horizontal ? object->bottom : object->right;
        if (s < c && e > b) {
            // Both ends are clamped to the gap, so objects that stick out of it still index within
            // the array.
            counters[std::max(s - b, 0)] += 1;
            counters[std::min(c - b, e - b)] -= 1;
        }
    };
    for (const CImageObject* object : block.HorizontalObjects()) {
        add(object);
    }
    for (const CImageObject* object : block.VerticalObjects()) {
        add(object);
    }
    int bestStart = -1;
    int bestLength = 0;
    int running = 0;
    int runStart = -1;
    // The last slot counts as free, since each object has been taken off by then. A gap covered
    // from end to end therefore shrinks to start and end both at c, with no thickness.
    for (int i = 0; i <= c - b; i++) {
        running += counters[i];
        if (running == 0) {
            if (runStart < 0) {
                runStart = i;
            }
            // The strict comparison keeps the first of several equally long runs.
            if (i - runStart + 1 > bestLength) {
                bestLength = i - runStart + 1;
                bestStart = runStart;
            }
        } else {
            runStart = -1;
        }
    }
    if (bestLength == 0) {
        return;
    }
    if (bestStart < 0 || bestStart + bestLength - 1 > c - b) {
        OX_INTERNAL_ERROR_AT("RXYCSplitterByLines", 192);
        return;
    }
    start = b + bestStart;
    end = b + bestStart + bestLength - 1;
}

bool CRXYCSplitterByLines::Split(CRXYCSplitResult& result) {
    CRXYCBlock& block = params.block;
    CRectangularArea h;
    CRectangularArea v;
    GetTextRectsByDirection(block, params.horizontalLines, params.verticalLines, params.tableRects, h, v);
    // Without text in both directions there is nothing to separate.
    if (h.IsEmpty() || v.IsEmpty()) {
        return false;
    }
    bool horizontal = true;
    int start = 0;
    int end = 0;
    // The rectangles must be at least one pixel apart. Separation from top to bottom is tried
    // first, so rectangles lying diagonally to each other are divided by a horizontal cut.
    if (h.bottom < v.top) {
        start = h.bottom;
        end = v.top;
    } else if (v.bottom < h.top) {
        start = v.bottom;
        end = h.top;
    } else if (h.right < v.left) {
        horizontal = false;
        start = h.right;
        end = v.left;
    } else if (v.right < h.left) {
        horizontal = false;
        start = v.right;
        end = h.left;
    } else {
        return false;
    }
    NarrowGap(block, horizontal, start, end);
    const CRectangularArea gap = horizontal ? CRectangularArea(block.left, start, block.right, end)
                                            : CRectangularArea(start, block.top, end, block.bottom);
    const int h2 = block.MedianObjectHeight();
    const int thickness = horizontal ? gap.Height() : gap.Width();
    // A gap thinner than the median object height is taken as ordinary spacing and not cut.
    if (thickness < h2) {
        return false;
    }
    // Two margins leave about half a median height of the gap between them: a thickness of 40 and
    // a height of 20 give a margin of 15, with 10 left over.
    const int margin = (thickness - h2 / 2) / 2;
    if (RectOverlapsTextObject(gap, block, horizontal ? 0 : margin, horizontal ? margin : 0)) {
        return false;
    }
    OxObj::CPtr<CSplitPoint> point(new CSplitPoint(horizontal, gap, WhiteSeparatorBit));
    result.SplitPoints.Add(point);
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
    points.Add(point);
    CutBlockAtSplitPoints(block, horizontal, OxObj::CArray<CRectangularArea>(), points, result.NewBlocks);
    DistributeObjects(block, result);
    return !result.NewBlocks.IsEmpty();
}

// Widens the candidate to text at the ends of its lines that the given lines missed. Lines are
// rebuilt from copies together with the loose objects nearby, and the candidate takes in the
// rebuilt lines that still belong to its direction. It comes back unchanged when no loose object
// sticks out of it.
CRectangularArea CAdditionalRXYCSplitterByLines::GrowToLines(const CRectangularArea& candidate, bool horizontal) {
    CExtractedImageObjects& objects = params.objects;
    const CRXYCBlock& block = params.block;
    const CImageObjectList& own = horizontal ? params.horizontalLines : params.verticalLines;
    const CImageObjectList& other = horizontal ? params.verticalLines : params.horizontalLines;
    int f = horizontal ? objects.TypicalLetterHeight() : objects.TypicalVerticalLetterHeight();
    // Without a typical letter height, the size of 9 point text at the page's resolution stands
    // in, which is 25 pixels at 200 dpi.
    if (f == -1) {
        f = PointsToPixels(9, objects.ExtractionResolution());
    }
    // The search reaches two letter heights beyond both ends along the lines, then is clipped to
    // the block. With f at 20, a left edge of 100 moves to 60.
    CRectangularArea search = candidate;
    if (horizontal) {
        search.left = static_cast<std::int16_t>(search.left - 2 * f);
        search.right = static_cast<std::int16_t>(std::max<int>(search.right + 2 * f, search.left));
    } else {
        search.top = static_cast<std::int16_t>(search.top - 2 * f);
        search.bottom = static_cast<std::int16_t>(std::max<int>(search.bottom + 2 * f, search.top));
    }
    search = CRectangularArea::IntersectionOf(search, block.Rect());
    OxObj::CArray<CImageObject*> found;
    if (horizontal) {
        // Each direction has its own objects map, built on first use, and it has to exist before
        // the search.
        if (!objects.IsObjectsMapBuilt()) {
            objects.BuildObjectsMap();
        }
        objects.FindObjectsInRect(search, found);
    } else {
        if (!objects.IsSecondObjectsMapBuilt()) {
            objects.BuildSecondObjectsMap();
        }
        objects.FindObjectsInRectSecond(search, found);
    }
    OxObj::CArray<CImageObject*> barriers;
    OxObj::CArray<CImageObject*> loose;
    for (CImageObject* object : found) {
        const int kind = object->Kind();
        if (kind == IOK_BlackSeparator || kind == IOK_DottedSeparator) {
            // Separators across the lines keep the lines from growing over them.
            if (object->IsVertical() == horizontal) {
                barriers.Add(object);
            }
        } else if ((kind == IOK_XText || kind == IOK_Simple) && !MeetsAnyLine(params.horizontalLines, object->Rect()) &&
                   !MeetsAnyLine(params.verticalLines, object->Rect())) {
            // Only text that meets no known line of either direction is loose; the rest is already
            // accounted for.
            loose.Add(object);
        }
    }
    bool outside = false;
    for (const CImageObject* object : loose) {
        outside = outside || !candidate.ContainsWithTolerance(object->Rect(), 0, 0);
    }
    if (!outside) {
        return candidate;
    }
    CImageObjectList lines;
    for (const CImageObject* line = own.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (candidate.ContainsWithTolerance(line->Rect(), 0, 0)) {
            // The builder works on clones, so the caller's lines stay as they are. The clones
            // belong to this method and are deleted before it returns.
            lines.AddLast(line->Clone(false));
        }
    }
    {
        CLineBuilder builder(objects.ExtractionResolution(), lines, loose, barriers, horizontal);
        builder.SetGapFactor(OxObj::rational(2));
        builder.SetShiftFactor(OxObj::rational(3));
        builder.SetWeakText(true);
        builder.Build();
    }
    CRectangularArea grown = candidate;
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        // A rebuilt line counts only if it touches the candidate and a known line of its own
        // direction. One that meets a line of the other direction is dropped, as it would pull
        // foreign text into the rectangle.
        if (Overlaps(line->Rect(), candidate) && MeetsAnyLine(own, line->Rect()) &&
            !MeetsAnyLine(other, line->Rect())) {
            grown.Union(grown, line->Rect());
        }
    }
    lines.DeleteAll();
    return grown;
}

bool CAdditionalRXYCSplitterByLines::Split(CRXYCSplitResult& result) {
    CRXYCBlock& block = params.block;
    result.NewBlocks.Empty();
    result.SplitPoints.Empty();
    CRectangularArea h;
    CRectangularArea v;
    GetTextRectsByDirection(block, params.horizontalLines, params.verticalLines, params.tableRects, h, v);
    const int a = params.objects.TypicalLetterHeight();
    // With a typical letter height of 20, each rectangle needs an area of at least 2400 pixels. If
    // the height is unknown this test is skipped, and empty rectangles are rejected among the
    // candidates below.
    if (a > 0 && std::min(h.Area(), v.Area()) < 6 * a * a) {
        // Line rects too small, no splitting performed.
        return false;
    }
    OxObj::CArray<CRectangularArea> fromH;
    // Horizontal text offers candidates only if the vertical text sticks out beyond its left or
    // right side. When it touches neither the top nor the bottom of the block, it is stretched to
    // each in turn: in a block of height 1000, text at y 300..500 gives 0..500 and 300..1000.
    if (!(v.left >= h.left && v.right <= h.right)) {
        if (h.top >= block.top + 1 && h.bottom <= block.bottom - 1) {
            fromH.Add(CRectangularArea(h.left, block.top, h.right, h.bottom));
            fromH.Add(CRectangularArea(h.left, h.top, h.right, block.bottom));
        } else {
            fromH.Add(h);
        }
    }
    OxObj::CArray<CRectangularArea> fromV;
    // The same with the axes exchanged: vertical text is stretched to the left or the right edge
    // of the block.
    if (!(h.top >= v.top && h.bottom <= v.bottom)) {
        if (v.left >= block.left + 1 && v.right <= block.right - 1) {
            fromV.Add(CRectangularArea(block.left, v.top, v.right, v.bottom));
            fromV.Add(CRectangularArea(v.left, v.top, block.right, v.bottom));
        } else {
            fromV.Add(v);
        }
    }
    bool chosen = false;
    bool horizontal = true;
    CRectangularArea rect;
    // The first candidate free of lines of the other direction wins, so order matters: horizontal
    // before vertical, and the stretch to the top before that to the bottom.
    for (const CRectangularArea& candidate : fromH) {
        if (!candidate.IsEmpty() && !MeetsAnyLine(params.verticalLines, candidate)) {
            rect = candidate;
            chosen = true;
            break;
        }
    }
    if (!chosen) {
        for (const CRectangularArea& candidate : fromV) {
            if (!candidate.IsEmpty() && !MeetsAnyLine(params.horizontalLines, candidate)) {
                rect = candidate;
                chosen = true;
                horizontal = false;
                break;
            }
        }
    }
    if (!chosen) {
        return false;
    }
    rect = GrowToLines(rect, horizontal);
    // One pixel of border is added on each side, and the clipping that follows keeps it inside the
    // block.
    const int left = rect.left - 1;
    const int top = rect.top - 1;
    rect = CRectangularArea(left, top, std::max(rect.right + 1, left), std::max(rect.bottom + 1, top));
    rect = CRectangularArea::IntersectionOf(rect, block.Rect());
    if (!result.NewBlocks.IsEmpty() || !result.SplitPoints.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(additionalSourceName, 277);
        return false;
    }
    result.NewBlocks.Add(new CRXYCBlock(block.Page(), rect));
    // The second block keeps the parent's full rectangle and differs from it only by the cut-out.
    // The cut-out is set before the objects are distributed, so that the two blocks do not claim
    // the same area.
    auto* rest = new CRXYCBlock(block.Page(), block.Rect());
    OxObj::CArray<CRectangularArea> cutouts;
    cutouts.Add(rect);
    rest->SetCutouts(cutouts);
    result.NewBlocks.Add(rest);
    DistributeObjects(block, result);
    return true;
}

/*
 * Rates blocks by the text they hold, drops the weak ones from a coverage, and separately trims a
 * rectangle to its text. GetGarbageQuality derives pixel limits from the block's rectangle,
 * gathers evidence from its horizontal objects and combines it into one quality. RemovePass rates
 * the blocks it does not skip and keeps the ratings in a map shared by the passes of one removal;
 * both public removals wrap it. RemoveGarbageRXYCBlocks uses neither coverage nor ratings: it
 * projects text objects onto both axes, cuts thin edges, then grows back until nothing more joins.
 */
#include "Stages/ResultCreation/GarbageRXYCBlocksRemover.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "Stages/CJK/CJKLineBuilder.h"
#include "Core/Objects/LineImageObject.h"
#include "UnSup/ProfileFunctions.h"
#include "Page/Interpretation/WordQualities.h"

namespace {

const int halfLevel = 512;
const int quarterLevel = 256;
// A weak object counts when larger than this many square points.
const int weakObjectMinSquarePoints = 12;
// Text counts fully from this many objects on.
const int fullTextCount = 16;

// The limits of one block's rating, in pixels.
struct CGarbageLimits {
    int areaLow;
    int areaHigh;
    int heightLow;
    int heightHigh;
    int innerMargin;
};

// With p = 4 and a block of 200 by 50, the area range is 96 to 1600 and the height range 16 to 32.
// For a block only 10 high, heightHigh would be 9, so the floor of 4 * p + 1 makes it 17, still
// above heightLow.
CGarbageLimits LimitsFor(const CRectangularArea& rect, int resolution) {
    const int p = PointsToPixels(1, resolution);
    const int area = rect.Width() * rect.Height();
    CGarbageLimits limits;
    limits.areaLow = std::min(area / 24, 6 * p * p);
    limits.areaHigh = std::min(100 * p * p, area / 2);
    limits.heightLow = 4 * p;
    limits.heightHigh = std::max(std::min(8 * p, rect.Height() - 1), 4 * p + 1);
    limits.innerMargin = 2 * p;
    if (limits.areaLow > limits.areaHigh || limits.heightLow > limits.heightHigh) {
        OX_INTERNAL_ERROR_AT("Quality", 512);
    }
    return limits;
}


// An object that sticks out of the block counts only when it reaches into the
// block's rectangle shrunk by the inner margin.
bool CountsForBlock(const CImageObject& object, const CRectangularArea& block, int margin) {
    const bool inside = object.left >= block.left && object.top >= block.top && object.right <= block.right &&
                        object.bottom <= block.bottom;
    if (inside) {
        return true;
    }
    // The comparisons are strict: with block.left 100 and margin 8, an object reaching in from the
    // left counts from right = 109 on.
    return object.right > block.left + margin && object.left < block.right - margin &&
           object.bottom > block.top + margin && object.top < block.bottom - margin;
}

// Scan specks no larger than this many points either way are no text of their own.
const int speckMostPoints = 2;

// The rectangle the block's objects that count for it span, specks left out: a lone
// page number in the foot margin is rated against its own extent, not against the
// width of the page that a few specks of scan noise in its band give the block. The
// block's own rectangle where nothing but specks counts.
CRectangularArea ExtentWithoutSpecks(const CRXYCBlock& block, const Rgn::CRegion& region, int margin, int resolution) {
    const int speck = speckMostPoints * PointsToPixels(1, resolution);
    CRectangularArea extent;
    bool any = false;
    for (const CImageObject* object : block.HorizontalObjects()) {
        if (object->MaxSide() <= speck || !region.ContainsRect(object->ToRect()) ||
            !CountsForBlock(*object, block.Rect(), margin)) {
            continue;
        }
        // Clipped to the block, so an object that sticks out cannot stretch the extent beyond the
        // block's own rectangle.
        const CRectangularArea inside = CRectangularArea::IntersectionOf(*object, block.Rect());
        if (!any) {
            extent = inside;
            any = true;
        } else {
            extent.Union(extent, inside);
        }
    }
    return any && !extent.IsEmpty() ? extent : block.Rect();
}

bool LiesInside(const CRectangularArea& object, const CRectangularArea& rect) {
    return object.left >= rect.left && object.top >= rect.top && object.right <= rect.right &&
           object.bottom <= rect.bottom;
}

// The profiles of the text objects of the lists inside rect: per column the text
// height, per row the text width, each object weighted by its text quality.
void ProjectTextObjects(const CRectangularArea& rect, const CImageObjectList& list, OxObj::CArray<int>& columns,
                        OxObj::CArray<int>& rows) {
    for (const CImageObject* object = list.First(); object != nullptr; object = list.Next(object)) {
        if (!LiesInside(*object, rect) || object->Kind() == IOK_NonRectangularSimple) {
            continue;
        }
        const CQuality quality = GetTextQuality(*object);
        const int height = CQuality::Interpolate(0, object->Height(), quality);
        const int width = CQuality::Interpolate(0, object->Width(), quality);
        // Each object is entered as a step up at its first column and a step down just past its
        // last, which the caller sums up later. An object over columns 3 to 6 with weighted height
        // 10 adds 10 at 3 and takes 10 off at 7. One that ends at rect.right writes at index
        // Width(), hence the arrays' extra entry.
        columns[object->left - rect.left] += height;
        columns[object->right - rect.left] -= height;
        rows[object->top - rect.top] += width;
        rows[object->bottom - rect.top] -= width;
    }
}

// The extension of start over the objects of a list that belong to it.
CRectangularArea ExtendOver(const CRectangularArea& start, const Rgn::CRegion& region, const CImageObjectList& list,
                            int size) {
    const CQuality half = CQuality::Level(halfLevel);
    const CQuality quarter = CQuality::Level(quarterLevel);
    // Objects are tested against start, not against the growing result, so list order does not
    // decide which ones join; chains of neighbours are picked up by the caller's repeated calls.
    CRectangularArea result = start;
    for (const CImageObject* object = list.First(); object != nullptr; object = list.Next(object)) {
        if (LiesInside(*object, result) || !region.ContainsRect(object->ToRect())) {
            continue;
        }
        const int width = object->Width();
        const int height = object->Height();
        bool unite = false;
        if (object->Kind() == IOK_NonRectangularSimple) {
            // More than nine tenths of the object has to overlap start: with an area of 100, an
            // overlap of 90 is not enough.
            unite = 10 * CRectangularArea::IntersectionOf(*object, start).Area() > 9 * object->Area();
        } else {
            if (GetBit15Quality(*object) >= half) {
                // The sideways gap must be smaller than both the object's width and size: 12 wide
                // with size 20 bridges at most 11 pixels. The object must also lie strictly
                // between start's top and bottom, so this test adds width but no height.
                const int reach = std::min(width, size);
                unite = object->left - reach < start.right && start.left < object->right + reach &&
                        object->top > start.top && object->bottom < start.bottom;
            }
            if (!unite && GetTextQuality(*object) > quarter) {
                // The sideways tolerance is held down by the thinner side, so a long rule gets
                // little reach: 30 by 10 with size 20 gives 20, while 100 by 2 gives 4. The
                // vertical one is zero or negative, here -3 and 0.
                const int dx = std::min(2 * size, std::min(2 * std::min(width, height), std::max(width, height)));
                const int dy = -(std::min(height, size) / 3);
                unite = start.IntersectsWithTolerance(*object, dx, dy);
            }
        }
        if (unite) {
            result.Union(result, *object);
        }
    }
    return result;
}

} // namespace

namespace {

// What the CJK line builder keeps over the block's objects of both directions: the
// members of its lines and the rectangles of its vertical lines (whose members are
// the block's vertical objects; a horizontal object inside one of them belongs to
// it). The builder steps around the rules of the page's extracted objects itself,
// and settles which direction a cluster of crossing lines reads in itself too, so
// the direction flag has nothing to hand on to.
struct CCJKLineObjects {
    std::unordered_set<const CImageObject*> members;
    std::vector<CRectangularArea> verticalLines;

    bool Holds(const CImageObject& object) const {
        if (members.count(&object) > 0) {
            return true;
        }
        return std::any_of(verticalLines.begin(), verticalLines.end(), [&object](const CRectangularArea& line) {
            return line.ContainsWithTolerance(object, 0, 0);
        });
    }
};

CCJKLineObjects CJKLineObjectsOf(CRXYCBlock& block) {
    CCJKLineObjects kept;
    CRXYCPage* page = block.Page();
    // Without a page, its store or extracted objects the builder has nothing to read, and the
    // empty answer makes Holds false for every object.
    if (page == nullptr || page->Store() == nullptr || page->Store()->ExtractedObjects.IsNull()) {
        return kept;
    }
    // The builder is handed GetRegion below, so the region has to be brought up to date first.
    block.UpdateRegion();
    CImageObjectList horizontal;
    CImageObjectList vertical;
    CCJKLineBuilder builder(page->Store()->GetExtractedObjects(), block.HorizontalObjects(), block.VerticalObjects(),
                            block.GetRegion(), horizontal, vertical);
    builder.BuildLines();
    for (CImageObjectList* lines : {&horizontal, &vertical}) {
        for (CImageObject* line = lines->First(); line != nullptr; line = CImageObjectList::Next(line)) {
            if (lines == &vertical) {
                // Copied as a plain rectangle because the line lists are local and end with this
                // function.
                kept.verticalLines.push_back(*line);
            }
            if (line->Kind() == IOK_Line) {
                for (CImageObject* word : static_cast<CLineImageObject*>(line)->Words) {
                    kept.members.insert(word);
                }
            }
        }
    }
    return kept;
}

} // namespace

CGarbageRXYCBlocksRemover::CGarbageRXYCBlocksRemover(CRXYCCoverage& coverage, int resolution, bool cjk, bool direction)
    : coverage(coverage), resolution(resolution), cjk(cjk), direction(direction) {}

CQuality CGarbageRXYCBlocksRemover::GetGarbageQuality(CRXYCBlock& block, int resolution, const Rgn::CRegion& region,
                                                      bool cjk, bool /*direction*/, bool specksAside) {
    const CCJKLineObjects cjkLines = cjk ? CJKLineObjectsOf(block) : CCJKLineObjects();
    // The inner margin depends on the resolution alone, so it can be taken before the extent is
    // known. Only the limits change with specksAside; which objects count is still decided against
    // the block's own rectangle.
    const int margin = LimitsFor(block.Rect(), resolution).innerMargin;
    const CGarbageLimits limits =
            LimitsFor(specksAside ? ExtentWithoutSpecks(block, region, margin, resolution) : block.Rect(), resolution);
    const int p = PointsToPixels(1, resolution);
    const CQualityRange<int> heightRange(limits.heightLow, limits.heightHigh);
    const CQuality half = CQuality::Level(halfLevel);
    const CQuality quarter = CQuality::Level(quarterLevel);
    CQuality heights = CQuality::Minimum;
    int coveredArea = 0;
    int textCount = 0;
    for (const CImageObject* object : block.HorizontalObjects()) {
        if (!region.ContainsRect(object->ToRect()) || !CountsForBlock(*object, block.Rect(), limits.innerMargin)) {
            continue;
        }
        const CQuality textQuality = GetTextQuality(*object);
        const int area = object->Area();
        // The object's whole area is added, including any part that sticks out of the block.
        if (textQuality >= half || (cjk && cjkLines.Holds(*object))) {
            coveredArea += area;
            heights = CQuality::CombineIndependent(heights, heightRange.RisingQuality(object->Height()));
            textCount++;
        } else if (textQuality >= quarter && area > weakObjectMinSquarePoints * p * p) {
            // With p = 4 a weak object needs an area above 192; one of 200 adds 50 to the covered
            // area and half its height quality, yet counts as a whole object in textCount.
            coveredArea += area / 4;
            heights = CQuality::CombineIndependent(
                    heights, CQuality::Product(half, heightRange.GetRisingQuality(object->Height())));
            textCount++;
        }
    }
    // Tests the block's own height, not the extent without specks; area and count can still raise
    // the rating of such a low block.
    if (block.Height() <= limits.heightLow) {
        heights = CQuality::Minimum;
    }
    const CQuality areaQuality = CQualityRange<int>(limits.areaLow, limits.areaHigh).RisingQuality(coveredArea);
    const CQuality countQuality = CQualityRange<int>(1, fullTextCount).RisingQuality(textCount);
    return CQuality::CombineIndependent(heights, CQuality::CombineIndependent(countQuality, areaQuality));
}

int CGarbageRXYCBlocksRemover::RemovePass(CQuality& penalty, const Rgn::CRegion& region, CQuality threshold,
                                          OxObj::CArray<CRXYCBlock*>& removed, bool skipContained, CRatings& ratings) {
    const CQuality quarter = CQuality::Level(quarterLevel);
    int count = 0;
    // Runs downwards so that taking out block i leaves the indexes still to be visited valid.
    for (int i = coverage.GetBlockCount() - 1; i >= 0; i--) {
        CRXYCBlock* block = coverage.GetBlock(i);
        if (skipContained) {
            // The extra pixel on each side means that a block flush with the region's edge is
            // rated, not skipped.
            const OxObj::CRect widened(block->left - 1, block->top - 1, block->right + 1, block->bottom + 1);
            if (region.ContainsRect(widened)) {
                continue;
            }
        }
        auto rated = ratings.find(block);
        if (rated == ratings.end()) {
            rated = ratings.emplace(block, GetGarbageQuality(*block, resolution, region, cjk, direction, specksAside))
                            .first;
        }
        const CQuality quality = rated->second;
        if (quality <= threshold) {
            removed.Add(block);
            coverage.RemoveBlock(i);
            // A block removed at half quality multiplies the penalty by 1 - 1/8 = 7/8, and a
            // second one brings it to 49/64.
            penalty = CQuality::Product(penalty, CQuality::Maximum - CQuality::Product(quarter, quality));
            count++;
        }
    }
    return count;
}

CQuality CGarbageRXYCBlocksRemover::RemoveGarbageBlocks(CQuality& out, const Rgn::CRegion& region, CQuality threshold,
                                                        OxObj::CArray<CRXYCBlock*>& removed) {
    CQuality penalty = CQuality::Maximum;
    CRatings ratings;
    // The pass does all the work, hence the empty body. Each further pass needs a removal in the
    // one before, so the loop ends when the blocks run out at the latest.
    while (RemovePass(penalty, region, threshold, removed, true, ratings) > 0) {
    }
    out = penalty;
    return penalty;
}

CQuality CGarbageRXYCBlocksRemover::RemoveGarbageBlocksOnce(CQuality& out, const Rgn::CRegion& region,
                                                            CQuality threshold, OxObj::CArray<CRXYCBlock*>& removed) {
    CQuality penalty = CQuality::Maximum;
    CRatings ratings;
    RemovePass(penalty, region, threshold, removed, false, ratings);
    out = penalty;
    return penalty;
}

// Both profiles are taken over the untrimmed rectangle, so cutting columns does not change which
// rows survive. Regrowth may carry the result past the original rectangle, but only over objects
// that the region contains.
void CGarbageRXYCBlocksRemover::RemoveGarbageRXYCBlocks(CRectangularArea& rect, const Rgn::CRegion& region,
                                                        const CImageObjectList& firstList,
                                                        const CImageObjectList& thirdList, int size, int xFactor,
                                                        int yFactor) {
    if (xFactor < 0 || yFactor < 0) {
        OX_INTERNAL_ERROR_AT("GarbageRXYCBlocksRemover", 338);
    }
    if (xFactor == 0 && yFactor == 0) {
        OX_INTERNAL_ERROR_AT("GarbageRXYCBlocksRemover", 339);
    }
    if (rect.IsEmpty()) {
        return;
    }
    const int width = rect.Width();
    const int height = rect.Height();
    OxObj::CArray<int> columns;
    OxObj::CArray<int> rows;
    columns.InsertAt(0, width + 1, 0);
    rows.InsertAt(0, height + 1, 0);
    ProjectTextObjects(rect, firstList, columns, rows);
    ProjectTextObjects(rect, thirdList, columns, rows);
    AccumulateSums(columns.Ptr(), 0, width);
    AccumulateSums(rows.Ptr(), 0, height);
    // With size 20 least is 10, so a factor of 2 asks for a weighted text height of 20 in an edge
    // column. Thin columns between two kept ones stay, since only the ends are cut.
    const int least = CQuality::Interpolate(0, size, CQuality::Level(halfLevel));
    CRectangularArea trimmed = rect;
    if (xFactor > 0) {
        const int bound = xFactor * least;
        trimmed.left = static_cast<std::int16_t>(rect.left + SkipWhileLess(columns.Ptr(), 0, width, bound));
        // The backward search gives the index of the last kept column and right edges are
        // exclusive, hence the 1: column 41 from rect.left 100 gives a right edge of 142.
        trimmed.right = static_cast<std::int16_t>(rect.left + 1 + SkipBackWhileLess(columns.Ptr(), 0, width, bound));
    }
    if (yFactor > 0) {
        const int bound = yFactor * least;
        trimmed.top = static_cast<std::int16_t>(rect.top + SkipWhileLess(rows.Ptr(), 0, height, bound));
        trimmed.bottom = static_cast<std::int16_t>(rect.top + 1 + SkipBackWhileLess(rows.Ptr(), 0, height, bound));
    }
    // Grow back over the objects that belong to the trimmed rectangle.
    for (;;) {
        CRectangularArea grown = trimmed;
        // Both lists are tested against the same trimmed rectangle, so neither has precedence; an
        // object picked up here can bring in its neighbours in the next round. The rectangle only
        // grows, over a fixed set of objects, so the loop ends.
        grown.Union(grown, ExtendOver(trimmed, region, firstList, size));
        grown.Union(grown, ExtendOver(trimmed, region, thirdList, size));
        if (grown == trimmed) {
            break;
        }
        trimmed = grown;
    }
    rect = trimmed;
}

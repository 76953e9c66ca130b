// Side columns of a compound page: a narrow single-column strip at the left or right
// edge of the page, beside the main text, read apart from it. The gaps between the
// columns of the page are found first; the outermost gaps delimit the strips.

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Models/SingleColumn/SingleColumnDocumentModel.h"
#include "Models/SpecialPages/CompoundPageDocumentModelGenerator.h"
#include "OxObj/Exception.h"

namespace {

const char* const sourceName = "CompoundPageSideColumns";

using CPageArea = CCompoundPageDocumentModelGenerator::CPageArea;
using CBounds = std::vector<std::pair<int, int>>;

// Keeps the part of the region between left and right over the full height of rect. When left is
// not below right the result is an empty region, which callers test with IsEmpty.
Rgn::CRegion Strip(const Rgn::CRegion& region, const CRectangularArea& rect, int left, int right) {
    Rgn::CRegion strip;
    if (left < right) {
        Rgn::Intersect(strip, region, Rgn::CRegion(OxObj::CRect(left, rect.top, right, rect.bottom)));
    }
    return strip;
}

// The region need not be a rectangle, so overlapping its bounding box is not enough: the part of
// the object that lies in rect must also touch the region itself.
bool MeetsInside(const CImageObject& object, const CRectangularArea& rect, const Rgn::CRegion& region) {
    return object.Rect().Intersects(rect) &&
           region.IntersectsRect(CRectangularArea::IntersectionOf(object.Rect(), rect).ToRect());
}

// The distance quality of a gap against four times the size.
CQuality GapQuality(int gap, int size) {
    if (gap <= 0) {
        return CQuality::Minimum;
    }
    // With size 10 a gap of 30 rates 30/40, and a gap of 40 or more rates the maximum.
    return gap < 4 * size ? CQuality::FromRatio(gap, 4 * size) : CQuality(CQuality::Maximum);
}

void MultiplyAll(std::vector<CPageArea*>& states, CQuality quality) {
    for (CPageArea* state : states) {
        state->MultiplySplitQuality(quality);
    }
}

} // namespace

// Projects everything printed onto the x axis and returns the uncovered stretches as half-open
// pairs in page coordinates, ordered from left to right. SplitOffSideColumns relies on that order
// when it takes the first and last entries as the outermost gaps. Stretches touching either edge
// of rect are not reported.
CBounds CCompoundPageDocumentModelGenerator::FindColumnBounds(CRXYCCoverage& coverage, const Rgn::CRegion& region,
                                                              const CRectangularArea& rect, int h) {
    CBounds bounds;
    const int width = rect.Width();
    if (width <= 0) {
        return bounds;
    }
    // The extra entry takes the decrement of a span that ends exactly at the right edge of rect.
    std::vector<int> counts(static_cast<size_t>(width) + 1, 0);
    const auto cover = [&](int left, int right) {
        // Clipping to rect keeps both indexes into counts within range.
        left = std::max<int>(left, rect.left);
        right = std::min<int>(right, rect.right);
        if (left < right) {
            // Only the two ends of a span are marked, and the running sum below restores the
            // coverage. With rect.left at 100, a span from 110 to 130 adds 1 at index 10 and takes
            // it off at index 30, so x from 110 to 129 counts as covered.
            counts[left - rect.left]++;
            counts[right - rect.left]--;
        }
    };
    for (int i = 0; i < coverage.GetBlockCount(); i++) {
        CRXYCBlock* block = coverage.GetBlock(i);
        // A block is selected by its own rectangle but covers only the extent of its objects, so
        // white space inside the block can still become part of a gap.
        if (block->Rect().Intersects(rect) && region.IntersectsRect(block->Rect().ToRect()) &&
            !block->ObjectsRect().IsEmpty()) {
            cover(block->ObjectsRect().left, block->ObjectsRect().right);
        }
    }
    CExtractedImageObjects& objects = Context().GetObjects();
    CImageObjectList* lists[] = {&objects.BlackSeparators(), &objects.DottedSeparators(),
                                 &objects.GradientSeparators()};
    for (CImageObjectList* list : lists) {
        for (CImageObject* rule = list->First(); rule; rule = rule->Next()) {
            // A rule that is not vertical closes the gap it runs across. Vertical rules are left
            // out here because they may stand inside a gap; they are used later as evidence for a
            // narrow one.
            if (!rule->IsVertical() && MeetsInside(*rule, rect, region)) {
                cover(rule->left, rule->right);
            }
        }
    }
    int running = 0;
    int start = -1;
    for (int x = rect.left; x < rect.right; x++) {
        running += counts[x - rect.left];
        if (running == 0 && start < 0) {
            start = x;
        }
        if (running != 0 && start >= 0) {
            // A stretch that starts at the left edge is a margin, not a gap between columns.
            if (start > rect.left) {
                bounds.emplace_back(start, x);
            }
            start = -1;
        }
    }
    // A gap running to the right edge is a margin and is left out.

    const auto hasVerticalRule = [&](int left, int right) {
        const CRectangularArea gap(left, rect.top, right, rect.bottom);
        for (CImageObjectList* list : lists) {
            for (CImageObject* rule = list->First(); rule; rule = rule->Next()) {
                // Only vertical rules that reach into the gap within the region can support it.
                if (!rule->IsVertical() || !MeetsInside(*rule, gap, region)) {
                    continue;
                }
                bool crossed = false;
                for (CImageObject* other = list->First(); other && !crossed; other = other->Next()) {
                    // A vertical rule touched by a non-vertical one from the same list does not
                    // count as a column divider, and the search goes on with the next rule.
                    crossed = !other->IsVertical() && other->Rect().Intersects(rule->Rect());
                }
                if (!crossed) {
                    return true;
                }
            }
        }
        return false;
    };
    CBounds kept;
    for (const auto& gap : bounds) {
        const int size = gap.second - gap.first;
        // Gaps are judged against h in integer arithmetic. With h at 30, a gap below 20 is
        // dropped, one from 20 to 39 is kept only if an uncrossed vertical rule stands in it, and
        // one of 40 or more is kept as it is.
        if (3 * size < 2 * h) {
            continue;
        }
        if (3 * size < 4 * h && !hasVerticalRule(gap.first, gap.second)) {
            continue;
        }
        kept.push_back(gap);
    }
    return kept;
}

// Tries the strip as a finished body beside a rest that is partitioned further. On success the
// states made by the partition are appended to produced, with their quality not yet scaled by the
// gap. On failure those states and the new children are deleted, so the caller can try another
// form on the same area.
bool CCompoundPageDocumentModelGenerator::TrySideSplitForm(CPageArea& area, bool left, const Rgn::CRegion& strip,
                                                           const Rgn::CRegion& rest, CDocumentModelInstance* column,
                                                           std::vector<CPageArea*>& produced) {
    auto* side = new CPageArea(strip, AK_Body);
    side->SetInstance(column);
    auto* remaining = new CPageArea(rest);
    // Children are added from left to right, whichever side the strip is on.
    if (left) {
        area.AddLast(side);
        area.AddLast(remaining);
    } else {
        area.AddLast(remaining);
        area.AddLast(side);
    }
    std::vector<CPageArea*> own;
    // A partition that succeeds but leaves the rest without children is treated as a failure too.
    bool success = PartitionArea(*remaining, area, own) && remaining->HasChildren();
    if (success) {
        // The cast holds because column comes from searchStrip, which lets only single-column
        // instances through.
        const CTextColumnDocumentModelObject& text = static_cast<CSingleColumnDocumentModelInstance*>(column)->Column();
        for (CPageArea* child = remaining->First(); child && success; child = child->Next()) {
            const OxObj::CRect rect = child->Region().GetBoundingRect();
            // Each part of the rest must share some height with the side text, and touching edges
            // are not enough. For text from 100 to 500, a part from 500 to 700 fails because 500 <
            // 500 is false.
            success = text.top < rect.bottom && rect.top < text.bottom;
        }
    }
    if (!success) {
        // These states have not been handed to the caller yet, so they must be freed here.
        for (CPageArea* state : own) {
            delete state;
        }
        area.DeleteChildren();
        return false;
    }
    FinishArea(*remaining);
    produced.insert(produced.end(), own.begin(), own.end());
    return true;
}

// Tries the strip beside a rest that is read as one body of one or more columns. The area is
// changed only after the nested search and the compatibility check have passed, so a failure needs
// no clean-up.
bool CCompoundPageDocumentModelGenerator::TrySideBodyForm(CPageArea& area, bool left, const Rgn::CRegion& strip,
                                                          const Rgn::CRegion& rest, CDocumentModelInstance* column) {
    CDocumentModelInstancePtr body =
            RunNestedSearch(rest, false, (SingleColumn | MultyColumn) & Context().AllowedModels, CQuality::Level(512));
    if (body.IsNull() || !AreColumnsCompatible(*column, *body)) {
        return false;
    }
    auto* side = new CPageArea(strip, AK_Body);
    side->SetInstance(column);
    auto* remaining = new CPageArea(rest, AK_Body);
    remaining->SetInstance(body.Get());
    if (left) {
        area.AddLast(side);
        area.AddLast(remaining);
    } else {
        area.AddLast(remaining);
        area.AddLast(side);
    }
    return true;
}

// Splits the root at its outermost gaps and returns whether area itself was split. Alternative
// layouts go to newStates. A strip becomes a candidate only if a single-column search succeeds on
// it; the number of candidates and gaps then decides between one side, a plain two-column page,
// and two competing states.
bool CCompoundPageDocumentModelGenerator::SplitOffSideColumns(CPageArea& area, CPageArea& root,
                                                              std::vector<CPageArea*>& newStates) {
    // Side columns are taken from the whole page only, not from areas made by an earlier split.
    if (&area != &root) {
        return false;
    }
    CRXYCCoverage* coverage = area.Coverage();
    if (!coverage) {
        OX_INTERNAL_ERROR_AT(sourceName, 200);
        return false;
    }
    int h = 0, unused = 0;
    AreaSizes(area, h, unused);
    const int margin = FractionOfPointsToPixels(3, 2, GetResolution());
    const Rgn::CRegion& region = area.Region();
    const CRectangularArea rect = CRectangularArea::FromRect(region.GetBoundingRect());
    const CBounds bounds = FindColumnBounds(*coverage, region, rect, h);
    if (bounds.empty()) {
        return false;
    }
    // The first pair is the leftmost gap and the second the rightmost. With a single gap both
    // pairs are the same, a case handled separately below.
    const int u = bounds.front().first, v = bounds.front().second;
    const int s = bounds.back().first, e = bounds.back().second;

    // A side strip is read as one single column, kept when it is wide enough.
    const auto searchStrip = [&](const Rgn::CRegion& strip) {
        CDocumentModelInstancePtr found =
                RunNestedSearch(strip, false, SingleColumn & Context().AllowedModels, CQuality::Level(512));
        if (found.IsNull()) {
            return found;
        }
        auto* single = dynamic_cast<CSingleColumnDocumentModelInstance*>(found.Get());
        if (!single) {
            OX_INTERNAL_ERROR_AT(sourceName, 230);
            return CDocumentModelInstancePtr();
        }
        // With h at 20 the column found must be at least 80 wide; a narrower one counts as no
        // column at all.
        return single->Column().Width() >= 4 * h ? found : CDocumentModelInstancePtr();
    };
    // The strip reaches into the gap by the margin but stops at its far edge. For a gap from 300
    // to 340 and a margin of 3, the strip ends at 303 and the rest starts at 337.
    const Rgn::CRegion leftStrip = Strip(region, rect, rect.left, std::min(u + margin, v));
    const Rgn::CRegion leftRest = Strip(region, rect, std::max(u, v - margin), rect.right);
    const int leftWidth = u - rect.left;
    const int besideLeft = rect.right - v;
    CDocumentModelInstancePtr leftColumn;
    // A strip twice as wide as what lies beyond the gap, or wider, is no side column. Checking
    // this first also spares the nested search.
    if (leftWidth < 2 * besideLeft && !leftStrip.IsEmpty()) {
        leftColumn = searchStrip(leftStrip);
    }
    const Rgn::CRegion rightStrip = Strip(region, rect, std::max(s, e - margin), rect.right);
    const Rgn::CRegion rightRest = Strip(region, rect, rect.left, std::min(s + margin, e));
    const int rightWidth = rect.right - e;
    const int besideRight = s - rect.left;
    CDocumentModelInstancePtr rightColumn;
    if (rightWidth < 2 * besideRight && !rightStrip.IsEmpty()) {
        rightColumn = searchStrip(rightStrip);
    }
    const auto sizeOf = [&](CDocumentModelInstance* column) {
        // A text height of -1 means the column has none to offer, so firstSize stands in for it.
        return column->GetTextHeight() == -1 ? firstSize : column->GetTextHeight();
    };
    const CQuality leftGap = leftColumn.IsNull() ? CQuality(0) : GapQuality(v - u, sizeOf(leftColumn.Get()));
    const CQuality rightGap = rightColumn.IsNull() ? CQuality(0) : GapQuality(e - s, sizeOf(rightColumn.Get()));

    // One side: the split form where the side is narrow enough, else the body form.
    const auto oneSide = [&](bool left) {
        CDocumentModelInstance* column = left ? leftColumn.Get() : rightColumn.Get();
        const Rgn::CRegion& strip = left ? leftStrip : rightStrip;
        const Rgn::CRegion& rest = left ? leftRest : rightRest;
        const CQuality gap = left ? leftGap : rightGap;
        const int width = left ? leftWidth : rightWidth;
        const int beside = left ? besideLeft : besideRight;
        std::vector<CPageArea*> produced;
        // The split form needs a side narrower than two thirds of the rest: with 300 beside it,
        // 199 qualifies and 200 goes straight to the body form. The body form also follows a
        // failed split, which works because TrySideSplitForm leaves the area without children.
        if (3 * width < 2 * beside && TrySideSplitForm(area, left, strip, rest, column, produced)) {
            MultiplyAll(produced, gap);
            newStates.insert(newStates.end(), produced.begin(), produced.end());
            root.MultiplySplitQuality(gap);
            return true;
        }
        if (TrySideBodyForm(area, left, strip, rest, column)) {
            root.MultiplySplitQuality(gap);
            return true;
        }
        return false;
    };
    if (leftColumn.IsNull() && rightColumn.IsNull()) {
        return false;
    }
    if (rightColumn.IsNull()) {
        return oneSide(true);
    }
    if (leftColumn.IsNull()) {
        return oneSide(false);
    }
    // With one gap the two strips make up the whole page, so both become bodies and no rest is
    // left to search. They must be compatible in both directions. The gap is shared, so it is
    // charged once, with the better of its two ratings.
    if (bounds.size() == 1) {
        if (!AreColumnsCompatible(*leftColumn, *rightColumn) || !AreColumnsCompatible(*rightColumn, *leftColumn)) {
            return false;
        }
        auto* leftArea = new CPageArea(leftStrip, AK_Body);
        leftArea->SetInstance(leftColumn.Get());
        auto* rightArea = new CPageArea(rightStrip, AK_Body);
        rightArea->SetInstance(rightColumn.Get());
        area.AddLast(leftArea);
        area.AddLast(rightArea);
        root.MultiplySplitQuality(std::max<int>(leftGap, rightGap));
        return true;
    }

    // Both sides and several gaps: the left column stays in this state, the right one
    // lives on in a copy made before either was tried.
    CPageArea* other = root.CopyState();
    // Tracks ownership of the copy: once it is in newStates the caller has it, otherwise it is
    // deleted at the end.
    bool otherKept = false;
    bool splitHere = false;
    if (3 * leftWidth < 2 * besideLeft) {
        std::vector<CPageArea*> produced;
        if (TrySideSplitForm(area, true, leftStrip, leftRest, leftColumn.Get(), produced)) {
            MultiplyAll(produced, leftGap);
            newStates.insert(newStates.end(), produced.begin(), produced.end());
            root.MultiplySplitQuality(leftGap);
            splitHere = true;
        }
    }
    if (3 * rightWidth < 2 * besideRight) {
        std::vector<CPageArea*> produced;
        // If the left split took this state, the right one goes into the untouched copy. If the
        // left split failed or was not tried, area still has no children and can take the right
        // one itself.
        CPageArea& target = splitHere ? *other : area;
        if (TrySideSplitForm(target, false, rightStrip, rightRest, rightColumn.Get(), produced)) {
            MultiplyAll(produced, rightGap);
            newStates.insert(newStates.end(), produced.begin(), produced.end());
            if (splitHere) {
                FinishArea(*other);
                other->MultiplySplitQuality(rightGap);
                // The copy is queued as a state of its own, so it must be finished here and its
                // cursor moved past the root, which is already split.
                other->PartitionCursor = other->NextInPreOrder();
                newStates.push_back(other);
                otherKept = true;
            } else {
                root.MultiplySplitQuality(rightGap);
                splitHere = true;
            }
        }
    }
    // Body forms are a fallback for when neither side could be split. The right side enters the
    // copy only if the left one took area; otherwise area is free for it.
    if (!splitHere) {
        if (TrySideBodyForm(area, true, leftStrip, leftRest, leftColumn.Get())) {
            root.MultiplySplitQuality(leftGap);
            splitHere = true;
            if (TrySideBodyForm(*other, false, rightStrip, rightRest, rightColumn.Get())) {
                FinishArea(*other);
                other->MultiplySplitQuality(rightGap);
                other->PartitionCursor = other->NextInPreOrder();
                newStates.push_back(other);
                otherKept = true;
            }
        } else if (TrySideBodyForm(area, false, rightStrip, rightRest, rightColumn.Get())) {
            root.MultiplySplitQuality(rightGap);
            splitHere = true;
        }
    }
    if (!otherKept) {
        delete other;
    }
    return splitHere;
}

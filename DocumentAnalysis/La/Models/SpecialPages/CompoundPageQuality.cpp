// The quality of a compound page: how well its parts' readings hold, how clearly the
// parts stand apart (stacked parts by their gap, alignment and the rules between them,
// parts side by side by their gap) and how many parts are empty.

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Core/Objects/QualifiedImageObject.h"
#include "Models/MultiColumn/MultyColumnDocumentModelInstance.h"
#include "Models/SingleColumn/SingleColumnDocumentModel.h"
#include "Models/SpecialPages/CompoundPageDocumentModelGenerator.h"
#include "OxObj/Exception.h"
#include "UnSup/Histogram.h"

namespace {

// Turns a list of part readings into one rating: the area-weighted mean of their qualities is
// combined with a product of ratings for neighbouring pairs, then scaled by the share of parts
// that hold blocks. Geometry decides whether a pair is rated as stacked or as side by side. The
// stacked rating has two entry points, one for candidate sections and one for readings, and both
// reduce their input to rectangles, edges and text sizes for one shared calculation. Text sizes of
// -1 mean unmeasured and are replaced by fallbacks. Separate width checks decide whether column
// readings are compatible.
const char* const sourceName = "CompoundPageQuality";

// combine(x, y) = x + y - x (x) y.
CQuality Independent(CQuality x, CQuality y) { return CQuality::CombineIndependent(x, y); }

// The rising quality of x over (0, limit): 0 at or below 0, 1024 from the limit on.
CQuality RisingFromZero(int x, int limit) {
    if (x <= 0) {
        return CQuality::Minimum;
    }
    // The ratio is taken only for 0 < x < limit, so its divisor is positive even when a caller's
    // limit comes out as 0; a positive x then simply gets the maximum. With limit 120, x = 60
    // gives 512.
    return x < limit ? CQuality::FromRatio(x, limit) : CQuality(CQuality::Maximum);
}

// Half-open test: ranges that merely touch, such as 0..100 and 100..200, do not overlap. The
// neighbour logic depends on this, as parts sharing an edge must count as adjacent and not as
// overlapping.
bool Overlap(int a0, int a1, int b0, int b1) { return a0 < b1 && b0 < a1; }

// The rectangles of the found blocks of a reading, empty ones left out.
std::vector<CRectangularArea> FoundBlockRects(CDocumentModelInstance& instance) {
    std::vector<CRectangularArea> rects;
    OxObj::CPtr<CDocumentAnalysisResult> result = instance.GetResult();
    for (int i = 0; i < result->GetBlockCount(); i++) {
        const CRectangularArea rect = CRectangularArea::FromRect(result->GetBlock(i)->GetRect().ToRect());
        if (!rect.IsEmpty()) {
            rects.push_back(rect);
        }
    }
    return rects;
}

bool HasFoundBlocks(CDocumentModelInstance& instance) { return instance.GetResult()->GetBlockCount() > 0; }

// The union of the rectangles of the other part that overlap rect horizontally within tolerance.
CRectangularArea OverlappingUnion(const CRectangularArea& rect, const std::vector<CRectangularArea>& others,
                                  int tolerance) {
    CRectangularArea united;
    for (const CRectangularArea& other : others) {
        // The tolerance is applied on both sides, so a block that starts 10 pixels to the right of
        // rect still counts when the tolerance is 15. If nothing qualifies, the union stays empty
        // and the caller reads that as "no counterpart".
        if (other.left < rect.right + tolerance && rect.left < other.right + tolerance) {
            united = CRectangularArea::UnionOf(united, other);
        }
    }
    return united;
}

// Sums how far the left and right edges of each block lie from the union of its counterparts in
// the other part. A block at 100..300 facing a union at 120..290 adds 20 + 10 = 30. Blocks without
// a counterpart add nothing, so the sum depends on the direction and the caller takes it both
// ways.
int Misalignment(const std::vector<CRectangularArea>& from, const std::vector<CRectangularArea>& to, int tolerance) {
    int sum = 0;
    for (const CRectangularArea& rect : from) {
        const CRectangularArea united = OverlappingUnion(rect, to, tolerance);
        if (!united.IsEmpty()) {
            sum += std::abs(rect.left - united.left) + std::abs(rect.right - united.right);
        }
    }
    return sum;
}

// The highest quality of a separator of the list that runs across the rectangle in
// the direction asked (vertical: spanning its full height; horizontal: its full width,
// crossed by no vertical separator of the list) and meets the region inside it; -1 for none.
int BestSpanningSeparator(CImageObjectList& list, const CRectangularArea& rect, const Rgn::CRegion& region,
                          bool vertical) {
    int best = -1;
    if (rect.IsEmpty()) {
        return best;
    }
    for (CImageObject* object = list.First(); object; object = object->Next()) {
        if (object->IsVertical() != vertical) {
            continue;
        }
        // The rule has to reach both ends of the rectangle in its own direction; one that stops a
        // pixel short is ignored. The intersection test after it makes sure the rule also lies
        // within the rectangle in the other direction.
        const bool spans = vertical ? object->top <= rect.top && object->bottom >= rect.bottom
                                    : object->left <= rect.left && object->right >= rect.right;
        if (!spans || !object->Rect().Intersects(rect)) {
            continue;
        }
        const CRectangularArea inside = CRectangularArea::IntersectionOf(object->Rect(), rect);
        // The rectangle may cover ground that does not belong to the region, so a rule counts only
        // if its piece inside the rectangle touches the region itself.
        if (!region.IntersectsRect(inside.ToRect())) {
            continue;
        }
        if (!vertical) {
            bool crossed = false;
            for (CImageObject* other = list.First(); other && !crossed; other = other->Next()) {
                crossed = other->IsVertical() && other->Rect().Intersects(object->Rect());
            }
            if (crossed) {
                continue;
            }
        }
        const auto* qualified = dynamic_cast<const CQualifiedImageObject*>(object);
        const CQuality quality = qualified ? qualified->Quality() : CQuality();
        // A rule with no quality of its own counts as 0, which still beats the initial -1. Callers
        // can therefore tell a poor or unrated rule from no rule, and that matters for the
        // crossing penalty.
        best = std::max(best, quality.IsSet() ? static_cast<int>(quality) : 0);
    }
    return best;
}

} // namespace

// Rates the cut between two stacked parts from four signals: the gap, the misalignment of blocks,
// a vertical rule through the gap and a horizontal rule within it. The gap gives the main score,
// which a vertical rule reduces; the other two add a limited bonus. Either block list may be
// empty, in which case the rule signals are skipped and the misalignment is 0.
CQuality CCompoundPageDocumentModelGenerator::StackedQuality(const std::vector<CRectangularArea>& upperBlocks,
                                                             int upperTop, int upperBottom, int upperS1, int upperS2,
                                                             const std::vector<CRectangularArea>& lowerBlocks,
                                                             int lowerTop, int lowerBottom, int lowerS1,
                                                             int lowerS2) const {
    (void)upperTop;
    (void)lowerBottom;
    // The lower part's first size enters at half weight, so large text below a small-text part
    // raises the demanded gap less than large text above it. With 20 above and 60 below, s1 is 30;
    // the other way round it is 60.
    const int s1 = std::max(upperS1, lowerS1 / 2);
    const int s2 = std::max(upperS2, lowerS2);

    // The gap between the parts.
    const int gap = lowerTop - upperBottom;
    CQuality g1 = CQuality::Minimum;
    if (gap > s2) {
        // This factor stays at the minimum until the gap exceeds s2, then climbs to the maximum at
        // s1 + 2 * s2. With s1 = 20, s2 = 10 and a gap of 25 it is 15 / 30, or 512.
        g1 = gap - s2 < s1 + s2 ? CQuality::FromRatio(gap - s2, s1 + s2) : CQuality(CQuality::Maximum);
    }
    const CQuality g2 = RisingFromZero(gap, 2 * s1 + 3 * s2);
    // Both factors must be high for the gap to score well. For a gap of 25 with s1 = 20 and s2 =
    // 10, the second factor is 25 / 70, about 366, so the product is only about 183 of 1024.
    const CQuality g = CQuality::Product(g1, g2);

    // How badly the parts' blocks line up with each other.
    int width = 0;
    for (const CRectangularArea& rect : upperBlocks) {
        width += rect.Width();
    }
    for (const CRectangularArea& rect : lowerBlocks) {
        width += rect.Width();
    }
    const int misalignment =
            Misalignment(upperBlocks, lowerBlocks, upperS1) + Misalignment(lowerBlocks, upperBlocks, lowerS1);
    CQuality alignment = CQuality::Minimum;
    // Misalignment raises the rating, as blocks that do not line up suggest independent parts. Up
    // to an eighth of the total block width it is ignored, and from half the width on it yields
    // the full 256. For a width of 800 the range is 100 to 400, so a misalignment of 250 gives
    // 128.
    if (misalignment > width / 8) {
        alignment =
                misalignment < width / 2 && width / 2 > width / 8
                        ? CQuality::Product(256, CQuality::FromRatio(misalignment - width / 8, width / 2 - width / 8))
                        : CQuality(256);
    }

    int upperLeft = INT_MAX, upperRight = INT_MIN, lowerLeft = INT_MAX, lowerRight = INT_MIN;
    int upperMinRight = INT_MAX, upperMaxLeft = INT_MIN, lowerMinRight = INT_MAX, lowerMaxLeft = INT_MIN;
    for (const CRectangularArea& rect : upperBlocks) {
        upperLeft = std::min<int>(upperLeft, rect.left);
        upperRight = std::max<int>(upperRight, rect.right);
        upperMinRight = std::min<int>(upperMinRight, rect.right);
        upperMaxLeft = std::max<int>(upperMaxLeft, rect.left);
    }
    for (const CRectangularArea& rect : lowerBlocks) {
        lowerLeft = std::min<int>(lowerLeft, rect.left);
        lowerRight = std::max<int>(lowerRight, rect.right);
        lowerMinRight = std::min<int>(lowerMinRight, rect.right);
        lowerMaxLeft = std::max<int>(lowerMaxLeft, rect.left);
    }
    CExtractedImageObjects& objects = const_cast<CDocumentModelContext&>(Context()).GetObjects();
    const Rgn::CRegion& region = Context().Region;

    // A vertical rule running through the gap speaks against the split.
    CQuality crossing = CQuality::Maximum;
    if (!upperBlocks.empty() && !lowerBlocks.empty()) {
        // The span covers the width the two parts share and reaches one text size into each part,
        // so a vertical rule has to enter both parts to count. When the parts share no width the
        // rectangle is empty and the search reports -1.
        const CRectangularArea span(std::max(upperLeft, lowerLeft), upperBottom - upperS1,
                                    std::min(upperRight, lowerRight), lowerTop + lowerS1);
        const int best = std::max(BestSpanningSeparator(objects.BlackSeparators(), span, region, true),
                                  BestSpanningSeparator(objects.DottedSeparators(), span, region, true));
        if (best >= 0) {
            // Merely finding such a rule lowers the factor to 768, and a rule of quality 1024
            // lowers it to 0. The factor multiplies the gap score alone, leaving the bonuses below
            // untouched.
            crossing = (CQuality::Maximum - best) * 3 / 4;
        }
    }
    // A horizontal rule dividing the parts speaks for it.
    CQuality dividing = CQuality::Minimum;
    if (!upperBlocks.empty() && !lowerBlocks.empty()) {
        // The band where both parts hold text across; with blocks wider than the
        // distance between their inner edges the two edges change places.
        const int from = std::min(upperMinRight - upperS1, lowerMinRight - lowerS1);
        const int to = std::max(upperMaxLeft + upperS1, lowerMaxLeft + lowerS1);
        // For one block per part at 0..500 and text sizes of 20, the inner edges are 480 and 20.
        // Ordered by min and max they give a span of 20..480, which the rule must cover
        // completely; without the ordering the rectangle would be inverted.
        const CRectangularArea span(std::min(from, to), upperBottom, std::max(from, to), lowerTop);
        const int best = std::max(BestSpanningSeparator(objects.BlackSeparators(), span, region, false),
                                  BestSpanningSeparator(objects.DottedSeparators(), span, region, false));
        if (best >= 0) {
            // Even a perfect rule adds at most 256, so it supports a cut but cannot carry it by
            // itself.
            dividing = best / 4;
        }
    }
    // With no usable gap, the strongest rule and the worst alignment still reach only 256 + 256 -
    // 64 = 448. That is below both thresholds, 512 and 768, that the section builder applies, so a
    // cut always needs some gap score to survive there.
    return Independent(CQuality::Product(crossing, g), Independent(dividing, alignment));
}

CQuality CCompoundPageDocumentModelGenerator::GetStackedQuality(const CSection& upper, const CSection& lower, int s1,
                                                                int s2) const {
    const auto blocksOf = [](const CSection& section) {
        std::vector<CRectangularArea> rects;
        for (CRXYCBlock* block : section.blocks) {
            // Rectangles of the objects are used here, not of the blocks, so blank margins of a
            // block do not distort alignment and width. Blocks without objects are left out, while
            // the section's own top and bottom still define the gap.
            if (!block->ObjectsRect().IsEmpty()) {
                rects.push_back(block->ObjectsRect());
            }
        }
        return rects;
    };
    int upper1 = 0, upper2 = 0, lower1 = 0, lower2 = 0;
    MedianSizes(upper.blocks, s1, s2, upper1, upper2, true);
    MedianSizes(lower.blocks, s1, s2, lower1, lower2, true);
    return StackedQuality(blocksOf(upper), upper.top, upper.bottom, upper1, upper2, blocksOf(lower), lower.top,
                          lower.bottom, lower1, lower2);
}

CQuality CCompoundPageDocumentModelGenerator::GetStackedQuality(CDocumentModelInstance& upper,
                                                                CDocumentModelInstance& lower, int s1, int s2) const {
    const std::vector<CRectangularArea> upperBlocks = FoundBlockRects(upper);
    const std::vector<CRectangularArea> lowerBlocks = FoundBlockRects(lower);
    const auto extent = [](CDocumentModelInstance& part, const std::vector<CRectangularArea>& blocks, int& top,
                           int& bottom) {
        const OxObj::CRect rect = part.GetRegion().GetBoundingRect();
        top = rect.top;
        bottom = rect.bottom;
        // Found blocks, when there are any, replace the region's top and bottom, so the gap is
        // measured between contents and not between region borders, which may touch. A part
        // without usable blocks keeps its region's extent.
        if (!blocks.empty()) {
            top = INT_MAX;
            bottom = INT_MIN;
            for (const CRectangularArea& block : blocks) {
                top = std::min<int>(top, block.top);
                bottom = std::max<int>(bottom, block.bottom);
            }
        }
    };
    int upperTop = 0, upperBottom = 0, lowerTop = 0, lowerBottom = 0;
    extent(upper, upperBlocks, upperTop, upperBottom);
    extent(lower, lowerBlocks, lowerTop, lowerBottom);
    // A height or line span of -1 means the reading has no measurement, and the caller's
    // page-level size takes its place. Passed on unchanged, it would shrink the limits and
    // tolerances of the rating.
    const auto size = [](int value, int fallback) { return value == -1 ? fallback : value; };
    return StackedQuality(upperBlocks, upperTop, upperBottom, size(upper.GetTextHeight(), s1),
                          size(upper.GetLineSpan(), s2), lowerBlocks, lowerTop, lowerBottom,
                          size(lower.GetTextHeight(), s1), size(lower.GetLineSpan(), s2));
}

CQuality CCompoundPageDocumentModelGenerator::NeighbourPairQuality(CDocumentModelInstance& a, CDocumentModelInstance& b,
                                                                   int s1, int s2) const {
    // An empty part has nothing to be separated from, so the pair gets the neutral value for a
    // product. Empty parts are counted later, in the share of filled parts.
    if (!HasFoundBlocks(a) || !HasFoundBlocks(b)) {
        return CQuality::Maximum;
    }
    const OxObj::CRect ra = a.GetRegion().GetBoundingRect();
    const OxObj::CRect rb = b.GetRegion().GetBoundingRect();
    const bool xOverlap = Overlap(ra.left, ra.right, rb.left, rb.right);
    const bool yOverlap = Overlap(ra.top, ra.bottom, rb.top, rb.bottom);
    // Stacking is tested before the side-by-side case, and the arguments are swapped when b lies
    // above a, because the stacked rating is not symmetric. Pairs whose bounding rectangles
    // overlap both ways, or in neither direction, match no case and get the neutral maximum.
    if (xOverlap && rb.top >= ra.bottom) {
        return GetStackedQuality(a, b, s1, s2);
    }
    if (xOverlap && ra.top >= rb.bottom) {
        return GetStackedQuality(b, a, s1, s2);
    }
    const auto sideBySide = [&](CDocumentModelInstance& left, const OxObj::CRect& l, CDocumentModelInstance& right,
                                const OxObj::CRect& r) {
        const int gap = r.left - l.right;
        if (gap < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 250);
            return CQuality(CQuality::Minimum);
        }
        const int leftSize = left.GetTextHeight() == -1 ? s1 : left.GetTextHeight();
        const int rightSize = right.GetTextHeight() == -1 ? s1 : right.GetTextHeight();
        // The gap counts as complete at four times the larger text height. With heights of 20 and
        // 30 the limit is 120, so a gap of 60 gives 512, and columns that touch get 0.
        return RisingFromZero(gap, 4 * std::max(leftSize, rightSize));
    };
    if (yOverlap && rb.left >= ra.right) {
        return sideBySide(a, ra, b, rb);
    }
    if (yOverlap && ra.left >= rb.right) {
        return sideBySide(b, rb, a, ra);
    }
    return CQuality::Maximum;
}

CQuality
CCompoundPageDocumentModelGenerator::CalculateCompoundQuality(const std::vector<CDocumentModelInstance*>& parts) const {
    const int n = static_cast<int>(parts.size());
    std::vector<OxObj::CRect> rects;
    OxObj::CArray<CWeightedQuality> qualities;
    OxObj::CArray<CHistogramEntry> firstSizes;
    OxObj::CArray<CHistogramEntry> secondSizes;
    for (CDocumentModelInstance* part : parts) {
        const Rgn::CRegion region = part->GetRegion();
        rects.push_back(region.GetBoundingRect());
        qualities.Add(CWeightedQuality{part->GetQuality(), region.Area()});
        // Unmeasured sizes and parts without area are kept out of the medians. The area serves as
        // the weight, so a large body part outweighs a small caption in choosing the typical text
        // size.
        if (region.Area() > 0 && part->GetTextHeight() != -1) {
            firstSizes.Add(CHistogramEntry{part->GetTextHeight(), region.Area()});
        }
        if (region.Area() > 0 && part->GetLineSpan() != -1) {
            secondSizes.Add(CHistogramEntry{part->GetLineSpan(), region.Area()});
        }
    }
    bool weighted = false;
    for (const CWeightedQuality& pair : qualities) {
        weighted = weighted || pair.weight > 0;
    }
    // A mean needs a positive total weight, so an empty list or parts without area take the
    // minimum directly.
    const CQuality mean = weighted ? CQuality::WeightedMean(qualities) : CQuality(CQuality::Minimum);
    const int s1 = firstSizes.IsEmpty() ? firstSize : CHistogram::GetMedian(firstSizes);
    const int s2 = secondSizes.IsEmpty() ? secondSize : CHistogram::GetMedian(secondSizes);

    // Separation of the neighbouring parts.
    const auto strictlyOverlap = [](const OxObj::CRect& a, const OxObj::CRect& b) {
        return Overlap(a.left, a.right, b.left, b.right) && Overlap(a.top, a.bottom, b.top, b.bottom);
    };
    const auto neighbours = [&](int i, int j) {
        const OxObj::CRect& a = rects[i];
        const OxObj::CRect& b = rects[j];
        if (strictlyOverlap(a, b)) {
            return true;
        }
        // The rectangle between the two parts, across the full width (or height) they take up
        // together. For parts at 0..100, 120..200 and 220..300 in one column, the gap of the first
        // and third is 100..220; the second lies in it, so that pair is not rated.
        OxObj::CRect gap;
        if (Overlap(a.left, a.right, b.left, b.right)) {
            gap = OxObj::CRect(std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
                               std::max(a.top, b.top));
        } else if (Overlap(a.top, a.bottom, b.top, b.bottom)) {
            gap = OxObj::CRect(std::min(a.right, b.right), std::min(a.top, b.top), std::max(a.left, b.left),
                               std::max(a.bottom, b.bottom));
        } else {
            return false;
        }
        for (const OxObj::CRect& other : rects) {
            if (strictlyOverlap(other, gap)) {
                return false;
            }
        }
        return true;
    };
    CQuality separation = CQuality::Maximum;
    for (int i = 0; i < n; i++) {
        for (int j = i + 1; j < n; j++) {
            if (neighbours(i, j)) {
                // Each unordered pair is visited once. As the ratings are multiplied, one pair
                // without separation brings the whole term to the minimum, however well the others
                // stand apart.
                separation = CQuality::Product(separation, NeighbourPairQuality(*parts[i], *parts[j], s1, s2));
            }
        }
    }

    int empty = 0;
    for (CDocumentModelInstance* part : parts) {
        empty += HasFoundBlocks(*part) ? 0 : 1;
    }
    CQuality filled = CQuality::Maximum;
    // This case also takes an empty list, where both counts are 0, and so keeps FromRatio away
    // from a zero divisor. With one empty part of four the factor is 3 / 4, or 768.
    if (empty == n) {
        filled = CQuality::Minimum;
    } else if (empty > 0) {
        filled = CQuality::FromRatio(n - empty, n);
    }
    // The factor for filled parts multiplies the combined value, so a compound in which no part
    // found a block ends at the minimum whatever the parts claim for themselves.
    return CQuality::Product(CQuality::Combine(mean, 8, separation, 1), filled);
}

// Accepts widths that differ clearly but not extremely: the larger must be at least 5/4 and less
// than 5/2 of the smaller. Against 100, a width of 120 is too close, 125 to 249 pass and 250 is
// too far. Nearly equal widths therefore return false, and so does a width of 0. The order of the
// arguments does not matter.
bool CCompoundPageDocumentModelGenerator::AreWidthsCompatible(int a, int b) {
    const bool close = 4 * a < 5 * b && 4 * b < 5 * a;
    const bool far = 2 * a >= 5 * b || 2 * b >= 5 * a;
    return !close && !far;
}

// Compares the text width of a single-column reading with the column of another single-column
// reading, or with each column of a multi-column one, where the first failure decides. The first
// argument must be the single-column reading; other types on either side raise an internal error
// and yield false.
bool CCompoundPageDocumentModelGenerator::AreColumnsCompatible(CDocumentModelInstance& single,
                                                               CDocumentModelInstance& other) {
    auto* column = dynamic_cast<CSingleColumnDocumentModelInstance*>(&single);
    if (!column) {
        OX_INTERNAL_ERROR_AT(sourceName, 330);
        return false;
    }
    // The widths of the columns' text, pictures and barcodes left out: a
    // picture standing beside a column's text widens the column, not its text.
    // A column of pictures alone keeps its own width.
    const auto textWidth = [](const CTextColumnDocumentModelObject& text) {
        CRectangularArea united;
        for (const CDocumentModelObject* object : text.Objects()) {
            if (object->Kind() != DMOK_Picture && object->Kind() != DMOK_Barcode) {
                united = united.IsEmpty() ? CRectangularArea(*object) : CRectangularArea::UnionOf(united, *object);
            }
        }
        return united.IsEmpty() ? text.Width() : united.Width();
    };
    const int width = textWidth(column->Column());
    if (auto* otherSingle = dynamic_cast<CSingleColumnDocumentModelInstance*>(&other)) {
        return AreWidthsCompatible(width, textWidth(otherSingle->Column()));
    }
    if (auto* multi = dynamic_cast<CMultyColumnDocumentModelInstance*>(&other)) {
        const CTextColumnArray& columns = multi->Columns();
        for (int i = 0; i < columns.Size(); i++) {
            if (!AreWidthsCompatible(width, textWidth(*columns[i]))) {
                return false;
            }
        }
        return true;
    }
    OX_INTERNAL_ERROR_AT(sourceName, 346);
    return false;
}

/*
 * Tries to read a region as two facing pages. The generator has a splitter look for a vertical
 * gutter, runs a separate layout search on each side of it and joins the first acceptable instance
 * from each into a spread. The spread copies the blocks of both halves into one result and rates
 * itself from the split, the halves, their shapes and the blocks that face each other across the
 * gutter. Much of that rating looks for signs that the gutter is really a column gap or a cut
 * through one page. The split must be found in Initialize, because the upper bound and the
 * generation both depend on it.
 */
#include "Models/BookPages/BookPageQualities.h"
#include "Models/BookPages/TwoPagesDocumentModel.h"

#include <algorithm>
#include <cstdlib>

#include "Export/RoundingDivisions.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/Search/SkewedLayoutDocumentModelGenerator.h"
#include "Page/Interpretation/WordQualities.h"
#include "Stages/PageSplitting/DoublePageSplitter.h"

namespace {

using BookPageQualities::Falling;
using BookPageQualities::Rising;
using BookPageQualities::Times;

constexpr const char* sourceName = "TwoPagesDocumentModel";


CRectangularArea AreaOf(const CRect16& rect) { return CRectangularArea(rect.Left, rect.Top, rect.Right, rect.Bottom); }

// The height two blocks share, 0 when they do not overlap vertically.
int SharedHeight(const CRectangularArea& a, const CRectangularArea& b) {
    return std::max(0, std::min<int>(a.bottom, b.bottom) - std::max<int>(a.top, b.top));
}

// Whether two blocks stand side by side: they share at least an eighth of the
// smaller one's height.
bool SideBySide(const CRectangularArea& a, const CRectangularArea& b) {
    // Multiplying by eight keeps the test exact where an integer division would round. Blocks 400
    // and 80 high need 10 shared rows, since 8 * 10 = 80.
    return 8 * SharedHeight(a, b) >= std::min(a.Height(), b.Height());
}

// The widest white between a text block and the nearest text block right of
// it beside it, over the blocks of one result; only gaps up to `limit` count,
// wider white is a margin or a side note's distance, no column gap.
int WidestColumnGap(const CDocumentAnalysisResult& result, int limit) {
    // Stays -1 when no gap qualifies, which differs from a gap of 0 between touching blocks.
    int widest = -1;
    for (int i = 0; i < result.GetBlockCount(); i++) {
        const CFoundBlock& a = *result.GetBlock(i);
        if (a.GetKind() != FBK_Text) {
            continue;
        }
        const CRectangularArea c = AreaOf(a.GetRect());
        int nearest = -1;
        for (int j = 0; j < result.GetBlockCount(); j++) {
            const CFoundBlock& b = *result.GetBlock(j);
            const CRectangularArea e = AreaOf(b.GetRect());
            if (j != i && b.GetKind() == FBK_Text && e.left >= c.right && SideBySide(c, e) &&
                (nearest < 0 || e.left - c.right < nearest)) {
                nearest = e.left - c.right;
            }
        }
        // The limit is tested on the nearest neighbour after it is chosen, so a block whose
        // nearest neighbour is too far away adds nothing. With three columns 40 and 60 apart the
        // result is 60; the distance from the first to the third is not used, as the second is
        // nearer.
        if (nearest >= 0 && nearest <= limit) {
            widest = std::max(widest, nearest);
        }
    }
    return widest;
}

CRectangularArea BoundsOf(const Rgn::CRegion& region) {
    // An empty region gives a default area and is not asked for its bounding rectangle.
    return region.IsEmpty() ? CRectangularArea() : CRectangularArea::FromRect(region.GetBoundingRect());
}

} // namespace

CTwoPagesSpreadInstance::CTwoPagesSpreadInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                                 CDocumentModelInstance* left, CDocumentModelInstance* right,
                                                 int splitPosition, CQuality splitQuality)
    : CTwoPagesDocumentModelInstance(region, store), splitPosition(splitPosition), splitQuality(splitQuality),
      left(left), right(right) {
    // The methods below dereference both halves without a test of their own, so neither may be
    // null.
    if (!left || !right) {
        OX_INTERNAL_ERROR_AT(sourceName, 40);
    }
}

// The united regions of the halves, not the region handed to the constructor.
Rgn::CRegion CTwoPagesSpreadInstance::GetRegion() const {
    Rgn::CRegion united;
    Rgn::Unite(united, left->GetRegion(), right->GetRegion());
    return united;
}

Rgn::CRegion CTwoPagesSpreadInstance::GetObjectsRegion() {
    Rgn::CRegion united;
    Rgn::Unite(united, left->ObjectsRegion(), right->ObjectsRegion());
    return united;
}

OxObj::CPtr<CDocumentAnalysisResult> CTwoPagesSpreadInstance::CreateAnalysisResult() {
    OxObj::CPtr<CDocumentAnalysisResult> result = new CDocumentAnalysisResult;
    const OxObj::CPtr<CDocumentAnalysisResult> leftResult = left->GetResult();
    const OxObj::CPtr<CDocumentAnalysisResult> rightResult = right->GetResult();
    // A half without a result leaves the combined one empty, so a single page is not passed off as
    // a spread.
    if (leftResult.IsNull() || rightResult.IsNull()) {
        OX_INTERNAL_ERROR_AT(sourceName, 75);
        return result;
    }
    // The left page is read wholly before the right one.
    CDocumentAnalysisResult::CopyBlocksTo(*leftResult, *result);
    CDocumentAnalysisResult::CopyBlocksTo(*rightResult, *result);
    // Stored with the blocks so that whoever takes the result knows where to cut the page.
    result->ProposedPageSplitPosition = splitPosition;
    return result;
}

// Rates how page-like the proportions of a half are; a half with no area is not penalised. For a
// width of 500 the rating falls between heights of 900 and 1800, so a tall narrow strip, more
// likely a column than a page, scores low.
CQuality CTwoPagesSpreadInstance::GetHalfShapeQuality(const CRectangularArea& rect) {
    if (rect.IsEmpty()) {
        return CQuality::Maximum;
    }
    const int w = rect.Width();
    return Falling(rect.Height(), 9 * w / 5, 18 * w / 5);
}

// Computes three suspicions that two text blocks belong to one page and subtracts the strongest
// from the maximum. Each multiplies a vertical relation (shared height, misaligned edges or
// aligned edges) by the narrowness of the gap, so a wide gap clears the pair whatever its
// alignment. The gap may be negative when the blocks overlap horizontally, which is why some ramps
// start below zero.
CQuality CTwoPagesSpreadInstance::GetTextPairQuality(const CRectangularArea& c, const CRectangularArea& e,
                                                     int resolution) {
    const auto p = [resolution](int points) { return PointsToPixels(points, resolution); };
    const int h = std::min(c.Height(), e.Height());
    const int overlap = SharedHeight(c, e);
    const int gap = e.left - c.right;
    const int misalign = std::max(std::abs(c.top - e.top), std::abs(c.bottom - e.bottom));
    // Adding h shifts the ramp, so blocks sharing no height start halfway, at h of 2h, and full
    // overlap reaches the end. With h = 200 and an overlap of 100 the argument is 300 of 400.
    const CQuality g = overlap >= h ? CQuality(CQuality::Maximum) : Rising(overlap + h, 0, 2 * h);
    const CQuality i = Falling(gap, p(-16), p(4));
    const CQuality q = misalign >= h / 2 ? CQuality(CQuality::Maximum) : Rising(misalign + h, 0, h / 2 + h);
    const CQuality s = Falling(gap, p(-16), p(8));
    const CQuality z = Falling(misalign, 0, p(4));
    const CQuality a = Falling(gap, 0, p(16));
    return CQuality::Maximum - std::max({Times(g, i), Times(q, s), Times(z, a)});
}

// The same idea for two tables or two pictures, with a single suspicion and the larger height as
// the measure. For heights 400 and 300 with equal tops the misalignment is 100, so the ramp stands
// at 500 of 800. The gap ramp reaches further than the text one, out to 16 points from a start at
// -32.
CQuality CTwoPagesSpreadInstance::GetSolidPairQuality(const CRectangularArea& c, const CRectangularArea& e,
                                                      int resolution) {
    const auto p = [resolution](int points) { return PointsToPixels(points, resolution); };
    const int h = std::max(c.Height(), e.Height());
    const int gap = e.left - c.right;
    const int misalign = std::max(std::abs(c.top - e.top), std::abs(c.bottom - e.bottom));
    const CQuality r = misalign >= h ? CQuality(CQuality::Maximum) : Rising(misalign + h, 0, 2 * h);
    const CQuality t = Falling(gap, p(-32), p(16));
    return CQuality::Maximum - Times(r, t);
}

// The maximum means no objection to the split. Pairs that are not side by side, or whose kinds
// differ, get it, so they leave the product in GetGutterQuality unchanged.
CQuality CTwoPagesSpreadInstance::GetPairQuality(const CFoundBlock& left, const CFoundBlock& right, int resolution) {
    const CRectangularArea c = AreaOf(left.GetRect());
    const CRectangularArea e = AreaOf(right.GetRect());
    if (!SideBySide(c, e)) {
        return CQuality::Maximum;
    }
    if (left.GetKind() == FBK_Text && right.GetKind() == FBK_Text) {
        return GetTextPairQuality(c, e, resolution);
    }
    if (left.GetKind() == right.GetKind() && (left.GetKind() == FBK_Table || left.GetKind() == FBK_Picture)) {
        return GetSolidPairQuality(c, e, resolution);
    }
    return CQuality::Maximum;
}

// Compares the white across the split with the column gaps inside the two halves. If it is hardly
// wider than those, the supposed gutter is just another column gap.
bool CTwoPagesSpreadInstance::IsColumnGap(const CDocumentAnalysisResult& left, const CDocumentAnalysisResult& right,
                                          int splitPosition, int resolution) {
    // 36 points is 150 pixels at 300 dpi.
    const int limit = PointsToPixels(36, resolution);
    const int inner = std::max(WidestColumnGap(left, limit), WidestColumnGap(right, limit));
    // Without columns inside either half there is no gap to compare with, so the split is not
    // challenged here.
    if (inner < 0) {
        return false;
    }
    // The narrowest white across the split between text side by side.
    int across = -1;
    for (int i = 0; i < left.GetBlockCount(); i++) {
        const CFoundBlock& a = *left.GetBlock(i);
        const CRectangularArea c = AreaOf(a.GetRect());
        // A text block reaching over the split says nothing about the white there. The right side
        // is filtered in the same way below.
        if (a.GetKind() != FBK_Text || c.right > splitPosition) {
            continue;
        }
        for (int j = 0; j < right.GetBlockCount(); j++) {
            const CFoundBlock& b = *right.GetBlock(j);
            const CRectangularArea e = AreaOf(b.GetRect());
            if (b.GetKind() == FBK_Text && e.left >= splitPosition && SideBySide(c, e) &&
                (across < 0 || e.left - c.right < across)) {
                across = e.left - c.right;
            }
        }
    }
    // Integer form of "at most one and a quarter times the inner gap": an inner gap of 40 condemns
    // a split with up to 50 of white. A negative value means no text faces text across the split.
    return across >= 0 && 4 * across <= 5 * inner;
}

CQuality CTwoPagesSpreadInstance::GetGutterQuality() {
    const OxObj::CPtr<CDocumentAnalysisResult> leftResult = left->GetResult();
    const OxObj::CPtr<CDocumentAnalysisResult> rightResult = right->GetResult();
    if (leftResult.IsNull() || rightResult.IsNull()) {
        OX_INTERNAL_ERROR_AT(sourceName, 150);
        return CQuality::Minimum;
    }
    // A blank page beside a full one is plausible, and there are no pairs that could speak against
    // it.
    if (leftResult->GetBlockCount() == 0 || rightResult->GetBlockCount() == 0) {
        return CQuality::Maximum;
    }
    const int resolution = GetStore()->GetExtractedObjects().ExtractionResolution();
    // A veto rather than a penalty: the minimum returned here brings the whole spread down.
    if (IsColumnGap(*leftResult, *rightResult, splitPosition, resolution)) {
        return CQuality::Minimum;
    }
    // Blocks further than this from the split, 100 pixels at 300 dpi, are not paired, because they
    // say little about the gutter.
    const int reach = PointsToPixels(24, resolution);
    CQuality gutter = CQuality::Maximum;
    for (int i = 0; i < leftResult->GetBlockCount(); i++) {
        const CFoundBlock& c = *leftResult->GetBlock(i);
        if (c.GetRect().Right < splitPosition - reach) {
            continue;
        }
        for (int j = 0; j < rightResult->GetBlockCount(); j++) {
            const CFoundBlock& e = *rightResult->GetBlock(j);
            if (e.GetRect().Left <= splitPosition + reach) {
                // The pair ratings multiply, so several doubtful pairs count for more than one.
                gutter = Times(gutter, GetPairQuality(c, e, resolution));
            }
        }
    }
    return gutter;
}

// Weighs the halves against each other by width, averages them geometrically with the split
// quality, then lowers the outcome by shape and gutter. The cheap exits come first, so a hopeless
// half costs no gutter analysis.
CQuality CTwoPagesSpreadInstance::CalculateQuality() {
    const CQuality qL = left->GetAdjustedQuality();
    const CQuality qR = right->GetAdjustedQuality();
    if (qL == CQuality::Minimum || qR == CQuality::Minimum) {
        return CQuality::Minimum;
    }
    const CRectangularArea rL = BoundsOf(left->ObjectsRegion());
    const CRectangularArea rR = BoundsOf(right->ObjectsRegion());
    const int wL = std::max(0, rL.Width());
    const int wR = std::max(0, rR.Width());
    // With no width on either side both weights below would be zero.
    if (wL == 0 && wR == 0) {
        return CQuality::Minimum;
    }
    // A half 600 wide counts twice as much as one 300 wide, and a blank half of width 0 does not
    // affect the average.
    const CQuality halves = CQuality::Combine(qL, wL, qR, wR);
    const CQuality shapes = CQuality::CombineIndependent(GetHalfShapeQuality(rL), GetHalfShapeQuality(rR));
    const CQuality gutter = GetGutterQuality();
    const CQuality combined = CQuality::CombineGeometric(splitQuality, 1, halves, 1);
    return Times(Times(shapes, combined), gutter);
}

// A position of -1 marks a rejected split. The quality must be set before it is compared, and a
// value of exactly 256 is not enough.
bool CTwoPagesDocumentModelGenerator::IsUsableSplit(int position, CQuality quality) {
    return position != -1 && quality.IsSet() && quality > CQuality::Level(256);
}

void CTwoPagesDocumentModelGenerator::Initialize() {
    FindSplit();
    if (!IsUsableSplit(splitPosition, splitQuality)) {
        Stop();
    }
}

void CTwoPagesDocumentModelGenerator::FindSplit() {
    CDocumentModelContext& context = Context();
    if (!context.Store) {
        OX_INTERNAL_ERROR_AT(sourceName, 210);
        return;
    }
    // The splitter expects a prepared page, so the objects are requested first; the returned
    // reference is not needed here.
    context.GetObjects();
    // Only a gutter between facing pages side by side counts here.
    CDoublePageSplitter splitter;
    splitter.VerticalGuttersOnly = true;
    splitter.ForceHorizontalText = !context.IsCJK();
    OxObj::CPtr<CImagesAndObjectsStore> store(context.Store);
    int code = DoublePageNoSplit;
    int position = -1;
    splitQuality = splitter.SplitPreparedPage(*store, code, position);
    splitPosition = position;
    const CRectangularArea& rect = context.GetRegionRect();
    // The picture scan comes last, so it runs only for a side-by-side split inside the region. A
    // rejected split keeps its quality but loses its position, which is enough for IsUsableSplit
    // to refuse it.
    if (code != DoublePageSideBySide || position < rect.left || position > rect.right ||
        CrossesPicture(store->GetExtractedObjects(), position)) {
        splitPosition = -1;
    }
}

bool CTwoPagesDocumentModelGenerator::CrossesPicture(CExtractedImageObjects& objects, int position) {
    // The gutter between facing pages is paper: a picture that reaches well
    // into both sides of the split (a picture set between two columns of one
    // page) says the split is no gutter, and halving it would lose it.
    const int reach = PointsToPixels(18, objects.ExtractionResolution());
    for (const CImageObject* object = objects.Objects().First(); object != nullptr; object = object->Next()) {
        const CRectangularArea& o = object->Rect();
        // Objects that rate well as text are passed over; the test is meant for pictures.
        if (GetTextQuality(*object) < 512 && o.Height() >= 2 * reach && o.left <= position - reach &&
            o.right >= position + reach) {
            return true;
        }
    }
    return false;
}

CQuality CTwoPagesDocumentModelGenerator::GetQualityUpperBound() const {
    if (!IsUsableSplit(splitPosition, splitQuality)) {
        return CQuality::Minimum;
    }
    // The formula of CalculateQuality with perfect halves. Shape and gutter can only lower the
    // real value, so it stays within this bound. The two formulas must change together, or the
    // search could discard a spread too early.
    return CQuality::CombineGeometric(splitQuality, 1, CQuality::Maximum, 1);
}

// Skips instances of minimum quality, which would make the spread worthless. The loop ends with
// the first better one or with the null instance of an exhausted search, so callers need to test
// for null only.
CDocumentModelInstancePtr CTwoPagesDocumentModelGenerator::TakeHalf(CDocumentModelGenerator& search) {
    while (true) {
        CDocumentModelInstancePtr instance = search.GetNextInstance();
        if (instance.IsNull() || instance->GetAdjustedQuality() > CQuality::Minimum) {
            return instance;
        }
    }
}

CDocumentModelInstancePtr CTwoPagesDocumentModelGenerator::GenerateNextInstance() {
    if (!IsUsableSplit(splitPosition, splitQuality)) {
        return {};
    }
    // One instance in the generator's life.
    Stop();
    const CRectangularArea rect = Context().GetRegionRect();
    // Without MultiplePages a half cannot be split into two pages again, which also keeps the
    // search from nesting. The other two models are ruled out for a half as well.
    const std::uint32_t mask = Context().AllowedModels & ~(MultiplePages | LegalPreprinted | BusinessLetter);
    const auto halfContext = [&](int from, int to) {
        // A copy, so narrowing the region and the models leaves the generator's own context as it
        // was.
        CDocumentModelContext half = Context();
        half.SetRegion(Rgn::CRegion(CRectangularArea(from, rect.top, to, rect.bottom).ToRect()));
        half.AllowedModels = mask;
        return half;
    };
    CSkewedLayoutDocumentModelGenerator leftSearch(true);
    CSkewedLayoutDocumentModelGenerator rightSearch(true);
    leftSearch.InitOnce(halfContext(rect.left, splitPosition), nullptr);
    rightSearch.InitOnce(halfContext(splitPosition, rect.right), nullptr);
    // Both bounds are checked before either search runs, since one hopeless half makes work on the
    // other pointless.
    if (leftSearch.CurrentUpperBound() == CQuality::Minimum || rightSearch.CurrentUpperBound() == CQuality::Minimum) {
        return {};
    }
    const CDocumentModelInstancePtr leftHalf = TakeHalf(leftSearch);
    // Leaving here saves the search of the right half.
    if (leftHalf.IsNull()) {
        return {};
    }
    const CDocumentModelInstancePtr rightHalf = TakeHalf(rightSearch);
    if (rightHalf.IsNull()) {
        return {};
    }
    return new CTwoPagesSpreadInstance(Context().Region, Context().Store, leftHalf.Get(), rightHalf.Get(),
                                       splitPosition, splitQuality);
}

// Registered under the same bit that GenerateNextInstance clears for the halves; the two must stay
// in step.
void RegisterTwoPagesDocumentModel() {
    RegisterDocumentModelGenerator(MultiplePages,
                                   []() -> CDocumentModelGenerator* { return new CTwoPagesDocumentModelGenerator; });
}

/*
 * Finds running titles at the top and bottom of a page and offers page readings made of those
 * titles plus a separately analysed body between them. The generator builds up to three hypotheses
 * (titles at both ends, top only, bottom only), each with its own nested layout generator for the
 * body. The hypothesis with the highest quality bound is kept at the back of the list and supplies
 * the next body, which is then rated together with the titles. A reading that passes becomes a
 * page instance, which takes over the title objects and later writes out top titles, body blocks
 * and bottom titles in that order.
 */
#include "Models/BookPages/BookPageQualities.h"
#include "Models/BookPages/RunningTitlesDocumentModel.h"

#include <algorithm>
#include <numeric>

#include "Core/Session/LASession.h"
#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"
#include "Stages/ResultCreation/GarbageRXYCBlocksRemover.h"
#include "Stages/ResultCreation/TextBlockFormation.h"

namespace {

using BookPageQualities::Falling;
using BookPageQualities::Times;

constexpr const char* sourceName = "RunningTitlesDocumentModel";

using CTitleList = CRunningTitlesDocumentModelGenerator::CTitleList;


// An empty accumulator is replaced by the next rectangle rather than united with it, so the
// coordinates of a default rectangle never enter the result. An empty list gives an empty
// rectangle, which callers take to mean that there are no titles on that side.
CRectangularArea UnionOfTitles(const CTitleList& titles) {
    CRectangularArea united;
    for (const auto& title : titles) {
        united = united.IsEmpty() ? title->Rect : CRectangularArea::UnionOf(united, title->Rect);
    }
    return united;
}

CRectangularArea UnionOfObjects(const OxObj::CArray<CRunningTitleDocumentModelObject*>& titles) {
    CRectangularArea united;
    for (const CRunningTitleDocumentModelObject* title : titles) {
        united = united.IsEmpty() ? title->Rect() : CRectangularArea::UnionOf(united, title->Rect());
    }
    return united;
}

// Missing titles count as height 0, so the heights of the top and bottom lists can be added
// without checking which of them exists.
int HeightOf(const CRectangularArea& rect) { return rect.IsEmpty() ? 0 : rect.Height(); }

// The text height of the tallest line of the titles, never less than least.
int TallestTitleLine(const CTitleList& titles, int least) {
    for (const auto& title : titles) {
        for (const CLineDocumentModelObject* line : title->Lines) {
            least = std::max(least, line->LowerBound() - line->UpperBound());
        }
    }
    return least;
}

// A title's line and the line next to it are set in different type (a title and
// its byline under it) where the taller's text is at least this many times the other's.
const int otherTypeRatio = 2;

// The title's lines, top to bottom, parted where the type changes that much: one run
// per block of like type.
std::vector<std::vector<const CLineDocumentModelObject*>> RunsOfLikeType(const CLineArray& titleLines) {
    // Works on a sorted copy, because the comparison below is between vertical neighbours and the
    // title's own line order is left as it was.
    std::vector<const CLineDocumentModelObject*> sorted(titleLines.begin(), titleLines.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CLineDocumentModelObject* a, const CLineDocumentModelObject* b) {
                         return a->UpperBound() < b->UpperBound();
                     });
    std::vector<std::vector<const CLineDocumentModelObject*>> runs;
    int previous = 0;
    for (const CLineDocumentModelObject* line : sorted) {
        // Each line is compared with the one just before it, not with the first of its run.
        // Heights 40, 38, 15 give two runs, since 38 >= 2 * 15, while 40, 25, 15 stay one run,
        // because no single step doubles. A line of height 0 never starts a new run, and neither
        // does the line after it, unless it is the very first.
        const int height = line->LowerBound() - line->UpperBound();
        const int tall = std::max(height, previous);
        const int small = std::min(height, previous);
        if (runs.empty() || (small > 0 && tall >= otherTypeRatio * small)) {
            runs.emplace_back();
        }
        runs.back().push_back(line);
        previous = height;
    }
    return runs;
}

// The empty region is handled apart, so that a bounding box is asked only of a region that has
// one.
CRectangularArea BoundsOf(const Rgn::CRegion& region) {
    return region.IsEmpty() ? CRectangularArea() : CRectangularArea::FromRect(region.GetBoundingRect());
}

// Whether a title of the list reads as a page number.
bool HoldsPageNumber(const CTitleList& titles) {
    // A title whose page number quality was not set does not count, so the test for a set value
    // has to come before the comparison.
    return std::any_of(titles.begin(), titles.end(), [](const auto& title) {
        return title->PageNumberQuality.IsSet() && title->PageNumberQuality >= CQuality::Level(512);
    });
}

// Every child shares the block's left and right split points, the cuts between the
// children are strong enough, and a child spanning the whole block is itself cut so.
bool IsCutOnlyHorizontally(const CRXYCBlock& block) {
    // A leaf has no cuts to offer, which also ends the recursion below: a block passes only if
    // real cuts are found at some depth.
    if (!block.HasChildren()) {
        return false;
    }
    for (const CRXYCBlock* child = block.First(); child; child = child->Next()) {
        // Split points are compared by identity: a child with another left or right split point
        // was cut off by a vertical gap, so the block is not a plain stack of strips.
        if (child->LeftSplitPoint != block.LeftSplitPoint || child->RightSplitPoint != block.RightSplitPoint) {
            return false;
        }
        for (const CSplitPoint* side : {child->TopSplitPoint, child->BottomSplitPoint}) {
            if (side && side->Quality < CQuality::Level(256)) {
                return false;
            }
        }
        // A child that reaches from the block's top split point to its bottom one shows no
        // horizontal cut at this level, so the cuts must be found among its own children.
        if (child->TopSplitPoint == block.TopSplitPoint && child->BottomSplitPoint == block.BottomSplitPoint &&
            !IsCutOnlyHorizontally(*child)) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---- the instance

CRunningTitlesPageInstance::CRunningTitlesPageInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                                       CDocumentModelInstance* body,
                                                       OxObj::CPointerArray<CRunningTitleDocumentModelObject>& top,
                                                       OxObj::CPointerArray<CRunningTitleDocumentModelObject>& bottom,
                                                       CLineArray& lines, CImageObjectList& objects,
                                                       CQuality titleQuality)
    : CRunningTitlesDocumentModelInstance(region, store), body(body), titleQuality(titleQuality) {
    // The body is used without further checks by the quality, region and result methods, so an
    // instance must have one.
    if (!body) {
        OX_INTERNAL_ERROR_AT(sourceName, 40);
    }
    // The contents are moved out of the caller's containers, which are only a means of passing
    // them in. The title objects refer to lines in the lines list and to word clones in the
    // objects list, so all of these have to stay together in the instance.
    top.MoveTo(this->top);
    bottom.MoveTo(this->bottom);
    lines.MoveTo(this->lines);
    this->objects.AddListLast(objects);
}

CRunningTitlesPageInstance::~CRunningTitlesPageInstance() = default;

// Uses the same weighting as GetHypothesisBound, with the actual quality of the body in place of
// its upper bound, so that instance and bound are on one scale.
CQuality CRunningTitlesPageInstance::CalculateQuality() {
    const int h = HeightOf(UnionOfObjects(top)) + HeightOf(UnionOfObjects(bottom));
    const int r = HeightOf(BoundsOf(body->ObjectsRegion()));
    return CRunningTitlesDocumentModelGenerator::MeanByWeight(titleQuality, body->GetAdjustedQuality(), h, r);
}

// The titles are added as whole rectangles, the body by its own finer region. The union goes
// through a separate region, so source and target of Unite are never the same object.
Rgn::CRegion CRunningTitlesPageInstance::GetObjectsRegion() {
    Rgn::CRegion united = body->ObjectsRegion();
    for (const auto* list : {&top, &bottom}) {
        for (const CRunningTitleDocumentModelObject* title : *list) {
            Rgn::CRegion next;
            Rgn::Unite(next, united, Rgn::CRegion(title->Rect().ToRect()));
            united = next;
        }
    }
    return united;
}

// Appends the titles in reading order: groups from left to right, and top to bottom within a
// group. A group is a chain of titles that overlap horizontally. Titles spanning 0-100, 50-150 and
// 200-300 form two groups, the first two titles being ordered by their tops and the third
// following them.
void CRunningTitlesPageInstance::OrderTitleObjects(const OxObj::CArray<CRunningTitleDocumentModelObject*>& titles,
                                                   OxObj::CArray<CRunningTitleDocumentModelObject*>& ordered) {
    std::vector<CRunningTitleDocumentModelObject*> byLeft(titles.begin(), titles.end());
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [](const auto* a, const auto* b) { return a->Rect().left < b->Rect().left; });
    const int before = ordered.Size();
    size_t i = 0;
    while (i < byLeft.size()) {
        size_t end = i + 1;
        // The right edge of the group grows with each title taken in, so a title may join through
        // a neighbour without overlapping the group's first one. Mere touching, left equal to
        // right, starts a new group.
        int right = byLeft[i]->Rect().right;
        while (end < byLeft.size() && byLeft[end]->Rect().left < right) {
            right = std::max<int>(right, byLeft[end]->Rect().right);
            end++;
        }
        std::stable_sort(byLeft.begin() + static_cast<std::ptrdiff_t>(i),
                         byLeft.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const auto* a, const auto* b) { return a->Rect().top < b->Rect().top; });
        for (size_t k = i; k < end; k++) {
            ordered.Add(byLeft[k]);
        }
        i = end;
    }
    // Counts only what this call added, since the target array may already hold titles. Each title
    // must come out exactly once.
    if (ordered.Size() - before != titles.Size()) {
        OX_INTERNAL_ERROR_AT(sourceName, 70);
    }
}

namespace {

// The region a title's block is formed in: the page's, less the other titles of its list and the white a block
// grows by round each. A title's block grows round its ink, and where a byline stands close under its title
// the one would take in the tips of the other's letters (read as a row of dots).
Rgn::CRegion ApartFromOtherTitles(const Rgn::CRegion& region,
                                  const OxObj::CArray<CRunningTitleDocumentModelObject*>& titles,
                                  const CRunningTitleDocumentModelObject* title, int resolution) {
    // The other rectangles are widened by the same margin that a text block grows by, so that
    // growth round a neighbour's ink is kept out as well, not just the ink itself.
    const int margin = TextRegionMargin(resolution);
    Rgn::CRegion apart = region;
    for (const CRunningTitleDocumentModelObject* other : titles) {
        if (other == title) {
            continue;
        }
        Rgn::CRegion beside(other->Rect().ToRect());
        beside.Inflate(margin, margin);
        apart.Combine(beside, Rgn::SubtractRuns);
    }
    return apart;
}

} // namespace

// The order of the steps sets the order of the blocks: top titles, then the body's blocks, then
// bottom titles. Titles are kept apart only from others of their own list.
OxObj::CPtr<CDocumentAnalysisResult> CRunningTitlesPageInstance::CreateAnalysisResult() {
    CDocumentAnalysisResultCreator creator(GetStore()->GetExtractedObjects());
    const int resolution = GetStore()->GetExtractedObjects().ExtractionResolution();
    OxObj::CArray<CRunningTitleDocumentModelObject*> ordered;
    OrderTitleObjects(top, ordered);
    for (const CRunningTitleDocumentModelObject* title : ordered) {
        creator.AddModelObject(title, ApartFromOtherTitles(Region(), top, title, resolution));
    }
    const OxObj::CPtr<CDocumentAnalysisResult> bodyResult = body->GetResult();
    if (bodyResult.IsNull()) {
        OX_INTERNAL_ERROR_AT(sourceName, 150);
    } else {
        CDocumentAnalysisResult::CopyBlocksTo(*bodyResult, *creator.GetResult());
        // The split position was found by the body's analysis and is not part of the copied
        // blocks, so it has to be carried over by itself.
        creator.GetResult()->ProposedPageSplitPosition = bodyResult->ProposedPageSplitPosition;
    }
    // OrderTitleObjects appends, so without emptying the array the top titles would be added a
    // second time after the body.
    ordered.Empty();
    OrderTitleObjects(bottom, ordered);
    for (const CRunningTitleDocumentModelObject* title : ordered) {
        creator.AddModelObject(title, ApartFromOtherTitles(Region(), bottom, title, resolution));
    }
    return creator.GetResult();
}

// ---- the generator

CRunningTitlesDocumentModelGenerator::CRunningTitlesDocumentModelGenerator() = default;

CRunningTitlesDocumentModelGenerator::~CRunningTitlesDocumentModelGenerator() = default;

// Gives the weight of the titles, relative to a body weight of 1, as a reduced fraction; h is the
// height of the titles and r that of the body. With h = 50 and r = 1000 it is 1400/8000, reduced
// to 7/40. The cap of 1/4 is reached once h is an eighth of r. Heights below 1 are an internal
// error and fall back to 1/8.
void CRunningTitlesDocumentModelGenerator::GetTitleWeight(int h, int r, int& numerator, int& denominator) {
    if (h < 1 || r < 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 120);
        numerator = 1;
        denominator = 8;
        return;
    }
    // 1/8 + h/r = (r + 8h) / 8r, capped at 1/4.
    std::int64_t num = static_cast<std::int64_t>(r) + 8 * static_cast<std::int64_t>(h);
    std::int64_t den = 8 * static_cast<std::int64_t>(r);
    if (4 * num >= den) {
        num = 1;
        den = 4;
    }
    const std::int64_t divisor = std::gcd(num, den);
    numerator = static_cast<int>(num / divisor);
    denominator = static_cast<int>(den / divisor);
}

// The weights are num for the titles and den for the body, so the sum is divided by num + den. At
// the cap of 1/4 the titles make up one fifth of the result and the body four fifths. The sum is
// 64 bits wide because den can be as large as eight times the body height.
CQuality CRunningTitlesDocumentModelGenerator::MeanByWeight(CQuality titles, CQuality body, int h, int r) {
    int num = 0;
    int den = 1;
    GetTitleWeight(h, r, num, den);
    const std::int64_t sum = static_cast<std::int64_t>(num) * titles + static_cast<std::int64_t>(den) * body;
    return static_cast<int>(sum / (num + den));
}

void CRunningTitlesDocumentModelGenerator::Initialize() { PrepareCoverage(); }

// Leaves coverage unset where there are no extracted objects or no block tree, so coverage must be
// tested before use. The top is opened up first and then the bottom, each until a pass changes
// nothing; a pass reports a change only when it replaced a block by its children, so the loops end
// at the leaves of the tree.
void CRunningTitlesDocumentModelGenerator::PrepareCoverage() {
    CDocumentModelContext& context = Context();
    if (!context.Store || context.Store->ExtractedObjects.IsNull()) {
        return;
    }
    coverage.reset(GetBlockTreeCoverage(context.Page, context.Region, CQuality::Level(768)));
    if (!coverage) {
        return;
    }
    while (ExpandOnce(true)) {
    }
    while (ExpandOnce(false)) {
    }
}

// Makes one pass of splitting blocks at the top or bottom edge into their horizontal strips, so
// that a title can stand as a block of its own. Returns whether anything was split. Requires
// coverage to be set.
bool CRunningTitlesDocumentModelGenerator::ExpandOnce(bool top) {
    CGarbageRXYCBlocksRemover remover(*coverage, GetResolution(), Context().IsCJK(), Context().HasMode(0x100));
    // A lone page number in a margin band is weighed by its own extent, not by the specks beside it.
    remover.SetSpecksAside(true);
    // Weak blocks go first, on each pass anew, because a split can bring up new ones, and a speck
    // at the page edge would otherwise decide where the cut is looked for.
    remover.RemoveWeakBlocks(Context(), CQuality::Level(512), garbage);
    if (coverage->GetBlockCount() == 0) {
        return false;
    }
    // The nearest cut below the top blocks (or above the bottom ones).
    int position = -1;
    for (int i = 0; i < coverage->GetBlockCount(); i++) {
        const CSplitPoint* split = top ? coverage->GetBlock(i)->BottomSplitPoint : coverage->GetBlock(i)->TopSplitPoint;
        if (split && (position < 0 || split->Position < position)) {
            position = split->Position;
        }
    }
    // No block has a split point on the side in question, so there is no band to separate and the
    // caller's loop ends.
    if (position < 0) {
        return false;
    }
    bool expanded = false;
    // Runs from the last index down, so that a change to the list at i or behind it does not shift
    // the blocks still to be visited.
    for (int i = coverage->GetBlockCount() - 1; i >= 0; i--) {
        const CRXYCBlock& block = *coverage->GetBlock(i);
        const bool beyond = top ? block.top < position : block.bottom > position;
        if (beyond && IsCutOnlyHorizontally(block)) {
            coverage->ExpandBlock(i);
            expanded = true;
        }
    }
    return expanded;
}

// Before the titles are searched for nothing is known, so the bound is the maximum; with no
// hypotheses left it is the minimum. In between the last hypothesis speaks for all, which holds
// only because SortHypotheses leaves the highest bound at the back.
CQuality CRunningTitlesDocumentModelGenerator::GetQualityUpperBound() const {
    if (!titlesFound) {
        return CQuality::Maximum;
    }
    return hypotheses.empty() ? CQuality(CQuality::Minimum) : GetHypothesisBound(*hypotheses.back());
}

// Narrows the band between the titles, from a to b, to what the body really fills: the union of
// its blocks that are not garbage, widened by nearby separators and a small margin. Returns an
// empty rectangle if no block is left, on which MakeHypothesis drops the hypothesis.
CRectangularArea CRunningTitlesDocumentModelGenerator::GetBodyRectangle(const Rgn::CRegion& middle, int a, int b) {
    const CRectangularArea& r = Context().GetRegionRect();
    std::unique_ptr<CRXYCCoverage> blocks(GetBlockTreeCoverage(Context().Page, middle, CQuality::Level(768)));
    if (!blocks) {
        return {};
    }
    OxObj::CArray<CRXYCBlock*> dropped;
    CGarbageRXYCBlocksRemover remover(*blocks, GetResolution(), Context().IsCJK(), Context().HasMode(0x100));
    CQuality penalty;
    remover.RemoveGarbageBlocks(penalty, middle, CQuality::Level(512), dropped);
    CRectangularArea u;
    for (int i = 0; i < blocks->GetBlockCount(); i++) {
        u = u.IsEmpty() ? blocks->GetBlock(i)->Rect() : CRectangularArea::UnionOf(u, blocks->GetBlock(i)->Rect());
    }
    if (u.IsEmpty()) {
        return {};
    }
    // Separators count as the body's up to halfway between its blocks and the titles, so a rule
    // close under a running title stays out. Both halves round outwards: u.top = 121 and a = 100
    // give 110, and u.bottom = 901 and b = 1000 give 951.
    const int zoneTop = (u.top + a) / 2;
    const int zoneBottom = (u.bottom + b + 1) / 2;
    CRectangularArea v = u;
    CExtractedImageObjects& page = Context().GetObjects();
    for (CImageObjectList* list : {static_cast<CImageObjectList*>(&page.BlackSeparators()),
                                   static_cast<CImageObjectList*>(&page.DottedSeparators()),
                                   static_cast<CImageObjectList*>(&page.GradientSeparators())}) {
        for (const CImageObject* s = list->First(); s; s = CImageObjectList::Next(s)) {
            // A horizontal rule must lie wholly in the zone but may stick out sideways past the
            // region. A vertical one must lie within the region's sides but need only reach into
            // the zone, as it may run on past the body.
            const bool inside = s->top >= zoneTop && s->bottom <= zoneBottom;
            if (!s->IsVertical() && inside && s->right > r.left && s->left < r.right) {
                v = CRectangularArea::UnionOf(v, s->Rect());
            } else if (s->IsVertical() && s->left >= r.left && s->right <= r.right && s->bottom > zoneTop &&
                       s->top < zoneBottom) {
                v = CRectangularArea::UnionOf(v, s->Rect());
            }
        }
    }
    const int f = FractionOfPointsToPixels(MaxOfRationalLimits(), GetResolution());
    CRectangularArea body(v.left - f, std::min<int>(std::max(v.top - f, a), v.top), v.right + f,
                          std::max<int>(std::min(v.bottom + f, b), v.bottom));
    // Whatever the separators and the margin added, the body must not reach into the titles or
    // beyond the region's sides.
    body.Intersection(body, CRectangularArea(r.left, a, r.right, b));
    return body;
}

// Adds a hypothesis only if a usable body remains between the lists, and otherwise returns without
// a trace. An empty list puts no limit on its side, so the body may then reach the edge of the
// region. At least one list must hold titles, since the weighting treats a title height of 0 as an
// error.
void CRunningTitlesDocumentModelGenerator::MakeHypothesis(const CTitleList& top, const CTitleList& bottom,
                                                          CQuality quality) {
    const CRectangularArea& r = Context().GetRegionRect();
    int a = r.top;
    for (const auto& title : top) {
        a = std::max<int>(a, title->Rect.bottom);
    }
    int b = r.bottom;
    for (const auto& title : bottom) {
        b = std::min<int>(b, title->Rect.top);
    }
    if (r.left >= r.right || a >= b) {
        return;
    }
    Rgn::CRegion middle;
    Rgn::Intersect(middle, Context().Region, Rgn::CRegion(CRectangularArea(r.left, a, r.right, b).ToRect()));
    if (middle.IsEmpty()) {
        return;
    }
    const CRectangularArea body = GetBodyRectangle(middle, a, b);
    if (body.IsEmpty()) {
        return;
    }
    auto hypothesis = std::make_unique<CHypothesis>();
    Rgn::Intersect(hypothesis->bodyRegion, Context().Region, Rgn::CRegion(body.ToRect()));
    if (hypothesis->bodyRegion.IsEmpty()) {
        return;
    }
    // The nested generator is only created here. SortHypotheses initializes it once the hypothesis
    // comes out best, so weaker hypotheses may never cost a body analysis.
    hypothesis->nested = std::make_unique<CLayoutDocumentModelGenerator>(Context().Page);
    hypothesis->top = top;
    hypothesis->bottom = bottom;
    hypothesis->quality = quality;
    hypotheses.push_back(std::move(hypothesis));
}

// An uninitialized body counts as perfect, so the bound is optimistic and can only be trusted to
// pick a hypothesis after its nested generator has been initialized.
CQuality CRunningTitlesDocumentModelGenerator::GetHypothesisBound(const CHypothesis& hypothesis) const {
    const CQuality body =
            hypothesis.nested->IsInitialized() ? hypothesis.nested->CurrentUpperBound() : CQuality(CQuality::Maximum);
    const int h = HeightOf(UnionOfTitles(hypothesis.top)) + HeightOf(UnionOfTitles(hypothesis.bottom));
    const int r = HeightOf(BoundsOf(hypothesis.bodyRegion));
    return MeanByWeight(hypothesis.quality, body, h, r);
}

// Brings the hypothesis with the highest bound to the back and makes sure that its nested
// generator is initialized. Has to be called after every change to the list or to a nested
// generator's bound.
void CRunningTitlesDocumentModelGenerator::SortHypotheses() {
    while (!hypotheses.empty()) {
        // One pass of neighbour swaps carries the highest bound to the back; the order of the rest
        // is not settled and nothing relies on it.
        for (size_t i = 1; i < hypotheses.size(); i++) {
            if (GetHypothesisBound(*hypotheses[i]) < GetHypothesisBound(*hypotheses[i - 1])) {
                std::swap(hypotheses[i], hypotheses[i - 1]);
            }
        }
        CHypothesis& best = *hypotheses.back();
        if (best.nested->IsInitialized()) {
            return;
        }
        // Initializing replaces the optimistic bound by a real one, which may drop below that of
        // another hypothesis, so the loop chooses again. It ends when the winner of a pass is
        // already initialized.
        CDocumentModelContext nested = Context();
        nested.SetRegion(best.bodyRegion);
        // The nested generator must not look for running titles in the body again, or the analysis
        // would nest inside itself.
        nested.AllowedModels &= ~RunningTitles;
        best.nested->InitOnce(nested, nullptr);
    }
}

// Tells whether a reading is so sure that the sibling generators can be stopped. Besides good
// qualities, every title must be free of extra objects and of the block flag and have the maximum
// page number quality; one lesser title is enough to say no.
bool CRunningTitlesDocumentModelGenerator::IsDecisive(const CHypothesis& hypothesis, CQuality quality) const {
    if (hypothesis.quality < CQuality::Level(768) || quality < CQuality::Level(640) ||
        (hypothesis.top.empty() && hypothesis.bottom.empty())) {
        return false;
    }
    for (const CTitleList* list : {&hypothesis.top, &hypothesis.bottom}) {
        for (const auto& title : *list) {
            if (title->BlockFlag || !title->Objects.IsEmpty() || title->Quality < CQuality::Level(960) ||
                title->PageNumberQuality != CQuality::Maximum) {
                return false;
            }
        }
    }
    return true;
}

// Takes one body from the best hypothesis and tries to make a page of it. A null result does not
// mean the end: either the hypothesis ran out and was removed, or this body was rejected and the
// next call may bring another.
CDocumentModelInstancePtr CRunningTitlesDocumentModelGenerator::NextInstanceOfBestHypothesis() {
    if (hypotheses.empty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 420);
        return {};
    }
    CHypothesis& h = *hypotheses.back();
    const int titles = HeightOf(UnionOfTitles(h.top)) + HeightOf(UnionOfTitles(h.bottom));
    int num = 0;
    int den = 1;
    GetTitleWeight(titles, HeightOf(BoundsOf(h.bodyRegion)), num, den);
    const int d = CQuality::Interpolate(0, 256, GetThreshold());
    const int e = CQuality::Interpolate(0, 256, h.quality);
    // Solves the weighted mean for the body quality needed to beat the threshold. The -1 and +1
    // lower the demand a little, so rounding does not lose a body that would just pass. With
    // weight 1/4, d = 128 and e = 200, g is 5 * 127 - 201 = 434, and 434/1028 is about 0.42,
    // against 0.43 without the slack.
    const int g = std::max(0, (num + den) * (d - 1) - num * (e + 1));
    h.nested->SetThreshold(CQuality::FromRatio(std::min(g, 257 * den), 257 * den));

    const CDocumentModelInstancePtr body = h.nested->GetNextInstance();
    if (body.IsNull()) {
        // This destroys the hypothesis that h refers to, so h must not be used from here on.
        hypotheses.pop_back();
        SortHypotheses();
        return {};
    }
    CDocumentModelInstancePtr instance = MakeInstance(*body, h);
    if (!instance.IsNull() && IsDecisive(h, instance->GetQuality())) {
        StopSiblings();
    }
    // Taking a body may have lowered the nested bound, so another hypothesis may now be the best.
    SortHypotheses();
    if (!instance.IsNull() && (GetSessionParameterAttributes(0) & 0x1000000) != 0) {
        // With this parameter bit set the first reading made is also the last: the empty list ends
        // the generation and lowers the upper bound to the minimum.
        hypotheses.clear();
    }
    return instance;
}

// Rates how well one list of titles sits relative to the rest of the page: close sideways, clearly
// apart vertically, and in type not too large for the body. r is the body's rectangle; s1 and s2
// are its text height and line span, with -1 for not measured. An empty list gives an unset
// quality, which the caller must leave out of its product.
CQuality CRunningTitlesDocumentModelGenerator::RateTitlesAgainstBody(const CTitleList& list, const CTitleList& other,
                                                                     const CRectangularArea& r, int s1, int s2) {
    if (list.empty()) {
        return {};
    }
    const CRectangularArea otherRect = UnionOfTitles(other);
    // The titles of the other end count as part of the page, so a title may line up with them even
    // where the body is narrower.
    const CRectangularArea rr =
            otherRect.IsEmpty() ? r : (r.IsEmpty() ? otherRect : CRectangularArea::UnionOf(r, otherRect));
    const CRectangularArea u = UnionOfTitles(list);
    if (u.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 480);
        return CQuality::Minimum;
    }
    // e is the vertical gap that earns full quality and f the sideways gap at which quality
    // reaches zero. With titles 24 high in all, s1 = 20 and s2 = 10, e is the largest of 12, 30,
    // 15 and the tallest line, so 30 if no line is taller.
    int e = u.Height() / 2;
    int f = u.Width() / 4;
    if (s1 != -1) {
        f = std::max(f, 3 * s1);
        e = std::max(e, 3 * s1 / 2);
    }
    if (s2 != -1) {
        e = std::max(e, 3 * s2 / 2);
    }
    e = TallestTitleLine(list, e);
    const int g = std::max({0, u.left - rr.right, rr.left - u.right});
    // Falls evenly with the sideways gap: with f = 120, a gap of 30 leaves 90/120, or three
    // quarters.
    CQuality closeness = g == 0 ? CQuality(CQuality::Maximum)
                                : (g < f ? CQuality::FromRatio(f - g, f) : CQuality(CQuality::Minimum));
    if (list.size() >= 3 && f > 0) {
        // Three or more titles should also be centred on the page as a group. Both centres are
        // kept doubled to avoid halves, so the quality is full up to an offset of f / 2 and gone
        // at f.
        const int c = rr.left + rr.right;
        const CQualityTrapezoid<int> centre(c - 2 * f, c - f, c + f, c + 2 * f);
        closeness = Times(closeness, centre.GetQuality(u.left + u.right));
    }
    const int v = std::max({0, u.top - rr.bottom, rr.top - u.bottom});
    // Titles that touch or overlap the rest vertically get the minimum, which no other factor can
    // make up for. With e = 30, a gap of 15 gives one half.
    const CQuality vertical =
            v == 0 ? CQuality(CQuality::Minimum) : (v < e ? CQuality::FromRatio(v, e) : CQuality(CQuality::Maximum));
    CQuality q = Times(closeness, vertical);

    if (s1 != -1) {
        for (const auto& title : list) {
            // A single short line, at most a third of the page width, may be set in much larger
            // type than a wide title. For s1 = 20 its limits are 40 to 320 and 160 to 320, against
            // 15 to 80 and 30 to 60 otherwise.
            const bool narrow = title->Lines.Size() == 1 && 3 * title->Rect.Width() <= rr.Width();
            const int lo1 = narrow ? 2 * s1 : 3 * s1 / 4;
            const int hi1 = narrow ? 16 * s1 : 4 * s1;
            const int lo2 = narrow ? 8 * s1 : 3 * s1 / 2;
            const int hi2 = narrow ? 16 * s1 : 3 * s1;
            CQuality p = CQuality::Maximum;
            for (const CLineDocumentModelObject* line : title->Lines) {
                const int t = line->LowerBound() - line->UpperBound();
                p = Times(p, Times(Falling(t, lo1, hi1), Falling(t, lo2, hi2)));
            }
            q = Times(q, CQuality::CombineIndependent(p, CQuality::Level(768)));
        }
    }
    CExtractedImageObjects& page = Context().GetObjects();
    for (CImageObjectList* rules : {static_cast<CImageObjectList*>(&page.BlackSeparators()),
                                    static_cast<CImageObjectList*>(&page.DottedSeparators())}) {
        for (const CImageObject* s = rules->First(); s; s = CImageObjectList::Next(s)) {
            // A vertical rule that runs through both the titles and the rest of the page ties them
            // together, so each such rule lowers the quality.
            if (s->IsVertical() && s->Rect().Intersects(u) && s->Rect().Intersects(rr)) {
                q = Times(q, CQuality::Level(768));
            }
        }
    }
    return q;
}

void CRunningTitlesDocumentModelGenerator::MakeTitleObjects(
        const CRunningTitle& title, OxObj::CPointerArray<CRunningTitleDocumentModelObject>& objects, CLineArray& lines,
        CImageObjectList& clones) const {
    // A title over a byline in much smaller type is two blocks: each run of lines in
    // like type becomes a title object of its own.
    const auto runs = RunsOfLikeType(title.Lines);
    if (runs.size() < 2) {
        objects.Add(MakeTitleObject(title, title.Rect, title.Lines, lines, clones));
        return;
    }
    for (const auto& run : runs) {
        CRectangularArea rect;
        OxObj::CArray<CLineDocumentModelObject*> own;
        for (const CLineDocumentModelObject* line : run) {
            rect = rect.IsEmpty() ? line->Rect() : CRectangularArea::UnionOf(rect, line->Rect());
            own.Add(const_cast<CLineDocumentModelObject*>(line));
        }
        // Lines may stick out of the title's rectangle, and the parts must not cover more than the
        // title itself did.
        rect.Intersection(rect, title.Rect);
        objects.Add(MakeTitleObject(title, rect, own, lines, clones));
    }
}

// Builds a title object from copies of the lines, so that several instances can be made from one
// hypothesis without sharing lines. Each copy goes both into the object and into lines, and cloned
// words go into clones; the caller hands both lists to the instance together with the objects.
CRunningTitleDocumentModelObject*
CRunningTitlesDocumentModelGenerator::MakeTitleObject(const CRunningTitle& title, const CRectangularArea& rect,
                                                      const OxObj::CArray<CLineDocumentModelObject*>& ownLines,
                                                      CLineArray& lines, CImageObjectList& clones) const {
    CRunningTitleDocumentModelObject* object = CRunningTitleDocumentModelObject::Create(rect);
    for (const CLineDocumentModelObject* line : ownLines) {
        CLineDocumentModelObject* copy = line->Clone();
        lines.Add(copy);
        object->Lines().Add(copy);
        // Words the line extractor made for the title live in the title: the copy
        // takes clones of its own.
        OxObj::CArray<CImageObject*> own;
        // Runs backwards because removing a word shifts those after it. The clones are added only
        // after the loop, so it never meets them. Words that do not belong to the title's own
        // objects stay in the copy as they are.
        for (int i = copy->Words().Size() - 1; i >= 0; i--) {
            if (title.Objects.HasChild(copy->Words()[i])) {
                own.Add(copy->Words()[i]->Clone(false));
                copy->RemoveWordAt(i);
            }
        }
        if (!own.IsEmpty()) {
            for (CImageObject* clone : own) {
                copy->AddWord(clone);
                clones.AddLast(clone);
            }
            CLineRatingOptions options;
            options.UseWordQuality = true;
            options.WideTolerance = Context().HasMode(0x80);
            options.CJKText = Context().IsCJK();
            options.LooseTolerance = Context().HasMode(0x40);
            // The copy's words were exchanged, so the line has to be finished again; lines without
            // such words keep the state they were cloned with.
            copy->Finish(options);
        }
    }
    // Where a title was parted into runs, each part gets the flag and both qualities of the whole
    // title.
    object->SetFlags(title.BlockFlag ? (object->Flags() | 0x1) : (object->Flags() & ~0x1u));
    object->SetQuality(title.Quality);
    object->SetSecondaryQuality(title.PageNumberQuality);
    return object;
}

// Joins a body with the hypothesis's titles, or returns null if they do not fit together. All
// checks come before the title objects are made, so a rejected body costs no copies.
CDocumentModelInstancePtr CRunningTitlesDocumentModelGenerator::MakeInstance(CDocumentModelInstance& body,
                                                                             const CHypothesis& hypothesis) {
    const Rgn::CRegion& objects = body.ObjectsRegion();
    if (objects.IsEmpty()) {
        return {};
    }
    const CRectangularArea r = BoundsOf(objects);
    const int s1 = body.GetTextHeight();
    const int s2 = body.GetLineSpan();
    // A heading or a last paragraph a blank line away from the text looks like a
    // title set close to the body; such close titles are the page's running titles
    // only where a page number says it is a book page, or where the close title's own
    // line begins or ends in its page number ("Valley Courier - Page 13").
    const CRectangularArea above = UnionOfTitles(hypothesis.top);
    const CRectangularArea below = UnionOfTitles(hypothesis.bottom);
    if (!HoldsPageNumber(hypothesis.top) && !HoldsPageNumber(hypothesis.bottom)) {
        // The body's line pitch; where the body reading does not measure its text,
        // the titles' own text height stands for it.
        const int height = s1 > 0 ? s1 : TallestTitleLine(hypothesis.bottom, TallestTitleLine(hypothesis.top, s1));
        // With s1 = 20 and s2 = 10 the pitch is 30, so a gap under 60 is close. Where neither is
        // measured, the tallest title line is taken twice, once for the text and once for the gap.
        // Titles that overlap the body have a negative gap and count as close too.
        const int pitch = height + (s2 > 0 ? s2 : height);
        const bool closeAbove = !above.IsEmpty() && r.top - above.bottom < 2 * pitch;
        const bool closeBelow = !below.IsEmpty() && below.top - r.bottom < 2 * pitch;
        if ((closeAbove && !NumbersItsLine(hypothesis.top)) || (closeBelow && !NumbersItsLine(hypothesis.bottom))) {
            return {};
        }
    }
    const CQuality qTop = RateTitlesAgainstBody(hypothesis.top, hypothesis.bottom, r, s1, s2);
    const CQuality qBottom = RateTitlesAgainstBody(hypothesis.bottom, hypothesis.top, r, s1, s2);
    CQuality q = hypothesis.quality;
    if (qTop.IsSet()) {
        q = Times(q, qTop);
    }
    if (qBottom.IsSet()) {
        q = Times(q, qBottom);
    }
    if (!hypothesis.top.empty() && !hypothesis.bottom.empty()) {
        // Titles at both ends support each other, so the quality is drawn towards the maximum, at
        // three parts to one.
        q = CQuality::Combine(q, 3, CQuality::Maximum, 1);
    }
    const int hb = HeightOf(r);
    const int h = HeightOf(above) + HeightOf(below);
    // Titles should be small beside the body: up to half its height costs nothing, and from its
    // full height on the quality is zero. With a body of 800 and titles of 600 it is 200/400, or
    // one half.
    q = Times(q, h <= hb / 2 ? CQuality(CQuality::Maximum)
                             : (h >= hb ? CQuality(CQuality::Minimum) : CQuality::FromRatio(hb - h, hb - hb / 2)));
    if (q < CQuality::Level(512)) {
        return {};
    }
    OxObj::CPointerArray<CRunningTitleDocumentModelObject> top;
    OxObj::CPointerArray<CRunningTitleDocumentModelObject> bottom;
    CLineArray lines;
    CImageObjectList clones;
    for (const auto& title : hypothesis.top) {
        MakeTitleObjects(*title, top, lines, clones);
    }
    for (const auto& title : hypothesis.bottom) {
        MakeTitleObjects(*title, bottom, lines, clones);
    }
    return new CRunningTitlesPageInstance(Context().Region, Context().Store, &body, top, bottom, lines, clones, q);
}

// The first call finds the titles and sets up the hypotheses; later calls go on with those that
// remain. Returns null when none is left or none can beat the threshold.
CDocumentModelInstancePtr CRunningTitlesDocumentModelGenerator::GenerateNextInstance() {
    if (!titlesFound) {
        FindRunningTitles();
        // Titles found at both ends are also tried one end at a time, since what looks like a
        // title at one end may belong to the body.
        if (!topTitles.empty() && !bottomTitles.empty()) {
            MakeHypothesis(topTitles, bottomTitles, Times(topQuality, bottomQuality));
        }
        if (!topTitles.empty()) {
            MakeHypothesis(topTitles, {}, topQuality);
        }
        if (!bottomTitles.empty()) {
            MakeHypothesis({}, bottomTitles, bottomQuality);
        }
        SortHypotheses();
        titlesFound = true;
    }
    while (!hypotheses.empty()) {
        CDocumentModelInstancePtr instance = NextInstanceOfBestHypothesis();
        if (!instance.IsNull()) {
            return instance;
        }
        // The remaining hypotheses stay in place on this exit, so a later call with a lower
        // threshold can take them up again.
        if (!hypotheses.empty() && CurrentUpperBound() <= GetThreshold()) {
            break;
        }
    }
    return {};
}

// Ties the generator to the RunningTitles flag, the same one that SortHypotheses clears in the
// context of the nested generators.
void RegisterRunningTitlesDocumentModel() {
    RegisterDocumentModelGenerator(
            RunningTitles, []() -> CDocumentModelGenerator* { return new CRunningTitlesDocumentModelGenerator; });
}

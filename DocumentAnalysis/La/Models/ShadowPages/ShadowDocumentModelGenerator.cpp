/*
 * Turns a page with shaded margins into layout readings of its unshaded part. The first request
 * for an instance runs the shadow analysis, and each unshaded estimate that passes the region,
 * edge and text ratings becomes a candidate with its own nested search. The list is kept so that
 * its last element has the highest quality bound, and a nested search is started only when its
 * candidate reaches that place. Taking an instance uses up the last candidate whether or not it
 * yields a reading, then orders the rest again. Used nested searches move to a second list,
 * because readings already handed out may still depend on them.
 */
#include "Models/ShadowPages/ShadowDocumentModelGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "Models/ShadowPages/ShadowDocumentModelInstance.h"
#include "Page/Images/ImageForAnalysis.h"
#include "Models/ShadowPages/ShadowLines.h"
#include "Stages/Shadows/ShadowExpert.h"
#include "Stages/Shadows/ShadowTools.h"

namespace {

// A region rated at this level or below makes no candidate.
const CQuality poorRegion = CQuality::Level(64);
// Text in the shade rated this close to the maximum refutes the shadow.
const int textRefutation = CQuality::Maximum - CQuality::Level(896);
// The request asks for one shadow reading only.
constexpr std::uint32_t singleShadowInstanceFlag = 0x1000000;

CRectangularArea BoundsOf(const Rgn::CRegion& region) { return CRectangularArea::FromRect(region.GetBoundingRect()); }

// Exact comparison, unlike AreRectsNear: the further estimates are skipped only when two
// rectangles agree to the pixel.
bool SameRect(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// The formula is that of CShadowPageInstance::CombineQualities with the nested search's bound in
// place of a finished reading, so the two must change together or candidates would be ordered by a
// wrong bound. With quality 800, weight 16 and a nested bound of 512, m is (16 x 1024 + 16 x 512)
// / 32 = 768 and the result is 800 x 768 >> 10 = 600.
CQuality CShadowCandidate::GetQualityBound() const {
    const CQuality inner = nested ? nested->CurrentUpperBound() : CQuality(CQuality::Maximum);
    const CQuality m = CQuality::Combine(CQuality(CQuality::Maximum), weight, inner, 16);
    return CQuality(static_cast<int>(quality) * static_cast<int>(m) >> 10);
}

CShadowDocumentModelGenerator::CShadowDocumentModelGenerator() = default;

CShadowDocumentModelGenerator::~CShadowDocumentModelGenerator() = default;

// Before the analysis has run nothing is known, so the bound is the maximum. Afterwards the last
// candidate speaks for all, which holds only while SortCandidates follows every change of the
// list.
CQuality CShadowDocumentModelGenerator::GetQualityUpperBound() const {
    if (!candidatesCreated) {
        return CQuality::Maximum;
    }
    if (candidates.empty()) {
        return CQuality::Minimum;
    }
    return candidates.back()->GetQualityBound();
}

// Solves the wrapper's quality formula for the inner quality: (t x (w + 16) - s x w) / (16 x s).
// For t = 512, s = 768 and w = 8 this is (12288 - 6144) / 12288, so the inner reading must reach
// half the maximum.
CQuality CShadowDocumentModelGenerator::GetNestedThreshold(CQuality threshold, CQuality shadowQuality, int weight) {
    // Even a perfect inner reading lifts the wrapper no higher than the shadow quality itself, so
    // from here on only the maximum can be asked for.
    if (threshold >= shadowQuality) {
        return CQuality::Maximum;
    }
    long long b = CQuality::Interpolate(0, 65535, threshold);
    if (b == 0) {
        return CQuality::Minimum;
    }
    const long long c = CQuality::Interpolate(0, 65535, shadowQuality);
    const long long d = std::max(1LL, 16 * c);
    // A negative difference means that the weight alone already carries the wrapper over the
    // threshold; any inner quality will do then.
    b = std::max(0LL, b * (weight + 16) - c * weight);
    return CQuality::FromRatio(static_cast<double>(std::min(b, d)), static_cast<double>(d));
}

// A continuous curve of three straight pieces over the share of evidence in the area, steep for
// the first traces and flat later. It passes 0.128 at a share of 0.001 and 0.416 at 0.01, and
// reaches 1 near 0.083. A region without area counts as a share of 1.
double CShadowDocumentModelGenerator::ShadowEvidenceWeight(long long evidence, long long area) {
    const double d = area > 0 ? static_cast<double>(evidence) / static_cast<double>(area) : 1.0;
    if (d < 0.001) {
        return 128 * d;
    }
    if (d < 0.01) {
        return 0.128 + 32 * (d - 0.001);
    }
    return 0.416 + 8 * (d - 0.01);
}

bool CShadowDocumentModelGenerator::AreRectsNear(const CRectangularArea& a, const CRectangularArea& b, int t) {
    if (std::abs(a.left - b.left) > t || std::abs(a.top - b.top) > t || std::abs(a.right - b.right) > t ||
        std::abs(a.bottom - b.bottom) > t) {
        return false;
    }
    const long long areaA = a.Area();
    const long long areaB = b.Area();
    // The quotient is rounded down, so rectangles smaller than 100 pixels must have equal areas.
    return std::llabs(areaA - areaB) <= std::min(areaA, areaB) / 100;
}

bool CShadowDocumentModelGenerator::AreParallelSeparators(const CImageObject& a, const CImageObject& b, int t7,
                                                          int t32) {
    if (a.IsVertical() != b.IsVertical()) {
        OX_INTERNAL_ERROR_AT("ShadowDocumentModelGenerator", 675);
        return false;
    }
    // Sums of opposite edges are twice the centre, hence the doubled t32; this avoids losing half
    // pixels.
    if (a.IsVertical()) {
        return std::abs(a.top - b.top) < t7 && std::abs(a.bottom - b.bottom) < t7 &&
               std::abs((a.left + a.right) - (b.left + b.right)) > 2 * t32;
    }
    return std::abs(a.left - b.left) < t7 && std::abs(a.right - b.right) < t7 &&
           std::abs((a.top + a.bottom) - (b.top + b.bottom)) > 2 * t32;
}

int CShadowDocumentModelGenerator::MedianHeight() const {
    const CRXYCPage* page = Context().Page;
    const int height = page != nullptr && page->Root() != nullptr ? page->Root()->MedianObjectHeight() : -1;
    // Without a measured height the page is taken for 10-point text.
    return height > 0 ? height : PointsToPixels(10, GetResolution());
}

// The facts refer to the context's objects, region and texture without copying them, so they must
// not outlive the context. AnalyseShadows has to run first, as it sets the text kernel rectangle
// passed on here.
CShadowPageFacts CShadowDocumentModelGenerator::PageFacts() {
    CDocumentModelContext& context = Context();
    CShadowPageFacts facts{context.GetObjects(), context.Region, context.GetRegionRect()};
    facts.resolution = GetResolution();
    facts.H = MedianHeight();
    facts.isCJK = context.IsCJK();
    facts.textKernelRect = textKernelRect;
    if (context.Store != nullptr) {
        facts.textureRegion = &context.Store->TextureRegion;
        if (!context.Store->ImageView.IsNull()) {
            facts.imageResolution = context.Store->ImageView->GetResolution();
        }
    }
    return facts;
}

void CShadowDocumentModelGenerator::AnalyseShadows(CShadowDescription& description) {
    CDocumentModelContext& context = Context();
    const CRXYCPage* page = context.Page;
    // The expert gets the raw height, -1 when unmeasured, and not the 10-point fallback of
    // MedianHeight.
    const int height = page != nullptr && page->Root() != nullptr ? page->Root()->MedianObjectHeight() : -1;
    CShadowExpert expert(context.GetObjects(), context.Region, height, context.IsCJK(), description);
    expert.Analyse(SAM_Base);
    expert.Analyse(SAM_KernelExpansion);
    textKernelRect = expert.KernelRect();
    // Noise removal is run only when rectangles 0 and 2 differ noticeably, by more than 5 points
    // on a side (about 21 pixels at 300 dpi) or by over a hundredth in area. Otherwise
    // isNoiseRemovalDone tells CreateCandidates that there is no third estimate.
    if (!AreRectsNear(description.unshadedRects[0], description.unshadedRects[2], PointsToPixels(5, GetResolution()))) {
        expert.Analyse(SAM_NoiseRemoval);
    }
}

// Adds up the box areas of the registered objects that carry at least one of the bits, and asks
// whether they exceed a 10-point square, about 42 pixels a side at 300 dpi. A few specks therefore
// don't justify another candidate.
bool CShadowDocumentModelGenerator::HasShadowObjects(const CShadowDescription& description, std::int32_t bits) const {
    long long sum = 0;
    for (const CImageObject* object : description.Objects()) {
        if (description.IsRegistered(object) && (description.Lookup(object)->Flags & bits) != 0) {
            sum += object->Rect().Area();
        }
    }
    const long long side = PointsToPixels(10, GetResolution());
    return side * side < sum;
}

// The kernel expansion estimate goes first, because a sure shadow found there makes the other two
// needless. The description is local: candidates copy what they need from it.
void CShadowDocumentModelGenerator::CreateCandidates() {
    CShadowDescription description;
    AnalyseShadows(description);
    if (!description.isKernelExpansionDone) {
        OX_INTERNAL_ERROR_AT("ShadowDocumentModelGenerator", 408);
    } else {
        CreateCandidate(description, SAM_KernelExpansion);
        if (!sureShadowFound && !SameRect(description.unshadedRects[2], description.unshadedRects[0])) {
            if (HasShadowObjects(description, SOF_OutsideBase) &&
                (!description.isNoiseRemovalDone || HasShadowObjects(description, SOF_OutsideNoiseRemoval))) {
                CreateCandidate(description, SAM_Base);
            }
            // The base candidate may just have stopped the model through too much text in its
            // shade, so the state is asked again before the last estimate is tried.
            if (!IsStopped() && GetThreshold() < CQuality(CQuality::Maximum) && description.isNoiseRemovalDone) {
                CreateCandidate(description, SAM_NoiseRemoval);
            }
        }
    }
    SortCandidates();
    // Set after a failed analysis as well, so that the analysis is never repeated and the model
    // simply has no instances.
    candidatesCreated = true;
}

// A chain of tests from the region's shape to the text in its shade; the first failure drops the
// variant. Nothing is added to the list before AcceptCandidate has compared the newcomer with the
// earlier candidates.
void CShadowDocumentModelGenerator::CreateCandidate(const CShadowDescription& description, int variant) {
    if (description.unshadedRects[variant].IsEmpty()) {
        return;
    }
    const CShadowPageFacts page = PageFacts();
    Rgn::CRegion region;
    CQuality quality = EvaluateNonShadowRegion(page, description, variant, region);
    if (quality <= poorRegion || !ShadeRunsFromTheEdges(page, region)) {
        return;
    }
    CShadowLinesRating shade;
    // Fills in the areas of text and evidence, and may also lower quality when a text column
    // stands close beside the unshaded part.
    RateLinesInShadow(page, description, variant, region, quality, shade);
    // Text in the shade is measured against 128 squares of the median height. At H = 30 that is
    // 115200 pixels, and more text than this counts no further.
    const long long limit = 128LL * page.H * page.H;
    const CQuality textQuality =
            CQuality::FromRatio(static_cast<double>(std::min(shade.text, limit)), static_cast<double>(limit));
    const int untexted = CQuality::Maximum - static_cast<int>(textQuality);
    if (untexted < textRefutation) {
        if (variant == SAM_Base) {
            if (sureShadowFound) {
                // The base variant is tried only while no sure shadow is known, so this
                // combination means a broken order of calls.
                OX_INTERNAL_ERROR_AT("ShadowDocumentModelGenerator", 815);
            }
            // So much text in the base shade refutes the shadow reading altogether.
            Stop();
        }
        return;
    }
    // Without evidence there is no shadow to remove, however good the region looks.
    if (shade.evidence == 0) {
        return;
    }
    // The less text the shade holds, the more of the quality remains: 900 with an untexted level
    // of 768 becomes 675.
    quality = CQuality(static_cast<int>(quality) * untexted >> 10);
    // Sure needs a shade without any text, no pair of separators cut by the region and a quality
    // above two thirds, taken after the text reduction.
    const bool sure = shade.text == 0 && !HasSeparatorsAcrossRegion(region) && quality > CQuality::FromRatio(2, 3);
    if (!AcceptCandidate(sure, shade.evidence, quality, variant)) {
        return;
    }
    // Evidence of 0.5 percent of the region gives 0.256, thus 16 x 0.256 = 4.096 and weight 5.
    // Rounding up keeps even a trace of evidence at weight 1, the lowest the wrapper accepts.
    const double x = std::min(1.0, ShadowEvidenceWeight(shade.evidence, region.Area()));
    const int weight = static_cast<int>(std::ceil(16 * x));
    if (weight < 1 || weight > 16) {
        OX_INTERNAL_ERROR_AT("ShadowDocumentModelGenerator", 259);
        return;
    }
    auto candidate = std::make_unique<CShadowCandidate>();
    candidate->quality = quality;
    candidate->weight = weight;
    candidate->evidence = shade.evidence;
    candidate->variant = variant;
    candidate->region = region;
    // Left uninitialised here; InitializeBestCandidate starts it if the candidate ever comes to
    // the end of the list.
    candidate->nested = std::make_unique<CLayoutDocumentModelGenerator>(nullptr);
    candidates.push_back(std::move(candidate));
}

void CShadowDocumentModelGenerator::DeleteCandidate(size_t index) {
    if (index >= candidates.size()) {
        OX_INTERNAL_ERROR_AT("PointerArray", 447);
        return;
    }
    // The nested search is moved out before the erase, which would otherwise destroy it together
    // with the candidate.
    if (candidates[index]->nested) {
        spent.push_back(std::move(candidates[index]->nested));
    }
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
}

// Settles the newcomer against the earlier candidates and returns false when it should not be
// added. Earlier candidates may be deleted on the way; both loops run backwards so that the
// remaining indices stay valid.
bool CShadowDocumentModelGenerator::AcceptCandidate(bool sure, long long evidence, CQuality quality, int variant) {
    if (sure) {
        StopSiblings();
        sureShadowFound = true;
        for (size_t i = candidates.size(); i-- > 0;) {
            const int other = candidates[i]->variant;
            // A sure kernel expansion outranks both other variants, and a sure noise removal
            // outranks the base. A sure base displaces nothing here.
            if ((variant != SAM_Base && other == SAM_Base) ||
                (variant == SAM_KernelExpansion && other == SAM_NoiseRemoval)) {
                DeleteCandidate(i);
            }
        }
    }
    const long long h2 = static_cast<long long>(MedianHeight()) * MedianHeight();
    for (size_t i = candidates.size(); i-- > 0;) {
        // Evidence differing by less than two thirds of a squared median height (600 pixels at H =
        // 30) is taken for the same shadow, and only the better rated candidate stays. On equal
        // quality the earlier one wins.
        if (std::llabs(candidates[i]->evidence - evidence) * 3 < 2 * h2) {
            if (candidates[i]->quality >= quality) {
                return false;
            }
            DeleteCandidate(i);
            break;
        }
    }
    return true;
}

// A shade runs in from the page's edge: every mark of some size (not dust) in the
// shaded part lies in a margin strip (left, right, above or below the unshaded
// rectangle) that holds a mark within a quarter inch of the context's edge. Marks
// standing in a margin away from the edge, such as the column of page numbers beside
// a contents list, are the page's own, and a cut that leaves them out is no shade's
// border.
bool CShadowDocumentModelGenerator::ShadeRunsFromTheEdges(const CShadowPageFacts& page, const Rgn::CRegion& region) {
    const CRectangularArea& bounds = page.contextRect;
    const CRectangularArea inner = BoundsOf(region);
    const int reach = page.Points(18);
    const int dust = page.H / 2;
    constexpr int sides = 4;
    // For each mark, its distance from the context's edge in each strip it reaches
    // into (left, right, above, below), -1 in the others.
    std::vector<std::array<int, sides>> marks;
    bool reaching[sides] = {};
    CExtractedImageObjectList& objects = page.objects.Objects();
    for (const CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CRectangularArea& r = object->Rect();
        // A mark is dust only when both its sides are below half the median height, so thin long
        // strokes still count. Marks touching the kept region or lying outside the context have no
        // say.
        if ((r.Width() < dust && r.Height() < dust) || region.IntersectsRect(r.ToRect()) ||
            !page.contextRegion.IntersectsRect(r.ToRect())) {
            continue;
        }
        // A mark in a corner gets a distance in two strips, and one strip that reaches the edge is
        // enough for it.
        const std::array<int, sides> distance = {
                r.left < inner.left ? r.left - bounds.left : -1, r.right > inner.right ? bounds.right - r.right : -1,
                r.top < inner.top ? r.top - bounds.top : -1, r.bottom > inner.bottom ? bounds.bottom - r.bottom : -1};
        for (int side = 0; side < sides; side++) {
            reaching[side] = reaching[side] || (distance[side] >= 0 && distance[side] <= reach);
        }
        marks.push_back(distance);
    }
    // Judged in a second pass, because a strip may be found to reach the edge only by a later
    // mark. At 300 dpi the reach is 75 pixels: a column 200 pixels from the edge passes only if
    // its strip also holds a mark within those 75. With no marks at all the answer is true.
    return std::all_of(marks.begin(), marks.end(), [&](const std::array<int, sides>& distance) {
        for (int side = 0; side < sides; side++) {
            if (distance[side] >= 0 && reaching[side]) {
                return true;
            }
        }
        return false;
    });
}

// Looks for pairs of parallel separators with matching ends, such as the sides of a frame, that
// the region touches without containing both. Such a pair suggests that the cut runs through the
// page's own content, so the shadow is not sure.
bool CShadowDocumentModelGenerator::HasSeparatorsAcrossRegion(const Rgn::CRegion& region) {
    CDocumentModelContext& context = Context();
    CExtractedImageObjects& objects = context.GetObjects();
    const CRectangularArea& bounds = context.GetRegionRect();
    std::vector<CImageObject*> vertical;
    std::vector<CImageObject*> horizontal;
    for (CExtractedImageObjectList* list : {&objects.BlackSeparators(), &objects.GradientSeparators()}) {
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            if (IsRectWithin(object->Rect(), bounds)) {
                (object->IsVertical() ? vertical : horizontal).push_back(object);
            }
        }
    }
    // In sorted order the first separator of a group is its outermost one, and the last match
    // found below is the farthest from it.
    std::stable_sort(vertical.begin(), vertical.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    std::stable_sort(horizontal.begin(), horizontal.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
    const int resolution = GetResolution();
    const int t7 = PointsToPixels(7, resolution);
    const int t32 = PointsToPixels(32, resolution);
    const int letter = objects.TypicalLetterHeight();
    for (const std::vector<CImageObject*>* list : {&vertical, &horizontal}) {
        std::vector<bool> used(list->size(), false);
        for (size_t i = 0; i < list->size(); i++) {
            if (used[i]) {
                continue;
            }
            used[i] = true;
            const CImageObject& first = *(*list)[i];
            bool meets = region.IntersectsRect(first.Rect().ToRect());
            const CImageObject* partner = nullptr;
            // The search doesn't stop at the first match: partner ends as the farthest one, all
            // matches are marked used, and a touch by any of them counts for the group.
            for (size_t j = i + 1; j < list->size(); j++) {
                if (!used[j] && AreParallelSeparators(first, *(*list)[j], t7, t32)) {
                    used[j] = true;
                    partner = (*list)[j];
                    meets = meets || region.IntersectsRect(partner->Rect().ToRect());
                }
            }
            if (partner == nullptr || !meets) {
                continue;
            }
            CRectangularArea a = first.Rect();
            CRectangularArea b = partner->Rect();
            // Half a letter height is added at both ends, within the context, so that the region
            // has to reach a little past the lines. A typical height of -1 means unmeasured and
            // leaves them as they are.
            if (letter != -1) {
                for (CRectangularArea* rect : {&a, &b}) {
                    if (first.IsVertical()) {
                        rect->top = static_cast<std::int16_t>(rect->top - letter / 2);
                        rect->bottom = static_cast<std::int16_t>(rect->bottom + letter / 2);
                    } else {
                        rect->left = static_cast<std::int16_t>(rect->left - letter / 2);
                        rect->right = static_cast<std::int16_t>(rect->right + letter / 2);
                    }
                    *rect = IntersectRects(*rect, bounds);
                }
            }
            if (!region.ContainsRect(a.ToRect()) || !region.ContainsRect(b.ToRect())) {
                return true;
            }
        }
    }
    return false;
}

// Starts the nested search of the last candidate and returns true if it did so. False means that
// the list is empty or that this search was already started or stopped.
bool CShadowDocumentModelGenerator::InitializeBestCandidate() {
    if (candidates.empty()) {
        return false;
    }
    CShadowCandidate& best = *candidates.back();
    if (best.nested->IsInitialized() || best.nested->IsStopped()) {
        return false;
    }
    // A copy, so narrowing the region and the models leaves this model's own context as it was.
    // Clearing the shadow bit keeps the nested search from starting shadow models without end.
    CDocumentModelContext nested = Context();
    nested.SetRegion(best.region);
    nested.AllowedModels &= ~static_cast<std::uint32_t>(Shadow);
    // The nested search builds its own block tree over the candidate's region.
    nested.Page = nullptr;
    best.nested->InitOnce(nested, nullptr);
    return true;
}

// One pass carries the highest bound to the end; the others need not be in order. Starting that
// candidate's search can lower its bound, so the pass is repeated until the last candidate is one
// already started. Each repetition starts one more search, which ends the loop.
void CShadowDocumentModelGenerator::SortCandidates() {
    do {
        for (size_t i = 1; i < candidates.size(); i++) {
            if (candidates[i]->GetQualityBound() < candidates[i - 1]->GetQualityBound()) {
                std::swap(candidates[i], candidates[i - 1]);
            }
        }
    } while (InitializeBestCandidate());
}

CDocumentModelInstancePtr CShadowDocumentModelGenerator::TakeInstance() {
    if (candidates.empty()) {
        OX_INTERNAL_ERROR_AT("ShadowDocumentModelGenerator", 467);
        return CDocumentModelInstancePtr();
    }
    CShadowCandidate& best = *candidates.back();
    // The nested search must know its threshold before it is asked, so that it can give up on
    // readings whose wrapper would fall short.
    best.nested->SetThreshold(GetNestedThreshold(GetThreshold(), best.quality, best.weight));
    CDocumentModelInstancePtr instance;
    const CDocumentModelInstancePtr inner = best.nested->GetNextInstance();
    if (!inner.IsNull()) {
        instance = new CShadowPageInstance(Context().Region, Context().Store, inner.Get(), best.quality, best.weight,
                                           BoundsOf(best.region));
    }
    // best refers into the list and is invalid from here on. The candidate goes even when its
    // search gave nothing, which lets GenerateNextInstance move to the next one and finally end.
    DeleteCandidate(candidates.size() - 1);
    SortCandidates();
    const IDocumentModelRequest* request = Context().Request;
    // The remaining candidates are dropped only once a reading exists; a candidate that yields
    // none leaves the others their turn.
    if (!instance.IsNull() && request != nullptr && (request->GetFirstParamsFlags() & singleShadowInstanceFlag) != 0) {
        while (!candidates.empty()) {
            DeleteCandidate(candidates.size() - 1);
        }
    }
    return instance;
}

CDocumentModelInstancePtr CShadowDocumentModelGenerator::GenerateNextInstance() {
    if (!candidatesCreated) {
        CreateCandidates();
    }
    while (!candidates.empty()) {
        CDocumentModelInstancePtr instance = TakeInstance();
        if (!instance.IsNull()) {
            return instance;
        }
    }
    return CDocumentModelInstancePtr();
}

void RegisterShadowDocumentModel() {
    RegisterDocumentModelGenerator(Shadow,
                                   []() -> CDocumentModelGenerator* { return new CShadowDocumentModelGenerator; });
}

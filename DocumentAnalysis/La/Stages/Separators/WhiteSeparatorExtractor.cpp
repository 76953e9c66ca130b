/*
 * Sweeps the rectangles of a region from left to right, turns rows that stay white over
 * neighbouring columns into candidates, and then filters them in the list the caller supplied.
 * Extract drives the work: FindCandidates fills the list, Bridge adds wider candidates built from
 * touching ones, and Classify deletes or rates what remains. Bridge and KeepOnePerOverlappingGroup
 * stop searching at the first candidate too far to the right, so the list must stay sorted by left
 * edge between the steps. Qualities are multiplied from step to step, and DeleteWeak removes
 * whatever has fallen below rejectLevel.
 */
#include "Stages/Separators/WhiteSeparatorExtractor.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "UnSup/Quality.h"

namespace {

// Objects this many typical heights tall or taller are no obstacles: pictures and
// frames would hide every gap.
constexpr int tallObjectFactor = 25;
// Qualities below this level reject a candidate.
constexpr int rejectLevel = 512;

// A half-open range of rows: start belongs to it and end does not, so end - start is its length
// and two touching ranges have a gap of 0.
struct CRun {
    int start;
    int end;
};

// An open set of white runs joined column to column.
struct CComponent {
    // The box encloses the runs joined so far, with right and bottom exclusive. Runs may drift a
    // few rows from column to column, so the box can be taller than a single column's run.
    int left;
    int right;
    int top;
    int bottom;
    // The component this one was merged into, or its own index while it is a root. Only a root's
    // box and lastColumn are kept up to date.
    int parent;
    // The latest column that added a run; a root that the column just swept did not reach has
    // ended.
    int lastColumn;
    // Set when the box has been tested for output, so that two runs leading to the same root
    // cannot emit it twice.
    bool closed;
};

// Finds the root of a merged component and halves the path on the way. Indices kept in the run
// lists can be stale after a merge, so they go through here before use.
int Root(std::vector<CComponent>& components, int index) {
    while (components[index].parent != index) {
        components[index].parent = components[components[index].parent].parent;
        index = components[index].parent;
    }
    return index;
}

// Negative when the two are apart: rows 0 to 50 and 70 to 90 give -20. NeighbourQuality relies on
// that and rates small gaps as well as overlaps.
int VerticalOverlap(const CRectangularArea& a, const CRectangularArea& b) {
    return std::min<int>(a.bottom, b.bottom) - std::max<int>(a.top, b.top);
}

CImageObject* NewCandidate(const CRectangularArea& rect) {
    CWhiteSeparatorImageObject* candidate = new CWhiteSeparatorImageObject();
    candidate->SetRect(rect);
    candidate->SetFlags(ImageObjectVerticalFlag);
    return candidate;
}

// The cast is unchecked. It holds because the lists it is used on contain only objects made by
// NewCandidate, given that Extract starts from an empty list.
CQualifiedImageObject& Qualified(CImageObject* object) { return *static_cast<CQualifiedImageObject*>(object); }

void SortByLeft(CImageObjectList& list) {
    const CRectangularArea::CompareByPosition before(false);
    OxObj::SortList(list, [&](const CImageObject* a, const CImageObject* b) { return before(*a, *b); });
}

// Deletes the candidates whose quality fell below the reject level.
void DeleteWeak(CImageObjectList& list) {
    CImageObject* object = list.First();
    while (object != nullptr) {
        // The successor is read first because the deletion takes the object's link with it.
        CImageObject* next = CImageObjectList::Next(object);
        if (Qualified(object).Quality() < rejectLevel) {
            delete object;
        }
        object = next;
    }
}

// The rising quality of a / b over [0, limit]: certain for a > 0 and b = 0, and
// impossible when both are 0.
CQuality RatioQuality(int a, int b, const OxObj::rational& limit) {
    // A zero divisor is settled before the fraction is built. With a limit of 1/8, 10 rows against
    // 200 give 1/20, two fifths of the way up the range.
    if (b == 0) {
        return a > 0 ? CQuality::Maximum : CQuality::Minimum;
    }
    return CQualityRange<OxObj::rational>(OxObj::rational(0), limit).RisingQuality(OxObj::rational(a, b));
}

// The summed lengths of the vertical ranges after merging neighbours whose gap is
// below 3/2 x S2.
int MergedLength(std::vector<CRun>& ranges, int s2) {
    std::sort(ranges.begin(), ranges.end(), [](const CRun& a, const CRun& b) { return a.start < b.start; });
    int total = 0;
    std::size_t i = 0;
    while (i < ranges.size()) {
        int start = ranges[i].start, end = ranges[i].end;
        std::size_t j = i + 1;
        // With s2 = 10 a gap of 14 is merged (28 < 30) and one of 15 is not. Overlapping ranges
        // have a negative gap and so always merge, which keeps shared rows from counting twice.
        while (j < ranges.size() && 2 * (ranges[j].start - end) < 3 * s2) {
            end = std::max(end, ranges[j].end);
            j++;
        }
        // A merged gap counts as covered: ranges 0-20, 30-50 and 80-100 with s2 = 10 give 50 + 20
        // = 70.
        total += end - start;
        i = j;
    }
    return total;
}

// The rising quality over [-2 limit, 4 limit] of a value, 0 at or below the limit.
CQuality AboveLimitQuality(int value, int limit) {
    if (value <= limit) {
        return CQuality::Minimum;
    }
    // The limit is the middle of this range, so a value just above it starts about half-way up:
    // for a limit of 10 the range is -20 to 40, and 11 lies 31/60 along it.
    return CQualityRange<int>(-2 * limit, 4 * limit).RisingQuality(value);
}

} // namespace

CWhiteSeparatorExtractor::CWhiteSeparatorExtractor(const OxObj::CArray<CImageObject*>& objects,
                                                   const OxObj::CArray<CImageObject*>& anchors, int resolution, int s,
                                                   int s2, int s3)
    : objects(objects), anchors(anchors), resolution(resolution), s(s), s2(s2), s3(s3) {
    if (s <= 0) {
        OX_INTERNAL_ERROR_AT("WhiteSeparatorExtractor", 394);
    }
    if (s2 < -1) {
        OX_INTERNAL_ERROR_AT("WhiteSeparatorExtractor", 395);
    }
    if (s3 < -1) {
        OX_INTERNAL_ERROR_AT("WhiteSeparatorExtractor", 396);
    }
    // The parameters hide the members of the same name, so the defaults must be stored through
    // this. An s of 15 gives an s2 of 8.
    if (this->s2 == -1) {
        this->s2 = (s + 1) / 2;
    }
    if (this->s3 == -1) {
        this->s3 = s;
    }
    const CRectangularArea::CompareByStart before(true);
    for (int i = 1; i < objects.Size(); i++) {
        const CRectangularArea& previous = *objects[i - 1];
        const CRectangularArea& current = *objects[i];
        // Objects with the same left edge are accepted in either order; only a step back to the
        // left is an error.
        if (!before(previous, current) && previous.left != current.left) {
            OX_INTERNAL_ERROR_AT("WhiteSeparatorExtractor", 398);
        }
    }
}

void CWhiteSeparatorExtractor::SetWidthFactor(const OxObj::rational& factor) {
    if (factor.numerator < 0) {
        OX_INTERNAL_ERROR_AT("WhiteSeparatorExtractor", 176);
    }
    widthFactor = factor;
}

int CWhiteSeparatorExtractor::MinimumHeight() const {
    // The product is formed in 64 bits before dividing. With s = 20 and s2 = 10 the result is 30 x
    // 4 = 120 rows.
    return DivideRounded(std::int64_t(s2 + s) * heightFactor.numerator, heightFactor.denominator);
}

int CWhiteSeparatorExtractor::MinimumWidth() const {
    return DivideRounded(std::int64_t(s3) * widthFactor.numerator, widthFactor.denominator);
}

void CWhiteSeparatorExtractor::CollectObjectsInRect(const CImageObjectList& list, const CRectangularArea& rect,
                                                    OxObj::CArray<CImageObject*>& found) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->left < rect.left || object->top < rect.top || object->right > rect.right ||
            object->bottom > rect.bottom) {
            continue;
        }
        // The kind must be tested before the cast below, which does not check it.
        if (!CImageObjectClassifierBase::IsSimpleImageObject(object)) {
            continue;
        }
        const CWordImageObject* word = static_cast<const CWordImageObject*>(object);
        if (word->GetLetterQuality() >= rejectLevel || word->GetBit15Quality() >= rejectLevel) {
            found.Add(object);
        }
    }
}

void CWhiteSeparatorExtractor::Extract(CImageObjectList& output) {
    CRectangularArea region;
    // Only the objects span the region: anchors are clipped to it later and cannot widen it, while
    // objects too tall to be obstacles still count. Without objects it stays empty and the output
    // is left untouched.
    for (const CImageObject* object : objects) {
        region.Union(region, *object);
    }
    if (region.IsEmpty() || region.Height() < MinimumHeight()) {
        return;
    }
    FindCandidates(region, output);
    // Narrow candidates only help to bridge wide ones.
    CImageObjectList narrow;
    // With s3 = 20 and a factor of 1/2 the minimum width is 10 and this limit 5. Candidates 5 to 9
    // wide stay in the main list, where a bridge may still widen them; otherwise Classify deletes
    // them.
    const int narrowLimit = DivideRounded(MinimumWidth(), 2);
    CImageObject* candidate = output.First();
    while (candidate != nullptr) {
        CImageObject* next = CImageObjectList::Next(candidate);
        if (candidate->Width() < narrowLimit) {
            // Moving the candidates in list order keeps the narrow list sorted by left edge, which
            // the chain search in Bridge depends on.
            candidate->Detach();
            narrow.AddLast(candidate);
        }
        candidate = next;
    }
    Bridge(output, narrow);
    Classify(region, output);
}

void CWhiteSeparatorExtractor::FindCandidates(const CRectangularArea& region, CImageObjectList& output) const {
    const int minimumHeight = MinimumHeight();
    // Both ends must shift by less than this. With s = 20 it is 10, so the run 100-400 continues
    // as 108-395 but not as 110-400.
    const int joinTolerance = DivideRounded(s, 2);
    // Obstacles clipped to the region, with their column events.
    std::vector<CRectangularArea> obstacles;
    const auto addObstacle = [&](const CImageObject* object) {
        CRectangularArea clipped = CRectangularArea::IntersectionOf(*object, region);
        if (!clipped.IsEmpty()) {
            obstacles.push_back(clipped);
        }
    };
    for (const CImageObject* object : objects) {
        // With s = 20, objects of 500 rows or more are left out. Anchors skip this test, so even a
        // tall anchor blocks the white.
        if (object->Height() < tallObjectFactor * s) {
            addObstacle(object);
        }
    }
    for (const CImageObject* anchor : anchors) {
        addObstacle(anchor);
    }
    std::vector<int> byLeft(obstacles.size()), byRight(obstacles.size());
    std::iota(byLeft.begin(), byLeft.end(), 0);
    std::iota(byRight.begin(), byRight.end(), 0);
    std::sort(byLeft.begin(), byLeft.end(), [&](int a, int b) { return obstacles[a].left < obstacles[b].left; });
    std::sort(byRight.begin(), byRight.end(), [&](int a, int b) { return obstacles[a].right < obstacles[b].right; });

    std::vector<CComponent> components;
    std::vector<std::pair<CRun, int>> previousRuns, currentRuns;
    std::vector<CRun> whiteRuns;
    std::vector<int> active;
    std::size_t nextStart = 0, nextEnd = 0;
    const auto close = [&](int index) {
        CComponent& c = components[index];
        c.closed = true;
        if (c.bottom - c.top >= minimumHeight) {
            output.AddLast(NewCandidate(CRectangularArea(c.left, c.top, c.right, c.bottom)));
        }
    };
    for (int x = region.left; x < region.right; x++) {
        bool changed = x == region.left;
        // The right edge is exclusive, so an obstacle ending at x no longer covers column x.
        // Clipped obstacles are never empty, so each was activated in an earlier column and the
        // find below succeeds.
        while (nextEnd < byRight.size() && obstacles[byRight[nextEnd]].right <= x) {
            active.erase(std::find(active.begin(), active.end(), byRight[nextEnd]));
            nextEnd++;
            changed = true;
        }
        while (nextStart < byLeft.size() && obstacles[byLeft[nextStart]].left <= x) {
            active.push_back(byLeft[nextStart]);
            nextStart++;
            changed = true;
        }
        // The white runs can change only where an obstacle starts or ends; other columns reuse
        // them. The first column is forced so that runs exist even if no obstacle begins there.
        if (changed) {
            // The column's white runs: the complement of the obstacles' rows.
            std::vector<CRun> black;
            for (const int index : active) {
                black.push_back({obstacles[index].top, obstacles[index].bottom});
            }
            std::sort(black.begin(), black.end(), [](const CRun& a, const CRun& b) { return a.start < b.start; });
            whiteRuns.clear();
            int y = region.top;
            for (const CRun& run : black) {
                if (run.start - y > minimumHeight) {
                    whiteRuns.push_back({y, run.start});
                }
                // The maximum matters when obstacles overlap or nest: after rows 200-500, an
                // obstacle at 210-300 must not pull y back to 300 and open a false gap.
                y = std::max(y, run.end);
            }
            if (region.bottom - y > minimumHeight) {
                whiteRuns.push_back({y, region.bottom});
            }
        }
        currentRuns.clear();
        for (const CRun& run : whiteRuns) {
            int joined = -1;
            // The run is compared with the runs of the previous column, not with the component's
            // box, so a stripe may slant slowly, while a sudden change of either end starts a new
            // component.
            for (const auto& previous : previousRuns) {
                if (std::abs(previous.first.start - run.start) < joinTolerance &&
                    std::abs(previous.first.end - run.end) < joinTolerance) {
                    const int root = Root(components, previous.second);
                    if (joined == -1) {
                        joined = root;
                    } else if (root != joined) {
                        // The other component's box is folded into the target before it stops
                        // being a root; lastColumn needs no merging because it is set below.
                        CComponent& target = components[joined];
                        const CComponent& other = components[root];
                        target.left = std::min(target.left, other.left);
                        target.right = std::max(target.right, other.right);
                        target.top = std::min(target.top, other.top);
                        target.bottom = std::max(target.bottom, other.bottom);
                        components[root].parent = joined;
                    }
                }
            }
            if (joined == -1) {
                joined = static_cast<int>(components.size());
                components.push_back({x, x + 1, run.start, run.end, joined, x, false});
            }
            CComponent& c = components[joined];
            c.right = x + 1;
            c.top = std::min(c.top, run.start);
            c.bottom = std::max(c.bottom, run.end);
            c.lastColumn = x;
            currentRuns.push_back({run, joined});
        }
        // Components the column does not continue are complete.
        for (const auto& previous : previousRuns) {
            const int root = Root(components, previous.second);
            if (!components[root].closed && components[root].lastColumn != x) {
                close(root);
            }
        }
        std::swap(previousRuns, currentRuns);
    }
    // Stripes that reach the last column have no further column to complete them.
    for (const auto& previous : previousRuns) {
        const int root = Root(components, previous.second);
        if (!components[root].closed) {
            close(root);
        }
    }
    SortByLeft(output);
}

void CWhiteSeparatorExtractor::Bridge(CImageObjectList& wide, const CImageObjectList& narrow) const {
    const int minimumHeight = MinimumHeight();
    const int verticalTolerance = DivideRounded(s, 2);
    const auto contains = [&](const CRectangularArea& outer, const CRectangularArea& inner) {
        return outer.ContainsWithTolerance(inner, 0, verticalTolerance);
    };
    CImageObject* a = wide.First();
    while (a != nullptr) {
        bool aDeleted = false;
        CImageObject* b = CImageObjectList::Next(a);
        while (b != nullptr && !aDeleted) {
            CImageObject* nextB = CImageObjectList::Next(b);
            // The list is sorted by left edge, so no later candidate can be nearer to a.
            if (b->left > a->right + s3) {
                break;
            }
            if (b->left < a->right || VerticalOverlap(*a, *b) < minimumHeight) {
                b = nextB;
                continue;
            }
            // Touching candidates need no chain. The bridge takes both widths but only the shared
            // rows: columns 100-130 with rows 50-400 and columns 130-160 with rows 60-380 give
            // columns 100-160 with rows 60-380.
            bool accepted = a->right == b->left;
            CRectangularArea bridge(a->left, std::max(a->top, b->top), b->right, std::min(a->bottom, b->bottom));
            if (!accepted) {
                // A chain of narrow candidates touching end to end from a to b.
                CRectangularArea chain = a->Rect();
                for (const CImageObject* n = narrow.First(); n != nullptr && n->left <= chain.right;
                     n = CImageObjectList::Next(n)) {
                    if (n->left <= a->left) {
                        continue;
                    }
                    if (n->left == chain.right && VerticalOverlap(*n, *b) >= minimumHeight &&
                        VerticalOverlap(*n, chain) >= minimumHeight) {
                        // Each link shrinks the chain to the rows all its links share, so the
                        // finished bridge is not taller than the narrowest passage.
                        chain = CRectangularArea(chain.left, std::max(chain.top, n->top), n->right,
                                                 std::min(chain.bottom, n->bottom));
                        if (chain.right == b->left && VerticalOverlap(chain, *b) >= minimumHeight) {
                            bridge = CRectangularArea(chain.left, std::max(chain.top, b->top), b->right,
                                                      std::min(chain.bottom, b->bottom));
                            accepted = true;
                            break;
                        }
                    }
                }
            }
            if (accepted) {
                CImageObject* bridgeObject = NewCandidate(bridge);
                // The bridge has a's left edge, so placing it right after a keeps the order. The
                // outer loop reaches it later and can extend it further to the right.
                wide.InsertAfter(a, bridgeObject);
                if (nextB == bridgeObject) {
                    nextB = CImageObjectList::Next(bridgeObject);
                }
                if (contains(bridge, *b)) {
                    if (nextB == b) {
                        nextB = CImageObjectList::Next(b);
                    }
                    delete b;
                }
                // Either part is dropped once the bridge covers it within the vertical tolerance.
                // In the example above with s = 20, b goes, but a stays because it reaches 20 rows
                // below the bridge.
                if (contains(bridge, *a)) {
                    CImageObject* next = CImageObjectList::Next(a);
                    delete a;
                    a = next;
                    aDeleted = true;
                    break;
                }
            }
            b = nextB;
        }
        if (!aDeleted) {
            a = CImageObjectList::Next(a);
        }
    }
}

void CWhiteSeparatorExtractor::Classify(const CRectangularArea& region, CImageObjectList& candidates) const {
    const int minimumHeight = MinimumHeight();
    const int minimumWidth = MinimumWidth();
    CImageObject* candidate = candidates.First();
    while (candidate != nullptr) {
        CImageObject* next = CImageObjectList::Next(candidate);
        // White this close to the region's sides is treated as margin, not as a gap between
        // columns.
        const bool nearEdge = candidate->left - region.left <= s3 || region.right - candidate->right <= s3;
        const bool tooSmall = candidate->Height() < minimumHeight || candidate->Width() < minimumWidth;
        // With a factor of 1/2 this deletes candidates lower than half their width: 300 wide and
        // 120 high gives 240 < 300.
        const bool tooSquare = std::int64_t(candidate->Height()) * shapeFactor.denominator <
                               std::int64_t(candidate->Width()) * shapeFactor.numerator;
        if (nearEdge || tooSmall || tooSquare) {
            delete candidate;
        } else {
            Qualified(candidate).SetQuality(CQuality::Maximum);
        }
        candidate = next;
    }
    if (classify) {
        for (CImageObject* c = candidates.First(); c != nullptr; c = CImageObjectList::Next(c)) {
            // NeighbourQuality may also shorten the candidate, so it has to run before
            // SizeQuality, which must judge the final height.
            Qualified(c).SetQuality(CQuality::Product(Qualified(c).Quality(), NeighbourQuality(*c)));
        }
        // Trimming can move top edges, so the order is restored before the overlap search.
        SortByLeft(candidates);
        DeleteWeak(candidates);
    }
    for (CImageObject* c = candidates.First(); c != nullptr; c = CImageObjectList::Next(c)) {
        Qualified(c).SetQuality(CQuality::Product(Qualified(c).Quality(), SizeQuality(region, *c)));
    }
    DeleteWeak(candidates);
    KeepOnePerOverlappingGroup(candidates);
}

CQuality CWhiteSeparatorExtractor::NeighbourQuality(CImageObject& candidate) const {
    // A candidate 12 wide with s3 = 20 looks 60 columns to each side.
    const int margin = 5 * std::min(candidate.Width(), s3);
    const int centre = (candidate.left + candidate.right) / 2;
    std::vector<CRun> leftRanges, rightRanges;
    CRectangularArea leftUnion, rightUnion, all;
    for (const CImageObject* object : objects) {
        if (object->right <= candidate.left - margin || object->left >= candidate.right + margin ||
            object->Intersects(candidate.Rect()) || object->top < candidate.top || object->bottom > candidate.bottom) {
            continue;
        }
        const bool left = (object->left + object->right) / 2 < centre;
        (left ? leftRanges : rightRanges).push_back({object->top, object->bottom});
        CRectangularArea& side = left ? leftUnion : rightUnion;
        side.Union(side, *object);
        CRectangularArea widened = object->Rect();
        // The extra s2 rows above and below let the trimmed separator reach slightly past its
        // outermost neighbours.
        widened.Inflate(0, s2);
        all.Union(all, widened);
    }
    // With no neighbours there is nothing to judge by: the candidate keeps its full height and its
    // quality.
    if (all.IsEmpty()) {
        return CQuality::Maximum;
    }
    // The separator reaches only over the rows its neighbours occupy.
    const CRectangularArea trimmed(candidate.left, std::max<int>(candidate.top, all.top), candidate.right,
                                   std::min<int>(candidate.bottom, all.bottom));
    if (trimmed.IsEmpty()) {
        return CQuality::Maximum;
    }
    candidate.SetRect(trimmed);
    const int t = MergedLength(leftRanges, s2);
    const int u = MergedLength(rightRanges, s2);
    const int height = candidate.Height();
    // This stays at the minimum when only one side has objects, so a one-sided candidate is
    // rejected.
    CQuality q = CQuality::Minimum;
    if (!leftUnion.IsEmpty() && !rightUnion.IsEmpty()) {
        q = CQualityRange<int>(-4 * s, 4 * s).RisingQuality(VerticalOverlap(leftUnion, rightUnion));
    }
    // The share is taken of the trimmed height. With 300 rows, sides of 150 and 120 give 0.9,
    // beyond both ranges; sides of 50 and 30 give about 0.27 and fail the cut at 1/3.
    const OxObj::rational share(t + u, height);
    q = CQuality::Product(
            q, CQualityRange<OxObj::rational>(OxObj::rational(0), OxObj::rational(2, 3)).RisingQuality(share));
    q = CQuality::Product(
            q, CQualityRange<OxObj::rational>(OxObj::rational(1, 3), OxObj::rational(1, 3)).RisingQuality(share));
    // The ratio is tested both ways so that neither side may be much shorter than the other.
    q = CQuality::Product(q, RatioQuality(t, u, OxObj::rational(1, 8)));
    q = CQuality::Product(q, RatioQuality(u, t, OxObj::rational(1, 8)));
    return q;
}

CQuality CWhiteSeparatorExtractor::SizeQuality(const CRectangularArea& region, const CImageObject& candidate) const {
    // A width or height equal to its minimum passes the test in Classify but gets the lowest
    // quality here, so a survivor must exceed both.
    CQuality q = AboveLimitQuality(candidate.Width(), MinimumWidth());
    q = CQuality::Product(q, AboveLimitQuality(candidate.Height(), MinimumHeight()));
    q = CQuality::Product(q, AboveLimitQuality(candidate.left - region.left, s3));
    q = CQuality::Product(q, AboveLimitQuality(region.right - candidate.right, s3));
    return q;
}

void CWhiteSeparatorExtractor::KeepOnePerOverlappingGroup(CImageObjectList& candidates) const {
    CImageObject* head = candidates.First();
    while (head != nullptr) {
        // The group holds the candidates that overlap the head itself; one that overlaps only
        // another member is left for a later round.
        std::vector<CImageObject*> group{head};
        for (CImageObject* c = CImageObjectList::Next(head); c != nullptr && c->left <= head->right;
             c = CImageObjectList::Next(c)) {
            if (CRectangularArea::IntersectionOf(*c, *head).Area() > 0) {
                group.push_back(c);
            }
        }
        if (group.size() == 1) {
            head = CImageObjectList::Next(head);
            continue;
        }
        const CImageObject* tallest = group[0];
        for (const CImageObject* c : group) {
            if (c->Height() > tallest->Height()) {
                tallest = c;
            }
        }
        const int tallestHeight = tallest->Height();
        const int tallestWidth = tallest->Width();
        CImageObject* survivor = nullptr;
        for (CImageObject* c : group) {
            // With a tallest candidate 300 high and 20 wide, others need at least 200 rows and 20
            // columns to compete on quality. The tallest always passes its own test, so a survivor
            // exists.
            const bool small = c->Height() < tallestHeight * 2 / 3 || c->Width() < tallestWidth;
            if (!small && (survivor == nullptr || Qualified(c).Quality() > Qualified(survivor).Quality())) {
                survivor = c;
            }
        }
        // The successor outside the group is found before the deletions, which may remove the
        // head.
        CImageObject* next = CImageObjectList::Next(head);
        while (next != nullptr && std::find(group.begin(), group.end(), next) != group.end()) {
            next = CImageObjectList::Next(next);
        }
        for (CImageObject* c : group) {
            if (c != survivor) {
                delete c;
            }
        }
        if (survivor == nullptr) {
            OX_INTERNAL_ERROR_AT("WhiteSeparatorExtractor", 765);
        }
        // A survivor left of the next candidate becomes the head again, because it may overlap
        // candidates the old head did not reach. Each such round deletes at least one candidate,
        // so the loop ends.
        head = next == nullptr || survivor->left < next->left ? survivor : next;
        if (head == survivor && next == nullptr) {
            // The survivor is compared once more with what follows it (nothing).
            head = CImageObjectList::Next(survivor);
        }
    }
}

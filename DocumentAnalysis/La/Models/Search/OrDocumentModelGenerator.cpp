/*
 * Runs a best-first search over child generators and keeps their proposals in one list, worst
 * first. GenerateNextInstance calls Search only when that list is empty, then takes the last
 * entry. Search relies on the last entry having the highest adjusted quality, since it becomes the
 * threshold that prunes the children; InsertInstance upholds this by lowering weights, whatever
 * position an AddInstance override picks. Children are to be added and initialised before the
 * first search.
 */
#include "Models/Search/OrDocumentModelGenerator.h"

#include "Page/Results/FoundBlock.h"

#include "OxObj/QuickSort.h"

COrDocumentModelGenerator::~COrDocumentModelGenerator() {
    for (CDocumentModelGenerator* child : children) {
        delete child;
    }
}

void COrDocumentModelGenerator::AddGenerator(CDocumentModelGenerator* child) {
    children.Add(child);
    if (survivor) {
        child->Stop();
    }
}

void COrDocumentModelGenerator::StopOthers(CDocumentModelGenerator* child) {
    if (!child) {
        OX_INTERNAL_ERROR_AT("OrDocumentModelGenerator", 24);
        return;
    }
    // Recorded before the loop and kept, so that AddGenerator can stop children that arrive later.
    // Stopping is not undone if another survivor is chosen.
    survivor = child;
    for (CDocumentModelGenerator* other : children) {
        if (other != child) {
            other->Stop();
        }
    }
}

CDocumentModelInstancePtr COrDocumentModelGenerator::PopBestInstance() {
    if (stored.IsEmpty()) {
        return CDocumentModelInstancePtr();
    }
    CDocumentModelInstancePtr best = stored.Last();
    stored.DeleteAt(stored.Size() - 1);
    return best;
}

namespace {

int PictureBlockCount(CDocumentModelInstance& instance) {
    OxObj::CPtr<CDocumentAnalysisResult> result = instance.GetResult();
    int count = 0;
    for (int i = 0; i < result->GetBlockCount(); i++) {
        count += result->GetBlock(i)->GetKind() == FBK_Picture ? 1 : 0;
    }
    return count;
}

} // namespace

// Here best is the first instance handed out, not the highest rated. With quality 768, a first
// reading rated 700 with four pictures wins over a next one rated 800 with one picture; on equal
// picture counts the one rated 800 is returned. The call uses up the instances it looks at,
// including stored ones.
CDocumentModelInstancePtr COrDocumentModelGenerator::TakeReading(CQuality quality) {
    CDocumentModelInstancePtr best;
    const auto holdsMorePictures = [&best](CDocumentModelInstance& other) {
        return best.Get() != &other && PictureBlockCount(*best) > PictureBlockCount(other);
    };
    for (CDocumentModelInstancePtr next = GetNextInstance(); !next.IsNull(); next = GetNextInstance()) {
        if (best.IsNull()) {
            best = next;
        }
        if (next->GetQuality() >= quality) {
            return holdsMorePictures(*next) ? best : next;
        }
    }
    // The instances the search hands out no more count only to tell that the area is
    // readable: the reading itself is then the best one's, for its pictures.
    for (CDocumentModelInstancePtr next = PopBestInstance(); !best.IsNull() && !next.IsNull();
         next = PopBestInstance()) {
        if (next->GetQuality() >= quality) {
            // A stored instance is never returned itself: it either confirms best or the answer is
            // null.
            return holdsMorePictures(*next) ? best : CDocumentModelInstancePtr();
        }
    }
    return CDocumentModelInstancePtr();
}

// Binary search for the upper end of a run of equals. For 500 in 300, 500, 500, 700 it tests index
// 2, then 3, and returns 3, so the newest of equals is taken out first.
int COrDocumentModelGenerator::FindQualityPosition(CDocumentModelInstance& instance) const {
    const int quality = instance.GetAdjustedQuality();
    int lo = 0;
    int hi = stored.Size();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (quality < stored[mid]->GetAdjustedQuality()) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

void COrDocumentModelGenerator::InsertInstance(CDocumentModelInstance* instance, int position) {
    stored.InsertAt(position, CDocumentModelInstancePtr(instance));
    const std::int64_t factor = CQuality::Level(1016);
    // Going downwards lets a reduction carry on, as each entry is compared with a neighbour
    // already corrected. With factor 1016, an upper quality of 512 gives a scale of 508, and a
    // weight of 1024 below it becomes 508. The factor just under 1024 keeps the lower entry
    // slightly behind.
    for (int n = stored.Size() - 2; n >= 0; n--) {
        CDocumentModelInstance& lower = *stored[n];
        const std::int64_t upper = stored[n + 1]->GetAdjustedQuality();
        if (upper < lower.GetAdjustedQuality()) {
            const std::int64_t scale = (upper * factor) >> 10;
            lower.SetWeight(CQuality(static_cast<int>((lower.GetWeight() * scale) >> 10)));
        }
    }
}

void COrDocumentModelGenerator::AddInstance(CDocumentModelInstance* instance) {
    InsertInstance(instance, FindQualityPosition(*instance));
}

void COrDocumentModelGenerator::SortGeneratorsByBound(OxObj::CArray<CDocumentModelGenerator*>& list) {
    OxObj::QuickSort(list.Ptr(), list.Size(), [](CDocumentModelGenerator* g, CDocumentModelGenerator* h) {
        const int gBound = g->CurrentUpperBound();
        const int hBound = h->CurrentUpperBound();
        if (gBound != hBound) {
            return gBound > hBound;
        }
        return g->GetPriority() > h->GetPriority();
    });
}

void COrDocumentModelGenerator::Initialize() {
    for (CDocumentModelGenerator* child : children) {
        child->InitOnce(Context(), this);
    }
}

CDocumentModelInstancePtr COrDocumentModelGenerator::GenerateNextInstance() {
    if (stored.IsEmpty()) {
        Search();
    }
    return PopBestInstance();
}

CQuality COrDocumentModelGenerator::GetQualityUpperBound() const {
    int bound = CQuality::Minimum;
    for (const CDocumentModelInstancePtr& instance : stored) {
        // A null entry is reported and skipped, so the bound still covers the rest.
        if (instance.IsNull()) {
            OX_INTERNAL_ERROR_AT("OrDocumentModelGenerator", 103);
            continue;
        }
        const int quality = instance->GetAdjustedQuality();
        bound = quality > bound ? quality : bound;
    }
    for (const CDocumentModelGenerator* child : children) {
        const int childBound = child->CurrentUpperBound();
        bound = childBound > bound ? childBound : bound;
    }
    return CQuality(bound);
}

void COrDocumentModelGenerator::Search() {
    if (children.IsEmpty()) {
        return;
    }
    while (CanGenerate()) {
        // Sorted again in each round because a request can change a child's bound. This reorders
        // children, so an index given to GetChild does not stay with the same child across a
        // search.
        SortGeneratorsByBound(children);
        CDocumentModelGenerator* child = children[0];
        child->SetThreshold(GetThreshold());
        // The first child has the highest bound, so if it cannot beat the threshold, the others
        // are not asked either.
        if (!child->CanGenerate()) {
            return;
        }
        CDocumentModelInstancePtr instance = child->GetNextInstance();
        // An empty answer does not end the search; the next round ranks the children afresh.
        if (instance.IsNull()) {
            continue;
        }
        AddInstance(instance.Get());
        if (stored.IsEmpty() || stored.Last().IsNull()) {
            OX_INTERNAL_ERROR_AT("OrDocumentModelGenerator", 131);
            return;
        }
        // Taken from the last entry, not from the new one, which may have landed lower: with 700
        // stored and 500 added the threshold is 700.
        SetThreshold(stored.Last()->GetAdjustedQuality());
    }
}

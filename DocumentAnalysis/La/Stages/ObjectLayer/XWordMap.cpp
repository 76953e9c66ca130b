/*
 * Indexes the page's words by position so that Overlapping can look up the words under a
 * rectangle; Build has to run first.
 */
#include "Stages/ObjectLayer/XWordMap.h"

#include <algorithm>

void CXWordMap::Build(const CXObjectsSet& set, const CRectangularArea& pageRect) {
    records.clear();
    records.reserve(set.TextWords.size());
    CRectangularArea bounds;
    for (const auto& word : set.TextWords) {
        CXWordRecord record;
        static_cast<CRectangularArea&>(record) = word->GetRect();
        record.word = word.get();
        records.push_back(record);
        bounds.Union(bounds, record);
    }
    // The map takes addresses of records, so they are added only once the vector is complete and
    // will not move its elements.
    for (CXWordRecord& record : records) {
        map.AddObject(&record);
    }
    map.Build(bounds.IsEmpty() ? pageRect.ToRect() : bounds.ToRect());
}

std::vector<const CXWordRecord*> CXWordMap::Overlapping(const CRectangularArea& rect) const {
    std::vector<const CXWordRecord*> found;
    if (rect.IsEmpty()) {
        return found;
    }
    OxObj::CArray<CXWordRecord*> candidates;
    map.FindObjects(rect.ToRect(), candidates);
    for (int i = 0; i < candidates.Size(); i++) {
        const CXWordRecord* record = candidates[i];
        // The map's candidates are tested again for a real overlap, and a record it returns twice
        // is kept once.
        if (record->Intersects(rect) && std::find(found.begin(), found.end(), record) == found.end()) {
            found.push_back(record);
        }
    }
    return found;
}

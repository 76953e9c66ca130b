/*
 * Positions objects relative to contents entries, using each entry's rectangle and the text band
 * between its upper line and base line. The single-object tests hold the geometry, and the list
 * functions apply them until the first match. Nothing is stored between calls, and the entry
 * pointers in pairs and arrays must not be null, since they are dereferenced unchecked.
 */
#include "Stages/TableFinder/ContentsEntryGeometry.h"

bool IsLeaderOnBaseLine(const CImageObject& object, const CContentsEntryGeometry& entry) {
    // Integer division sets the slack: a band 40 high allows 5 either way, one 7 high allows none.
    const int d = entry.Tolerance();
    return object.Rect().IsWithinWithMargins(entry.rect, 0, 0) && entry.baseLine - d <= object.bottom &&
           object.bottom <= entry.baseLine + d;
}

bool HasLeaderOnBaseLine(const CImageObjectList& objects, const CContentsEntryGeometry& entry, int x0, int x1) {
    for (const CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // Both comparisons are strict, so an object that ends exactly at x0 or starts exactly at
        // x1 does not overlap the range.
        if (!object->IsVertical() && object->right > x0 && x1 > object->left && IsLeaderOnBaseLine(*object, entry)) {
            return true;
        }
    }
    return false;
}

bool IsInEntryBand(const CImageObject& object, const CContentsEntryGeometry& entry) {
    const int d = entry.Tolerance();
    // Touching the widened band is enough. With an upper line of 100 and a base line of 140, an
    // object whose bottom is 95 or whose top is 145 still passes.
    return entry.rect.left <= object.left && object.right <= entry.rect.right && object.bottom + d >= entry.upperLine &&
           entry.baseLine >= object.top - d;
}

bool IsInAnyPairBand(const OxObj::CArray<CContentsItemGeometry>& pairs, const CImageObject& object) {
    for (const CContentsItemGeometry& pair : pairs) {
        if (IsInEntryBand(object, *pair.first) || IsInEntryBand(object, *pair.second)) {
            return true;
        }
    }
    return false;
}

bool IsInAnyEntryBand(const OxObj::CArray<const CContentsEntryGeometry*>& entries, const CImageObject& object) {
    for (const CContentsEntryGeometry* entry : entries) {
        if (IsInEntryBand(object, *entry)) {
            return true;
        }
    }
    return false;
}

bool IsBetweenEntries(const CImageObject& object, const CContentsEntryGeometry& a, const CContentsEntryGeometry& b) {
    // The horizontal limits are the entries' middles, not their facing edges, so the object may
    // reach into either one. With a over 0 to 100 and b over 200 to 300, it must lie within 50 to
    // 250. This makes a the left entry and b the right one.
    return object.bottom > a.rect.top && object.top < a.rect.bottom && object.bottom > b.rect.top &&
           object.top < b.rect.bottom && object.left >= (a.rect.left + a.rect.right) / 2 &&
           object.right <= (b.rect.left + b.rect.right) / 2;
}

const CImageObject* FindObjectBetween(const CContentsEntryGeometry& b, const CImageObjectList& objects,
                                      const CContentsEntryGeometry& a) {
    for (const CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // The parameters of this function run b, objects, a, while the test takes a first;
        // swapping them would reverse left and right.
        if (!object->IsVertical() && IsBetweenEntries(*object, a, b)) {
            return object;
        }
    }
    return nullptr;
}

CRectangularArea GetItemsRect(const OxObj::CArray<CContentsItemGeometry>& items) {
    CRectangularArea rect;
    for (const CContentsItemGeometry& item : items) {
        rect.Union(rect, item.first->rect);
        rect.Union(rect, item.second->rect);
        // The third object is optional, while both entries are required.
        if (item.third != nullptr) {
            rect.Union(rect, item.third->Rect());
        }
    }
    return rect;
}

#pragma once

// The geometric tests that a table-of-contents extractor makes on its entries, their
// leaders and the objects between them. Pure functions over rectangles and objects.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "UnSup/Quality.h"

// A contents entry: its rectangle and its text band, from the upper line to the base
// line; its band tolerance is an eighth of the band's height.
struct CContentsEntryGeometry {
    CRectangularArea rect;
    int upperLine = 0;
    int baseLine = 0;

    int Tolerance() const { return (baseLine - upperLine) / 8; }
};

// A contents hypothesis as far as these tests read it: its quality.
struct CContentsHypothesisGeometry {
    CQuality quality;
};

// Two entries and an optional third object.
struct CContentsItemGeometry {
    const CContentsEntryGeometry* first = nullptr;
    const CContentsEntryGeometry* second = nullptr;
    const CImageObject* third = nullptr;
};

// The key by which the extractor orders and filters its hypotheses.
inline CQuality& GetHypothesisQuality(CContentsHypothesisGeometry& hypothesis) { return hypothesis.quality; }

// Inside the entry (edges included), its bottom within the tolerance of the base line.
bool IsLeaderOnBaseLine(const CImageObject& object, const CContentsEntryGeometry& entry);
// Some horizontal object of the list overlapping [x0, x1) is a leader on the base line.
bool HasLeaderOnBaseLine(const CImageObjectList& objects, const CContentsEntryGeometry& entry, int x0, int x1);
// Within the entry horizontally and, widened by the tolerance, meeting its text band.
bool IsInEntryBand(const CImageObject& object, const CContentsEntryGeometry& entry);
bool IsInAnyPairBand(const OxObj::CArray<CContentsItemGeometry>& pairs, const CImageObject& object);
bool IsInAnyEntryBand(const OxObj::CArray<const CContentsEntryGeometry*>& entries, const CImageObject& object);
// Overlapping both entries vertically, from the middle of a to the middle of b.
bool IsBetweenEntries(const CImageObject& object, const CContentsEntryGeometry& a, const CContentsEntryGeometry& b);
// The first horizontal object of the list between a and b; null when none.
const CImageObject* FindObjectBetween(const CContentsEntryGeometry& b, const CImageObjectList& objects,
                                      const CContentsEntryGeometry& a);
// The union of both entries and the third object of every item; empty for no items.
CRectangularArea GetItemsRect(const OxObj::CArray<CContentsItemGeometry>& items);

#pragma once

// The projection of classified objects onto one axis, as the table and barcode code
// use it next to split points: entries of a rectangle and the object's class word.

#include <cstdint>

#include "Core/Objects/ImageObjectClassBits.h"
#include "OxObj/Array.h"
#include "Export/RectangularArea.h"

class CObjectProjection {
public:
    struct CEntry {
        CRectangularArea rect;
        CImageObjectClassBits classes;
    };

    // A projection along x (alongX) or along y.
    explicit CObjectProjection(bool alongX) : alongX(alongX) {}

    void AddEntry(const CRectangularArea& rect, CImageObjectClassBits classes);

    bool IsAlongX() const { return alongX; }
    const OxObj::CArray<CEntry>& Entries() const { return entries; }
    std::uint32_t AllClasses() const { return allClasses; }

    // True when the entries that have any of the classes overlap [start, end) by at
    // least (end - start) x numerator / denominator pixels in total, rounded half
    // away from zero (overlapping entries count twice).
    bool CoversInterval(int start, int end, int numerator, int denominator, std::uint32_t classes) const;
    // True when some entry that has any of the classes reaches outside [start, end].
    bool HasEntryLeavingInterval(int start, int end, std::uint32_t classes) const;

private:
    bool alongX;
    OxObj::CArray<CEntry> entries;
    std::uint32_t allClasses = 0;

    int StartOf(const CEntry& entry) const { return alongX ? entry.rect.left : entry.rect.top; }
    int EndOf(const CEntry& entry) const { return alongX ? entry.rect.right : entry.rect.bottom; }
};

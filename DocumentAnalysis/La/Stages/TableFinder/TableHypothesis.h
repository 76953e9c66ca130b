#pragma once

// A rectangle of a page region that may hold a table, and where the idea came from.

#include <cstdint>

#include "Export/RectangularArea.h"
#include "OxObj/Array.h"

enum TableHypothesisSource : std::int32_t { THS_Frame = 0, THS_Orthogonal = 1, THS_Parallel = 2, THS_TextColumns = 3 };

struct TableHypothesis {
    CRectangularArea rect;
    std::int32_t source = THS_Frame;
};

using CTableHypothesisArray = OxObj::CArray<TableHypothesis>;

// True when the array holds a record whose rectangle equals the given one.
template <class TRecord>
bool HasRectInArray(const OxObj::CArray<TRecord>& records, const CRectangularArea& rect) {
    for (const TRecord& record : records) {
        if (record.rect == rect) {
            return true;
        }
    }
    return false;
}

#pragma once

// A connected component of a page image as the objects made from it share it: its
// rectangle packed in two words, its statistics and a mark, with a plain reference
// count. Records and the nodes of the lists that hold them come from the block
// pools the analysis session installs.

#include <cstdint>

#include "Core/Objects/ImageObject.h"
#include "OxObj/List.h"
#include "Export/RectangularArea.h"

class CConnectedComponent : public OxObj::CBlockAllocated<CConnectedComponent> {
public:
    CConnectedComponent() = default;
    CConnectedComponent(const CConnectedComponent&) = delete;
    CConnectedComponent& operator=(const CConnectedComponent&) = delete;

    int AddRef() { return ++referenceCount; }
    // Deletes the record when the count falls to 0; returns the new count.
    int Release();
    int GetReferenceCount() const { return referenceCount; }

    CRectangularArea Rect() const;
    void SetRect(const CRectangularArea& rect);
    const CComponentStatistics& Statistics() const { return statistics; }
    void SetStatistics(const CComponentStatistics& newStatistics) { statistics = newStatistics; }
    std::int32_t Mark() const { return mark; }
    void SetMark(std::int32_t newMark) { mark = newMark; }
    // The number the component's runs carry in the indexed image it was extracted
    // into; 0 when it has none.
    std::int32_t Number() const { return number; }
    void SetNumber(std::int32_t newNumber) { number = newNumber; }

    // A new record (count 0) with x and y of both corners and the two run counts
    // swapped, the other statistics kept and the mark 0.
    CConnectedComponent* CreateTransposed() const;

private:
    std::int32_t referenceCount = 0;
    // Left and top, then right and bottom, x in the low half.
    std::uint32_t topLeft = 0;
    std::uint32_t bottomRight = 0;
    CComponentStatistics statistics;
    std::int32_t mark = 0;
    std::int32_t number = 0;
};

// The components of an object: nodes holding a reference each.
using CConnectedComponentList = OxObj::CBlockNodeList<CConnectedComponent>;

// Moves every component of the source to the end of the target; the source is left
// empty and each record keeps its count.
void MoveComponents(CConnectedComponentList& source, CConnectedComponentList& target);

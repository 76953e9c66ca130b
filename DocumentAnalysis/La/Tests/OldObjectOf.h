#pragma once

// A new legacy image object over the rectangle with the class bits and statistics.

#include <cstdint>

#include "Core/Objects/ImageObjectLegacy.h"

inline COldImageObject* OldObjectOf(const CRectangularArea& rect, std::uint32_t classBits,
                                    const CComponentStatistics& statistics) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits;
    object->SetStatistics(statistics);
    return object;
}

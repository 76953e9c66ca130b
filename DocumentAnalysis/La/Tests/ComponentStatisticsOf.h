/*
 * Builds component statistics from plain ints in one call, with flags 0 unless given.
 */
#pragma once

// Component statistics written out in the order of their fields.

#include <cstdint>

#include "Core/Objects/ImageObject.h"

inline CComponentStatistics ComponentStatisticsOf(int blackPixels, int horizontalRuns, int verticalRuns,
                                                  int fourthCount, int maximum, int flags = 0) {
    CComponentStatistics statistics;
    statistics.blackPixels = blackPixels;
    statistics.horizontalRuns = horizontalRuns;
    statistics.verticalRuns = verticalRuns;
    statistics.fourthCount = fourthCount;
    // Both casts narrow to 16 bits, so maximum must fit -32768..32767 and flags 0..65535 to keep
    // their values.
    statistics.maximum = static_cast<std::int16_t>(maximum);
    statistics.flags = static_cast<std::uint16_t>(flags);
    return statistics;
}

/*
 * Counts truncating halvings until a value is below 240: 479 gives 1, 480 gives 2.
 */
#include "Export/RoundingDivisions.h"

int ReductionLevel(int n) {
    const int analysisResolutionLimit = 240;
    int level = 0;
    while (n >= analysisResolutionLimit) {
        n /= 2;
        level++;
    }
    return level;
}

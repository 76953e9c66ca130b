/*
 * Collects rectangles with class words and answers how they cover or leave an interval of one
 * axis. AddEntry also merges each class word into allClasses, which lets both queries return at
 * once when no entry can match. Entries are not sorted or merged, so each query walks them in the
 * order they were added.
 */
#include "Core/Objects/ObjectProjection.h"

#include <algorithm>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"

void CObjectProjection::AddEntry(const CRectangularArea& rect, CImageObjectClassBits classes) {
    entries.Add(CEntry{rect, classes});
    allClasses |= classes;
}

bool CObjectProjection::CoversInterval(int start, int end, int numerator, int denominator,
                                       std::uint32_t classes) const {
    if ((allClasses & classes) == 0) {
        return false;
    }
    // The product is formed in 64 bits and reduced before it is narrowed to int. An interval of 5
    // pixels at 1/2 needs 2.5, rounded to 3.
    std::int64_t product = static_cast<std::int64_t>(end - start) * numerator;
    std::int64_t divisor = denominator;
    ReduceFraction(product, divisor);
    const int needed = DivideRoundedAwayFromZero(static_cast<int>(product), static_cast<int>(divisor));
    int covered = 0;
    for (const CEntry& entry : entries) {
        if (!entry.classes.HasAny(classes)) {
            continue;
        }
        // Without the clamp to 0, an entry outside the interval would subtract its distance from
        // the total.
        covered += std::max(0, std::min(end, EndOf(entry)) - std::max(start, StartOf(entry)));
        if (covered >= needed) {
            return true;
        }
    }
    return false;
}

bool CObjectProjection::HasEntryLeavingInterval(int start, int end, std::uint32_t classes) const {
    if ((allClasses & classes) == 0) {
        return false;
    }
    for (const CEntry& entry : entries) {
        if (entry.classes.HasAny(classes) && (StartOf(entry) < start || EndOf(entry) > end)) {
            return true;
        }
    }
    return false;
}

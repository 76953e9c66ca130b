#include <algorithm>

#include "Models/Comparators/ColumnComparators.h"

namespace ColumnComparators {

int CountIncutLines(const CSingleColumnDocumentModelInstance& single) {
    // Without a line span or a text height the pitch is not a length: such an incut
    // gives no line count rather than a division by a pitch of 0 or less.
    const int pitch = single.GetLineSpan() + single.GetTextHeight();
    int sum = 0;
    for (const CAnalysedIncut& incut : single.AnalysedIncuts()) {
        if (pitch <= 0) {
            continue;
        }
        sum += (incut.Incut.rect.Height() / pitch) * 2 / 3;
    }
    return std::min(sum, 14);
}

} // namespace ColumnComparators

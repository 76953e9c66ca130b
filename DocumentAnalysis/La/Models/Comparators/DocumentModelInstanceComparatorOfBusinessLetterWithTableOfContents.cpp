// A confident table-of-contents reading wins over a business-letter reading of the
// same page; the letter reading never gains from this criterion.

#include <algorithm>

#include "Models/Comparators/ColumnComparators.h"
#include "Models/Search/PagePartitionInstances.h"

int CompareBusinessLetterWithTableOfContents(const CDocumentModelContext& /*context*/, CDocumentModelInstance* first,
                                             CDocumentModelInstance* second) {
    if (!first || !second) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorOfBusinessLetterWithTableOfContents", 27);
        return 0;
    }
    int direction = 0;
    CTableOfContentsDocumentModelInstance* contents = nullptr;
    if (FindBusinessLetterInstance(first) && (contents = FindTableOfContentsInstance(second))) {
        direction = 1;
    } else if ((contents = FindTableOfContentsInstance(first)) && FindBusinessLetterInstance(second)) {
        direction = 2;
    } else {
        return 0;
    }
    const int value = std::max(0, CQuality::Interpolate(-20, 20, contents->GetQuality()));
    return OrientScore(direction, -value);
}

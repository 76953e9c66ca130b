/*
 * Ranks rival instances by summing the functions set in one table of named criteria, which
 * SetModelInstanceCriterion fills and all comparators read. IsBetter turns the sum into a yes or
 * no, with the weighted quality as tie-break. FindInsertPosition takes a starting place from the
 * weighted quality alone, then lets IsBetter move the new instance up or down from it.
 */
#include "Models/Search/DocumentModelInstanceComparator.h"

#include <cstring>

namespace {

// The criteria in the order they are summed. The criteria that weigh page kinds
// against each other are set by the folders of those kinds at start-up; an entry
// without function has no opinion.
CModelInstanceCriterion criteria[] = {
        {"CompareByQuality", &CompareByQuality},
        {"CompareByTextColumns", nullptr},
        {"CompareByRunningTitles", nullptr},
        {"CompareByShadow", nullptr},
        {"CompareByDoublePage", nullptr},
        {"CompareByTables", nullptr},
        {"CompareBySplittedPictures", nullptr},
        {"CompareBusinessLetterWithTableOfContents", nullptr},
        {"CompareBusinessLetterWithIncutModel", nullptr},
        {nullptr, nullptr},
};

} // namespace

const CModelInstanceCriterion* GetModelInstanceCriteria() { return criteria; }

void SetModelInstanceCriterion(const char* name, TModelInstanceCriterion function) {
    // The entry with a null name ends this loop and the one in Compare, so it must stay last.
    for (CModelInstanceCriterion* criterion = criteria; criterion->Name; criterion++) {
        if (std::strcmp(criterion->Name, name) == 0) {
            criterion->Function = function;
            return;
        }
    }
    OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparator", 30);
}

int CDocumentModelInstanceComparator::Compare(CDocumentModelInstance* first, CDocumentModelInstance* second) const {
    int sum = 0;
    for (const CModelInstanceCriterion* criterion = criteria; criterion->Name; criterion++) {
        if (criterion->Function) {
            sum += criterion->Function(*context, first, second);
        }
    }
    return sum;
}

bool CDocumentModelInstanceComparator::IsBetter(CDocumentModelInstance* first, CDocumentModelInstance* second) const {
    const int sum = Compare(first, second);
    if (sum != 0) {
        return sum > 0;
    }
    // Equal adjusted qualities answer false, so on a zero sum neither of two equal instances beats
    // the other.
    return second->GetAdjustedQuality() < first->GetAdjustedQuality();
}

int CDocumentModelInstanceComparator::FindInsertPosition(const OxObj::CArray<CDocumentModelInstancePtr>& list,
                                                         CDocumentModelInstance* instance) const {
    const int count = list.Size();
    const int quality = instance->GetAdjustedQuality();
    int start = 0;
    // Finds the place just above the last entry of lower adjusted quality: for 300, 500, 700 and a
    // new 600, start is 2.
    for (int i = count - 1; i >= 0; i--) {
        if (list[i]->GetAdjustedQuality() < quality) {
            start = i + 1;
            break;
        }
    }
    int position = count;
    for (int i = start; i < count; i++) {
        if (IsBetter(list[i].Get(), instance)) {
            position = i;
            break;
        }
    }
    // The new instance passed no entry on the way up, so it may belong lower: the walk down stops
    // above the first entry it beats. In the example, losing to 700 and 500 but beating 300 gives
    // position 1; beating none gives 0.
    if (position == start) {
        position = 0;
        for (int i = start; i >= 1; i--) {
            if (IsBetter(instance, list[i - 1].Get())) {
                position = i;
                break;
            }
        }
    }
    if (position < 0 || position > count) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparator", 63);
        return count;
    }
    return position;
}

int CompareByQuality(const CDocumentModelContext& /*context*/, CDocumentModelInstance* first,
                     CDocumentModelInstance* second) {
    if (!first || !second) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparator", 72);
        return 0;
    }
    // Uses the unweighted quality; close qualities can fall on the same step of the coarser scale
    // and cancel out.
    return CQuality::Interpolate(0, 128, first->GetQuality()) - CQuality::Interpolate(0, 128, second->GetQuality());
}

int OrientScore(int code, int value) {
    switch (code) {
    case 1:
        return value;
    case 2:
        return -value;
    default:
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparator", 85);
        return 0;
    }
}

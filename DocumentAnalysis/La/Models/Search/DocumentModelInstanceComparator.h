#pragma once

// Decides which of two interpretations of the same page part is better. Quality alone
// does not settle it, since readings of different kinds rate themselves by different
// measures: the comparator sums named criteria, each a signed opinion (positive
// favours the first instance), and falls back to the adjusted quality on a tie.

#include "Models/Search/DocumentModelContext.h"
#include "Models/Search/DocumentModelInstance.h"
#include "OxObj/Array.h"

// A criterion: positive prefers first, negative second, 0 no opinion; swapping the
// instances negates it.
using TModelInstanceCriterion = int (*)(const CDocumentModelContext& context, CDocumentModelInstance* first,
                                        CDocumentModelInstance* second);

struct CModelInstanceCriterion {
    const char* Name;
    TModelInstanceCriterion Function;
};

// The nine criteria in the order they are summed, ended by an entry without name; an
// entry whose function is not set has no opinion.
const CModelInstanceCriterion* GetModelInstanceCriteria();
// Sets (or, with null, clears) the function of the named criterion; internal error
// ("DocumentModelInstanceComparator" 30) for a name outside the table.
void SetModelInstanceCriterion(const char* name, TModelInstanceCriterion function);

class CDocumentModelInstanceComparator {
public:
    explicit CDocumentModelInstanceComparator(const CDocumentModelContext& context) : context(&context) {}
    virtual ~CDocumentModelInstanceComparator() = default;

    // The sum of every criterion over (first, second).
    int Compare(CDocumentModelInstance* first, CDocumentModelInstance* second) const;
    // The sum's sign; on 0, whether second's adjusted quality is below first's.
    bool IsBetter(CDocumentModelInstance* first, CDocumentModelInstance* second) const;
    // Where a new instance goes into a list ordered from worst to best.
    int FindInsertPosition(const OxObj::CArray<CDocumentModelInstancePtr>& list,
                           CDocumentModelInstance* instance) const;

private:
    const CDocumentModelContext* context;
};

// Criterion 1: the two qualities, each interpolated into 0..128.
int CompareByQuality(const CDocumentModelContext& context, CDocumentModelInstance* first,
                     CDocumentModelInstance* second);
// code 1 gives value, 2 gives -value; any other code is an internal error (0).
int OrientScore(int code, int value);

// The instance of class T itself or under the wrappers the criteria look through;
// null when the chain ends at anything else.
template <class T>
T* FindWrappedInstance(CDocumentModelInstance* instance) {
    while (instance) {
        if (T* found = dynamic_cast<T*>(instance)) {
            return found;
        }
        instance = instance->GetLookThroughInner();
    }
    return nullptr;
}

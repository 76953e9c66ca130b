/*
 * Keeps one shared pointer to the ratings: Install swaps it and hands back the old one for
 * restoring, and Get needs a non-null one.
 */
#include "Page/Interpretation/ModelObjectRatings.h"

#include "OxObj/Exception.h"

namespace {

const CModelObjectRatings* installedRatings = nullptr;

} // namespace

const CModelObjectRatings* CModelObjectRatings::Install(const CModelObjectRatings* ratings) {
    const CModelObjectRatings* previous = installedRatings;
    installedRatings = ratings;
    return previous;
}

const CModelObjectRatings& CModelObjectRatings::Get() {
    OX_ASSERT(installedRatings != nullptr);
    return *installedRatings;
}

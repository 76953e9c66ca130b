#pragma once

// The page model of a price list. It takes part in the model search under its own
// mask bit but reaches no quality, so the search never asks it for a proposal and
// the other models' readings stand as they would without it.

#include "Models/Search/DocumentModelGenerator.h"

class CPriceListDocumentModelGenerator : public CDocumentModelGenerator {
protected:
    void Initialize() override {}
    // Null, without stopping: the bound Min keeps the search from asking.
    CDocumentModelInstancePtr GenerateNextInstance() override { return nullptr; }
    CQuality GetQualityUpperBound() const override { return CQuality::Minimum; }
};

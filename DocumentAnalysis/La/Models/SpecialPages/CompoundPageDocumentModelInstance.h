#pragma once

// A page read as several parts, each with the best reading of its own nested search:
// sections from top to bottom, inverted corner areas around the rest, or side columns
// from left to right. Its result is the parts' found blocks in that order, nothing
// re-analysed; its quality is computed by the generator.

#include <vector>

#include "Models/Search/PagePartitionInstances.h"

class CCompoundPageInstance : public CCompoundPageDocumentModelInstance {
public:
    // Internal error ("CompoundPageInstance" 20) for fewer than two parts.
    CCompoundPageInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                          const std::vector<CDocumentModelInstance*>& parts, CQuality quality);

    int GetSectionCount() const override { return static_cast<int>(parts.size()); }
    CDocumentModelInstance* GetSection(int index) const override { return parts[index].Get(); }

protected:
    CQuality CalculateQuality() override { return quality; }
    // Internal error ("CompoundPageInstance" 40) for a part without a result.
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override;

private:
    std::vector<CDocumentModelInstancePtr> parts;
    CQuality quality;
};

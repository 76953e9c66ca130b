/*
 * Separates large components that are not nearly solid from the rest and gives them exact shapes.
 * FindSuspiciousComponents splits a list by size and fill, and BuildRegions turns components into
 * image objects whose regions are put together from the runs of the indexed image.
 */
#include "Src/Separators/MatrixExpert.h"

#include <unordered_map>

#include "Export/RoundingDivisions.h"
#include "Src/Objects/SimpleImageObject.h"

namespace {

// Sizes in points and the largest fill of a suspicious component.
constexpr int shorterSidePoints = 18;
constexpr int longerSidePoints = 45;
constexpr int fillNumerator = 9;
constexpr int fillDenominator = 10;

} // namespace

void CMatrixExpert::FindSuspiciousComponents(CConnectedComponentList& components,
                                             CConnectedComponentList& output) const {
    // At resolution 400 the limits are 100 and 250 pixels. A 120 x 300 box with 20000 black pixels
    // is chosen, while one with 35000 exceeds nine tenths of its 36000 and is kept.
    const int shorter = PointsToPixels(shorterSidePoints, resolution);
    const int longer = PointsToPixels(longerSidePoints, resolution);
    CConnectedComponentList kept;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        const CRectangularArea r = node->payload->Rect();
        const bool suspicious = r.MinSide() >= shorter && r.MaxSide() >= longer &&
                                !IsAboveFraction(node->payload->Statistics().blackPixels,
                                                 std::int64_t(r.Width()) * r.Height(), fillNumerator, fillDenominator);
        (suspicious ? output : kept).AddLast(node->payload);
    }
    // By now each component is in output or kept, so the list can be emptied before it takes the
    // kept ones back.
    components.DeleteAll();
    MoveComponents(kept, components);
}

void CMatrixExpert::BuildRegions(const CConnectedComponentList& components, CImageObjectList& output) const {
    std::unordered_map<std::int32_t, OxObj::CArray<OxObj::CRect>> runs;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        // Indexing creates an empty entry per component, so the lookup below ignores runs of
        // components outside the list. Numbers must be unique, or two components would share their
        // runs.
        runs[node->payload->Number()];
    }
    // One pass over the rows: every run goes to the component that owns it.
    for (int y = 0; y < image.Height(); y++) {
        for (const CIndexedRun* run = image.RowStart(y); !run->run.IsTerminator(); run++) {
            const auto owner = runs.find(run->component);
            if (owner != runs.end()) {
                // The rectangle is one pixel high and half-open: columns 12 to 20 in row 7 give
                // (12, 7, 20, 8).
                owner->second.Add(OxObj::CRect(run->run.start, y, run->run.End(), y + 1));
            }
        }
    }
    // Walking the list again, not the map, gives the objects the order of the components.
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        CSimpleImageObject* object = CSimpleImageObject::CreateNonRectangularFromComponent(*node);
        static_cast<CNonRectangularSimpleImageObject*>(object)->SetRegion(Rgn::CRegion(runs[node->payload->Number()]));
        output.AddLast(object);
    }
}

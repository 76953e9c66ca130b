#pragma once

// Turns an analysis request (a base region, objects that must be inside, objects
// that must be outside) into the region actually analysed: for each side a band
// between a minimal border that holds the include objects and a maximal border that
// the base region and the exclude objects allow, a staircase border with the fewest
// steps chosen in each band, the region inside the four borders, corrected with the
// objects themselves.

#include <cstdint>

#include "OxObj/Array.h"
#include "Core/RegionForming/RegionArea.h"
#include "Core/Regions/RegionN.h"

// One 16-bit value per position of a range [start, end).
class CBorderProfile {
public:
    // Internal error when start >= end.
    CBorderProfile(int start, int end, int initialValue);

    int Start() const { return start; }
    int End() const { return start + values.Size(); }
    int Length() const { return values.Size(); }
    int& operator[](int position) { return values[position - start]; }
    int operator[](int position) const { return values[position - start]; }
    // The smallest and largest value over [from, to) (clipped to the range).
    int MinimumOver(int from, int to) const;
    int MaximumOver(int from, int to) const;

private:
    int start;
    OxObj::CArray<int> values;
};

// The parameters of a region request. The former keeps the arrays and the region
// by pointer; the caller keeps them alive.
struct CRegionFormerParameters {
    int resolution = 0;
    int letterHeight = 0;
    const Rgn::CRegion* baseRegion = nullptr;
    const OxObj::CArray<const CRegionArea*>* includeObjects = nullptr;
    const OxObj::CArray<const CRegionArea*>* excludeObjects = nullptr;
    // Kept with the others; not consulted by the forming.
    const OxObj::CArray<const CRegionArea*>* optionalExcludeObjects = nullptr;
};

class CRegionFormer {
public:
    // Internal error for a missing or empty base region.
    explicit CRegionFormer(const CRegionFormerParameters& parameters);

    // Forms the region into result and returns it. smoothingWidth in pixels (0: none);
    // tight makes each border lean towards the include objects and skips the middle
    // repair, otherwise the borders lean towards the limits of the base region.
    Rgn::CRegion& FormRegion(Rgn::CRegion& result, int smoothingWidth, bool tight) const;

private:
    CRegionFormerParameters parameters;

    struct CBorders;
    void FillBorders(CBorders& borders, bool tight) const;
    void AddIncludeRect(CBorders& borders, const OxObj::CRect& rect) const;
    void AddExcludeRect(CBorders& borders, const OxObj::CRect& rect) const;
    void LimitByBaseRegion(CBorders& borders) const;
    void CorrectWithObjects(Rgn::CRegion& raw) const;
};

// The border with the fewest steps between the outer limit a and the inner limit b
// (a <= b at every position), leaning to low values unless mirrored. Exposed for tests.
CBorderProfile ChooseStaircase(const CBorderProfile& a, const CBorderProfile& b, bool mirrored, int smoothingWidth,
                               bool smoothInner);

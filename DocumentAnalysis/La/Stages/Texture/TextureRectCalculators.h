#pragma once

// Fitting a texture zone's rectangle to where its texture is: x and y profiles of the
// small components (or of the short runs, for dense texture), trimmed at both ends
// past small islands that hold little of the profile's mass.

#include "Core/Connectivity/BlackAreas.h"
#include "Core/Types/Histo.h"

// The bounds of a trimmed profile (after its running sums): lo and hi are the outer
// bins above threshold past the islands of less than limit; false when lo >= hi.
bool TrimProfile(const CHisto& profile, int margin, int gap, std::int64_t limit, int threshold, int& lo, int& hi);
// Adds weight w on [a - d, a), 2w on [a, b) and w on [b, b + d) as steps (before the
// running sums), each step clamped into the profile.
void AddProfileBox(CHisto& profile, int a, int b, int d, int w);

class CTextureRectCalculator : public CConnectedObjectsDestructor, public CSmallObjectDeterminant {
public:
    CTextureRectCalculator(const CRectangularArea& rect, int cellSize, int maxArea, int maxExtent,
                           bool singlePixelAllowed);
    void Process(CBlackAreaList& areas) override;
    CRectangularArea GetRect();

private:
    CHisto xProfile;
    CHisto yProfile;
    int cellSize;
};

class CDenseTextureRectCalculator {
public:
    CDenseTextureRectCalculator(const CRectangularArea& rect, int cellSize);
    // The short runs (below 4 pixels) of every row and column of the rectangle.
    void Fill(const OxObj::CPtr<CRLEImageBody>& image);
    CRectangularArea GetRect();

private:
    CRectangularArea rect;
    CHisto xProfile;
    CHisto yProfile;
    int cellSize;
};

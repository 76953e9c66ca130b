#pragma once

// The shape description of the CJK code: 25 exact fractions F0 .. F24 computed from
// an object's rectangle, its component statistics and the page scale S = r / 75
// (r in dots per inch), and the test of such a vector against a feature box, a list
// of 25 inclusive ranges (the eleven boxes are the feature-range tables of
// Core/Types/FeatureRanges). The CJK classifier and the CJK letter builder judge
// objects by them.
//
// Top-level calls: CanComputeCJKFeatures, ComputeCJKFeatures, ComputeCJKFeature,
// IsInFeatureBox, GetCJKFeatureBox, CJKScale.
//
// With w, h the rectangle's width and height, B, Rh, Rv, H, L the black pixels,
// horizontal runs, vertical runs, holes and longest horizontal run:
//   F0 w/h, F1 (B/Rh)/S, F2 B/(h Rh), F3 B/(w h), F4 Rh S/(w h), F5 Rh/w, F6 Rh/h,
//   F7 Rh/max(w,h), F8 B/max(w,h)^2, F9 (w h - B)/((h + Rh) h), F10 Rv/w, F11 Rv/Rh,
//   F12 B/(h Rv), F13 L/h, F14 max(Rh,Rv) L/B, F15 (Rh + Rv)/max(w,h), F16 h H/w,
//   F17 (h - round(B/Rh)) H/w, F18 h H/min(Rh,Rv), F19 (h - round(B/Rh)) H/min(Rh,Rv),
//   F20 H/min(Rh,Rv), F21 H/B, F22 32 B/(Rh + Rv), F23 2 w/S, F24 2 h/S;
// round(B/Rh) rounds half away from zero. Vertical text is measured on the object
// turned a quarter: the caller swaps x and y and the two run counts (never L).

#include "Export/RectangularArea.h"
#include "OxObj/Rational.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Types/FeatureRanges.h"

struct CCJKFeatureVector {
    OxObj::rational Features[FeatureCount];

    const OxObj::rational& operator[](int index) const { return Features[index]; }
};

// A feature box: one inclusive range {low, high} per feature, in feature order.
using CCJKFeatureBox = CFeatureRanges;

// The page scale r / 75 as a fraction. Internal error "CJKFeatures" for r <= 0.
OxObj::rational CJKScale(int resolution);

// Whether the features are defined for the shape: a non-empty rectangle and at least
// one black pixel with its runs (every feature then has a positive denominator).
bool CanComputeCJKFeatures(const CRectangularArea& rect, const CComponentStatistics& statistics);

// The 25 features in index order. Internal error "CJKFeatures" when
// CanComputeCJKFeatures fails or the scale is not positive (the vector is then 0).
CCJKFeatureVector ComputeCJKFeatures(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                     const OxObj::rational& scale);
// One feature by its index 0 .. 24; internal error as above, or for another index.
OxObj::rational ComputeCJKFeature(int index, const CRectangularArea& rect, const CComponentStatistics& statistics,
                                  const OxObj::rational& scale);

// True when low(i) <= F(i) <= high(i) for every feature, tested in index order and
// stopping at the first failure; exact on 64-bit cross products.
bool IsInFeatureBox(const CCJKFeatureVector& vector, const CCJKFeatureBox& box);
// Box 1 .. 11.
const CCJKFeatureBox& GetCJKFeatureBox(int box);

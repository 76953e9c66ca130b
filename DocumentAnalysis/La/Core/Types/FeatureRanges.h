// The feature-range tables of the CJK object classifier: eleven constant
// tables of 25 inclusive ranges of fractions, one range per feature of an
// object (feature 0 is its width divided by its height).
#pragma once

#include "OxObj/Rational.h"

constexpr int FeatureCount = 25;
constexpr int FeatureRangeTableCount = 11;

struct CFeatureRange {
    OxObj::rational Low;
    OxObj::rational High;
};

struct CFeatureRanges {
    CFeatureRange Ranges[FeatureCount];
};

// Table 1 to 11 (1-based, as the classifier steps name them).
const CFeatureRanges& GetFeatureRanges(int table);

// True when every feature lies within its range, both ends included, compared
// exactly by 64-bit cross products; stops at the first feature outside.
bool IsInFeatureRanges(const OxObj::rational* features, const CFeatureRanges& ranges);

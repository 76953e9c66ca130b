#pragma once

// Splits a fragment that is several touching text lines (small print scanned as one
// connected object) into one old image object per line. The fragment is tested by
// the horizontal projection of the page image over it and its neighbours on the
// same rows: the projection's bands must be regular in height and pitch and cover
// most of the fragment.
//
// Lengths are pixels of the legacy image source at the open legacy context's
// resolution; px, rr and cr are an object's black-pixel, row-run and column-run counts.

#include "OxObj/Rational.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/RunLength/RLEImageBody.h"

namespace LA7 {

struct CMergedLineSplitterParameters {
    // A band is weak unless its peak exceeds this share of the largest peak...
    OxObj::rational weakPeakRatio;
    OxObj::rational strongPeakRatio;
    // ...and no more than this share of the bands may be weak.
    OxObj::rational weakCountRatio;
    // Share of the search height the bands must cover.
    OxObj::rational coverageRatio;
    // Allowed spread of the band heights and of their pitch, as shares of the largest.
    OxObj::rational heightSpreadRatio;
    OxObj::rational pitchSpreadRatio;
    // A row darker than this share of the peak is no valley between bands.
    OxObj::rational valleyRatio;
    // A band's edges are where the rows fall below this share of its peak.
    OxObj::rational bandEdgeRatio;
    // Two bands stay apart when the higher one is lower than this share of both.
    OxObj::rational jointHeightRatio;
    // Two bands merge when their boundary rows reach this share of the smaller peak.
    OxObj::rational boundaryRatio;
    // Bands of at most this height are dropped.
    int thinBandLimit;
    // Legacy-only mode: a gap row this many times darker than the band edges
    // separates them; the gap and span limits are dpi / gap divisor and dpi / line
    // count divisor.
    int lineRunLimit = 6;
    int maxLineCountDivisor = 8;
    int gapDivisor = 50;

    // The values for the mode (set: the cut builder's second round) at the open
    // context's resolution; some depend on the session's legacy-only switch.
    explicit CMergedLineSplitterParameters(bool mode);
};

class CMergedLineSplitter {
public:
    // The image is the reduced page image the objects were made at; not owned.
    CMergedLineSplitter(const CRLEImageBody& image, bool mode);

    // Replaces the fragment (in its list) by its line bands and deletes it; true when
    // it did. A fragment that is a line already, or that a horizontal rule of the
    // separators crosses, is left whole.
    bool TrySplit(CImageObject* object, const CImageObjectList& separators);

    const CMergedLineSplitterParameters& Parameters() const { return params; }

private:
    const CRLEImageBody& image;
    bool mode;
    bool legacyOnly;
    CMergedLineSplitterParameters params;
};

} // namespace LA7

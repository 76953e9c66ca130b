#pragma once

// The values (one set per thread, as an analysis call runs on one) every stage of the legacy block pipeline reads: whether a
// legacy context is open, the resolution of the reduced page image it works on (its
// length thresholds are fractions of it) and the two SingDet switches. The values are
// written only by LA7::CGlobalContextScope (Legacy/La7), which opens the context for
// one piece of work and puts the previous values back when it ends; code below the
// pipeline (the old image objects) reads them here.
//
// One set for the whole library, without a lock: it is used on the analysing thread
// only, and only one legacy pipeline runs at a time in the process.

namespace LA7 {

struct CGlobalContext {
    bool active = false;
    int resolution = 0;
    // The page is treated with the SingDet settings.
    bool singDetFlag = false;
    // The SingDet page test may decide the SingDet flag.
    bool singDetDetection = false;

    // The current values (the load-time values until a scope opens the context).
    static CGlobalContext& Current();
    // Back to the load-time values; for tests between cases.
    static void Reset();
};

// floor(resolution x numerator / denominator) with the current context's resolution,
// through the reduced 64-bit fraction; denominator > 0.
int ScaleByResolution(int numerator, int denominator);

} // namespace LA7

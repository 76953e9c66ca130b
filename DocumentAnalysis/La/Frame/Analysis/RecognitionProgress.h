// How a recognition operation divides its progress among its parts.
#pragma once

#include "OxObj/Array.h"

// A progress slice (from, to) of the operation's 0..100.
struct CProgressSlice {
    int From = 0;
    int To = 100;
    bool operator==(const CProgressSlice& other) const { return From == other.From && To == other.To; }
};

// The analysis, recognition and final slices of (first, last): an eighth of
// the width for the analysis when there are blocks for analysis (else an
// empty analysis slice at first) and a sixteenth at the end, each rounded
// half away from zero.
void SplitRecognitionProgress(int first, int last, bool withAnalysisBlocks, CProgressSlice& analysis,
                              CProgressSlice& recognition, CProgressSlice& final);
// One slice per weight, each as wide as its share of the total (at least 1)
// with integer division, walking from the start; the last ends at the end.
void SplitProgressByWeights(const CProgressSlice& range, const OxObj::CArray<int>& weights,
                            OxObj::CArray<CProgressSlice>& output);

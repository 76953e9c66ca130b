/*
 * Cuts a progress range into adjoining slices, each starting where the one before ends, by phase
 * or by weight.
 */
#include "Frame/Analysis/RecognitionProgress.h"

#include <cstdint>

#include "Core/Session/LAProgressMonitor.h"

void SplitRecognitionProgress(int first, int last, bool withAnalysisBlocks, CProgressSlice& analysis,
                              CProgressSlice& recognition, CProgressSlice& final) {
    const CProgressSlices slices = SplitProgressRange(first, last);
    const int recognitionStart = withAnalysisBlocks ? slices.Bounds[1] : first;
    analysis = CProgressSlice{first, recognitionStart};
    recognition = CProgressSlice{recognitionStart, slices.Bounds[2]};
    final = CProgressSlice{slices.Bounds[2], last};
}

void SplitProgressByWeights(const CProgressSlice& range, const OxObj::CArray<int>& weights,
                            OxObj::CArray<CProgressSlice>& output) {
    std::int64_t total = 0;
    for (int weight : weights) {
        total += weight;
    }
    if (total < 1) {
        total = 1;
    }
    const std::int64_t width = range.To - range.From;
    int edge = range.From;
    for (int weight : weights) {
        // The 64-bit width keeps the product from overflowing an int. Weights 1, 1, 1 over 0 to
        // 100 end at 33, 66 and 99; the last end is then moved to 100. Weights of zero give empty
        // slices before the last.
        const int end = edge + static_cast<int>(weight * width / total);
        output.Add(CProgressSlice{edge, end});
        edge = end;
    }
    if (!output.IsEmpty()) {
        output.Last().To = range.To;
    }
}

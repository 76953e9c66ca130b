/*
 * Rates how evenly a list of paragraphs is spaced, and reduces a list of pointers to those that
 * occur repeatedly. The rating gathers the extremes of line step and gap in one pass, scores each
 * on a linear slope between two limits and multiplies the two scores.
 */
#include "Src/Paragraphs/CaptionFinder.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"

namespace {

const char* const sourceName = "CaptionFinder.cpp";

} // namespace

CQuality RateParagraphSet(const OxObj::CArray<CParagraphDocumentModelObject*>& paragraphs) {
    if (paragraphs.Size() < 2) {
        return CQuality::Maximum;
    }
    int smallestStep = paragraphs[0]->LineStep();
    int largestStep = smallestStep;
    int widestGap = 0;
    for (int i = 0; i < paragraphs.Size(); i++) {
        const CParagraphDocumentModelObject& paragraph = *paragraphs[i];
        smallestStep = std::min(smallestStep, paragraph.LineStep());
        largestStep = std::max(largestStep, paragraph.LineStep());
        if (i > 0) {
            const CParagraphDocumentModelObject& previous = *paragraphs[i - 1];
            if (previous.top > paragraph.top) {
                OX_INTERNAL_ERROR_AT(sourceName, 407);
            }
            if (previous.bottom > paragraph.bottom) {
                OX_INTERNAL_ERROR_AT(sourceName, 409);
            }
            // Paragraphs that overlap give a negative gap, which counts as 0 because widestGap
            // starts there.
            widestGap = std::max(widestGap, paragraph.top - previous.bottom);
        }
    }
    const int g = smallestStep;
    const int f = largestStep;
    CQuality steps = CQuality::Minimum;
    // Full score up to f = 2g, then a straight fall to the minimum at f = 5g. With g = 10, a
    // largest step of 20 gives the maximum, 35 gives 15/30 and 50 the minimum.
    if (g >= f - g) {
        steps = CQuality::Maximum;
    } else if (f - g < 4 * g) {
        steps = CQuality::FromRatio(5 * g - f, 3 * g);
    }
    CQuality gaps = CQuality::Minimum;
    // Full score up to twice the largest step, the minimum from four times on. With f = 20, a gap
    // of 60 gives 20/40.
    if (widestGap <= 2 * f) {
        gaps = CQuality::Maximum;
    } else if (widestGap < 4 * f) {
        gaps = CQuality::FromRatio(4 * f - widestGap, 2 * f);
    }
    return CQuality::Product(gaps, steps);
}

void KeepRepeatedEntries(OxObj::CArray<void*>& entries) {
    // Sorting brings equal pointers together, so one pass over the runs finds the repeats. The
    // result is in pointer order, not in the order of the input.
    std::sort(entries.begin(), entries.end());
    OxObj::CArray<void*> repeated;
    for (int i = 0; i < entries.Size();) {
        int end = i + 1;
        while (end < entries.Size() && entries[end] == entries[i]) {
            end++;
        }
        if (end - i > 1) {
            repeated.Add(entries[i]);
        }
        i = end;
    }
    entries = repeated;
}

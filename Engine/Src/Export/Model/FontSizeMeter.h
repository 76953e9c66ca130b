// The point size of recognised text, measured from the heights of its words.
//
// A word's letters tell which part of the font's body its ink covers: only
// x-height letters ("acemnorsuvwxz"), letters that rise to the cap or
// ascender line, letters that fall to the descender line, or both. The ink
// height of a word divided by the share of the body those parts cover (taken
// as the middle of common book and sans-serif faces) is one measurement of
// the font's body (its em) in pixels, after the blur of the scan (about a
// pixel at 300 dpi) is taken off the ink, or of the ink's height measured on
// the page where the recogniser's box is far taller; the median of the measurements of a
// line or paragraph, at the page's resolution, is its point size. Words with
// other characters (digits beside letters, punctuation that rises or falls)
// are left out; when no word can be measured the line's own height stands in
// for a word with both rising and falling letters.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "DocumentModel.h"

namespace Engine::Export {

// The middle of measured values (the upper middle one of an even count);
// values must not be empty.
template <typename TValue>
TValue Median(std::vector<TValue> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

class CFontSizeMeter {
public:
    // The em of a word in pixels, or nothing when its letters do not say
    // which part of the body its ink covers. blur: the pixels by which the
    // page's scan widened the box (not taken off an ink height measured on
    // the page).
    static std::optional<double> EmOfWord(const CDocWord& word, double blur);

    // Whether the word's only letter above the x-height is a "t", which many
    // faces set well short of the ascender line: its em measures small.
    static bool RisesOnlyByT(const CDocWord& word);
    // The point size of the lines (rounded to half points within the sizes a
    // document can hold), or 0 when they have no measurable word or height.
    static double PointsOfLines(const std::vector<CDocLine>& lines, int resolution);
    // A point size rounded to half points and kept within 4..96.
    static double Rounded(double points);

    // A document's line of text is this many times its size high (the
    // faces' ascent and descent the writers name).
    static constexpr double documentLineShare = 1.15;
    // The size, no larger than the one whose lines set in the document stand
    // within the page's pitch (both in points; to the nearest half point).
    // A face with long rises and falls reads large by its letters' heights,
    // and at that size every line would stand taller than on the page. A
    // pitch of 0, or one that would take off more than a sixth (lines that
    // are not one column's), leaves the size as it is.
    static double WithinPitch(double points, double pitchPoints);
};

} // namespace Engine::Export

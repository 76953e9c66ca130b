/*
 * Builds regions from short rectangle lists and copies their row index, runs and rectangles into
 * standard vectors that tests can compare directly. It also checks that a region's arrays are in
 * their one canonical form, where equal areas have equal arrays.
 */
#pragma once

// Small fixtures for region tests: regions from rectangle lists, the arrays of a
// region as plain vectors, and the canonical-form check.

#include <climits>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Core/Regions/RegionN.h"

inline OxObj::CArray<OxObj::CRect> RectList(std::initializer_list<OxObj::CRect> rects) {
    OxObj::CArray<OxObj::CRect> list;
    for (const OxObj::CRect& rect : rects) {
        list.Add(rect);
    }
    return list;
}

inline Rgn::CRegion RegionOf(std::initializer_list<OxObj::CRect> rects) { return Rgn::CRegion(RectList(rects)); }

// The copy includes the closing INT_MAX entry, so expected lists must contain it too.
inline std::vector<std::pair<int, int>> RowIndexOf(const Rgn::CRegion& region) {
    std::vector<std::pair<int, int>> entries;
    for (int i = 0; i < region.RowIndexSize(); i++) {
        entries.emplace_back(region.RowIndex()[i].y, region.RowIndex()[i].firstRun);
    }
    return entries;
}

// Runs of all bands follow one another, each band closed by a terminator that is copied as well.
inline std::vector<std::pair<int, int>> RunsOf(const Rgn::CRegion& region) {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < region.RunsSize(); i++) {
        runs.emplace_back(region.Runs()[i].x0, region.Runs()[i].x1);
    }
    return runs;
}

inline std::vector<OxObj::CRect> RectsOf(const Rgn::CRegion& region) {
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    return std::vector<OxObj::CRect>(rects.begin(), rects.end());
}

inline std::vector<OxObj::CRect> Rects(std::initializer_list<OxObj::CRect> rects) {
    return std::vector<OxObj::CRect>(rects);
}

// The start is greater than the end, so it cannot be mistaken for a real run.
const std::pair<int, int> Terminator = {INT_MAX, INT_MIN};

// The invariants of the banded form; an empty text when they hold, else what breaks.
inline std::string CanonicalFormProblem(const Rgn::CRegion& region) {
    // For the rectangle (10, 20, 30, 40) the rows are (INT_MIN, 0), (20, 1), (40, 3), (INT_MAX,
    // 4), and the runs are a terminator, {10, 30} and two more terminators. An empty region still
    // has two rows and one terminator.
    const int entries = region.RowIndexSize();
    const Rgn::CRowEntry* rows = region.RowIndex();
    const Rgn::CRun* runs = region.Runs();
    if (entries < 2 || rows[0].y != INT_MIN || rows[0].firstRun != 0) {
        return "the row index does not start at INT_MIN";
    }
    // The last entry points just past the runs, so a band's end can be read from the next entry
    // without a special case for the last band.
    if (rows[entries - 1].y != INT_MAX || rows[entries - 1].firstRun != region.RunsSize()) {
        return "the sentinel is missing";
    }
    for (int band = 0; band + 1 < entries; band++) {
        if (rows[band].y >= rows[band + 1].y) {
            return "band starts do not increase at " + std::to_string(band);
        }
        const int first = rows[band].firstRun;
        const int end = rows[band + 1].firstRun;
        // Even a blank band holds its terminator. The length is tested first, so that runs[end -
        // 1] belongs to this band.
        if (end <= first || !runs[end - 1].IsTerminator()) {
            return "band " + std::to_string(band) + " does not end with its terminator";
        }
        for (int k = first; k + 1 < end; k++) {
            if (runs[k].IsTerminator() || runs[k].x0 >= runs[k].x1) {
                return "empty run in band " + std::to_string(band);
            }
            // Touching runs count as a fault too: {0, 5} and {5, 9} must be stored as {0, 9}.
            if (k > first && runs[k].x0 <= runs[k - 1].x1) {
                return "runs touch or overlap in band " + std::to_string(band);
            }
        }
        if (band > 0) {
            const int previousFirst = rows[band - 1].firstRun;
            // Neighbouring bands with the same runs should have been merged into one. Runs are
            // compared only when both bands have the same number of them.
            if (end - first == first - previousFirst) {
                bool same = true;
                for (int k = 0; k < end - first; k++) {
                    same = same && runs[first + k] == runs[previousFirst + k];
                }
                if (same) {
                    return "bands " + std::to_string(band - 1) + " and " + std::to_string(band) + " are equal";
                }
            }
        }
    }
    return std::string();
}

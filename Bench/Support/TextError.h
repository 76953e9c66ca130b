// How far a reading is from a page's known text, for the benchmarks that read
// pages of known text: the texts' white space made single spaces, and the
// character error over whole documents.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace BenchProcess {

// The words of the text, one space apart.
inline std::string Normalised(const std::string& text) {
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r') {
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        out += c;
    }
    return out;
}

// The edits between the texts over the expected text's length, counted only
// near the diagonal (within band characters of where the reading's place
// meets the expected one's, scaled by their lengths): a document's reading
// stays close to its text, and a whole document's full table would be too
// big. An edit path that leaves the band costs what it would at its edge, so
// the figure is never below the true one. An empty expected text gives 0 for
// an empty reading and 1 otherwise.
inline double DocumentCharacterError(const std::string& expected, const std::string& read, long band = 2000) {
    if (expected.empty()) {
        return read.empty() ? 0.0 : 1.0;
    }
    const long rows = static_cast<long>(expected.size()), columns = static_cast<long>(read.size());
    const long outside = rows + columns + 1; // more than any path costs
    std::vector<long> previous(static_cast<size_t>(columns) + 1, outside), current(previous.size(), outside);
    const auto centre = [&](long i) { return rows == 0 ? 0 : i * columns / rows; };
    for (long j = 0; j <= std::min(columns, band); j++) {
        previous[static_cast<size_t>(j)] = j;
    }
    for (long i = 1; i <= rows; i++) {
        const long from = std::max(0L, centre(i) - band), to = std::min(columns, centre(i) + band);
        std::fill(current.begin(), current.end(), outside);
        if (from == 0) {
            current[0] = i;
        }
        for (long j = std::max(1L, from); j <= to; j++) {
            const size_t at = static_cast<size_t>(j);
            const long substitution = previous[at - 1] + (expected[static_cast<size_t>(i - 1)] == read[at - 1] ? 0 : 1);
            current[at] = std::min({previous[at] + 1, current[at - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return static_cast<double>(std::min(previous[static_cast<size_t>(columns)], std::max(rows, columns))) /
           static_cast<double>(rows);
}

} // namespace BenchProcess

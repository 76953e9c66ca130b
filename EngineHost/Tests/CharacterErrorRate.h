// The character error rate of a reading, for the tests and benchmarks that read
// pages of known text: edits between the texts over the length of the expected one.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace EngineHost::Testing {

// Edit distance / expected length, for texts of any character type; an empty
// expected text gives 0 for an empty reading and 1 otherwise.
template <class TText>
double CharacterErrorRate(const TText& expected, const TText& read) {
    std::vector<size_t> previous(read.size() + 1), current(read.size() + 1);
    for (size_t j = 0; j <= read.size(); j++) {
        previous[j] = j;
    }
    for (size_t i = 1; i <= expected.size(); i++) {
        current[0] = i;
        for (size_t j = 1; j <= read.size(); j++) {
            const size_t substitution = previous[j - 1] + (expected[i - 1] == read[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return expected.empty() ? (read.empty() ? 0.0 : 1.0) : double(previous[read.size()]) / double(expected.size());
}

} // namespace EngineHost::Testing

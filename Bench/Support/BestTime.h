// The timing every benchmark program uses: the best of a number of rounds, so
// that a round slowed by the machine does not count.
#pragma once

#include <algorithm>
#include <chrono>

// The shortest of the rounds' run times of the call, in milliseconds.
template <class TCall>
double BestMilliseconds(int rounds, TCall call) {
    double best = 1e30;
    for (int i = 0; i < rounds; i++) {
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

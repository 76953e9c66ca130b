#include "UnSup/FixedNumber.h"

#include <array>
#include <cmath>

#include "OxObj/Exception.h"

namespace {

const int logTableSize = CFixedNumber::One + 1;

// Entry i is 1024 x log2(i / 1024) rounded to the nearest integer; entry 0 repeats
// entry 1 in place of the logarithm of zero. No entry is a half, so the rounding
// direction of halves never matters.
const std::array<int, logTableSize>& LogTable() {
    static const std::array<int, logTableSize> table = [] {
        std::array<int, logTableSize> entries{};
        for (int i = 1; i < logTableSize; i++) {
            const double value = CFixedNumber::One * std::log2(static_cast<double>(i) / CFixedNumber::One);
            entries[i] = static_cast<int>(std::lround(value));
        }
        entries[0] = entries[1];
        return entries;
    }();
    return table;
}

} // namespace

int CFixedNumber::LogTableEntry(int i) {
    OX_ASSERT(i >= 0 && i < logTableSize);
    return LogTable()[i];
}

int CFixedNumber::Log2(int v) {
    OX_ASSERT(v >= 0);
    int halvings = 0;
    while (v > One) {
        v /= 2;
        halvings++;
    }
    return LogTable()[v] + One * halvings;
}

int CFixedNumber::Exp2(int f) {
    // floor(f / 1024) x 1024 below the table's range gives 0.
    if ((f >> FractionBits) * One < LogOfZero) {
        return 0;
    }
    int shift = (f + One - 1) >> FractionBits;
    if (shift <= 0) {
        shift = 0;
    }
    const int fraction = f - One * shift;
    if (fraction == 0) {
        return One << shift;
    }
    if (fraction == LogOfZero) {
        return 1 << shift;
    }
    // The first index whose entry is above the fraction.
    const std::array<int, logTableSize>& table = LogTable();
    int low = 0;
    int high = logTableSize;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (fraction < table[middle]) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    const int index = low;
    OX_ASSERT(index >= 2 && index <= One);
    const long long below = table[index - 1];
    const long long above = table[index];
    const long long lowerValue = static_cast<long long>(index - 1) << shift;
    const long long upperValue = static_cast<long long>(index) << shift;
    return static_cast<int>((lowerValue * (above - fraction) + upperValue * (fraction - below)) / (above - below));
}

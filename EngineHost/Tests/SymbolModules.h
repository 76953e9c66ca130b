// The black modules of a symbol written with ZXing-C++, row by row as runs:
// what the barcode tests and the barcode benchmark draw on their pages.
#pragma once

#include <vector>

#include <ZXing/BitMatrix.h>

namespace BarcodeTesting {

// Modules [Start, End) of one row, all black.
struct CModuleRun {
    int Start;
    int End;
};

// The runs of black modules of the matrix's row, left to right.
inline std::vector<CModuleRun> ModuleRuns(const ZXing::BitMatrix& matrix, int row) {
    std::vector<CModuleRun> runs;
    for (int x = 0; x < matrix.width();) {
        if (!matrix.get(x, row)) {
            x++;
            continue;
        }
        const int start = x;
        while (x < matrix.width() && matrix.get(x, row)) {
            x++;
        }
        runs.push_back({start, x});
    }
    return runs;
}

} // namespace BarcodeTesting

// The line model of the straight-lines expert: the measured segment angles are spread
// over a grid of 8 x 8 cells, small holes are filled from their neighbours, every
// column with enough angles from the top two fifths to the bottom two fifths gets a
// straight line of angles down the page, and the columns between are interpolated or,
// at the page's edges, extrapolated. The smoothed field becomes the quarter-pixel steps
// the straightened page is drawn along.
#include <algorithm>
#include <cmath>
#include <cfloat>

#include "Stages/CorrectedImages/StraightLinesExpert.h"

namespace {

// A column needs twenty angles to get a line of its own.
constexpr int MinColumnAngles = 20;
// Its angles start within the top two fifths and end within the bottom two fifths.
constexpr double ColumnReachFactor = 2.5;
// Holes are filled from the cells up to two rows and columns away.
constexpr int HoleRadius = 2;
// Edge gaps: the left one is extrapolated over four columns from the columns 3 and 6
// past it, the right one over three columns from the columns 6 and 3 before it.
constexpr int NearReference = 3;
constexpr int FarReference = 6;
constexpr int LeftExtrapolated = 4;
constexpr int RightExtrapolated = 3;
constexpr double FitEpsilon = 10 * DBL_EPSILON; // 5 x 2^-51
// The step along the line is a quarter pixel in units of 1/32768 pixel.
constexpr double StepLength = 0.25;
constexpr double PixelUnit = 32768.0;
constexpr int SmoothingPasses = 3;
constexpr int SmoothingRadius = 4;
constexpr int SmoothingWeights[9][9] = {
        {0, 0, 1, 1, 1, 1, 1, 0, 0},  {0, 1, 2, 3, 3, 3, 2, 1, 0},    {1, 2, 3, 6, 7, 6, 3, 2, 1},
        {1, 3, 6, 9, 11, 9, 6, 3, 1}, {1, 3, 7, 11, 12, 11, 7, 3, 1}, {1, 3, 6, 9, 11, 9, 6, 3, 1},
        {1, 2, 3, 6, 7, 6, 3, 2, 1},  {0, 1, 2, 3, 3, 3, 2, 1, 0},    {0, 0, 1, 1, 1, 1, 1, 0, 0}};
constexpr double SmoothingScale = 256.0;

bool HasAngle(float value) { return value != CAngleGrid::NoAngle; }

// The value at column c of the line through (a, va) and (b, vb).
float OnLine(int a, float va, int b, float vb, int c) {
    return static_cast<float>(va + (static_cast<double>(vb) - va) * (c - a) / (b - a));
}

} // namespace

bool CStraightLinesExpert::BuildLineModel(const std::vector<CLineSegment>& segments, CAngleGrid& grid) {
    grid.Clear();
    AddSegmentAngles(segments, grid);
    FillAngleHoles(grid);
    return FitColumnModels(grid);
}

void CStraightLinesExpert::AddSegmentAngles(const std::vector<CLineSegment>& segments, CAngleGrid& grid) {
    for (const CLineSegment& segment : segments) {
        const float angle = static_cast<float>(segment.angle);
        for (int y = std::max(0, segment.top); y < std::min(segment.bottom, grid.Height()); y++) {
            for (int x = std::max(0, segment.left); x < std::min(segment.right, grid.Width()); x++) {
                float& cell = grid.At(y / GridCellSize, x / GridCellSize);
                cell = HasAngle(cell) ? (angle + cell) / 2 : angle;
            }
        }
    }
}

void CStraightLinesExpert::FillAngleHoles(CAngleGrid& grid) {
    CAngleGrid filled = grid;
    for (int r = 0; r < grid.Rows(); r++) {
        for (int c = 0; c < grid.Columns(); c++) {
            if (HasAngle(grid.At(r, c))) {
                continue;
            }
            double sum = 0;
            int count = 0;
            for (int i = std::max(0, r - HoleRadius); i <= std::min(grid.Rows() - 1, r + HoleRadius); i++) {
                for (int j = std::max(0, c - HoleRadius); j <= std::min(grid.Columns() - 1, c + HoleRadius); j++) {
                    if (HasAngle(grid.At(i, j))) {
                        sum += grid.At(i, j);
                        count++;
                    }
                }
            }
            if (count > 0) {
                filled.At(r, c) = static_cast<float>(sum / count);
            }
        }
    }
    grid = filled;
}

bool CStraightLinesExpert::FitColumnModels(CAngleGrid& grid) {
    const int rows = grid.Rows();
    std::vector<std::pair<int, int>> gaps;
    int gapWidth = 0;
    for (int c = 0; c < grid.Columns(); c++) {
        double n = 0, si = 0, sv = 0, sii = 0, svi = 0;
        int first = -1;
        int last = -1;
        for (int i = 0; i < rows; i++) {
            const float v = grid.At(i, c);
            if (!HasAngle(v)) {
                continue;
            }
            if (first < 0) {
                first = i;
            }
            last = i;
            n += 1;
            si += i;
            sv += v;
            sii += static_cast<double>(i) * i;
            svi += static_cast<double>(v) * i;
        }
        const bool modelled =
                n >= MinColumnAngles && rows >= first * ColumnReachFactor && rows >= (rows - last) * ColumnReachFactor;
        if (!modelled) {
            if (!gaps.empty() && gaps.back().second == c) {
                gaps.back().second = c + 1;
            } else {
                gaps.emplace_back(c, c + 1);
            }
            gapWidth++;
            continue;
        }
        const double determinant = n * sii - si * si + FitEpsilon;
        const double slope = (n * svi - sv * si) / determinant;
        const double intercept = (sii * sv - si * svi) / determinant;
        for (int i = 0; i < rows; i++) {
            const int row = std::clamp(i, first, last);
            grid.At(i, c) = static_cast<float>(intercept + slope * row);
        }
    }
    if (2 * gapWidth >= grid.Columns()) {
        return false;
    }
    FillModelGaps(grid, gaps);
    return true;
}

void CStraightLinesExpert::FillModelGaps(CAngleGrid& grid, const std::vector<std::pair<int, int>>& gaps) {
    const int columns = grid.Columns();
    int leftEnd = -1;
    int rightStart = -1;
    for (const auto& [start, end] : gaps) {
        if (start == 0) {
            leftEnd = end;
        } else if (end == columns) {
            rightStart = start;
        } else {
            for (int r = 0; r < grid.Rows(); r++) {
                const float before = grid.At(r, start - 1);
                const float after = grid.At(r, end);
                for (int c = start; c < end; c++) {
                    grid.At(r, c) = OnLine(start - 1, before, end, after, c);
                }
            }
        }
    }
    if (leftEnd > 0) {
        // The references stay inside the modelled columns, clear of the right gap.
        ExtrapolateLeft(grid, leftEnd, rightStart > 0 ? rightStart - 1 : columns - 1);
    }
    if (rightStart > 0) {
        ExtrapolateRight(grid, rightStart);
    }
}

void CStraightLinesExpert::ExtrapolateLeft(CAngleGrid& grid, int end, int lastModelled) {
    const int a = std::min(end + NearReference, lastModelled);
    const int b = std::min(end + FarReference, lastModelled);
    const int k = std::max(0, end - LeftExtrapolated);
    for (int r = 0; r < grid.Rows(); r++) {
        if (a == b) {
            // Too few columns for a line: the nearest modelled column goes on.
            for (int c = 0; c < end; c++) {
                grid.At(r, c) = grid.At(r, end);
            }
            continue;
        }
        const float va = grid.At(r, a);
        const float vb = grid.At(r, b);
        for (int c = end - 1; c >= k; c--) {
            grid.At(r, c) = OnLine(a, va, b, vb, c);
        }
        for (int c = 0; c < k; c++) {
            grid.At(r, c) = grid.At(r, k);
        }
    }
}

void CStraightLinesExpert::ExtrapolateRight(CAngleGrid& grid, int start) {
    const int columns = grid.Columns();
    const int a = std::max(0, start - FarReference);
    const int b = std::max(0, start - NearReference);
    const int k = std::min(start + RightExtrapolated, columns);
    for (int r = 0; r < grid.Rows(); r++) {
        if (a == b) {
            for (int c = start; c < columns; c++) {
                grid.At(r, c) = grid.At(r, start - 1);
            }
            continue;
        }
        const float va = grid.At(r, a);
        const float vb = grid.At(r, b);
        for (int c = start; c < k; c++) {
            grid.At(r, c) = OnLine(a, va, b, vb, c);
        }
        for (int c = k; c < columns; c++) {
            grid.At(r, c) = grid.At(r, k - 1);
        }
    }
}

void CStraightLinesExpert::SmoothAngleGrid(CAngleGrid& grid) {
    for (int pass = 0; pass < SmoothingPasses; pass++) {
        CAngleGrid next = grid;
        for (int r = 0; r < grid.Rows(); r++) {
            for (int c = 0; c < grid.Columns(); c++) {
                const float centre = grid.At(r, c);
                double sum = 0;
                for (int i = -SmoothingRadius; i <= SmoothingRadius; i++) {
                    for (int j = -SmoothingRadius; j <= SmoothingRadius; j++) {
                        const int row = r + i;
                        const int column = c + j;
                        const bool inside = row >= 0 && row < grid.Rows() && column >= 0 && column < grid.Columns();
                        const float value = inside ? grid.At(row, column) : centre;
                        sum += SmoothingWeights[i + SmoothingRadius][j + SmoothingRadius] * static_cast<double>(value);
                    }
                }
                next.At(r, c) = static_cast<float>(sum / SmoothingScale);
            }
        }
        grid = next;
    }
}

void CStraightLinesExpert::FillDisplacementGrid(const CAngleGrid& angles, CDisplacementGrid& steps, int reduction) {
    if (angles.Rows() == 0 || angles.Columns() == 0 || reduction < 1) {
        return;
    }
    std::vector<CDisplacementStep> cellSteps(static_cast<size_t>(angles.Rows()) * angles.Columns());
    for (int i = 0; i < angles.Rows(); i++) {
        for (int j = 0; j < angles.Columns(); j++) {
            const double angle = angles.At(i, j);
            const auto dx = static_cast<std::int32_t>(std::lround(std::cos(angle) * StepLength * PixelUnit));
            const float sine = static_cast<float>(std::sin(angle) * StepLength);
            const auto dy = static_cast<std::int32_t>(std::lround(static_cast<double>(sine) * PixelUnit));
            cellSteps[static_cast<size_t>(i) * angles.Columns() + j] = CDisplacementStep{dx, dy};
        }
    }
    // Every angle cell covers reduction x reduction displacement cells; the cells of
    // the source's last pixels, which the reduced image may not reach, take the step
    // of the nearest angle cell.
    for (int r = 0; r < steps.Rows(); r++) {
        const int i = std::min(r / reduction, angles.Rows() - 1);
        for (int c = 0; c < steps.Columns(); c++) {
            const int j = std::min(c / reduction, angles.Columns() - 1);
            steps.At(r, c) = cellSteps[static_cast<size_t>(i) * angles.Columns() + j];
        }
    }
}

#pragma once

// The two grids of the line straightening, both of cells of 8 x 8 pixels stored row by
// row: the angle grid over the run-length page image (text angle in radians a cell, or
// NoAngle) and the displacement grid over the source image (a quarter-pixel step along
// the text line a cell, in units of 1/32768 pixel).

#include <cfloat>
#include <cstdint>
#include <vector>

// One measured place of the page: the rectangle (right and bottom exclusive, clipped
// to the last column and row of the page image) and the text angle in radians, 0
// horizontal, positive turning the text clockwise (rows grow downwards).
struct CLineSegment {
    int left;
    int top;
    int right;
    int bottom;
    double angle;
};

constexpr int GridCellSize = 8;

class CAngleGrid {
public:
    static constexpr float NoAngle = FLT_MAX;

    // A grid covering width x height pixels, every cell without an angle.
    CAngleGrid(int width, int height)
        : width(width), height(height), columns(CellsFor(width)), rows(CellsFor(height)),
          values(static_cast<size_t>(columns) * rows, NoAngle) {}

    static int CellsFor(int pixels) { return pixels > 0 ? (pixels + GridCellSize - 1) / GridCellSize : 0; }

    int Width() const { return width; }
    int Height() const { return height; }
    int Columns() const { return columns; }
    int Rows() const { return rows; }
    float& At(int row, int column) { return values[static_cast<size_t>(row) * columns + column]; }
    float At(int row, int column) const { return values[static_cast<size_t>(row) * columns + column]; }
    void Clear() { values.assign(values.size(), NoAngle); }

private:
    int width;
    int height;
    int columns;
    int rows;
    std::vector<float> values;
};

struct CDisplacementStep {
    std::int32_t dx;
    std::int32_t dy;
};

class CDisplacementGrid {
public:
    // A grid covering width x height pixels; every cell starts as (-32768, -32768).
    CDisplacementGrid(int width, int height)
        : width(width), height(height), columns(CAngleGrid::CellsFor(width)), rows(CAngleGrid::CellsFor(height)),
          steps(static_cast<size_t>(columns) * rows, CDisplacementStep{-32768, -32768}) {}

    int Width() const { return width; }
    int Height() const { return height; }
    int Columns() const { return columns; }
    int Rows() const { return rows; }
    CDisplacementStep& At(int row, int column) { return steps[static_cast<size_t>(row) * columns + column]; }
    const CDisplacementStep& At(int row, int column) const {
        return steps[static_cast<size_t>(row) * columns + column];
    }

private:
    int width;
    int height;
    int columns;
    int rows;
    std::vector<CDisplacementStep> steps;
};

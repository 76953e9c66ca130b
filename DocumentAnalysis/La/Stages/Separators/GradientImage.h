#pragma once

// The edge images of a grey or colour page image: one of horizontal edges (a step
// between the three rows above and the three rows below, over five columns) and one
// of vertical edges (a step between three columns left and three right, over five
// rows), as run-length images whose runs carry the mean step in grey levels (for
// colour: the summed channel steps). Weak horizontal steps stay only where they run
// on consistently over 15 points; the image is read once, row by row.

#include <cstdint>
#include <vector>

#include "Host/Image.h"
#include "OxObj/Object.h"
#include "Core/RunLength/RLEImageBody.h"

// A run of an edge image with its value.
struct CValuedRun {
    int start;
    int end;
    int value;
};

// An edge image: per row its runs, end exclusive, in increasing order.
struct CValuedRunImage {
    int width = 0;
    int height = 0;
    std::vector<std::vector<CValuedRun>> rows;
};

class CGradientImage {
public:
    // The image is borrowed; low and high are the step thresholds L and H in grey
    // levels; the resolution gives the 15-point window of weak horizontal steps.
    CGradientImage(Image::IImage* image, int resolution, int low, int high);

    // Computes both edge images. Internal error "GradientImage" for an image that is
    // neither grey nor colour or whose reader does not match its kind.
    void Compute();
    const CValuedRunImage& GetVerticalEdges() const { return verticalEdges; }
    const CValuedRunImage& GetHorizontalEdges() const { return horizontalEdges; }
    // The vertical edges without their values, down the columns: the transposed
    // run-length image of GetVerticalEdges (its row x is column x), made while
    // the rows are read, so that vertical separators are sought without turning
    // the edges afterwards.
    const OxObj::CPtr<CRLEImageBody>& GetVerticalEdgesDown() const { return verticalEdgesDown; }

    // The runs without their values.
    static OxObj::CPtr<CRLEImageBody> ToRunLengthImage(const CValuedRunImage& image);

    // The horizontal-edge filter of one row of values (exposed for its table test).
    static void FilterHorizontalRow(std::vector<int>& row, int n, int low, int high);
    // The same for a row of 16-bit values, as Compute holds them: its values
    // are tested eight at a time (exposed so that the test reads both forms).
    static void FilterHorizontalRow(std::vector<std::int16_t>& row, int n, int low, int high);

    // The runs of a row's values of at least the given magnitude (the others
    // count as 0), each with its mean magnitude per kernel weight, into runs
    // (cleared first; its room is kept from row to row, as is strong's, the
    // marks of the strong values). Exposed for its test.
    static void StrongRuns(const int* row, int width, int least, std::vector<CValuedRun>& runs,
                           std::vector<unsigned char>& strong);
    static void StrongRuns(const std::int16_t* row, int width, int least, std::vector<CValuedRun>& runs,
                           std::vector<unsigned char>& strong);

private:
    Image::IImage* image;
    int resolution;
    int low;
    int high;
    CValuedRunImage verticalEdges;
    CValuedRunImage horizontalEdges;
    OxObj::CPtr<CRLEImageBody> verticalEdgesDown;
};

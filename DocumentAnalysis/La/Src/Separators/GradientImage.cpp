/*
 * Finds brightness edges in a gray or colour image and keeps them as runs with a mean strength.
 * Compute reads the image line by line, turns each line into horizontal sums and differences, and
 * holds the last six of these profiles in a ring, from which it derives one output row of vertical
 * and one of horizontal gradients. Both are thresholded, the first through FilterHorizontalRow,
 * which also uses the neighbourhood along the row, and then cut into runs. ToRunLengthImage drops
 * the strengths and leaves a plain run-length image.
 */
#include "Src/Separators/GradientImage.h"

#include <cstdlib>
#include <deque>

#include "Export/RoundingDivisions.h"
#include "Host/ImageTypes.h"
#include "OxObj/Exception.h"
#include "Src/RunLength/RLELine.h"

namespace {

// The kernels' divisor: every value is a sum of 15 pixel differences.
constexpr int kernelWeight = 15;
// Weak horizontal steps must run on over this many points each side.
constexpr int windowPoints = 15;
// The number of channels of a colour pixel.
constexpr int channels = 3;

// Box sums and step differences of one line, per channel.
struct CLineProfiles {
    std::vector<int> box[channels];
    std::vector<int> step[channels];
};

// Precomputes the horizontal part of both kernels, so that Compute only has to add up lines. The
// step at x is taken across the boundary between x - 1 and x: three pixels from x on, minus the
// three before it. Columns too near the ends for a full kernel stay 0.
CLineProfiles ProfilesOf(const std::vector<int> (&values)[channels], int channelCount, int width) {
    CLineProfiles p;
    for (int c = 0; c < channelCount; c++) {
        const std::vector<int>& v = values[c];
        p.box[c].assign(width, 0);
        p.step[c].assign(width, 0);
        for (int x = 2; x < width - 2; x++) {
            p.box[c][x] = v[x - 2] + v[x - 1] + v[x] + v[x + 1] + v[x + 2];
        }
        for (int x = 3; x < width - 3; x++) {
            p.step[c][x] = v[x] + v[x + 1] + v[x + 2] - v[x - 3] - v[x - 2] - v[x - 1];
        }
    }
    return p;
}

// The channels combined: |R| + |G| + |B| with the sign of their sum.
int Combined(const int (&values)[channels], int channelCount) {
    if (channelCount == 1) {
        return values[0];
    }
    // Adding magnitudes keeps channels that change in opposite directions from cancelling out: 30,
    // -10 and 5 give 45, not 25. A sum of 0 counts as positive.
    int sum = 0, magnitude = 0;
    for (int c = 0; c < channels; c++) {
        sum += values[c];
        magnitude += std::abs(values[c]);
    }
    return sum < 0 ? -magnitude : magnitude;
}

// Cuts the row into half-open runs of non-zero values, whatever their sign. Dividing by length and
// kernel weight brings the strength back to a mean pixel difference: 150, 300 and 450 at columns 4
// to 6 become the run 4 to 7 with 900 / (3 * 15) = 20.
std::vector<CValuedRun> RunsOf(const std::vector<int>& row) {
    std::vector<CValuedRun> runs;
    const int width = static_cast<int>(row.size());
    int x = 0;
    while (x < width) {
        if (row[x] == 0) {
            x++;
            continue;
        }
        const int start = x;
        std::int64_t sum = 0;
        while (x < width && row[x] != 0) {
            sum += std::abs(row[x]);
            x++;
        }
        runs.push_back({start, x, static_cast<int>(sum / (std::int64_t(x - start) * kernelWeight))});
    }
    return runs;
}

} // namespace

CGradientImage::CGradientImage(Image::IImage* image, int resolution, int low, int high)
    : image(image), resolution(resolution), low(low), high(high) {}

// Applies two thresholds to signed gradients, with low and high given per pixel difference. Values
// above the high limit stay, those below the low limit become 0, and those between survive only if
// enough of the window around them has gradients of one sign.
void CGradientImage::FilterHorizontalRow(std::vector<int>& row, int n, int low, int high) {
    const int width = static_cast<int>(row.size());
    const int lowLimit = kernelWeight * low, highLimit = kernelWeight * high;
    // The window of 2n + 1 points does not fit inside the row, so there is no neighbourhood to
    // judge by and only strong values stay.
    if (2 * n + 1 >= width) {
        for (int& v : row) {
            v = std::abs(v) < highLimit ? 0 : v;
        }
        return;
    }
    std::vector<int> clipped(width);
    for (int x = 0; x < width; x++) {
        const int v = row[x];
        // Capping at the high limit stops a few very strong points from carrying the sum for the
        // whole window.
        clipped[x] = std::abs(v) < lowLimit ? 0 : (std::abs(v) > highLimit ? (v < 0 ? -highLimit : highLimit) : v);
    }
    // With n = 10 and high = 20, at least 105 / 6 = 17 of the 21 points must share a sign, and
    // their sum must reach 21 * 180 = 3780, a mean of three fifths of the high limit.
    const int minimumCount = (10 * n + 5) / 6;
    const std::int64_t minimumSum = std::int64_t(2 * n + 1) * (3 * highLimit / 5);
    // Sliding window statistics over [x - n, x + n] of the clipped row.
    int positiveCount = 0, negativeCount = 0;
    std::int64_t positiveSum = 0, negativeSum = 0;
    const auto add = [&](int v, int sign) {
        if (v > 0) {
            positiveCount += sign;
            positiveSum += sign * v;
        } else if (v < 0) {
            negativeCount += sign;
            negativeSum += sign * v;
        }
    };
    for (int x = 0; x < 2 * n + 1; x++) {
        add(clipped[x], 1);
    }
    // Starting from a copy lets strong values inside the margins pass through unclipped.
    std::vector<int> out(row);
    for (int x = 0; x < width; x++) {
        const int v = row[x];
        if (x < n || x >= width - n) {
            out[x] = std::abs(v) < highLimit ? 0 : v;
            continue;
        }
        // The window must move at every point, even where the value itself is dropped below, or
        // the counts would no longer match x. At x = n the initial fill is already right.
        if (x > n) {
            add(clipped[x - n - 1], -1);
            add(clipped[x + n], 1);
        }
        if (std::abs(v) < lowLimit) {
            out[x] = 0;
        } else if (std::abs(v) <= highLimit) {
            const bool positivesPass = positiveCount >= minimumCount && positiveSum >= minimumSum;
            const bool negativesPass = negativeCount >= minimumCount && -negativeSum >= minimumSum;
            out[x] = positivesPass || negativesPass ? v : 0;
        }
    }
    row.swap(out);
}

void CGradientImage::Compute() {
    const int kind = image->GetColorKind();
    if (kind != Image::CK_Gray && kind != Image::CK_Color) {
        OX_INTERNAL_ERROR_AT("GradientImage", 0);
    }
    const int channelCount = kind == Image::CK_Gray ? 1 : channels;
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    Image::IGrayImageReader* grayReader = dynamic_cast<Image::IGrayImageReader*>(reader.Get());
    Image::IRGBImageReader* colorReader = dynamic_cast<Image::IRGBImageReader*>(reader.Get());
    if ((channelCount == 1 && grayReader == nullptr) || (channelCount == channels && colorReader == nullptr)) {
        OX_INTERNAL_ERROR_AT("GradientImage", 0);
    }
    // Every row exists from the start, so the rows near the top and bottom that get no gradients
    // simply stay without runs.
    horizontalEdges = CValuedRunImage{width, height, std::vector<std::vector<CValuedRun>>(std::max(height, 0))};
    verticalEdges = CValuedRunImage{width, height, std::vector<std::vector<CValuedRun>>(std::max(height, 0))};
    const int n = PointsToPixels(windowPoints, resolution);
    // The profiles of the six lines y - 3 .. y + 2 of output row y.
    std::deque<CLineProfiles> ring;
    std::vector<int> values[channels];
    for (int line = 0; line < height; line++) {
        for (int c = 0; c < channelCount; c++) {
            values[c].assign(width, 0);
        }
        if (channelCount == 1) {
            const Image::CGrayColor* row = grayReader->GetRow(line);
            for (int x = 0; x < width; x++) {
                values[0][x] = row[x].Value;
            }
        } else {
            const Image::CRGBColor* row = colorReader->GetRow(line);
            for (int x = 0; x < width; x++) {
                values[0][x] = row[x].Red;
                values[1][x] = row[x].Green;
                values[2][x] = row[x].Blue;
            }
        }
        reader->ReleaseRow(line);
        ring.push_back(ProfilesOf(values, channelCount, width));
        if (ring.size() > 6) {
            ring.pop_front();
        }
        const int y = line - 2;
        if (ring.size() < 6 || y < 3 || y > height - 4) {
            continue;
        }
        std::vector<int> gy(width, 0), gx(width, 0);
        for (int x = 2; x < width - 2; x++) {
            int perChannel[channels] = {0, 0, 0};
            for (int c = 0; c < channelCount; c++) {
                // Three lines from y down minus the three above, each summed over five columns,
                // make up the 15 differences; the result is positive where values grow downwards.
                perChannel[c] = ring[3].box[c][x] + ring[4].box[c][x] + ring[5].box[c][x] - ring[0].box[c][x] -
                                ring[1].box[c][x] - ring[2].box[c][x];
            }
            gy[x] = Combined(perChannel, channelCount);
        }
        for (int x = 3; x < width - 3; x++) {
            int perChannel[channels] = {0, 0, 0};
            for (int c = 0; c < channelCount; c++) {
                // Lines y - 2 to y + 2 lie evenly around the output row, so ring[0] is left out.
                for (int k = 1; k <= 5; k++) {
                    perChannel[c] += ring[k].step[c][x];
                }
            }
            gx[x] = Combined(perChannel, channelCount);
        }
        FilterHorizontalRow(gy, n, low, high);
        // Horizontal gradients get one threshold without support from neighbours, at 10 of the 15
        // differences: with high = 30 a mean difference of 20 is enough.
        for (int& v : gx) {
            v = std::abs(v) < 10 * high ? 0 : v;
        }
        horizontalEdges.rows[y] = RunsOf(gy);
        verticalEdges.rows[y] = RunsOf(gx);
    }
}

// A row without runs still contributes its terminator, so that the body's rows stay in step with
// the image's. Coordinates must fit into 16 bits, and an empty or reversed run is an internal
// error.
OxObj::CPtr<CRLEImageBody> CGradientImage::ToRunLengthImage(const CValuedRunImage& image) {
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(image.width, image.height));
    std::vector<RLELine::CRun> row;
    for (const std::vector<CValuedRun>& runs : image.rows) {
        row.clear();
        for (const CValuedRun& run : runs) {
            if (run.end <= run.start) {
                OX_INTERNAL_ERROR_AT("GradientImage", 0);
            }
            row.push_back({static_cast<std::int16_t>(run.start), static_cast<std::int16_t>(run.end)});
        }
        row.push_back(RLELine::Terminator);
        body->AppendRow(row.data());
    }
    return body;
}

#include "Stages/Separators/GradientImage.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "Host/ImageTypes.h"
#include "OxObj/Exception.h"
#include "Core/RunLength/RLELine.h"

namespace {

// The kernels' divisor: every value is a sum of 15 pixel differences.
constexpr int kernelWeight = 15;
// Weak horizontal steps must run on over this many points each side.
constexpr int windowPoints = 15;
// The number of channels of a colour pixel.
constexpr int channels = 3;

// A profile or gradient value: a sum of at most 15 pixels or pixel differences of
// one channel (within 15 x 255), or the three channels' magnitudes added (within
// 3 x 15 x 255 = 11475), fits 16 bits, and the vector unit takes twice as many
// of them a step as it takes ints.
using CSum = std::int16_t;

// The number of lines a gradient row reads: three above it and three from it on.
constexpr int ringLines = 6;

// The line sums of the lines read so far, per channel, each line's computed once
// when it is read: the box sums of the last three lines (slot line % 3), the sums
// of those box sums over the last three lines (slot line % 4, the last four kept),
// the step differences of the last six lines (slot line % 6) and the running sum
// of the step differences of the last five lines. Every slot is a width of
// values, channel after channel.
class CLineProfileRing {
public:
    CLineProfileRing(int width, int channelCount)
        : width(width), channelCount(channelCount), box(std::size_t(boxLines) * channelCount * width, 0),
          threeBoxes(std::size_t(threeBoxLines) * channelCount * width, 0),
          step(std::size_t(ringLines) * channelCount * width, 0), fiveSteps(std::size_t(channelCount) * width, 0) {}

    // The profiles of a line from its values (channel after channel, a width each).
    void Add(int line, const CSum* values) {
        for (int c = 0; c < channelCount; c++) {
            const CSum* v = values + std::size_t(c) * width;
            CSum* b = Slot(box, boxLines, line, c);
            CSum* s = Slot(step, ringLines, line, c);
            for (int x = 2; x < width - 2; x++) {
                b[x] = v[x - 2] + v[x - 1] + v[x] + v[x + 1] + v[x + 2];
            }
            for (int x = 3; x < width - 3; x++) {
                s[x] = v[x] + v[x + 1] + v[x + 2] - v[x - 3] - v[x - 2] - v[x - 1];
            }
            if (line >= 2) {
                const CSum* b1 = Slot(box, boxLines, line - 1, c);
                const CSum* b2 = Slot(box, boxLines, line - 2, c);
                CSum* t = Slot(threeBoxes, threeBoxLines, line, c);
                for (int x = 2; x < width - 2; x++) {
                    t[x] = b[x] + b1[x] + b2[x];
                }
            }
            CSum* f = fiveSteps.data() + std::size_t(c) * width;
            if (line >= 5) {
                const CSum* gone = Slot(step, ringLines, line - 5, c);
                for (int x = 3; x < width - 3; x++) {
                    f[x] += s[x] - gone[x];
                }
            } else {
                for (int x = 3; x < width - 3; x++) {
                    f[x] += s[x];
                }
            }
        }
    }
    // The box sums of lines line - 2 .. line.
    const CSum* ThreeBoxes(int line, int c) const { return Slot(threeBoxes, threeBoxLines, line, c); }
    // The step differences of the last five lines read.
    const CSum* FiveSteps(int c) const { return fiveSteps.data() + std::size_t(c) * width; }

private:
    static constexpr int boxLines = 3;
    static constexpr int threeBoxLines = 4;
    std::size_t Offset(int slots, int line, int c) const {
        return (std::size_t(line % slots) * channelCount + c) * width;
    }
    CSum* Slot(std::vector<CSum>& lines, int slots, int line, int c) { return lines.data() + Offset(slots, line, c); }
    const CSum* Slot(const std::vector<CSum>& lines, int slots, int line, int c) const {
        return lines.data() + Offset(slots, line, c);
    }

    int width;
    int channelCount;
    // The ends a profile does not reach stay 0 in every slot.
    std::vector<CSum> box;
    std::vector<CSum> threeBoxes;
    std::vector<CSum> step;
    std::vector<CSum> fiveSteps;
};

// The channels combined: |R| + |G| + |B| with the sign of their sum.
inline CSum Combined(int red, int green, int blue) {
    const int magnitude = std::abs(red) + std::abs(green) + std::abs(blue);
    return static_cast<CSum>(red + green + blue < 0 ? -magnitude : magnitude);
}

// Gradient row y from the ring whose last line read is y + 2: the horizontal-edge
// values (the box sums of the three lines from y on minus those of the three lines
// above) and the vertical-edge values (the step differences of lines y - 2 .. y + 2),
// the latter where the return points: into gx for colour, the ring's own sums for grey.
const CSum* GradientRow(const CLineProfileRing& ring, int y, int width, int channelCount, CSum* gy, CSum* gx) {
    const CSum* below[channels];
    const CSum* above[channels];
    const CSum* steps[channels];
    for (int c = 0; c < channelCount; c++) {
        below[c] = ring.ThreeBoxes(y + 2, c);
        above[c] = ring.ThreeBoxes(y - 1, c);
        steps[c] = ring.FiveSteps(c);
    }
    if (channelCount == 1) {
        for (int x = 2; x < width - 2; x++) {
            gy[x] = below[0][x] - above[0][x];
        }
        return steps[0];
    }
    for (int x = 2; x < width - 2; x++) {
        gy[x] = Combined(below[0][x] - above[0][x], below[1][x] - above[1][x], below[2][x] - above[2][x]);
    }
    for (int x = 3; x < width - 3; x++) {
        gx[x] = Combined(steps[0][x], steps[1][x], steps[2][x]);
    }
    return gx;
}

// Whether a value lies cut or more from 0 either way (|value| >= cut), for a
// cut of 1 or more. For 16-bit values it is one comparison in 16 bits, which
// wrap: value + cut - 1 falls within [0, 2 cut - 2] just where the value lies
// within (-cut, cut), and above it everywhere else, so that the vector unit
// tests eight values a step without widening them.
inline bool ReachesCut(std::int16_t value, std::int16_t cut) {
    return static_cast<std::uint16_t>(value + (cut - 1)) > static_cast<std::uint16_t>(2 * (cut - 1));
}
inline bool ReachesCut(int value, int cut) { return value >= cut || value <= -cut; }

// Eight 16-bit values as the vector unit takes them, and their marks: a
// lane of all ones where the value reaches the cut, 0 elsewhere; the marks
// as bytes, 1 or 0.
using CLanes = std::uint16_t __attribute__((vector_size(16)));
using CLaneMarks = std::int16_t __attribute__((vector_size(16)));
using CByteMarks = std::uint8_t __attribute__((vector_size(8)));

// ReachesCut of the eight values from values on, in one step.
inline CLaneMarks ReachCutEight(const std::int16_t* values, std::int16_t cut) {
    CLanes lanes;
    std::memcpy(&lanes, values, sizeof(lanes));
    return (lanes + static_cast<std::uint16_t>(cut - 1)) > static_cast<std::uint16_t>(2 * (cut - 1));
}

// Whether any of the eight values from values on reaches the cut (1 or more).
template <typename T>
bool AnyReachesCut(const T* values, T cut) {
    if constexpr (std::is_same_v<T, std::int16_t>) {
        const CLaneMarks marks = ReachCutEight(values, cut);
        std::uint64_t halves[2];
        std::memcpy(halves, &marks, sizeof(halves));
        return (halves[0] | halves[1]) != 0;
    } else {
        bool any = false;
        for (int k = 0; k < 8; k++) {
            any |= ReachesCut(values[k], cut);
        }
        return any;
    }
}

// Marks 1 where a value of the width reaches the cut (1 or more), 0 elsewhere.
template <typename T>
void MarkReachingCut(const T* values, int width, T cut, unsigned char* marks) {
    int x = 0;
    if constexpr (std::is_same_v<T, std::int16_t>) {
        for (; x + 8 <= width; x += 8) {
            const CByteMarks bytes = __builtin_convertvector(-ReachCutEight(values + x, cut), CByteMarks);
            std::memcpy(marks + x, &bytes, sizeof(bytes));
        }
    }
    for (; x < width; x++) {
        marks[x] = static_cast<unsigned char>(ReachesCut(values[x], cut));
    }
}

// The same runs from the places (increasing) and non-zero values of a row's
// only non-zero values.
void RunsOf(const int* places, const int* values, int count, std::vector<CValuedRun>& runs) {
    runs.clear();
    for (int i = 0; i < count;) {
        const int start = places[i];
        std::int64_t sum = 0;
        int x = start;
        while (i < count && places[i] == x) {
            sum += std::abs(values[i]);
            x++;
            i++;
        }
        runs.push_back({start, x, static_cast<int>(sum / (std::int64_t(x - start) * kernelWeight))});
    }
}

// The values of width values the filter keeps, non-zero and in order: their
// number is returned, their places are the first of sums, their values the
// width after. sums is scratch kept between rows.
template <typename T>
int KeptHorizontalValues(const T* row, int width, int n, int low, int high, std::vector<int>& sums) {
    const int lowLimit = kernelWeight * low, highLimit = kernelWeight * high;
    // Faint values (below the low limit) go and count for no window: only the
    // others, a small share of a row, are gathered, with their places, and the
    // windows are summed over them alone as the window slides along the row.
    // Behind the kept values and their places: the gathered values and places,
    // then the running counts and sums of their positive and of their negative
    // clipped values, entry i + 1 over the first i + 1 values, filled as far as
    // a window has reached.
    sums.resize(4 * std::size_t(width) + 4 * (std::size_t(width) + 1));
    int* const keptPlaces = sums.data();
    int* const keptValues = keptPlaces + width;
    int* const places = keptValues + width;
    int* const values = places + width;
    int* const positiveCounts = values + width;
    int* const positiveSums = positiveCounts + width + 1;
    int* const negativeCounts = positiveSums + width + 1;
    int* const negativeSums = negativeCounts + width + 1;
    // The low limit is within a value's range (T holds a gradient value); at
    // 0 or below it no value is faint.
    const T faintest = static_cast<T>(lowLimit);
    const bool noneFaint = lowLimit < 1;
    int count = 0;
    const auto gather = [&](int from, int to) {
        for (int x = from; x < to; x++) {
            const int v = row[x];
            places[count] = x;
            values[count] = v;
            count += int(std::abs(v) >= lowLimit);
        }
    };
    // Most of a row is faint: it is passed over eight values at a time.
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        if (noneFaint || AnyReachesCut(row + x, faintest)) {
            gather(x, x + 8);
        }
    }
    gather(x, width);
    int kept = 0;
    const auto keep = [&](int x, int v) {
        keptPlaces[kept] = x;
        keptValues[kept] = v;
        kept += int(v != 0);
    };
    // A row no wider than the window keeps only its strong values.
    const bool narrow = 2 * n + 1 >= width;
    const int minimumCount = (10 * n + 5) / 6;
    const int minimumSum = (2 * n + 1) * (3 * highLimit / 5);
    // The window [x - n, x + n] over the gathered values: entries [first, end).
    int first = 0, end = 0;
    positiveCounts[0] = positiveSums[0] = negativeCounts[0] = negativeSums[0] = 0;
    for (int i = 0; i < count; i++) {
        const int x = places[i];
        const int v = values[i];
        const int magnitude = std::abs(v);
        if (narrow || x < n || x >= width - n) {
            // Where the window does not fit, only strong values stay.
            if (magnitude >= highLimit) {
                keep(x, v);
            }
            continue;
        }
        if (magnitude > highLimit) {
            keep(x, v);
            continue;
        }
        // A weak value stays where the step runs on over its window.
        for (; end < count && places[end] <= x + n; end++) {
            const int c = std::clamp(values[end], -highLimit, highLimit);
            positiveCounts[end + 1] = positiveCounts[end] + int(c > 0);
            positiveSums[end + 1] = positiveSums[end] + std::max(c, 0);
            negativeCounts[end + 1] = negativeCounts[end] + int(c < 0);
            negativeSums[end + 1] = negativeSums[end] - std::min(c, 0);
        }
        while (places[first] < x - n) {
            first++;
        }
        const bool positivesPass = positiveCounts[end] - positiveCounts[first] >= minimumCount &&
                                   positiveSums[end] - positiveSums[first] >= minimumSum;
        const bool negativesPass = negativeCounts[end] - negativeCounts[first] >= minimumCount &&
                                   negativeSums[end] - negativeSums[first] >= minimumSum;
        if (positivesPass || negativesPass) {
            keep(x, v);
        }
    }
    return kept;
}

template <typename T>
void StrongRunsOf(const T* row, int width, int least, std::vector<CValuedRun>& runs,
                  std::vector<unsigned char>& strong) {
    runs.clear();
    // First which values are strong, the whole row in one loop without a
    // branch (the vector unit's), then the runs from those marks: most of an
    // edge row is weak and is passed over eight marks at a time.
    strong.resize(std::size_t(width) + 8);
    unsigned char* marks = strong.data();
    // Below a value's range nothing is weak; within it the test is in T.
    const T cut = static_cast<T>(std::min<int>(least, std::numeric_limits<T>::max()));
    if (least > std::numeric_limits<T>::max()) {
        std::fill(marks, marks + width, 0);
    } else if (cut < 1) {
        std::fill(marks, marks + width, 1);
    } else {
        MarkReachingCut(row, width, cut, marks);
    }
    std::fill(marks + width, marks + width + 8, 0);
    int x = 0;
    while (x < width) {
        for (std::uint64_t eight = 0; x < width; x += 8) {
            std::memcpy(&eight, marks + x, sizeof(eight));
            if (eight != 0) {
                break;
            }
        }
        while (x < width && marks[x] == 0) {
            x++;
        }
        if (x >= width) {
            break;
        }
        const int start = x;
        std::int64_t sum = 0;
        while (x < width && marks[x] != 0) {
            sum += std::abs(row[x]);
            x++;
        }
        runs.push_back({start, x, static_cast<int>(sum / (std::int64_t(x - start) * kernelWeight))});
    }
}

// The runs down the columns of an image whose rows' marks come one row after
// another: where a column's mark changes from the row before, a run of it
// begins or ends. Most of a row's marks are those of the row above: a row is
// compared with it 64 marks at a time, and where they differ eight at a time,
// visiting only the marks that changed.
class CColumnRuns {
public:
    explicit CColumnRuns(int width)
        : width(width), previous(std::size_t(width) + 8, 0), openSince(std::size_t(width), 0),
          counts(std::size_t(width), 0) {}

    // Row y's marks (0 or 1, width of them, eight 0s after); rows come in
    // order. The marks are kept as the row before and marks gets the room of
    // those of the row before that.
    void AddRow(int y, std::vector<unsigned char>& marks) {
        const unsigned char* now = marks.data();
        int x = 0;
        for (; x + 64 <= width; x += 64) {
            if (std::memcmp(now + x, previous.data() + x, 64) != 0) {
                Visit(y, now, x, x + 64);
            }
        }
        if (x < width) {
            Visit(y, now, x, width);
        }
        std::swap(marks, previous);
        last = y;
    }

    // The image of width columns and height rows whose row x holds the runs of column x.
    OxObj::CPtr<CRLEImageBody> Finish(int height) {
        for (int x = 0; x < width; x++) {
            if (previous[x] != 0) {
                Close(x, last + 1);
            }
        }
        OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(height, width));
        std::vector<RLELine::CRun*> writeAt(static_cast<std::size_t>(width));
        for (int x = 0; x < width; x++) {
            RLELine::CRun* row = body->AllocRow(counts[x] + 1);
            row[counts[x]] = RLELine::Terminator;
            body->CommitRow(row + counts[x] + 1);
            writeAt[x] = row;
        }
        // Each column's runs ended in order, so they are written in order.
        for (const CEndedRun& run : ended) {
            *writeAt[run.column]++ =
                    RLELine::CRun{static_cast<std::int16_t>(run.start), static_cast<std::int16_t>(run.end)};
        }
        return body;
    }

private:
    struct CEndedRun {
        int column;
        int start;
        int end;
    };

    // The marks of [from, to) that changed from the row before, eight at a
    // time (reading at most seven of the 0s after the row).
    void Visit(int y, const unsigned char* marks, int from, int to) {
        for (int x = from; x < to; x += 8) {
            std::uint64_t now = 0, before = 0;
            std::memcpy(&now, marks + x, sizeof(now));
            std::memcpy(&before, previous.data() + x, sizeof(before));
            // Marks are 0 or 1: each changed mark is one bit of the difference.
            for (std::uint64_t changed = now ^ before; changed != 0; changed &= changed - 1) {
                const int byte = std::countr_zero(changed) / 8;
                const int k = x + (std::endian::native == std::endian::little ? byte : 7 - byte);
                if (marks[k] != 0) {
                    openSince[k] = y;
                } else {
                    Close(k, y);
                }
            }
        }
    }

    void Close(int x, int y) {
        ended.push_back({x, openSince[x], y});
        counts[x]++;
    }

    int width;
    int last = 0;
    // The marks of the row before.
    std::vector<unsigned char> previous;
    std::vector<int> openSince;
    std::vector<int> counts;
    std::vector<CEndedRun> ended;
};

} // namespace

CGradientImage::CGradientImage(Image::IImage* image, int resolution, int low, int high)
    : image(image), resolution(resolution), low(low), high(high) {}

void CGradientImage::StrongRuns(const int* row, int width, int least, std::vector<CValuedRun>& runs,
                                std::vector<unsigned char>& strong) {
    StrongRunsOf(row, width, least, runs, strong);
}

void CGradientImage::StrongRuns(const std::int16_t* row, int width, int least, std::vector<CValuedRun>& runs,
                                std::vector<unsigned char>& strong) {
    StrongRunsOf(row, width, least, runs, strong);
}

namespace {

template <typename T>
void FilterRow(std::vector<T>& row, int n, int low, int high) {
    std::vector<int> sums;
    const int width = static_cast<int>(row.size());
    const int count = KeptHorizontalValues(row.data(), width, n, low, high, sums);
    const int* places = sums.data();
    const int* values = places + width;
    std::fill(row.begin(), row.end(), 0);
    for (int i = 0; i < count; i++) {
        row[places[i]] = static_cast<T>(values[i]);
    }
}

} // namespace

void CGradientImage::FilterHorizontalRow(std::vector<int>& row, int n, int low, int high) {
    FilterRow(row, n, low, high);
}

void CGradientImage::FilterHorizontalRow(std::vector<std::int16_t>& row, int n, int low, int high) {
    FilterRow(row, n, low, high);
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
    horizontalEdges = CValuedRunImage{width, height, std::vector<std::vector<CValuedRun>>(std::max(height, 0))};
    verticalEdges = CValuedRunImage{width, height, std::vector<std::vector<CValuedRun>>(std::max(height, 0))};
    const int n = PointsToPixels(windowPoints, resolution);
    // Each line is read once; only the profiles of the last six lines are kept.
    CLineProfileRing ring(width, channelCount);
    std::vector<CSum> values(std::size_t(channelCount) * width);
    std::vector<CSum> gy(width, 0), gx(width, 0);
    std::vector<int> sums;
    std::vector<CValuedRun> runs;
    std::vector<unsigned char> strong;
    CColumnRuns down(width);
    for (int line = 0; line < height; line++) {
        if (channelCount == 1) {
            const Image::CGrayColor* row = grayReader->GetRow(line);
            for (int x = 0; x < width; x++) {
                values[x] = row[x].Value;
            }
        } else {
            const Image::CRGBColor* row = colorReader->GetRow(line);
            CSum* red = values.data();
            CSum* green = red + width;
            CSum* blue = green + width;
            for (int x = 0; x < width; x++) {
                red[x] = row[x].Red;
                green[x] = row[x].Green;
                blue[x] = row[x].Blue;
            }
        }
        reader->ReleaseRow(line);
        ring.Add(line, values.data());
        const int y = line - 2;
        if (line < ringLines - 1 || y < 3 || y > height - 4) {
            continue;
        }
        const CSum* vertical = GradientRow(ring, y, width, channelCount, gy.data(), gx.data());
        // The horizontal edges' runs come straight from the values the filter
        // keeps; the vertical edges keep only their strong values (never a 0).
        const int kept = KeptHorizontalValues(gy.data(), width, n, low, high, sums);
        // Each row's runs are found in a kept scratch list and copied into a
        // list of their exact size.
        RunsOf(sums.data(), sums.data() + width, kept, runs);
        horizontalEdges.rows[y].assign(runs.begin(), runs.end());
        StrongRunsOf(vertical, width, std::max(10 * high, 1), runs, strong);
        verticalEdges.rows[y].assign(runs.begin(), runs.end());
        down.AddRow(y, strong);
    }
    verticalEdgesDown = down.Finish(height);
}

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

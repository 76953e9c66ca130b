#include "ScannerStreaks.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <memory>

namespace Engine {

namespace {

// A streak is at most this wide (a fiftieth of an inch; at least two
// pixels): wider bands are bars, edges of pictures or thick rules.
constexpr int streakWidthsPerInch = 50;
// A streak runs over at least this share of the page's length: dirt on the
// glass marks the whole scan, while the rules beside text columns and inside
// tables are usually shorter (and a long one is told apart by its sides).
constexpr int leastLengthShareNumerator = 2;
constexpr int leastLengthShareDenominator = 5;
// A line beside the band with at least this share of the band's ink is its
// lighter edge.
constexpr int edgeShareNumerator = 3;
constexpr int edgeShareDenominator = 4;
// Gaps of up to this many pixels (grain, a lighter spot) do not break a streak.
constexpr int bridgedGap = 2;
// Ink this close beside the band (a seventy-fifth of an inch, at least one
// pixel) counts as touching it: a letter's stroke the streak runs along or
// through.
constexpr int touchDistancesPerInch = 75;
// Where ink beside the band runs on for more than this (a quarter of an
// inch), the band meets a rule or a picture there, not a letter.
constexpr int longestLetterRunsPerInch = 4;
// A band touched by letters on both sides at this many places at least is a
// streak through text; a rule beside text is touched on one side only.
constexpr int leastLetterCrossings = 4;
// Beyond its longest unbroken stretch a streak's band is white at no more
// than this share of the places up to each edge of the scan, or over no
// more than a tenth of an inch (the rows at the scan's very edge): the dirt
// marks the scan from end to end, lighter spots and all, while a printed
// line (a chart's axis, a table's rule, an underline, a separator) ends
// inside the page with the page's white beyond it.
constexpr int edgeWhiteShareNumerator = 1;
constexpr int edgeWhiteShareDenominator = 4;
constexpr int edgeWhitesPerInch = 10;

// The image read along and across a band's direction: for vertical bands
// along is y and across is x.
class CBandView {
public:
    CBandView(Pix* binary, bool vertical)
        : binary(binary), vertical(vertical), data(pixGetData(binary)), wpl(pixGetWpl(binary)) {}
    int Along() const { return vertical ? pixGetHeight(binary) : pixGetWidth(binary); }
    int Across() const { return vertical ? pixGetWidth(binary) : pixGetHeight(binary); }
    bool Ink(int along, int across) const {
        if (along < 0 || across < 0 || along >= Along() || across >= Across()) {
            return false;
        }
        const int x = vertical ? across : along;
        const int y = vertical ? along : across;
        return GET_DATA_BIT(data + static_cast<size_t>(y) * wpl, x) != 0;
    }
    void Clear(int along, int across) {
        const int x = vertical ? across : along;
        const int y = vertical ? along : across;
        CLEAR_DATA_BIT(data + static_cast<size_t>(y) * wpl, x);
    }

private:
    Pix* binary;
    bool vertical;
    l_uint32* data;
    int wpl;
};

struct CNumaDeleter {
    void operator()(NUMA* numbers) const { numaDestroy(&numbers); }
};

// The ink count of every column (vertical) or row of the image.
std::vector<int> InkCounts(Pix* binary, bool vertical) {
    if (vertical) {
        return ColumnInkCounts(binary);
    }
    std::unique_ptr<NUMA, CNumaDeleter> counts(pixCountPixelsByRow(binary, nullptr));
    std::vector<int> values;
    for (int i = 0; counts && i < numaGetCount(counts.get()); i++) {
        l_int32 value = 0;
        numaGetIValue(counts.get(), i, &value);
        values.push_back(value);
    }
    return values;
}

// Whether the band has ink at the place along it (in any of its lines).
bool BandInk(const CBandView& view, const CScannerStreak& band, int along) {
    for (int across = band.AcrossFirst; across <= band.AcrossLast; across++) {
        if (view.Ink(along, across)) {
            return true;
        }
    }
    return false;
}

// The longest stretch along the band over which its ink breaks for no more
// than the bridged gap; sets the band's extent to it.
int LongestStretch(const CBandView& view, CScannerStreak& band) {
    int best = 0;
    int start = -1;
    int lastInk = -1;
    for (int along = 0; along <= view.Along(); along++) {
        const bool ink = along < view.Along() && BandInk(view, band, along);
        if (ink) {
            if (start < 0 || along - lastInk - 1 > bridgedGap) {
                start = along;
            }
            lastInk = along;
        }
        if (start >= 0 && lastInk - start + 1 > best) {
            best = lastInk - start + 1;
            band.AlongFirst = start;
            band.AlongLast = lastInk;
        }
    }
    return best;
}

// How far ink runs on from the place beside the band, going away from it
// (step -1 or +1 across), up to the limit.
int RunAway(const CBandView& view, int along, int from, int step, int limit) {
    int length = 0;
    for (int across = from; length <= limit && view.Ink(along, across); across += step) {
        length++;
    }
    return length;
}

// Whether ink touches the band at the place on the side (step -1: before
// it, +1: after it), and how far that ink runs on away from the band.
bool Touches(const CBandView& view, const CScannerStreak& band, int along, int step, int touch, int& run, int limit) {
    const int edge = step < 0 ? band.AcrossFirst - 1 : band.AcrossLast + 1;
    for (int distance = 0; distance < touch; distance++) {
        if (view.Ink(along, edge + step * distance)) {
            run = RunAway(view, along, edge + step * distance, step, limit);
            return true;
        }
    }
    return false;
}

// The places along the band where letters touch it on both sides: each
// stretch of rows (or columns) touched on both sides counts once, unless
// the ink on a side runs on too long for a letter there.
int LetterCrossings(const CBandView& view, const CScannerStreak& band, int resolution) {
    const int touch = std::max(1, resolution / touchDistancesPerInch);
    const int longestRun = resolution / longestLetterRunsPerInch;
    int crossings = 0;
    bool inCrossing = false;
    bool letterSized = true;
    for (int along = band.AlongFirst; along <= band.AlongLast + 1; along++) {
        int before = 0;
        int after = 0;
        const bool both = along <= band.AlongLast && Touches(view, band, along, -1, touch, before, longestRun) &&
                          Touches(view, band, along, +1, touch, after, longestRun);
        if (both) {
            inCrossing = true;
            letterSized = letterSized && before <= longestRun && after <= longestRun;
        } else if (inCrossing) {
            crossings += letterSized ? 1 : 0;
            inCrossing = false;
            letterSized = true;
        }
    }
    return crossings;
}

// Whether the band runs on from its stretch to each edge of the scan, with
// no more white on the way than a streak's lighter spots leave.
bool InkedToTheEdges(const CBandView& view, const CScannerStreak& band, int resolution) {
    const auto inkedEnough = [&](int first, int last) {
        int white = 0;
        for (int along = first; along <= last; along++) {
            white += BandInk(view, band, along) ? 0 : 1;
        }
        return white <= resolution / edgeWhitesPerInch ||
               edgeWhiteShareDenominator * white <= edgeWhiteShareNumerator * (last - first + 1);
    };
    return inkedEnough(0, band.AlongFirst - 1) && inkedEnough(band.AlongLast + 1, view.Along() - 1);
}

void FindStreaksAlong(Pix* binary, bool vertical, int resolution, std::vector<CScannerStreak>& streaks) {
    const CBandView view(binary, vertical);
    const int leastLength = view.Along() * leastLengthShareNumerator / leastLengthShareDenominator;
    const int widest = std::max(2, resolution / streakWidthsPerInch);
    const std::vector<int> counts = InkCounts(binary, vertical);
    for (int across = 0; across < static_cast<int>(counts.size());) {
        if (counts[across] < leastLength) {
            across++;
            continue;
        }
        int runLast = across;
        while (runLast + 1 < static_cast<int>(counts.size()) && counts[runLast + 1] >= leastLength) {
            runLast++;
        }
        const int peak = static_cast<int>(std::max_element(counts.begin() + across, counts.begin() + runLast + 1) -
                                          counts.begin());
        across = runLast + 1;
        // The band: the lines about its most inked one that hold nearly as
        // much ink (a streak's lighter edges), not the rows of the letters a
        // streak across a text line runs through, which hold far less.
        auto inStreak = [&](int line) {
            return line >= 0 && line < static_cast<int>(counts.size()) &&
                   edgeShareDenominator * counts[line] >= edgeShareNumerator * counts[peak];
        };
        CScannerStreak band;
        band.Vertical = vertical;
        band.AcrossFirst = peak;
        band.AcrossLast = peak;
        while (inStreak(band.AcrossFirst - 1) && band.AcrossLast - band.AcrossFirst + 1 <= widest) {
            band.AcrossFirst--;
        }
        while (inStreak(band.AcrossLast + 1) && band.AcrossLast - band.AcrossFirst + 1 <= widest) {
            band.AcrossLast++;
        }
        if (band.AcrossLast - band.AcrossFirst + 1 > widest) {
            continue;
        }
        if (LongestStretch(view, band) >= leastLength && InkedToTheEdges(view, band, resolution) &&
            LetterCrossings(view, band, resolution) >= leastLetterCrossings) {
            streaks.push_back(band);
        }
    }
}

// The paper's value beside the band at the place: the pixel two beyond
// either side that the black-and-white form shows without ink, else white.
l_uint32 PaperBeside(Pix* image, const CBandView& view, const CScannerStreak& band, int along) {
    const bool grey = pixGetDepth(image) == 8;
    for (int across : {band.AcrossFirst - 2, band.AcrossLast + 2}) {
        if (across >= 0 && across < view.Across() && !view.Ink(along, across)) {
            l_uint32 value = 0;
            pixGetPixel(image, band.Vertical ? across : along, band.Vertical ? along : across, &value);
            return value;
        }
    }
    return grey ? 255 : 0xFFFFFF00;
}

} // namespace

std::vector<int> ColumnInkCounts(Pix* binary) {
    if (binary == nullptr || pixGetDepth(binary) != 1) {
        return {};
    }
    const int width = pixGetWidth(binary);
    const int height = pixGetHeight(binary);
    const int wpl = pixGetWpl(binary);
    const l_uint32* data = pixGetData(binary);
    std::vector<int> counts(static_cast<size_t>(width), 0);
    // A scan's ink covers a small share of it: the set bits of each word
    // (the leftmost pixel in the highest) are visited one by one, the white
    // words passed over whole; the bits past the row's end are left out.
    const int fullWords = width / 32;
    const l_uint32 lastMask = width % 32 == 0 ? 0 : ~0u << (32 - width % 32);
    for (int y = 0; y < height; y++) {
        const l_uint32* row = data + static_cast<size_t>(y) * wpl;
        const auto count = [&](int w, l_uint32 word) {
            while (word != 0) {
                const int bit = __builtin_clz(word);
                counts[static_cast<size_t>(32 * w + bit)]++;
                word &= ~(0x80000000u >> bit);
            }
        };
        for (int w = 0; w < fullWords; w++) {
            count(w, row[w]);
        }
        if (lastMask != 0) {
            count(fullWords, row[fullWords] & lastMask);
        }
    }
    return counts;
}

std::vector<CScannerStreak> FindScannerStreaks(Pix* binary, int resolution) {
    std::vector<CScannerStreak> streaks;
    if (binary == nullptr || pixGetDepth(binary) != 1 || resolution <= 0) {
        return streaks;
    }
    FindStreaksAlong(binary, true, resolution, streaks);
    FindStreaksAlong(binary, false, resolution, streaks);
    return streaks;
}

void EraseScannerStreaks(Pix* image, Pix* binary, const std::vector<CScannerStreak>& streaks) {
    for (const CScannerStreak& band : streaks) {
        CBandView view(binary, band.Vertical);
        for (int along = band.AlongFirst; along <= band.AlongLast; along++) {
            // A letter's stroke the streak crosses: ink on both sides.
            if (view.Ink(along, band.AcrossFirst - 1) && view.Ink(along, band.AcrossLast + 1)) {
                continue;
            }
            const l_uint32 paper = PaperBeside(image, view, band, along);
            for (int across = band.AcrossFirst; across <= band.AcrossLast; across++) {
                pixSetPixel(image, band.Vertical ? across : along, band.Vertical ? along : across, paper);
                view.Clear(along, across);
            }
        }
    }
}

} // namespace Engine

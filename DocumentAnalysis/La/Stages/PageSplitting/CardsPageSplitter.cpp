/*
 * Finds the cards of a page laid out as a grid and returns one rectangle for each grid cell with
 * enough ink. The page is held twice as runs, by rows and transposed, so the same routines serve
 * both directions. Ink profiles of both directions give a threshold, stretches below it become
 * weighted cuts, and chains of cuts spaced like card sides are chosen for columns and rows
 * together. The inverted flag, set first by Split, turns the meaning of ink round for the
 * profiles, the threshold, the border test and the final ink check. The line counts left by
 * Threshold are needed to weigh the cuts.
 */
#include "Stages/PageSplitting/CardsPageSplitter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Export/RoundingDivisions.h"
#include "Stages/PageSplitting/RunConnectedAreaExtractor.h"

namespace {

using CRow = std::vector<RLELine::CRun>;

// Narrows both ends to 16 bits, so coordinates must stay within the range of a signed 16-bit
// integer.
RLELine::CRun Run(int start, int end) {
    return RLELine::CRun{static_cast<std::int16_t>(start), static_cast<std::int16_t>(end)};
}

// The complementary runs of a row over [0, width).
CRow Complement(const CRow& row, int width) {
    CRow out;
    int x = 0;
    for (const RLELine::CRun& run : row) {
        if (run.start > x) {
            out.push_back(Run(x, run.start));
        }
        // Taking the maximum keeps x from moving back when runs touch or overlap. With width 10,
        // runs 2-4 and 7-10 give 0-2 and 4-7.
        x = std::max(x, run.End());
    }
    if (x < width) {
        out.push_back(Run(x, width));
    }
    return out;
}

// A row OR-ed with the row above it, every run one pixel longer to the right and gaps
// of at most one pixel closed.
CRow Thickened(const CRow& row, const CRow* above) {
    CRow all(row);
    if (above != nullptr) {
        all.insert(all.end(), above->begin(), above->end());
    }
    // The merge below compares a run only with the last one written, so the runs of both rows must
    // first be in order of start.
    std::sort(all.begin(), all.end(), [](const RLELine::CRun& a, const RLELine::CRun& b) { return a.start < b.start; });
    CRow out;
    for (const RLELine::CRun& run : all) {
        const int end = run.End() + 1;
        // The last run is already one pixel longer here, so a gap of two pixels in the source
        // closes too: 3-5 and 7-9 become 3-6, then 3-10.
        if (!out.empty() && run.start <= out.back().End() + 1) {
            out.back().end = static_cast<std::int16_t>(std::max(out.back().End(), end));
        } else {
            out.push_back(Run(run.start, end));
        }
    }
    return out;
}

// Walks both rows in step, which needs each of them sorted and free of overlaps. Ends are
// exclusive, so runs that merely touch give nothing.
CRow Intersection(const CRow& a, const CRow& b) {
    CRow out;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const int s = std::max<int>(a[i].start, b[j].start);
        const int e = std::min(a[i].End(), b[j].End());
        if (s < e) {
            out.push_back(Run(s, e));
        }
        // The run that ends first cannot meet anything further in the other row, so only that side
        // advances.
        if (a[i].End() < b[j].End()) {
            i++;
        } else {
            j++;
        }
    }
    return out;
}

int BlackIn(const CRow& row, int a, int b) {
    int sum = 0;
    for (const RLELine::CRun& run : row) {
        sum += std::max(0, std::min(run.End(), b) - std::max<int>(run.start, a));
    }
    return sum;
}

// n / d rounded to the nearest integer, halves up, d > 0.
long long RoundedQuotient(long long n, long long d) {
    const long long twice = 2 * n + d;
    // Integer division truncates towards zero, so the negative branch rounds the magnitude up to
    // get a floor: -5 / 2 gives -2, not -3.
    return twice >= 0 ? twice / (2 * d) : -((-twice + 2 * d - 1) / (2 * d));
}

// The mean of the values rounded half away from zero.
int RoundedMean(long long sum, int count) {
    return sum >= 0 ? static_cast<int>((2 * sum + count) / (2 * count))
                    : -static_cast<int>((-2 * sum + count) / (2 * count));
}

} // namespace

// Copies the runs without their terminators, so a row that goes back to a routine expecting raw
// runs needs a terminator appended.
CCardsPageSplitter::CRows CCardsPageSplitter::RowsOf(const CRLEImageBody& image) {
    CRows rows(image.Height());
    for (int y = 0; y < image.Height(); y++) {
        for (const RLELine::CRun* run = image.RowStart(y); !run->IsTerminator(); run++) {
            rows[y].push_back(*run);
        }
    }
    return rows;
}

CCardsPageSplitter::CCardsPageSplitter(const OxObj::CPtr<CRLEImageBody>& image, int resolution)
    : res(resolution), width(image->Width()), height(image->Height()) {
    rows = RowsOf(*image);
    // After the transposition entry x of columnsAsRows holds column x, with its runs measured
    // along y. The image itself is left as it was.
    OxObj::CPtr<CRLEImageBody> transposed(new CRLEImageBody(width, height));
    for (int y = 0; y < height; y++) {
        transposed->AppendRow(image->RowStart(y));
    }
    TransposeBody(transposed);
    columnsAsRows = RowsOf(*transposed);
    for (const CRow& row : rows) {
        blackPixels += BlackIn(row, 0, width);
    }
}

// Sums the ink of each line, taking light pixels as ink when the page is inverted. It therefore
// needs the inverted flag to be settled already.
void CCardsPageSplitter::PixelProfile(const CRows& source, int w, std::vector<int>& profile) const {
    const int h = static_cast<int>(source.size());
    profile.assign(h, 0);
    // The outer quarter of res at both ends keeps a profile of 0, so with a positive threshold a
    // cut starts at the first line and another ends at the last.
    const int margin = DivideRounded(res, 4);
    for (int y = margin; y < h - margin; y++) {
        const CRow row = inverted ? Complement(source[y], w) : source[y];
        for (const RLELine::CRun& run : row) {
            // Runs lying wholly in the outer strips of width res are left out as marginal, while a
            // run that reaches further in counts with its full length.
            if (run.End() < res || run.start >= w - res) {
                continue;
            }
            profile[y] += run.End() - run.start;
        }
    }
}

// Slides a window of res lines down from a and returns the line after the first window with more
// than 2% light pixels, or -1 when none is found.
int CCardsPageSplitter::FindOpenWindow(const CRows& source, int w, int a) const {
    const int h = static_cast<int>(source.size());
    if (a + res > h) {
        return -1;
    }
    auto light = [&](int y) {
        int dark = 0;
        for (const RLELine::CRun& run : source[y]) {
            // Each run counts one pixel more than its length, so one-pixel gaps between dark runs
            // do not pass for light.
            dark += run.End() - run.start + 1;
        }
        return std::max(w - dark, 0);
    };
    long long sum = 0;
    for (int y = a; y < a + res; y++) {
        sum += light(y);
    }
    // At res 300 and a width of 2400 the window needs more than 14400 light pixels.
    const long long needed = static_cast<long long>(w) * res / 50;
    // The sum is updated by the line entering and the line leaving; the strict bound keeps the
    // entering line, start + res, inside the page.
    for (int start = a; start + res < h; start++) {
        if (sum > needed) {
            return start + res;
        }
        sum += light(start + res) - light(start);
    }
    return -1;
}

// Looks for k successive lines whose long dark runs share at least one position, and returns the
// line after them or -1. The bar may be slightly skewed, because only the common part must
// survive, not its full length.
int CCardsPageSplitter::FindSolidBar(const CRows& source, int w, int a) const {
    (void)w;
    const int h = static_cast<int>(source.size());
    const int k = DivideRounded(res, 15);
    auto bar = [&](int y) {
        CRow thick = Thickened(source[y], y > 0 ? &source[y - 1] : nullptr);
        // The length test comes before the intersection: at res 300 a run must exceed 1500 pixels
        // in every one of the 20 lines, but their overlap may be shorter.
        thick.erase(std::remove_if(thick.begin(), thick.end(),
                                   [this](const RLELine::CRun& run) { return run.End() - run.start <= 5 * res; }),
                    thick.end());
        return thick;
    };
    for (int start = a; start + k <= h; start++) {
        CRow common = bar(start);
        for (int y = start + 1; y < start + k && !common.empty(); y++) {
            common = Intersection(common, bar(y));
        }
        if (!common.empty()) {
            return start + k;
        }
    }
    return -1;
}

// Requires light, then a solid bar, then light again, each search starting where the previous one
// ended. Keeping b lines away from both ends stops a dark page edge from counting as a bar between
// cards.
bool CCardsPageSplitter::HasDarkBar(const CRows& source, int w) const {
    const int h = static_cast<int>(source.size());
    const int b = std::max(res, h / 10);
    const int c = FindOpenWindow(source, w, b);
    if (c < 0) {
        return false;
    }
    const int d = FindSolidBar(source, w, c);
    if (d < 0) {
        return false;
    }
    const int e = FindOpenWindow(source, w, d);
    return e >= 0 && e <= h - b;
}

// Works in two passes: a rough level first drops the nearly empty lines, then the means of the
// remaining lines set the threshold. It returns 0 when there is too little ink, and otherwise
// leaves rowCount and columnCount positive for use as divisors in WeighCuts.
int CCardsPageSplitter::Threshold() {
    long long rowSum = 0;
    long long columnSum = 0;
    for (int v : rowProfile) {
        rowSum += v;
    }
    for (int v : columnProfile) {
        columnSum += v;
    }
    // Mean profiles of 400 and 600 give a rough level of 100. If the lines reaching it average 500
    // and 700, the result is 1200 / 10 = 120.
    const long long t1 = (rowSum / std::max(1, height) + columnSum / std::max(1, width)) / 10;
    if (t1 == 0) {
        return 0;
    }
    long long rowHigh = 0;
    long long columnHigh = 0;
    rowCount = 0;
    columnCount = 0;
    for (int v : rowProfile) {
        if (v >= t1) {
            rowHigh += v;
            rowCount++;
        }
    }
    for (int v : columnProfile) {
        if (v >= t1) {
            columnHigh += v;
            columnCount++;
        }
    }
    if (rowCount == 0 || columnCount == 0) {
        return 0;
    }
    const long long area = static_cast<long long>(width) * height;
    // The divisor 5 doubles the threshold for an inverted page with more than 40% black pixels.
    const int q = inverted && 2 * area < 5 * blackPixels ? 5 : 10;
    return static_cast<int>((rowHigh / rowCount + columnHigh / columnCount) / q);
}

// Returns the cuts in ascending order without overlap, which ChooseChain relies on.
std::vector<CCardsPageSplitter::CCut> CCardsPageSplitter::FindCuts(const std::vector<int>& profile, int threshold) {
    std::vector<CCut> cuts;
    const int n = static_cast<int>(profile.size());
    for (int p = 0; p < n;) {
        if (profile[p] >= threshold) {
            p++;
            continue;
        }
        int e = p;
        // A line equal to the threshold can extend a cut but not start one: with threshold 5, the
        // profile 5 4 5 6 gives the cut 1-3. The first line is strictly below, so the scan always
        // moves on.
        while (e < n && profile[e] <= threshold) {
            e++;
        }
        cuts.push_back(CCut{p, e, 0});
        p = e;
    }
    return cuts;
}

// Rewards wide cuts and penalises ink in them, scaled by the number of inked lines in the other
// direction; the weight can be negative.
void CCardsPageSplitter::WeighCuts(std::vector<CCut>& cuts, const std::vector<int>& profile, int otherCount) const {
    for (CCut& cut : cuts) {
        long long ink = 0;
        for (int p = cut.start; p < cut.end; p++) {
            ink += profile[p];
        }
        ink = std::max(1LL, ink);
        // (e - s) x 300 / res - ink x 7500 / (count x res), one fraction.
        const long long numerator = static_cast<long long>(cut.end - cut.start) * 300 * otherCount - ink * 7500;
        const long long denominator = static_cast<long long>(otherCount) * res;
        cut.weight = static_cast<int>(RoundedQuotient(numerator, denominator));
    }
}

// Tells whether the strip between two cuts is a dark page edge and not a card: narrow, at least a
// quarter black, and holding one connected area taller than two thirds of the page.
bool CCardsPageSplitter::IsDarkBorder(bool columns, int from, int to) const {
    const CRows& source = columns ? rows : columnsAsRows;
    const int w = columns ? width : height;
    const int h = columns ? height : width;
    if (to - from > w / 10 || to <= from) {
        return false;
    }
    // Only the middle 80% of the length is examined, so the corners have no say.
    const int y0 = h / 10;
    const int y1 = 9 * h / 10;
    long long black = 0;
    const CExtractionObjectInfoPool pool;
    CExtractionObjectInfoList found;
    CRunConnectedAreaExtractor areas(found, w);
    const CRow* above = nullptr;
    for (int y = y0; y < y1; y++) {
        const CRow clipped = Intersection(source[y], CRow{Run(from, to)});
        black += BlackIn(clipped, from, to);
        CRow thick = Thickened(clipped, above);
        // The extractor gets a bare pointer, so the terminator is what marks the end of the row.
        thick.push_back(RLELine::Terminator);
        areas.ProcessLine(thick.data());
        above = &source[y];
    }
    if (4 * black < static_cast<long long>(to - from) * (y1 - y0)) {
        return false;
    }
    for (const CExtractionObjectInfo* area = found.First(); area != nullptr; area = area->Next()) {
        if (3 * area->rect.Height() > 2 * h) {
            return true;
        }
    }
    return false;
}

// Builds the chain greedily from the first cut: each step takes the best scoring cut at a card
// side's distance from the end of the current one. It fails unless the chain accounts for the page
// up to its last cut.
bool CCardsPageSplitter::ChooseChain(std::vector<CCut>& cuts, const CSide& side, bool columns,
                                     std::vector<CCut>& chain) const {
    chain.clear();
    if (cuts.size() < 2) {
        return false;
    }
    CSide first = side;
    std::size_t at = 0;
    // The profile is blank in the outer quarter of res, so a card at the page edge measures
    // shorter by up to that much; the first step allows for it. Both limits move together, keeping
    // the slope between them. Behind a dark border the chain starts at the second cut with the
    // normal limits.
    if (inverted || !IsDarkBorder(columns, cuts[0].end, cuts[1].start)) {
        first.minimum -= DivideRounded(res, 4);
        first.idealLow -= DivideRounded(res, 4);
    } else {
        at = 1;
        first = side;
    }
    chain.push_back(cuts[at]);
    const CSide* record = &first;
    while (true) {
        const int b = cuts[at].end;
        double bestScore = 0;
        std::size_t best = 0;
        bool found = false;
        for (std::size_t j = at + 1; j < cuts.size(); j++) {
            const CCut& cut = cuts[j];
            // The cuts ascend, so once one starts too far away all later ones do too.
            if (cut.start > b + record->maximum) {
                break;
            }
            if (cut.end < b + record->minimum) {
                continue;
            }
            // Spreads the weight evenly over the cut's positions, so a cut only partly at a good
            // distance gets only part of its score.
            const double share = static_cast<double>(cut.weight) * record->weight / std::max(1, cut.end - cut.start);
            double score = 0;
            for (int p = cut.start; p < cut.end; p++) {
                const int d = p - b;
                double f = 0;
                if (d <= record->minimum || d >= record->maximum) {
                    f = 0;
                } else if (d < record->idealLow) {
                    // With limits 708, 945, 1299 and 1536, a distance of 800 gives 92 / 237, about
                    // 0.39; from 945 to 1299 the factor is 1.
                    f = static_cast<double>(d - record->minimum) / (record->idealLow - record->minimum);
                } else if (d <= record->idealHigh) {
                    f = 1;
                } else {
                    f = static_cast<double>(record->maximum - d) / (record->maximum - record->idealHigh);
                }
                score += share * f;
            }
            score = std::floor(score + 0.5);
            // A cut with no weight at a card's distance is no card edge.
            if (score > 0 && (!found || score > bestScore)) {
                bestScore = score;
                best = j;
                found = true;
            }
        }
        if (!found) {
            break;
        }
        at = best;
        chain.push_back(cuts[at]);
        record = &side;
    }
    if (at + 1 != cuts.size() && (inverted || !IsDarkBorder(columns, cuts[at].end, cuts.back().start))) {
        // The last card does not reach the last cut, and what lies between is no border.
        return false;
    }
    return chain.size() >= 2;
}

// Tries both card orientations, wide and upright, and keeps the better. Columns and rows must both
// form a chain under the same orientation.
bool CCardsPageSplitter::SplitByProfiles() {
    const int threshold = Threshold();
    if (threshold == 0) {
        return false;
    }
    std::vector<CCut> columns = FindCuts(columnProfile, threshold);
    std::vector<CCut> rowsCuts = FindCuts(rowProfile, threshold);
    // Each direction is weighed with the line count of the other, since a column's ink is spread
    // over the inked rows.
    WeighCuts(columns, columnProfile, rowCount);
    WeighCuts(rowsCuts, rowProfile, columnCount);
    // The limits scale with the resolution; at res 300 the long side gives 708, 945, 1299 and 1536
    // pixels.
    const CSide longSide{236 * res / 100, 315 * res / 100, 433 * res / 100, 512 * res / 100, 100};
    const CSide shortSide{118 * res / 100, 157 * res / 100, 236 * res / 100, 276 * res / 100, 100};
    struct CLayout {
        std::vector<CCut> columns;
        std::vector<CCut> rows;
        long long score = LLONG_MIN;
    } layouts[2];
    const CSide* columnSides[] = {&longSide, &shortSide};
    const CSide* rowSides[] = {&shortSide, &longSide};
    for (int k = 0; k < 2; k++) {
        CLayout& layout = layouts[k];
        // A failed chain may be partly filled, but the score stays at LLONG_MIN, so that layout
        // cannot be chosen over a complete one.
        if (!ChooseChain(columns, *columnSides[k], true, layout.columns) ||
            !ChooseChain(rowsCuts, *rowSides[k], false, layout.rows)) {
            continue;
        }
        long long columnWeights = 0;
        long long rowWeights = 0;
        for (const CCut& cut : layout.columns) {
            columnWeights += cut.weight;
        }
        for (const CCut& cut : layout.rows) {
            rowWeights += cut.weight;
        }
        // Means are compared instead of sums, so a layout gains nothing merely from having more
        // cuts.
        layout.score = RoundedMean(columnWeights, static_cast<int>(layout.columns.size())) +
                       RoundedMean(rowWeights, static_cast<int>(layout.rows.size()));
    }
    if (layouts[0].score == LLONG_MIN && layouts[1].score == LLONG_MIN) {
        return false;
    }
    // On equal scores the first layout, with the long side across, wins.
    const CLayout& chosen = layouts[1].score > layouts[0].score ? layouts[1] : layouts[0];
    columnCuts = chosen.columns;
    rowCuts = chosen.rows;
    return true;
}

// Shrinks each inner cut to its longest stretch of lowest ink, the first one on a tie, so that its
// middle falls in the clearest part of the gap. The two outer cuts keep their extent, as their
// outer ends bound the rectangles.
void CCardsPageSplitter::NarrowCuts(std::vector<CCut>& cuts, const std::vector<int>& profile) {
    for (std::size_t k = 1; k + 1 < cuts.size(); k++) {
        CCut& cut = cuts[k];
        if (cut.end <= cut.start) {
            continue;
        }
        int minimum = profile[cut.start];
        for (int p = cut.start; p < cut.end; p++) {
            minimum = std::min(minimum, profile[p]);
        }
        int bestStart = cut.start;
        int bestLength = 0;
        for (int p = cut.start; p < cut.end;) {
            if (profile[p] != minimum) {
                p++;
                continue;
            }
            int e = p;
            while (e < cut.end && profile[e] == minimum) {
                e++;
            }
            if (e - p > bestLength) {
                bestLength = e - p;
                bestStart = p;
            }
            p = e;
        }
        cut.start = bestStart;
        cut.end = bestStart + bestLength;
    }
}

// Judges each cell by the area between its cuts but returns a larger rectangle that takes in its
// share of the cuts. The rectangles come column by column, each from top to bottom.
void CCardsPageSplitter::MakeRectangles(std::vector<CRectangularArea>& cards) const {
    const int smallest = DivideRounded(res, 3);
    for (std::size_t i = 0; i + 1 < columnCuts.size(); i++) {
        for (std::size_t j = 0; j + 1 < rowCuts.size(); j++) {
            const CRectangularArea cell(columnCuts[i].end, rowCuts[j].end, columnCuts[i + 1].start,
                                        rowCuts[j + 1].start);
            if (cell.Width() <= smallest || cell.Height() <= smallest) {
                continue;
            }
            long long ink = 0;
            for (int y = std::max<int>(cell.top, 0); y < std::min<int>(cell.bottom, height); y++) {
                const int black = BlackIn(rows[y], cell.left, cell.right);
                ink += inverted ? cell.Width() - black : black;
            }
            // A cell of 975 x 650 needs at least 9750 ink pixels; emptier cells are dropped, so
            // the grid may have holes.
            if (ink * 65 < static_cast<long long>(cell.Width()) * cell.Height()) {
                continue;
            }
            // Inner sides lie in the middle of a cut, so neighbouring cards share the same line
            // without gap or overlap. Outer sides take the whole outer cut.
            const int left = i == 0 ? columnCuts[0].start : (columnCuts[i].start + columnCuts[i].end) / 2;
            const int right = i + 2 == columnCuts.size() ? columnCuts[i + 1].end
                                                         : (columnCuts[i + 1].start + columnCuts[i + 1].end) / 2;
            const int top = j == 0 ? rowCuts[0].start : (rowCuts[j].start + rowCuts[j].end) / 2;
            const int bottom =
                    j + 2 == rowCuts.size() ? rowCuts[j + 1].end : (rowCuts[j + 1].start + rowCuts[j + 1].end) / 2;
            cards.push_back(CRectangularArea(left, top, right, bottom));
        }
    }
}

// Returns false with an empty list when no grid is found or no cell qualifies.
bool CCardsPageSplitter::Split(std::vector<CRectangularArea>& cards) {
    cards.clear();
    // Must come before the profiles, which are computed from the complemented rows when a dark bar
    // is found in either direction.
    inverted = HasDarkBar(rows, width) || HasDarkBar(columnsAsRows, height);
    PixelProfile(rows, width, rowProfile);
    PixelProfile(columnsAsRows, height, columnProfile);
    if (!SplitByProfiles()) {
        return false;
    }
    // Narrowing waits until the chains are chosen, because weights and distances are based on the
    // full cuts.
    NarrowCuts(columnCuts, columnProfile);
    NarrowCuts(rowCuts, rowProfile);
    MakeRectangles(cards);
    return !cards.empty();
}

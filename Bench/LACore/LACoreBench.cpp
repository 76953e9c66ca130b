// Region set operations and run-length row operations on a page of A4 at 300 dpi.

#include <benchmark/benchmark.h>

#include <vector>

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "Core/RunLength/RLELine.h"
#include "Core/Regions/RegionN.h"

namespace {

// Both sizes fit the 16-bit run coordinates that MakePageRows casts to.
const int pageWidth = 2480;
const int pageHeight = 3508;

// A page of text: lines of word boxes whose tops and bottoms vary with ascenders and
// descenders, so that every line cuts into many bands; the phase shifts the layout so
// that two pages differ.
Rgn::CRegion MakeTextPage(int phase) {
    OxObj::CArray<OxObj::CRect> words;
    const int lineHeight = 40;
    const int lineSpacing = 60;
    for (int top = 150 + phase; top + lineHeight < pageHeight - 150; top += lineSpacing) {
        // Everything derives from the position, so each call with the same phase gives the same
        // page. For phase 0 the first line has top 150 and left 200 + (2 * 37) % 90 = 274; its
        // first word is 208 wide, with offsets 7 and 2, so the box is (274, 157, 482, 182) and the
        // next word starts at 507.
        int left = 200 + (top / lineSpacing * 37 + phase) % 90;
        while (left < pageWidth - 300) {
            const int width = 60 + (left * 7 + top) % 160;
            const int ascender = (left * 13 + phase) % 9;
            const int descender = (left * 5 + top) % 11;
            words.Add(OxObj::CRect(left, top + ascender, left + width, top + lineHeight - 10 + descender));
            left += width + 25;
        }
    }
    return Rgn::CRegion(words);
}

void RegionUnion(benchmark::State& state) {
    const Rgn::CRegion a = MakeTextPage(0);
    const Rgn::CRegion b = MakeTextPage(23);
    // Both pages are built before the loop, so only the result region and the operation are timed.
    for (auto _ : state) {
        Rgn::CRegion result;
        Rgn::Unite(result, a, b);
        benchmark::DoNotOptimize(result.RunsSize());
    }
}
BENCHMARK(RegionUnion);

void RegionIntersection(benchmark::State& state) {
    const Rgn::CRegion a = MakeTextPage(0);
    const Rgn::CRegion b = MakeTextPage(23);
    for (auto _ : state) {
        Rgn::CRegion result;
        Rgn::Intersect(result, a, b);
        benchmark::DoNotOptimize(result.RunsSize());
    }
}
BENCHMARK(RegionIntersection);

void RegionFromWordRectangles(benchmark::State& state) {
    OxObj::CArray<OxObj::CRect> words;
    // Takes the rectangles back from a finished region, so they need not be the original word
    // boxes.
    MakeTextPage(0).GetRects(words);
    for (auto _ : state) {
        Rgn::CRegion region(words);
        benchmark::DoNotOptimize(region.RunsSize());
    }
}
BENCHMARK(RegionFromWordRectangles);

// A page image in run-length rows: every row has runs of varying lengths.
std::vector<RLELine::CRun> MakePageRows() {
    std::vector<RLELine::CRun> rows;
    for (int y = 0; y < pageHeight; y++) {
        // Runs are half-open and at least one pixel apart, and a terminator closes each row. Row 0
        // begins with 0 to 1, then 2 to 11, then a run at 14.
        int x = (y * 13) % 17;
        while (x < pageWidth - 40) {
            const int length = 1 + (x * 31 + y) % 9;
            rows.push_back(RLELine::CRun{static_cast<std::int16_t>(x), static_cast<std::int16_t>(x + length)});
            x += length + 1 + (x + y * 3) % 11;
        }
        rows.push_back(RLELine::Terminator);
    }
    return rows;
}

void RunLengthCloseGapsInPlace(benchmark::State& state) {
    const std::vector<RLELine::CRun> page = MakePageRows();
    std::vector<RLELine::CRun> rows(page.size());
    for (auto _ : state) {
        // CloseGaps writes over its input, so without this copy later iterations would get rows
        // already closed. The copy counts towards the time.
        std::copy(page.begin(), page.end(), rows.begin());
        benchmark::DoNotOptimize(RLELine::CloseGaps(rows.data(), rows.data(), 3, pageHeight));
    }
}
BENCHMARK(RunLengthCloseGapsInPlace);

void RunLengthInvert(benchmark::State& state) {
    const std::vector<RLELine::CRun> page = MakePageRows();
    // Inverting n runs can give n + 1, as 2 to 5 in a row of width 10 becomes 0 to 2 and 5 to 10;
    // hence one spare run per row.
    std::vector<RLELine::CRun> rows(page.size() + pageHeight);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RLELine::Invert(page.data(), rows.data(), pageWidth, pageHeight));
    }
}
BENCHMARK(RunLengthInvert);

void RunLengthRowAndOr(benchmark::State& state) {
    const std::vector<RLELine::CRun> page = MakePageRows();
    std::vector<const RLELine::CRun*> starts;
    // Rows differ in length, so their starts are found once by walking the page. The pointers
    // refer into page, which must stay unchanged.
    for (const RLELine::CRun* row = page.data(); starts.size() < pageHeight;) {
        starts.push_back(row);
        row = RLELine::SkipRows(row, page.data() + page.size(), 1);
    }
    // The first half takes the And row and the second the Or row. Separated runs number at most
    // half the width, so a row and its terminator fit.
    std::vector<RLELine::CRun> output(2 * pageWidth);
    for (auto _ : state) {
        // Starts at 1 because each row is combined with the one above it, giving 3507 pairs per
        // iteration.
        for (int y = 1; y < pageHeight; y++) {
            RLELine::And(starts[y - 1], starts[y], output.data());
            benchmark::DoNotOptimize(RLELine::Or(starts[y - 1], starts[y], output.data() + pageWidth));
        }
    }
}
BENCHMARK(RunLengthRowAndOr);

void RunLengthColumnRuns(benchmark::State& state) {
    const std::vector<RLELine::CRun> page = MakePageRows();
    std::vector<int> counters(pageWidth + 1);
    for (auto _ : state) {
        RLELine::CountColumnRuns(page.data(), counters.data(), pageWidth, pageHeight);
        // The counts are left in the buffer, so its pointer is passed on to keep the work from
        // being optimised away.
        benchmark::DoNotOptimize(counters.data());
    }
}
BENCHMARK(RunLengthColumnRuns);

} // namespace

// Supplies the main function that runs the benchmarks registered above.
BENCHMARK_MAIN();

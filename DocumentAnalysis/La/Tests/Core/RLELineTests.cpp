/*
 * Checks the row functions that work directly on arrays of run words, where a row is a series of
 * start and end pairs closed by a terminator. RowsOf builds such arrays and ReadRows turns them
 * back into lists of pairs. Filtered drives the one-row filters through both helpers, while the
 * tests of And, Or, the row walkers and the statistics call the functions themselves. End pointers
 * are checked too, since they show where the next row would start.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Core/RunLength/RLELine.h"

namespace {

using Row = std::vector<std::pair<int, int>>;

// Rows one after the other, each ended by its terminator.
std::vector<RLELine::CRun> RowsOf(const std::vector<Row>& rows) {
    std::vector<RLELine::CRun> words;
    for (const Row& row : rows) {
        for (const auto& run : row) {
            words.push_back(RLELine::CRun{static_cast<std::int16_t>(run.first), static_cast<std::int16_t>(run.second)});
        }
        words.push_back(RLELine::Terminator);
    }
    return words;
}

// Reads count rows back.
std::vector<Row> ReadRows(const RLELine::CRun* words, int count) {
    // The caller must pass a count that matches the terminators present, because the scan has no
    // other bound. An empty row is a lone terminator and gives an empty list.
    std::vector<Row> rows(count);
    for (int i = 0; i < count; i++) {
        for (; !words->IsTerminator(); words++) {
            rows[i].emplace_back(words->start, words->End());
        }
        words++;
    }
    return rows;
}

// Applies a row filter to one row in a separate buffer and in place; both must agree.
template <class TFilter>
Row Filtered(const Row& row, TFilter filter, bool inPlaceAllowed = true) {
    const std::vector<RLELine::CRun> source = RowsOf({row});
    // The result may be longer than the source: inverting {2, 4} in a width of 10 gives two runs
    // from one, so the buffer has spare words.
    std::vector<RLELine::CRun> output(source.size() + 2);
    RLELine::CRun* end = filter(source.data(), output.data());
    // A filter returns the position just past the terminator it wrote, hence the number of runs
    // plus one.
    EXPECT_EQ(end, output.data() + ReadRows(output.data(), 1)[0].size() + 1);
    const Row result = ReadRows(output.data(), 1)[0];
    // Invert is left out of the in-place pass, since it can write more runs than it has read and
    // the copy has only the room of the source.
    if (inPlaceAllowed) {
        std::vector<RLELine::CRun> inPlace = source;
        filter(inPlace.data(), inPlace.data());
        EXPECT_EQ(ReadRows(inPlace.data(), 1)[0], result);
    }
    return result;
}

} // namespace

TEST(RLELine, TerminatorWordIsThePair32767AndMinusOne) {
    std::uint32_t word = 0;
    static_assert(sizeof(RLELine::CRun) == sizeof(word));
    std::memcpy(&word, &RLELine::Terminator, sizeof(word));
    EXPECT_EQ(word, RLELine::TerminatorWord);
    // End() reads the stored 16-bit end as unsigned, so -1 comes back as 65535, beyond the end of
    // an ordinary run.
    EXPECT_EQ(RLELine::Terminator.End(), 65535);
    const RLELine::CRun run = {3, 9};
    std::memcpy(&word, &run, sizeof(word));
    // The start fills the low half of the word and the end the high half, which holds on a
    // little-endian machine: {3, 9} reads as 0x00090003.
    EXPECT_EQ(word, 0x00090003u);
}

TEST(RLELine, InvertGivesTheComplementInsideTheWidth) {
    auto invert = [](const RLELine::CRun* s, RLELine::CRun* d) { return RLELine::Invert(s, d, 10, 1); };
    // An empty row inverts to one run over the full width, and the full-width run in the last case
    // inverts back to an empty row.
    EXPECT_EQ(Filtered(Row{}, invert, false), Row({{0, 10}}));
    EXPECT_EQ(Filtered(Row{{0, 3}, {5, 10}}, invert, false), Row({{3, 5}}));
    EXPECT_EQ(Filtered(Row{{2, 4}}, invert, false), Row({{0, 2}, {4, 10}}));
    EXPECT_EQ(Filtered(Row{{0, 10}}, invert, false), Row{});
}

TEST(RLELine, AndAndOrOfTwoRows) {
    const std::vector<RLELine::CRun> a = RowsOf({{{0, 5}}});
    const std::vector<RLELine::CRun> b = RowsOf({{{5, 10}}});
    std::vector<RLELine::CRun> out(8);
    // Ends are exclusive, so {0, 5} and {5, 10} share no column and And gives nothing, while Or
    // joins them because they touch.
    RLELine::And(a.data(), b.data(), out.data());
    EXPECT_EQ(ReadRows(out.data(), 1)[0], Row{});
    RLELine::Or(a.data(), b.data(), out.data());
    EXPECT_EQ(ReadRows(out.data(), 1)[0], Row({{0, 10}}));
    const std::vector<RLELine::CRun> c = RowsOf({{{0, 4}, {6, 9}, {12, 20}}});
    const std::vector<RLELine::CRun> d = RowsOf({{{2, 7}, {8, 13}}});
    // Run {6, 9} meets both {2, 7} and {8, 13} and so yields two pieces, {6, 7} and {8, 9}. For Or
    // the five runs overlap in a chain from 0 to 20 and collapse into one.
    RLELine::And(c.data(), d.data(), out.data());
    EXPECT_EQ(ReadRows(out.data(), 1)[0], Row({{2, 4}, {6, 7}, {8, 9}, {12, 13}}));
    RLELine::Or(c.data(), d.data(), out.data());
    EXPECT_EQ(ReadRows(out.data(), 1)[0], Row({{0, 20}}));
}

TEST(RLELine, ShorteningFiltersAlsoWorkInPlace) {
    // Starts are halved rounding down and ends rounding up, so a thin run does not vanish. {1, 3}
    // becomes {0, 2} and {4, 5} becomes {2, 3}; they now touch and are written as one run.
    EXPECT_EQ(Filtered(Row{{1, 3}, {4, 5}}, [](auto s, auto d) { return RLELine::Halve(s, d, 1); }), Row({{0, 3}}));
    EXPECT_EQ(Filtered(Row{{0, 4}, {8, 10}}, [](auto s, auto d) { return RLELine::Halve(s, d, 1); }),
              Row({{0, 2}, {4, 5}}));
    // A gap as wide as the limit is closed: columns 2 to 3 here. The gap of 2 in the next case
    // exceeds the limit of 1 and stays.
    EXPECT_EQ(Filtered(Row{{0, 2}, {3, 5}}, [](auto s, auto d) { return RLELine::CloseGaps(s, d, 1, 1); }),
              Row({{0, 5}}));
    EXPECT_EQ(Filtered(Row{{0, 2}, {4, 5}}, [](auto s, auto d) { return RLELine::CloseGaps(s, d, 1, 1); }),
              Row({{0, 2}, {4, 5}}));
    EXPECT_EQ(Filtered(Row{{0, 2}, {4, 7}}, [](auto s, auto d) { return RLELine::RemoveShortRuns(s, d, 2, 1); }),
              Row({{4, 7}}));
    // The row is first cut to columns 3 to 6 and then shifted by -3, which brings the piece to {0,
    // 3}. A range with equal ends, as in the third Crop case, gives an empty row.
    EXPECT_EQ(Filtered(Row{{0, 10}}, [](auto s, auto d) { return RLELine::Crop(s, 3, 6, d, -3, 1); }), Row({{0, 3}}));
    EXPECT_EQ(Filtered(Row{{0, 2}, {4, 8}, {9, 12}}, [](auto s, auto d) { return RLELine::Crop(s, 1, 10, d, 0, 1); }),
              Row({{1, 2}, {4, 8}, {9, 10}}));
    EXPECT_EQ(Filtered(Row{{0, 10}}, [](auto s, auto d) { return RLELine::Crop(s, 5, 5, d, 0, 1); }), Row{});
    // Lengthening {0, 2} by 2 makes it reach {4, 6}, so both merge into {0, 8}. The last run
    // starts at 9, which leaves column 8 white and keeps it apart.
    EXPECT_EQ(Filtered(Row{{0, 2}, {4, 6}, {9, 10}}, [](auto s, auto d) { return RLELine::ExtendRight(s, d, 2, 1); }),
              Row({{0, 8}, {9, 12}}));
    EXPECT_EQ(Filtered(Row{{1, 2}, {5, 6}}, [](auto s, auto d) { return RLELine::ShiftRows(s, d, 3, 1); }),
              Row({{4, 5}, {8, 9}}));
    EXPECT_EQ(Filtered(Row{{1, 2}, {5, 6}}, [](auto s, auto d) { return RLELine::CopyRows(s, d, 1); }),
              Row({{1, 2}, {5, 6}}));
}

TEST(RLELine, RowWalkersCountAndSkipTerminators) {
    // The words are {0, 2}, terminator, terminator, {1, 3}, {5, 6}, terminator. Row 2 therefore
    // starts at word 3, and the empty row takes a single word.
    const std::vector<RLELine::CRun> rows = RowsOf({{{0, 2}}, {}, {{1, 3}, {5, 6}}});
    const RLELine::CRun* first = rows.data();
    const RLELine::CRun* last = rows.data() + rows.size();
    EXPECT_EQ(RLELine::SkipRows(first, last, 0), first);
    EXPECT_EQ(RLELine::SkipRows(first, last, 2), first + 3);
    EXPECT_EQ(RLELine::SkipRows(first, last, 3), last);
    // Asking for more rows than the range holds gives null, whereas skipping exactly all three
    // gives the end of the range.
    EXPECT_EQ(RLELine::SkipRows(first, last, 4), nullptr);
    int count = 0;
    EXPECT_EQ(RLELine::CountRows(first, last, count), last);
    EXPECT_EQ(count, 3);
    // This range stops before the first terminator, so it has no complete row: the count is set to
    // 0, replacing the earlier 3, and the result is the start of the unfinished row.
    EXPECT_EQ(RLELine::CountRows(first, first + 1, count), first);
    EXPECT_EQ(count, 0);
    std::vector<RLELine::CRun> copy(rows.size());
    EXPECT_EQ(RLELine::CopyRows(first, copy.data(), 3), copy.data() + rows.size());
    EXPECT_EQ(ReadRows(copy.data(), 3), ReadRows(first, 3));
}

TEST(RLELine, StatisticsInsideAColumnRange) {
    const std::vector<RLELine::CRun> rows = RowsOf({{{0, 4}, {6, 9}}, {{2, 3}}});
    int runs = 0;
    int length = 0;
    // Runs are clipped to columns 3 to 8: {0, 4} gives 1 column and {6, 9} gives 2. {2, 3} ends
    // where the range begins and does not count.
    EXPECT_EQ(RLELine::Statistics(rows.data(), 3, 8, runs, length, 2), rows.data() + rows.size());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(length, 3);
    // The outputs are set anew by the call, not added to, so an empty range brings both back to 0.
    RLELine::Statistics(rows.data(), 3, 3, runs, length, 2);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(RLELine::LengthBetween(rows.data(), 2, 0, 10), 8);
    EXPECT_EQ(RLELine::LengthBetween(rows.data(), 0, 0, 10), 0);
}

TEST(RLELine, RowStatisticsSmoothSingleRowPeaksAndDips) {
    struct Case {
        std::vector<Row> rows;
        std::vector<int> counts;
    };
    // The raw run counts are 1, 5, 1, then 3, 1, 3, then 1, 3. With three rows the expected values
    // match the median of a row and its two neighbours, taking 0 beyond the ends: 3, 1, 3 gives 1,
    // 3, 1. The two-row case keeps its raw counts.
    const Case cases[] = {
            {{{{0, 1}}, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}}, {{0, 1}}}, {1, 1, 1}},
            {{{{0, 1}, {2, 3}, {4, 5}}, {{0, 1}}, {{0, 1}, {2, 3}, {4, 5}}}, {1, 3, 1}},
            {{{{0, 1}}, {{0, 1}, {2, 3}, {4, 5}}}, {1, 3}},
    };
    for (const Case& c : cases) {
        const std::vector<RLELine::CRun> words = RowsOf(c.rows);
        std::vector<RLELine::CRowStatistics> records(c.rows.size());
        RLELine::RowStatistics(words.data(), records.data(), 10, static_cast<int>(c.rows.size()));
        std::vector<int> counts;
        for (const RLELine::CRowStatistics& record : records) {
            counts.push_back(record.runCount);
        }
        EXPECT_EQ(counts, c.counts);
    }
    const std::vector<RLELine::CRun> words = RowsOf({{{2, 4}, {6, 7}}, {}});
    RLELine::CRowStatistics records[2];
    RLELine::RowStatistics(words.data(), records, 10, 2);
    // The right margin is measured from the width, 10 - 7 = 3, and the length is the sum of the
    // runs, 2 + 1. A row without runs has both margins equal to the width.
    EXPECT_EQ(records[0].leftMargin, 2);
    EXPECT_EQ(records[0].rightMargin, 3);
    EXPECT_EQ(records[0].length, 3);
    EXPECT_EQ(records[1].leftMargin, 10);
    EXPECT_EQ(records[1].rightMargin, 10);
    EXPECT_EQ(records[1].runCount, 0);
}

TEST(RLELine, ColumnRunsCountVerticalRuns) {
    // Columns: 0 black in rows 0 and 2 (two runs), 1 black in rows 0-2, 2 never black.
    const std::vector<RLELine::CRun> rows = RowsOf({{{0, 2}}, {{1, 2}}, {{0, 2}}});
    // The nonzero start values show that the function sets the counters of its three columns
    // itself, so callers need not clear them.
    int counters[4] = {9, 9, 9, 9};
    RLELine::CountColumnRuns(rows.data(), counters, 3, 3);
    EXPECT_EQ(counters[0], 2);
    EXPECT_EQ(counters[1], 1);
    EXPECT_EQ(counters[2], 0);
}

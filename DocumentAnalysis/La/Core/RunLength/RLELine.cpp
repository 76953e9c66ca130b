#include "Core/RunLength/RLELine.h"

#include <algorithm>

namespace RLELine {

namespace {

const CRun emptyRow[1] = {Terminator};

CRun MakeRun(int start, int end) { return CRun{static_cast<std::int16_t>(start), static_cast<std::int16_t>(end)}; }

// Collects output runs of one row, joining a run to the previous one when it starts
// at or before the previous end (touching runs join). The pending run is written only
// when the next one cannot join it, so a filter may write into the row it reads.
class CRowWriter {
public:
    explicit CRowWriter(CRun* destination) : position(destination) {}

    // Adds a run that starts at or after the previous run's start; it joins the
    // previous run when it starts at most reach columns after its end.
    void Add(int start, int end, int reach = 0) {
        if (hasPending && start - reach <= pendingEnd) {
            pendingEnd = std::max(pendingEnd, end);
            return;
        }
        Flush();
        pendingStart = start;
        pendingEnd = end;
        hasPending = true;
    }
    // Writes the pending run and the terminator; returns the position after it.
    CRun* EndRow() {
        Flush();
        *position++ = Terminator;
        return position;
    }

private:
    CRun* position;
    bool hasPending = false;
    int pendingStart = 0;
    int pendingEnd = 0;

    void Flush() {
        if (hasPending) {
            *position++ = MakeRun(pendingStart, pendingEnd);
            hasPending = false;
        }
    }
};

// The position after the terminator of the row that starts at row.
const CRun* NextRow(const CRun* row) {
    while (!row->IsTerminator()) {
        row++;
    }
    return row + 1;
}

// Calls visit(start, end) for every interval of columns where rows a and b differ,
// from the left: the boundaries of both rows merged in order and paired.
template <class TVisit>
void ForEachDifference(const CRun* a, const CRun* b, TVisit visit) {
    // Boundary k of a row is the start (k even) or the end (k odd) of run k / 2.
    int ka = 0;
    int kb = 0;
    auto boundaryOf = [](const CRun* row, int k) { return k % 2 == 0 ? row[k / 2].start : row[k / 2].End(); };
    auto isAtEnd = [](const CRun* row, int k) { return row[k / 2].IsTerminator(); };
    bool haveStart = false;
    int start = 0;
    while (!isAtEnd(a, ka) || !isAtEnd(b, kb)) {
        int boundary;
        if (isAtEnd(b, kb) || (!isAtEnd(a, ka) && boundaryOf(a, ka) <= boundaryOf(b, kb))) {
            boundary = boundaryOf(a, ka++);
        } else {
            boundary = boundaryOf(b, kb++);
        }
        if (!haveStart) {
            start = boundary;
            haveStart = true;
        } else {
            if (start < boundary) {
                visit(start, boundary);
            }
            haveStart = false;
        }
    }
}

} // namespace

const CRun* SkipRows(const CRun* first, const CRun* last, int count) {
    const CRun* position = first;
    for (int row = 0; row < count; row++) {
        while (position < last && !position->IsTerminator()) {
            position++;
        }
        if (position >= last) {
            return nullptr;
        }
        position++;
    }
    return position;
}

const CRun* CountRows(const CRun* first, const CRun* last, int& count) {
    count = 0;
    const CRun* afterLast = first;
    for (const CRun* position = first; position < last; position++) {
        if (position->IsTerminator()) {
            count++;
            afterLast = position + 1;
        }
    }
    return afterLast;
}

CRun* CopyRows(const CRun* source, CRun* destination, int count) {
    for (int row = 0; row < count; row++) {
        while (!source->IsTerminator()) {
            *destination++ = *source++;
        }
        *destination++ = *source++;
    }
    return destination;
}

CRun* ShiftRows(const CRun* source, CRun* destination, int dx, int count) {
    for (int row = 0; row < count; row++) {
        for (; !source->IsTerminator(); source++) {
            *destination++ = MakeRun(source->start + dx, source->end + dx);
        }
        source++;
        *destination++ = Terminator;
    }
    return destination;
}

CRun* Crop(const CRun* source, int x0, int x1, CRun* destination, int dx, int count) {
    for (int row = 0; row < count; row++) {
        for (; !source->IsTerminator(); source++) {
            const CRun run = *source;
            if (x0 >= x1 || run.End() <= x0 || run.start >= x1) {
                continue;
            }
            *destination++ = MakeRun(std::max<int>(run.start, x0) + dx, std::min(run.End(), x1) + dx);
        }
        source++;
        *destination++ = Terminator;
    }
    return destination;
}

CRun* Invert(const CRun* source, CRun* destination, int width, int count) {
    for (int row = 0; row < count; row++) {
        int gapStart = 0;
        for (; !source->IsTerminator(); source++) {
            if (source->start > gapStart) {
                *destination++ = MakeRun(gapStart, source->start);
            }
            gapStart = source->End();
        }
        source++;
        if (gapStart < width) {
            *destination++ = MakeRun(gapStart, width);
        }
        *destination++ = Terminator;
    }
    return destination;
}

CRun* And(const CRun* a, const CRun* b, CRun* destination) {
    while (!a->IsTerminator() && !b->IsTerminator()) {
        if (a->End() <= b->start) {
            a++;
        } else if (b->End() <= a->start) {
            b++;
        } else {
            *destination++ = MakeRun(std::max(a->start, b->start), std::min(a->End(), b->End()));
            if (a->End() < b->End()) {
                a++;
            } else {
                b++;
            }
        }
    }
    *destination++ = Terminator;
    return destination;
}

CRun* Or(const CRun* a, const CRun* b, CRun* destination) {
    CRowWriter writer(destination);
    while (!a->IsTerminator() || !b->IsTerminator()) {
        // The terminator's start is above every coordinate, so the real run comes first.
        const CRun*& earlier = (a->start <= b->start) ? a : b;
        writer.Add(earlier->start, earlier->End());
        earlier++;
    }
    return writer.EndRow();
}

CRun* Halve(const CRun* source, CRun* destination, int count) {
    for (int row = 0; row < count; row++) {
        CRowWriter writer(destination);
        for (; !source->IsTerminator(); source++) {
            writer.Add(source->start >> 1, (source->End() + 1) >> 1);
        }
        source++;
        destination = writer.EndRow();
    }
    return destination;
}

CRun* CloseGaps(const CRun* source, CRun* destination, int maxGap, int count) {
    for (int row = 0; row < count; row++) {
        CRowWriter writer(destination);
        for (; !source->IsTerminator(); source++) {
            writer.Add(source->start, source->End(), maxGap);
        }
        source++;
        destination = writer.EndRow();
    }
    return destination;
}

CRun* ExtendRight(const CRun* source, CRun* destination, int d, int count) {
    for (int row = 0; row < count; row++) {
        CRowWriter writer(destination);
        for (; !source->IsTerminator(); source++) {
            writer.Add(source->start, source->End() + d);
        }
        source++;
        destination = writer.EndRow();
    }
    return destination;
}

CRun* ShrinkRight(const CRun* source, CRun* destination, int d, int count) {
    for (int row = 0; row < count; row++) {
        for (; !source->IsTerminator(); source++) {
            const int end = source->End() - d;
            if (end > source->start) {
                *destination++ = MakeRun(source->start, end);
            }
        }
        source++;
        *destination++ = Terminator;
    }
    return destination;
}

CRun* RemoveShortRuns(const CRun* source, CRun* destination, int maxLength, int count) {
    for (int row = 0; row < count; row++) {
        for (; !source->IsTerminator(); source++) {
            if (source->End() - source->start > maxLength) {
                *destination++ = *source;
            }
        }
        source++;
        *destination++ = Terminator;
    }
    return destination;
}

const CRun* Statistics(const CRun* rows, int x0, int x1, int& runCount, int& length, int count) {
    runCount = 0;
    length = 0;
    for (int row = 0; row < count; row++) {
        for (; !rows->IsTerminator(); rows++) {
            const int start = std::max<int>(rows->start, x0);
            const int end = std::min(rows->End(), x1);
            if (start < end) {
                runCount++;
                length += end - start;
            }
        }
        rows++;
    }
    return rows;
}

int LengthBetween(const CRun* rows, int count, int x0, int x1) {
    int runCount = 0;
    int length = 0;
    Statistics(rows, x0, x1, runCount, length, count);
    return length;
}

const CRun* RowStatistics(const CRun* rows, CRowStatistics* records, int width, int count) {
    for (int row = 0; row < count; row++) {
        CRowStatistics record = {width, width, 0, 0};
        if (!rows->IsTerminator()) {
            record.leftMargin = rows->start;
        }
        for (; !rows->IsTerminator(); rows++) {
            record.runCount++;
            record.length += rows->End() - rows->start;
            record.rightMargin = width - rows->End();
        }
        rows++;
        records[row] = record;
    }
    if (count > 2) {
        // Flattens single-row peaks and dips of the run counts, reading the counts as
        // they were before smoothing.
        int previous = 0;
        for (int row = 0; row < count; row++) {
            const int current = records[row].runCount;
            const int next = row + 1 < count ? records[row + 1].runCount : 0;
            if (current > previous && current > next) {
                records[row].runCount = std::max(previous, next);
            } else if (current < previous && current < next) {
                records[row].runCount = std::min(previous, next);
            }
            previous = current;
        }
    }
    return rows;
}

namespace {

// Walks the pairs of consecutive rows of an image, with an empty row before the first
// and after the last, and calls visit(start, end, pair) for every interval of columns
// where the two rows of pair number pair (0..height) differ. rowAt(i) gives row i, asked in order.
template <class TRowAt, class TVisit>
void ForEachVerticalChange(TRowAt rowAt, int height, TVisit visit) {
    const CRun* previous = emptyRow;
    for (int pair = 0; pair <= height; pair++) {
        const CRun* row = pair < height ? rowAt(pair) : emptyRow;
        ForEachDifference(previous, row, [&visit, pair](int start, int end) { visit(start, end, pair); });
        previous = row;
    }
}

template <class TRowAt>
void CountColumnRunsOf(TRowAt rowAt, int* counters, int width, int height) {
    std::fill(counters, counters + width + 1, 0);
    ForEachVerticalChange(rowAt, height, [counters](int start, int end, int) {
        counters[start]++;
        counters[end]--;
    });
    int sum = 0;
    for (int x = 0; x <= width; x++) {
        sum += counters[x];
        counters[x] = sum / 2;
    }
}

template <class TRowAt>
void TransposeRunsOf(TRowAt rowAt, std::int16_t** columnPositions, int height) {
    ForEachVerticalChange(rowAt, height, [columnPositions](int start, int end, int pair) {
        const std::int16_t value = static_cast<std::int16_t>(pair);
        for (int x = start; x < end; x++) {
            *columnPositions[x]++ = value;
        }
    });
}

// Row i of rows that follow each other directly, read in order.
class CConsecutiveRows {
public:
    explicit CConsecutiveRows(const CRun* rows) : next(rows) {}
    const CRun* operator()(int) {
        const CRun* row = next;
        next = NextRow(row);
        return row;
    }

private:
    const CRun* next;
};

} // namespace

void CountColumnRuns(const CRun* rows, int* counters, int width, int height) {
    CountColumnRunsOf(CConsecutiveRows(rows), counters, width, height);
}

void CountColumnRuns(const CRun* const* rowStarts, int* counters, int width, int height) {
    CountColumnRunsOf([rowStarts](int row) { return rowStarts[row]; }, counters, width, height);
}

void TransposeRuns(const CRun* rows, std::int16_t** columnPositions, int /* width */, int height) {
    TransposeRunsOf(CConsecutiveRows(rows), columnPositions, height);
}

void TransposeRuns(const CRun* const* rowStarts, std::int16_t** columnPositions, int height) {
    TransposeRunsOf([rowStarts](int row) { return rowStarts[row]; }, columnPositions, height);
}

} // namespace RLELine

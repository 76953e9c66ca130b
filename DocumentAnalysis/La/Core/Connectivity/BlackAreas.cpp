/*
 * Feeds the clipped rows of a rectangle into a connected-area set and passes the areas that can
 * grow no further to a processor in batches, so that memory holds the open areas plus a short
 * backlog. The drivers first bring the set to the rectangle's top row, then alternate adding rows
 * and flushing; the last row flushes everything left. Processors that count small areas or build
 * size histograms gather their totals over all batches, so their results are complete only after
 * the driver returns.
 */
#include "Core/Connectivity/BlackAreas.h"

#include <algorithm>

namespace {

constexpr int flushPeriod = 32;

} // namespace

bool CConnected4Checker::IsConnected(const RLELine::CRun& previous, const RLELine::CRun& current) const {
    // Ends are exclusive: runs 2..5 and 5..8 touch only diagonally, and 5 < 5 fails, so they stay
    // apart.
    return previous.start < current.End() && current.start < previous.End();
}

bool CConnectedSinglePixelChecker::IsConnected(const RLELine::CRun& previous, const RLELine::CRun& current) const {
    return previous.End() - previous.start >= 2 && current.End() - current.start >= 2 &&
           previous.start < current.End() && current.start < previous.End();
}

void CSmallConnectedObjectCounter::Process(CBlackAreaList& areas) {
    for (const CExtractionBlackArea* area = areas.First(); area != nullptr; area = area->Next()) {
        if (IsSmall(*area)) {
            smallPixels += area->pixelCount;
        }
    }
    // The list is empty afterwards, so an override that needs the areas must read them before
    // calling this.
    areas.DeleteAll();
}

CSmallConnectedObjectPropertiesCalculator::CSmallConnectedObjectPropertiesCalculator(int maxArea, int maxExtent,
                                                                                     bool singlePixelAllowed,
                                                                                     bool legacy)
    : CSmallConnectedObjectCounter(maxArea, maxExtent, singlePixelAllowed), areaHisto(0, 4 * maxArea),
      extentHisto(0, 4 * maxExtent), legacy(legacy) {}

void CSmallConnectedObjectPropertiesCalculator::Process(CBlackAreaList& areas) {
    for (const CExtractionBlackArea* area = areas.First(); area != nullptr; area = area->Next()) {
        const int extent = area->rect.IsEmpty() ? 0 : area->rect.MaxSide();
        areaHisto.Bin(std::min(area->pixelCount, areaHisto.Last()))++;
        extentHisto.Bin(std::min(extent, extentHisto.Last()))++;
    }
    CSmallConnectedObjectCounter::Process(areas);
}

int CSmallConnectedObjectPropertiesCalculator::ModeEnd(const CHisto& h) const {
    const int first = h.First();
    const int last = h.Last();
    int p = first;
    for (int i = first; i <= last; i++) {
        // The strict comparison keeps the lowest bin when several share the peak height.
        if (h.Value(i) > h.Value(p)) {
            p = i;
        }
    }
    const int a = h.Value(p);
    // The mode's tail ends at the first bin below 1% of the peak: a peak of 250 gives 2. A peak
    // under 100 gives 0, which no count falls below, so the search runs past the last bin unless
    // legacy raises the threshold to 1.
    int t = a / 100;
    if (legacy) {
        t = std::max(t, 1);
    }
    int d = p;
    while (d <= last && h.Value(d) >= t) {
        d++;
    }
    const auto firstRise = [&](int from) {
        int i = from;
        while (i < d && h.Value(i + 1) - h.Value(i) <= 0) {
            i++;
        }
        return i;
    };
    const auto firstFall = [&](int from) {
        int i = from;
        while (i < d && h.Value(i + 1) - h.Value(i) >= 0) {
            i++;
        }
        return i;
    };
    int r = firstRise(p);
    while (r < d) {
        const int v = h.Value(r);
        const int fall = firstFall(r);
        // A valley ends the mode if it is at most a fifth of the peak and the climb after it is
        // longer than two bins or reaches five times the valley. With peak 100, valley 10 and next
        // top 50 it stops; with next top 40 one bin later it is taken as noise and the search
        // moves to the next valley.
        if (a >= 5 * v && (fall - r > 2 || h.Value(fall) >= 5 * v)) {
            break;
        }
        r = firstRise(firstFall(r));
    }
    return r;
}

CClippedRowReader::CClippedRowReader(const CRLEImageBody& image, const CRectangularArea& rect)
    : image(image), rect(rect), fullWidth(rect.left <= 0 && rect.right >= image.Width()) {
    if (!fullWidth) {
        // Separate runs need a gap between them, so a width of 5 holds at most 3 runs; the 5
        // entries reserved also fit the terminator.
        scratch.resize((rect.Width() + 3) / 2 + 1);
    }
}

// The returned row may be the scratch buffer, which the next call overwrites.
const RLELine::CRun* CClippedRowReader::Row(int y) {
    const RLELine::CRun* row = image.RowStart(y);
    if (fullWidth) {
        return row;
    }
    RLELine::CRun* out = scratch.data();
    for (; !row->IsTerminator() && row->start < rect.right; row++) {
        // For columns 10..20 a run 5..12 becomes 10..12, while 2..6 gives 10..6 and is dropped.
        const int s = std::max<int>(row->start, rect.left);
        const int e = std::min<int>(row->End(), rect.right);
        if (s < e) {
            *out++ = RLELine::CRun{static_cast<std::int16_t>(s), static_cast<std::int16_t>(e)};
        }
    }
    *out = RLELine::Terminator;
    return scratch.data();
}

void FlushFinishedAreas(CBlackAreaSet& set, CBlackAreaList& output, CConnectedObjectsProcessor& processor, int y,
                        int bottom) {
    CBlackAreaList open;
    if (y < bottom - 1) {
        // Open areas are set aside so the processor cannot see or delete them while later rows may
        // still extend them.
        set.TakeAreas(open);
    }
    processor.Process(output);
    // Frees what a processor left in the list; the open areas go back only after this, or they
    // would be deleted too.
    output.DeleteAll();
    output.AddListLast(open);
}

namespace {

void AddImageRow(CBlackAreaSet& set, const RLELine::CRun* row) {
    set.AddRow(row);
    if (set.HasExternalBuffer() && set.HasAbsorbedAreas()) {
        set.ResolveAll();
    }
}

void SkipRowsAbove(CBlackAreaSet& set, int top) {
    const RLELine::CRun empty[1] = {RLELine::Terminator};
    while (set.RowIndex() < top) {
        AddImageRow(set, empty);
    }
}

} // namespace

int CollectComponentsInRect(CBlackAreaSet& set, CBlackAreaList& output, const CRLEImageBody& image,
                            const CRectangularArea& rect, CConnectedObjectsProcessor& processor) {
    SkipRowsAbove(set, rect.top);
    CClippedRowReader rows(image, rect);
    for (int y = rect.top; y < rect.bottom; y++) {
        AddImageRow(set, rows.Row(y));
        // The test uses the image row, not the offset in the rectangle: from top 40 the first
        // flush comes at row 64.
        if (y % flushPeriod == 0 || y == rect.bottom - 1) {
            FlushFinishedAreas(set, output, processor, y, rect.bottom);
        }
    }
    return set.AreaCount();
}

int Collect4ConnectedComponentsInRect(const CRLEImageBody& image, CConnectedObjectsProcessor& processor,
                                      const CRectangularArea& rect) {
    // The join keeps a pointer to the checker, so the checker must outlive the set.
    const CConnected4Checker checker;
    CBlackAreaList output;
    CBlackAreaSet set(output, image.Width(), nullptr, 0, CBlackAreaJoin(checker));
    return CollectComponentsInRect(set, output, image, rect, processor);
}

int CollectComponentsInBands(CBlackAreaSet& set, CBlackAreaList& output, const CRLEImageBody& image,
                             const CRectangularArea& rect, CConnectedObjectsProcessor& processor, int bandHeight,
                             int cell) {
    SkipRowsAbove(set, rect.top);
    CClippedRowReader rows(image, rect);
    const int h = std::max(bandHeight, 1);
    for (int i = rect.top; i < rect.bottom;) {
        // With h = 10 and a start at row 5 the band ends at 20, the next at 30; a start at 10 also
        // ends at 20.
        const int end = std::min<int>((i + h + h - 1) / h * h, rect.bottom);
        for (int y = i; y < end; y++) {
            AddImageRow(set, rows.Row(y));
            // Flushing at the band's end lets the processor receive its finished areas before
            // FinishBand; areas still open there arrive with a later band.
            if (y % flushPeriod == 0 || y == end - 1) {
                FlushFinishedAreas(set, output, processor, y, rect.bottom);
            }
        }
        if (end - cell > 0) {
            processor.FinishBand(end - cell);
        } else if (end == rect.bottom) {
            processor.FinishBand(end);
        }
        i = end;
    }
    return set.AreaCount();
}

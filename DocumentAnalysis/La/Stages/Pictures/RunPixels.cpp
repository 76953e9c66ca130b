/*
 * Walks run-length rows one at a time, so the cost follows the number of runs rather than the
 * page's pixels. Both counts clip to the body first, since rows exist only from 0 to the height.
 * The region count goes through the row intersection, which reuses one run buffer, while the other
 * two functions build a new body or region top to bottom.
 */
#include "Stages/Pictures/RunPixels.h"

#include <algorithm>
#include <vector>

#include "Core/Regions/RegionBuilder.h"

long long CountRunPixelsInRect(const CRLEImageBody& image, const CRectangularArea& rect) {
    // Clipping example: on a body 8 wide, a rectangle from -5 to 10 is counted from 0 to 8.
    const int left = std::max<int>(rect.left, 0);
    const int right = std::min<int>(rect.right, image.Width());
    const int top = std::max<int>(rect.top, 0);
    const int bottom = std::min<int>(rect.bottom, image.Height());
    if (left >= right || top >= bottom) {
        return 0;
    }
    long long total = 0;
    for (int y = top; y < bottom; y++) {
        total += RLELine::LengthBetween(image.RowStart(y), 1, left, right);
    }
    return total;
}

void RegionRowRuns(const CRLEImageBody& image, Rgn::CRegion& region, int y, OxObj::CArray<RLELine::CRun>& runs) {
    runs.SetSize(0);
    if (y < 0 || y >= image.Height()) {
        runs.Add(RLELine::Terminator);
        return;
    }
    region.SelectRow(y);
    // And writes straight into the buffer, so it gets room for both rows' runs beforehand and is
    // cut to the real end afterwards.
    runs.SetSize(image.RowLength(y) + region.SelectedRowSize() + 1);
    const RLELine::CRun* end = RLELine::And(image.RowStart(y), region.SelectedRow(), runs.Ptr());
    runs.SetSize(static_cast<int>(end - runs.Ptr()));
}

long long CountRunPixelsInRegion(const CRLEImageBody& image, const Rgn::CRegion& region) {
    if (region.IsEmpty()) {
        return 0;
    }
    // Selecting a row changes the region, so a copy is walked and the caller's stays untouched.
    Rgn::CRegion rows = region;
    const OxObj::CRect bounds = rows.GetBoundingRect();
    OxObj::CArray<RLELine::CRun> runs;
    long long total = 0;
    for (int y = std::max(bounds.top, 0); y < std::min(bounds.bottom, image.Height()); y++) {
        RegionRowRuns(image, rows, y, runs);
        for (const RLELine::CRun* run = runs.Ptr(); !run->IsTerminator(); run++) {
            // Ends are exclusive: a run from 3 to 7 adds 4.
            total += run->End() - run->start;
        }
    }
    return total;
}

OxObj::CPtr<CRLEImageBody> CloseRowGaps(const CRLEImageBody& image, int maxGap) {
    OxObj::CPtr<CRLEImageBody> closed(new CRLEImageBody(image.Width(), image.Height()));
    for (int y = 0; y < image.Height(); y++) {
        // Closing gaps only merges runs, so the source row's length is room enough.
        RLELine::CRun* room = closed->AllocRow(image.RowLength(y));
        closed->CommitRow(RLELine::CloseGaps(image.RowStart(y), room, maxGap, 1));
    }
    return closed;
}

Rgn::CRegion RegionOfBody(const CRLEImageBody& image) {
    Rgn::CRegionBuilder builder;
    builder.AddEmptyBand(INT_MIN);
    for (int y = 0; y < image.Height(); y++) {
        const RLELine::CRun* row = image.RowStart(y);
        Rgn::CRun* room = builder.BeginBand(y, image.RowLength(y));
        int written = 0;
        for (; !row->IsTerminator(); row++) {
            room[written++] = Rgn::CRun{row->start, row->End()};
        }
        room[written++] = Rgn::RunTerminator;
        builder.EndBand(written);
    }
    // A band names only its first row, so this empty one ends the last row's band at the height.
    builder.AddEmptyBand(std::max(image.Height(), 0));
    Rgn::CRegion region;
    builder.Finish(region);
    return region;
}

/*
 * Works out where an area can be cut horizontally without crossing a registered interval. Callers
 * first register intervals, separators and inverted zones in any order, and FindSections, which
 * changes none of them, then reads all three sets. The gaps between merged intervals go through a
 * margin test, with the margin set picked by whether a separator lies inside, and the survivors
 * are trimmed at inverted zones. The area only filters separators and zones; intervals are taken
 * as given.
 */
#include "Core/Extraction/SectionFinder.h"

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"

CSectionFinder::CSectionFinder(const CRectangularArea& area, int value) : area(area), value(value) {}

void CSectionFinder::AddInterval(int start, int end, int plainTopMargin, int plainBottomMargin, int separatorTopMargin,
                                 int separatorBottomMargin) {
    OX_ASSERT(start < end);
    OX_ASSERT(plainTopMargin >= 0 && plainBottomMargin >= 0);
    OX_ASSERT(separatorTopMargin >= 0 && separatorBottomMargin >= 0);
    // Positions are narrowed to 16 bits here, so both ends must fit that range.
    intervals.Add(CInterval{static_cast<std::int16_t>(start), static_cast<std::int16_t>(end), plainTopMargin,
                            plainBottomMargin, separatorTopMargin, separatorBottomMargin});
}

void CSectionFinder::AddObject(const CImageObject* object) {
    OX_ASSERT(object != nullptr);
    if (!object->IsVertical() && area.IntersectsWithTolerance(object->Rect(), 0, 0)) {
        // Only the pointer is kept: the object must outlive later FindSections calls.
        separators.Add(object);
    }
}

void CSectionFinder::AddInvertedZone(const CImageObject* zone) {
    OX_ASSERT(zone != nullptr);
    OX_ASSERT(zone->Kind() == IOK_InvertedZone);
    if (area.Intersects(zone->Rect())) {
        invertedZones.Add(zone);
    }
}

// Sweeps the sorted intervals, merging those that overlap or touch: [10, 20), [15, 40) and [60,
// 80) yield the single space [40, 60). Nothing is reported above the first interval or below the
// last.
void CSectionFinder::CollectSpaces(OxObj::CArray<CSectionBand>& spaces) const {
    OxObj::CArray<CSectionBand> extents;
    for (int i = 0; i < intervals.Size(); i++) {
        extents.Add(CSectionBand{intervals[i].start, intervals[i].end});
    }
    OxObj::QuickSort(extents.Ptr(), extents.Size(), [](const CSectionBand& a, const CSectionBand& b) {
        return a.start < b.start || (a.start == b.start && a.end < b.end);
    });
    if (extents.IsEmpty()) {
        return;
    }
    int groupEnd = extents[0].end;
    for (int i = 1; i < extents.Size(); i++) {
        if (extents[i].start <= groupEnd) {
            // Keeps the larger end, since an interval nested in the group must not shorten it.
            groupEnd = groupEnd > extents[i].end ? groupEnd : extents[i].end;
            continue;
        }
        spaces.Add(CSectionBand{static_cast<std::int16_t>(groupEnd), extents[i].start});
        groupEnd = extents[i].end;
    }
}

bool CSectionFinder::RunsIntoMargin(const CSectionBand& space, bool withSeparatorMargins) const {
    for (int i = 0; i < intervals.Size(); i++) {
        const CInterval& interval = intervals[i];
        const int topMargin = withSeparatorMargins ? interval.separatorTopMargin : interval.plainTopMargin;
        const int bottomMargin = withSeparatorMargins ? interval.separatorBottomMargin : interval.plainBottomMargin;
        // With an interval ending at 40 and a bottom margin of 15, the space [40, 50) is rejected,
        // while one ending at 55 passes.
        if (interval.end <= space.end && space.end < interval.end + bottomMargin) {
            return true;
        }
        if (interval.start - topMargin <= space.start && space.start < interval.start) {
            return true;
        }
    }
    return false;
}

void CSectionFinder::ClipByInvertedZones(CSectionBand& band) const {
    for (int i = 0; i < invertedZones.Size(); i++) {
        const CRectangularArea& zone = invertedZones[i]->Rect();
        // A zone of 50 to 70 trims [40, 60) to [40, 50); one of 30 to 45 trims it to [45, 60).
        if (band.start <= zone.top && zone.top < band.end) {
            band.end = zone.top;
        } else if (band.start <= zone.bottom && zone.bottom < band.end) {
            band.start = zone.bottom;
        }
    }
}

void CSectionFinder::FindSections(OxObj::CArray<CSectionBand>& splitIntervals) const {
    splitIntervals.Empty();
    OxObj::CArray<CSectionBand> spaces;
    CollectSpaces(spaces);
    // Spaces that hold a separator are judged with the separator margins.
    OxObj::CArray<CSectionBand> separatorSpaces;
    // Runs backwards so that DeleteAt shifts only spaces already examined.
    for (int i = spaces.Size() - 1; i >= 0; i--) {
        for (int j = 0; j < separators.Size(); j++) {
            const CRectangularArea& separator = separators[j]->Rect();
            if (separator.top >= spaces[i].start && separator.bottom <= spaces[i].end) {
                separatorSpaces.Add(spaces[i]);
                spaces.DeleteAt(i);
                break;
            }
        }
    }
    for (int pass = 0; pass < 2; pass++) {
        const bool withSeparatorMargins = pass == 1;
        const OxObj::CArray<CSectionBand>& candidates = withSeparatorMargins ? separatorSpaces : spaces;
        for (int i = 0; i < candidates.Size(); i++) {
            if (RunsIntoMargin(candidates[i], withSeparatorMargins)) {
                continue;
            }
            // Margins were judged on the whole space; only this copy is trimmed.
            CSectionBand band = candidates[i];
            ClipByInvertedZones(band);
            splitIntervals.Add(band);
        }
    }
}

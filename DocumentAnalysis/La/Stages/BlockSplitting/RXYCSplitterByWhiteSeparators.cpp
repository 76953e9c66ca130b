/*
 * Splits a block into columns at vertical white separators. Split first chooses the points and,
 * when at least one survives, hands them to SplitBySplitPoints, which checks their direction and
 * cuts. The choice narrows in steps: quality and position of the separator, then IsWeak, then a
 * preference for points that cross no object. The block and the page's objects are held as plain
 * pointers and must outlive the splitter.
 */
#include "Stages/BlockSplitting/RXYCSplitterByWhiteSeparators.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/RXYCSplitterByBlackSeparators.h"
#include "Stages/BlockSplitting/RXYCTools.h"
#include "Core/Objects/QualifiedImageObject.h"

namespace {

const char* const sourceName = "RXYCSplitterByWhiteSeparators";
// The lowest quality, inclusive, that makes a white separator a candidate.
const int confidence = 768;

using CPointArray = OxObj::CArray<OxObj::CPtr<CSplitPoint>>;

} // namespace

bool RectMeetsListObject(const CImageObjectList& list, const CRectangularArea& rect) {
    for (const CImageObject* object = list.First(); object != nullptr; object = object->Next()) {
        if (object->Rect().Intersects(rect)) {
            return true;
        }
    }
    return false;
}

bool SeparatorsOrZonesMeetRect(const CRectangularArea& rect, CExtractedImageObjects& objects) {
    return RectMeetsListObject(objects.BlackSeparators(), rect) ||
           RectMeetsListObject(objects.DottedSeparators(), rect) || RectMeetsListObject(objects.InvertedZones(), rect);
}

bool CRXYCSplitterByWhiteSeparators::Split(CRXYCSplitResult& result) {
    CPointArray points;
    if (!ChooseSplitPoints(points)) {
        return false;
    }
    return SplitBySplitPoints(points, result, false);
}

bool CRXYCSplitterByWhiteSeparators::SplitBySplitPoints(CPointArray& points, CRXYCSplitResult& result,
                                                        bool horizontal) {
    if (points.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 302);
        return false;
    }
    for (const OxObj::CPtr<CSplitPoint>& point : points) {
        if (point->IsHorizontal != horizontal) {
            OX_INTERNAL_ERROR_AT(sourceName, 304);
            return false;
        }
    }
    return CutIntoResult(*block, horizontal, points, OxObj::CArray<CRectangularArea>(), result);
}

// A point is weak when its band leaves too much of the height open, or when text, a separator or
// an inverted zone lies in its column.
bool CRXYCSplitterByWhiteSeparators::IsWeak(const CSplitPoint& point) const {
    const int h = std::max(0, block->MedianObjectHeight());
    const int g = std::max(0, block->GapAcrossLines());
    const int shortfall = (h + g) * 5;
    const CRectangularArea& bounds = point.BoundingRect;
    const int free = block->GetObjectsFreeHeightAtColumn(point.Position);
    int covered = 0;
    int whole = free;
    if (free > 0) {
        covered = block->GetObjectsFreeHeightInRect(bounds);
    } else {
        covered = block->Rect().GetVerticalOverlap(bounds, 0);
        whole = block->Height();
    }
    // Both limits must hold. With h = 20 and g = 10 the shortfall is 150: for a whole of 1000 the
    // band must cover 850, for a whole of 400 the three quarters decide and it must cover 300.
    if (covered * 4 < whole * 3 || covered + shortfall < whole) {
        return true;
    }
    if (!(bounds.top < block->bottom && block->top < bounds.bottom)) {
        OX_INTERNAL_ERROR_AT(sourceName, 204);
        return true;
    }
    // The column runs over the full block height, so text above or below the separator itself also
    // makes the point weak.
    const CRectangularArea column(bounds.left, block->top, bounds.right, block->bottom);
    return RectOverlapsTextObject(column, *block, 0, 0) || SeparatorsOrZonesMeetRect(column, *objects);
}

bool CRXYCSplitterByWhiteSeparators::ChooseSplitPoints(CPointArray& out) {
    const int h = std::max(0, block->MedianObjectHeight());
    const int g = std::max(0, block->GapAcrossLines());
    const int margin = DivideRounded(h + g, 4);
    CPointArray points;
    for (const CImageObject* separator = objects->WhiteSeparators().First(); separator != nullptr;
         separator = separator->Next()) {
        // The kind is tested before the downcast below, which relies on it.
        if (separator->Kind() != IOK_WhiteSeparator) {
            OX_INTERNAL_ERROR_AT(sourceName, 232);
            continue;
        }
        // The step cuts columns: a horizontal gap would make a point that the cut
        // rejects as an internal error, so only vertical gaps are candidates.
        const CQuality quality = static_cast<const CQualifiedImageObject*>(separator)->Quality();
        // The margin is inclusive: with a block from 100 to 900 and a margin of 8, the separator
        // must lie within 108 to 892.
        const bool usable = separator->IsVertical() && quality >= confidence && block->top < separator->bottom &&
                            separator->top < block->bottom && separator->left >= block->left + margin &&
                            separator->right <= block->right - margin;
        if (!usable) {
            continue;
        }
        OxObj::CPtr<CSplitPoint> point(new CSplitPoint(false, CSplitInterval{separator->Rect(), WhiteSeparatorBit}));
        point->Quality = quality;
        points.Add(point);
    }
    // Walking backwards keeps the indexes still to be visited valid after a deletion.
    for (int i = points.Size() - 1; i >= 0; i--) {
        if (IsWeak(*points[i])) {
            points.DeleteAt(i);
        }
    }
    // IsWeak looks at text-like objects only, while the next step drops points that touch any
    // horizontal object. That is a preference: if it would drop every point, the saved set is
    // used.
    const CPointArray all(points);
    CPointArray removed;
    RemoveSplitPointsCrossingObjects(*block, points, removed);
    if (points.IsEmpty()) {
        points = all;
    }
    if (points.IsEmpty()) {
        return false;
    }
    points.MoveTo(out);
    return true;
}

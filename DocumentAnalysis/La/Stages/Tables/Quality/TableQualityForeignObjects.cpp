// The foreign-objects measure of the table finder: text-like objects and outside
// regions that cross the table's border, border-cell text that runs out beyond the
// cells' ruling (the crossing quality), and non-text objects inside the table or
// reaching into it that are not its own drawing, with inverted zones that cut its
// cells (the non-text quality). Most of the work tells the table's own drawing
// (rulings, shading, a frame in the corner cell) from foreign objects; the tests run
// in a fixed order and the first that decides ends the examination of an object.

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Tables/Quality/TableQualityCalculator.h"
#include "Stages/Tables/TableTextLines.h"

namespace {

const char* const sourceName = "TableQualityCalculator";

// Gives null for an object of another class. The callers then report that their shape test does
// not apply, except for the pixel count, which starts from 0.
const CSimpleImageObject* AsSimple(const CImageObject& object) {
    return dynamic_cast<const CSimpleImageObject*>(&object);
}

// An object that is not a word gets the minimum, so in a test that wants both qualities below a
// limit its class quality alone decides.
CQuality ClassMatchOf(const CImageObject& object) {
    const auto* word = AsWordObject(&object);
    return word != nullptr ? word->GetBit15Quality() : CQuality(CQuality::Minimum);
}

bool IsSimpleKind(const CImageObject& object) {
    return object.Kind() == IOK_Simple || object.Kind() == IOK_NonRectangularSimple;
}

// Rectangles that only touch do not overlap. A rectangle with a left edge beyond its right edge
// overlaps nothing, which the callers rely on after narrowing a small one.
bool OverlapsWithArea(const CRectangularArea& a, const CRectangularArea& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

// The sides are not clamped: a rectangle less than 2t wide or high comes out inverted, and
// OverlapsWithArea then answers false for it.
CRectangularArea Narrowed(const CRectangularArea& r, int t) {
    return CRectangularArea(r.left + t, r.top + t, r.right - t, r.bottom - t);
}

// The table's border lines, then its inner lines, of one direction.
template <class TVisit>
bool AnyLine(const CTableStructure& s, bool horizontal, TVisit visit) {
    const CSplitLine* first = horizontal ? s.GetTopBorder() : s.GetLeftBorder();
    const CSplitLine* last = horizontal ? s.GetBottomBorder() : s.GetRightBorder();
    // The walk ends at the first line for which visit returns true, so a visitor that counts lines
    // must return false each time. A missing border is passed over.
    if (first != nullptr && visit(*first)) {
        return true;
    }
    for (const CSplitLine* line : horizontal ? s.GetHorzSplitLines() : s.GetVertSplitLines()) {
        if (visit(*line)) {
            return true;
        }
    }
    return last != nullptr && visit(*last);
}

// What the gradient separators of one direction give an object: the overlap of those
// along its near side (left of a vertical one, top of a horizontal one) and its far
// side, and whether one lies inside it along that direction.
struct CGradientSides {
    // The sums add overlaps separator by separator, so the pieces of a broken line together can
    // cover a side. They are 64-bit to match the side lengths they are compared with.
    long long nearSum = 0;
    long long farSum = 0;
    bool inner = false;
};

// Adds separator g, running vertically or horizontally, to the sides of the object.
void AddGradientSide(const CImageObject& object, const CImageObject& g, bool vertical, CGradientSides& sides) {
    // "Along" runs the separator's length, "across" its thickness.
    const int objectStart = vertical ? object.top : object.left;
    const int objectEnd = vertical ? object.bottom : object.right;
    const int gStart = vertical ? g.top : g.left;
    const int gEnd = vertical ? g.bottom : g.right;
    // A separator that does not share a positive length with the object along its own direction
    // says nothing about its sides.
    if (!(objectStart < gEnd && gStart < objectEnd)) {
        return;
    }
    const int objectNear = vertical ? object.left : object.top;
    const int objectFar = vertical ? object.right : object.bottom;
    const int gNear = vertical ? g.left : g.top;
    const int gFar = vertical ? g.right : g.bottom;
    // The allowed distance grows with the separator: one 3 pixels thick gives e = 6, so with its
    // far edge at 103 it still bounds an object that starts at 107 (distance 4), but not one at
    // 109.
    const int e = 2 * (vertical ? g.Width() : g.Height());
    // The branches exclude each other, near side first, so one separator supports one side at
    // most, or else counts as inner. To be inner it must span the object's whole length and keep
    // its thickness within the object.
    if (std::abs(objectNear - gFar) < e) {
        sides.nearSum += vertical ? g.GetVerticalOverlap(object, 0) : g.GetHorizontalOverlap(object, 0);
    } else if (std::abs(objectFar - gNear) < e) {
        sides.farSum += vertical ? g.GetVerticalOverlap(object, 0) : g.GetHorizontalOverlap(object, 0);
    } else if (objectStart >= gStart && objectEnd <= gEnd && gNear >= objectNear && gFar <= objectFar) {
        sides.inner = true;
    }
}

} // namespace

void CTableQualityCalculator::CalculateForeignObjectsQuality(const OxObj::CArray<Rgn::CRegion>& regions,
                                                             CExtractedImageObjects& objects, CQuality& crossingQuality,
                                                             CQuality& nonTextQuality) const {
    // Both results start at the neutral value because RateForeignObjects multiplies into them.
    // With the mode flag set it leaves the crossing quality untouched, so that stays at the
    // maximum.
    crossingQuality = CQuality::Maximum;
    nonTextQuality = CQuality::Maximum;
    RateForeignObjects(regions, objects, crossingQuality, nonTextQuality);
    // Inverted zones lower only the non-text quality, even when they cross the border.
    nonTextQuality = QualityProduct(nonTextQuality, RateInvertedZones(objects));
}

void CTableQualityCalculator::RateForeignObjects(const OxObj::CArray<Rgn::CRegion>& regions,
                                                 CExtractedImageObjects& objects, CQuality& crossingQuality,
                                                 CQuality& nonTextQuality) const {
    const bool fullyRuled = IsFullyRuled();
    const CQuality reliable = RateReliableCellCount();
    // The limits for text running out of the table. The added 1 keeps the upper bound above 0 for
    // a very small text height. A text height of 40 gives hx = 6, and hy = 11 in a fully ruled
    // table or 6 in another.
    const int hx = th / 8 + 1;
    const int hy = fullyRuled ? th / 4 + 1 : th / 8 + 1;
    CQuality overflow = CQuality::Maximum;
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        bool onSide[4];
        for (int side = 0; side < 4; side++) {
            onSide[side] = cells.IsOnTableSide(cell, side);
        }
        // Text can leave the table only through a cell on its border, so inner cells are skipped.
        if (!onSide[0] && !onSide[1] && !onSide[2] && !onSide[3]) {
            continue;
        }
        const CRectangularArea box = GetCellTextLinesBox(*cell);
        // An empty box means the cell holds no text line. Text within the cell's own rectangle
        // costs nothing, and the ruling is looked up only for text that leaves it.
        if (box.IsEmpty() || cell->ContainsWithTolerance(box, 0, 0)) {
            continue;
        }
        const CRectangularArea ruling = GetCellRulingRect(*cell);
        CQuality q = CQuality::Maximum;
        // Only sides on the table's border are rated. Text that runs over an inner side into the
        // next cell does not count here.
        if (onSide[CS_Left]) {
            q = QualityProduct(q, FallingQualityOver(ruling.left - box.left, 0, hx));
        }
        if (onSide[CS_Right]) {
            q = QualityProduct(q, FallingQualityOver(box.right - ruling.right, 0, hx));
        }
        if (onSide[CS_Top]) {
            q = QualityProduct(q, FallingQualityOver(ruling.top - box.top, 0, hy));
        }
        if (onSide[CS_Bottom]) {
            q = QualityProduct(q, FallingQualityOver(box.bottom - ruling.bottom, 0, hy));
        }
        // The reliable cell count softens the penalty: with q = 0 and reliable = 512 the cell
        // contributes 512, with q = 512 it contributes 512 + 512 - 256 = 768, and with reliable at
        // the maximum nothing is lost. The product runs over the border cells, so several
        // overflows add up.
        overflow = QualityProduct(overflow, QualityOr(q, reliable));
    }

    const CSplitLineArray& horizontal = structure.GetHorzSplitLines();
    const CSplitLineArray& vertical = structure.GetVertSplitLines();
    // The grid counts as ruled only if it has inner lines in both directions, but it is enough
    // that those of one direction are mostly ruled.
    const bool ruledGrid =
            horizontal.Size() > 0 && vertical.Size() > 0 && (AreMostlyRuled(vertical) || AreMostlyRuled(horizontal));
    CForeignCounts counts;
    // Both lists feed the same counters, so the limits below apply to black and white objects
    // together.
    CountForeignObjects(regions, objects, objects.Objects(), ruledGrid, counts);
    CountForeignObjects(regions, objects, objects.WhiteObjects(), ruledGrid, counts);

    const long long tableArea = static_cast<long long>(Height()) * Width();
    // In this mode neither the crossing counts nor the text overflow computed above affect the
    // result.
    if (!modeFlag) {
        // A fully ruled table tolerates less: its quality reaches 0 at 6 crossing objects or 1/16
        // of the table's area, against 8 objects or 1/3 of the area otherwise.
        const int k = fullyRuled ? 6 : 8;
        const int m = fullyRuled ? 16 : 3;
        const CQuality c1 = FallingQualityOver(counts.crossingCount, 0, k);
        // A table without area would divide by zero, so its share is taken as 0.
        const double share = tableArea > 0 ? static_cast<double>(counts.crossingArea) / tableArea : 0.0;
        const CQuality c2 = FallingQualityOver(share, OxObj::rational(0), OxObj::rational(1, m));
        crossingQuality = QualityProduct(crossingQuality, QualityProduct(QualityProduct(c1, overflow), c2));
    }
    const int n = cellCount;
    // The number of tolerated objects grows with the table, with a minimum for small ones. 128
    // cells give the range 2 to 32 when fully ruled and 2 to 16 otherwise; 20 cells give 1 to 16
    // and 1 to 12.
    const int countLow = std::max(n / 64, 1);
    const int countHigh = fullyRuled ? std::max(n / 4, 16) : std::max(n / 8, 12);
    // The side of a tolerated square, set in points so that the area limits do not depend on the
    // resolution. A ruled grid gets the larger one.
    const long long f = PointsToPixels(ruledGrid ? 32 : 24, objects.ExtractionResolution());
    // A quarter of the table caps both bounds. With f = 100 a table of 1000000 pixels gets 10000
    // to 120000, while one of 20000 pixels gets 5000 to 5001, in effect a step. The added 1 keeps
    // the bounds apart when the cap sets both.
    const long long areaLow = std::min(tableArea / 4, f * f);
    const long long areaHigh = std::min(tableArea / 4 + 1, 12 * f * f);
    const CQuality d1 = FallingQualityOver(counts.nonTextCount, countLow, countHigh);
    // Areas compared in 64 bits: a page-sized table outgrows 32-bit products.
    CQuality d2 = CQuality::Maximum;
    if (areaLow > areaHigh) {
        OX_INTERNAL_ERROR();
    } else if (counts.nonTextArea >= areaHigh) {
        d2 = CQuality::Minimum;
    } else if (counts.nonTextArea > areaLow) {
        // The bounds differ here, because with equal bounds an area above the low one has already
        // met the high one. For bounds 10000 and 120000 an area of 65000 gives 55000 / 110000,
        // that is 512.
        d2 = CQuality::FromRatio(static_cast<double>(areaHigh - counts.nonTextArea),
                                 static_cast<double>(areaHigh - areaLow));
    }
    nonTextQuality = QualityProduct(nonTextQuality, QualityProduct(d1, d2));
}

void CTableQualityCalculator::CountForeignObjects(const OxObj::CArray<Rgn::CRegion>& regions,
                                                  CExtractedImageObjects& objects, const CImageObjectList& list,
                                                  bool ruledGrid, CForeignCounts& counts) const {
    // Two rectangles are in use: t decides whether an object lies inside the table, and ruled,
    // which ends at the inner edges of the drawn borders, decides what it meets there, so the
    // border's own ink does not count.
    const CRectangularArea& t = structure;
    const CRectangularArea ruled = ClipToBorderRulings(structure);
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // Pieces thinner than th / 6 are left out whatever their length, which drops specks and
        // thin lines before the costlier tests.
        if (!IsSimpleKind(*object) || object->MinSide() < th / 6) {
            continue;
        }
        const long long area = static_cast<long long>(object->Width()) * object->Height();
        const bool containsTable = object->left <= t.left && object->right >= t.right && object->top <= t.top &&
                                   object->bottom >= t.bottom;
        // A large object that contains the whole table is a background or outer frame and not
        // foreign to it. With a text height of 30 its box must exceed 230400 pixels, for example
        // 480 x 480.
        if ((containsTable && area > 256LL * th * th) || IsInFilledBand(*object)) {
            continue;
        }
        const bool inside = object->left >= t.left && object->right <= t.right && object->top >= t.top &&
                            object->bottom <= t.bottom;
        if (inside) {
            // An inner object must be thicker, over th / 3, and fail as text before it is
            // suspected.
            if (!object->Intersects(ruled) || object->MinSide() <= th / 3 || !IsNonTextObject(*object)) {
                continue;
            }
            if (IsGridDrawing(*object) || IsTopLeftCellFrame(*object) ||
                IsFramedByGradientSeparators(objects, *object) || LiesWithinOneCell(ruledGrid, *object)) {
                continue;
            }
            // An object that overlaps text of the same list, or a small one, adds its area but not
            // to the count, so many small marks do not use up the count limit.
            if (!OverlapsTextObject(list, ruled, *object) && !IsSmallObject(*object)) {
                counts.nonTextCount++;
            }
            // An inner object adds its full area; one that reaches in from outside adds only the
            // part within the rulings.
            counts.nonTextArea += object->GetArea();
            continue;
        }
        if (!OverlapsWithArea(*object, ruled)) {
            continue;
        }
        // Text-like means a flat shape as well as a good class: with a text height of 30 an object
        // of 100 x 40 passes and one of 70 x 40 does not. This is tested before the non-text
        // checks, so no object enters both kinds of counts.
        const bool textLike =
                GetClassQuality(*object) >= 512 && object->Height() < 2 * th && object->Width() > 2 * object->Height();
        if (textLike) {
            counts.crossingCount++;
            counts.crossingArea += object->GetIntersectionArea(ruled);
            continue;
        }
        // Whatever crosses the border and is not text-like is judged here without a further class
        // test. Only such objects may be excused as a part joined to rulings, since those continue
        // outside the object.
        if (!object->Intersects(ruled) || IsJoinedToRulings(*object, objects.BlackSeparators()) ||
            IsGridDrawing(*object) || IsTopLeftCellFrame(*object) || IsFramedByGradientSeparators(objects, *object)) {
            continue;
        }
        if (!IsSmallObject(*object)) {
            counts.nonTextCount++;
        }
        counts.nonTextArea += object->GetIntersectionArea(ruled);
    }
    CountForeignRegions(regions, ruled, counts);
}

void CTableQualityCalculator::CountForeignRegions(const OxObj::CArray<Rgn::CRegion>& regions,
                                                  const CRectangularArea& ruled, CForeignCounts& counts) const {
    const CRectangularArea& t = structure;
    // Regions are shrunk by this margin, so a neighbour that reaches into the table by no more
    // than th / 8 is not foreign. With a text height of 32 that is 4 pixels.
    const int margin = th / 8;
    for (const Rgn::CRegion& region : regions) {
        const CRectangularArea bounds = CRectangularArea::FromRect(region.GetBoundingRect());
        const CRectangularArea narrowed = Narrowed(bounds, margin);
        // A region that fits in the table once narrowed belongs to its contents and is not an
        // outside region.
        if (narrowed.left >= t.left && narrowed.right <= t.right && narrowed.top >= t.top &&
            narrowed.bottom <= t.bottom) {
            continue;
        }
        // The bounding rectangle is tried first, so the region is copied and shrunk only where it
        // can meet the table at all.
        if (!OverlapsWithArea(narrowed, ruled)) {
            continue;
        }
        // Inflate changes the region, and the caller's array must stay as it is, so the work is
        // done on a copy. A region that is not a rectangle may still miss the table although its
        // bounds meet it.
        Rgn::CRegion shrunk = region;
        shrunk.Inflate(-margin, -margin);
        if (shrunk.IntersectsRect(ruled.ToRect())) {
            counts.crossingCount++;
            counts.crossingArea += shrunk.IntersectionAreaWithRect(ruled.ToRect());
        }
    }
}

CQuality CTableQualityCalculator::RateInvertedZones(CExtractedImageObjects& objects) const {
    const CRectangularArea& t = structure;
    // A zone may stick out by one and a half text heights on each side and still count as inside:
    // 45 pixels for a text height of 30. It crosses the border only if it still overlaps the table
    // after being narrowed by the same amount.
    const int d = 3 * th / 2;
    OxObj::CArray<const CImageObject*> zones;
    int inside = 0;
    int crossing = 0;
    const CImageObjectList& list = objects.InvertedZones();
    for (const CImageObject* z = list.First(); z != nullptr; z = CImageObjectList::Next(z)) {
        if (z->left + d >= t.left && z->right - d <= t.right && z->top + d >= t.top && z->bottom - d <= t.bottom) {
            inside++;
            zones.Add(z);
        } else if (OverlapsWithArea(Narrowed(*z, d), t)) {
            crossing++;
            zones.Add(z);
        }
    }
    if (inside + crossing != zones.Size()) {
        OX_INTERNAL_ERROR_AT(sourceName, 3619);
    }
    // Four crossing zones halve the quality and eight bring it to 0.
    const CQuality crossingQuality = FallingQualityOver(crossing, 0, 8);
    // The least factor one cell can give for one zone, so a single cut cell costs little. Up to
    // 256 cells it is 960; with 1024 cells it is 1024 - 16 = 1008, so that a big table is not
    // ruined by the many cells a zone edge passes.
    const int floor = std::max(CQuality::Maximum - CQuality::FromRatio(16, std::max(cellCount, 32)), 960);
    CQuality p = CQuality::Maximum;
    const CTableCellsStructure& cells = Cells();
    for (const CImageObject* zone : zones) {
        for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
            // A cell the zone does not meet keeps the maximum, and then the product below is
            // unchanged.
            CQuality cut = CQuality::Maximum;
            if (OverlapsWithArea(*zone, *cell)) {
                const int ch = cell->Height();
                const int cw = cell->Width();
                const int u = cell->GetVerticalOverlap(*zone, 0);
                // Measures how far the zone is from covering the cell's height wholly or not at
                // all; both are fine, and half is worst. For a cell 60 high and a text height of
                // 30 the range is 15 to 30: an overlap of 55 gives v = 5 and no loss, an overlap
                // of 30 gives v = 30 and quality 0.
                const int v = std::min(ch - u, u);
                const CQuality qv = FallingQualityOver(v, std::min(ch / 3, th / 2), std::min(ch / 2, 3 * th / 2));
                const int l = cell->GetHorizontalOverlap(*zone, 0);
                // The same for the width, with its own range. A cell 240 wide with a text height
                // of 30 has the range 30 to 60, so an overlap of 45 gives half quality.
                const int m = std::min(cw - l, l);
                const CQuality qh = FallingQualityOver(m, std::min(cw / 8, th), std::min(cw / 4, 2 * th));
                cut = QualityProduct(qh, qv);
            }
            p = QualityProduct(p, QualityOr(cut, floor));
        }
    }
    return QualityProduct(p, crossingQuality);
}

// Moves each side inward to the inner edge of the border's ruling. Since the sides change only
// through max and min, the result never grows beyond rect.
CRectangularArea CTableQualityCalculator::ClipToBorderRulings(const CRectangularArea& rect) const {
    CRectangularArea r = rect;
    const auto band = [](const CSplitLine* line) -> const CRectangularArea* {
        // A border that is absent, has an empty corridor or is not explicit gives no band, and
        // that side of the rectangle stays where it was.
        if (line == nullptr || line->Point->Corridor.IsEmpty() || !IsExplicit(*line->Point)) {
            return nullptr;
        }
        return &line->Point->Corridor;
    };
    if (const CRectangularArea* b = band(structure.GetLeftBorder())) {
        r.left = std::max(r.left, b->right);
    }
    if (const CRectangularArea* b = band(structure.GetTopBorder())) {
        r.top = std::max(r.top, b->bottom);
    }
    if (const CRectangularArea* b = band(structure.GetRightBorder())) {
        r.right = std::min(r.right, b->left);
    }
    if (const CRectangularArea* b = band(structure.GetBottomBorder())) {
        r.bottom = std::min(r.bottom, b->top);
    }
    return r;
}

bool CTableQualityCalculator::IsCellTextLine(const CImageObject& line) const {
    const auto* l = dynamic_cast<const CLineImageObject*>(&line);
    // A line with a single word is judged by that word alone: it needs a class quality of at least
    // 512, a bit 15 quality below 512 and less than two text heights. Other lines take the common
    // test.
    if (l != nullptr && l->Words.Size() == 1 && l->Words[0] != nullptr) {
        const CImageObject& word = *l->Words[0];
        return ClassMatchOf(word) < 512 && GetClassQuality(word) >= 512 && word.Height() < 2 * th;
    }
    return IsTextLine(line);
}

// Stays empty when no object of the cell passes as a text line; RateForeignObjects then skips the
// cell.
CRectangularArea CTableQualityCalculator::GetCellTextLinesBox(const CTableCell& cell) const {
    CRectangularArea box;
    for (const CImageObject* object : cell.Objects) {
        if (IsCellTextLine(*object)) {
            box.Union(box, object->Rect());
        }
    }
    return box;
}

bool CTableQualityCalculator::IsNonTextObject(const CImageObject& object) const {
    // Tall objects need stronger evidence to pass as text. With both qualities at 500, an object
    // of one and a half text heights is not called non-text, but one of three text heights is.
    const int limit = object.Height() < 2 * th ? 256 : 768;
    return GetClassQuality(object) < limit && ClassMatchOf(object) < limit;
}

// Both limits are strict: with a text height of 30 an object of 29 x 14 is small and one of 29 x
// 15 is not.
bool CTableQualityCalculator::IsSmallObject(const CImageObject& object) const {
    return object.MaxSide() < th && object.MinSide() < th / 2;
}

bool CTableQualityCalculator::IsGridDrawing(const CImageObject& object) const {
    return LiesAlongSplitLine(th / 16, object) || IsThinStroke(object) || IsGradientBandPiece(object);
}

bool CTableQualityCalculator::IsThinStroke(const CImageObject& object) const {
    const CSimpleImageObject* simple = AsSimple(object);
    if (simple == nullptr) {
        return false;
    }
    const CComponentStatistics& s = simple->Statistics();
    // This is width plus height, half of the real perimeter. An object of 200 x 100 therefore may
    // have at most 600 black pixels and 375 runs, which fits a line or an open outline but not a
    // filled shape or dense writing.
    const long long perimeter = object.Width() + object.Height();
    if (s.blackPixels > 2 * perimeter || 4LL * (s.horizontalRuns + s.verticalRuns) > 5 * perimeter) {
        return false;
    }
    int holdingRows = 0;
    int holdingColumns = 0;
    // The visitors return false so that the walk covers all the lines, borders included, and the
    // count is complete.
    AnyLine(structure, true, [&](const CSplitLine& line) {
        const CRectangularArea& u = line.Point->BoundingRect;
        holdingRows += (u.top <= object.top && object.bottom <= u.bottom) ? 1 : 0;
        return false;
    });
    AnyLine(structure, false, [&](const CSplitLine& line) {
        const CRectangularArea& u = line.Point->BoundingRect;
        holdingColumns += (u.left <= object.left && object.right <= u.right) ? 1 : 0;
        return false;
    });
    // The stroke may lie within the bounds of at most one line in each direction; lying within
    // none is accepted too.
    return holdingRows <= 1 && holdingColumns <= 1;
}

bool CTableQualityCalculator::IsGradientBandPiece(const CImageObject& object) const {
    const CSimpleImageObject* simple = AsSimple(object);
    if (simple == nullptr || !TouchesGradientLine(object)) {
        return false;
    }
    const CComponentStatistics& s = simple->Statistics();
    const long long w = object.Width();
    const long long h = object.Height();
    // A solid piece needs no look at its runs: of the 2000 pixels of a 100 x 20 box at least 1875
    // must be black.
    if (16LL * s.blackPixels >= 15 * w * h) {
        return true;
    }
    // Otherwise the piece must be simply shaped, with on average no more than one and a half runs
    // to a row or column. A box of 100 x 20 may have 30 horizontal and 150 vertical runs, but no
    // more than 150 together.
    return s.fourthCount == 0 && 2LL * s.horizontalRuns <= 3 * h && 2LL * s.verticalRuns <= 3 * w &&
           4LL * (s.horizontalRuns + s.verticalRuns) <= 5 * (w + h);
}

bool CTableQualityCalculator::TouchesGradientLine(const CImageObject& object) const {
    const int a = th / 8;
    // The bounds are inclusive: with a text height of 32 an edge exactly 4 pixels from the line's
    // position still touches it.
    const auto near = [a](int p, int edge) { return edge >= p - a && edge <= p + a; };
    const bool rows = AnyLine(structure, true, [&](const CSplitLine& line) {
        return (line.Point->Flags & SPK_Gradient) != 0 &&
               (near(line.Position(), object.top) || near(line.Position(), object.bottom));
    });
    return rows || AnyLine(structure, false, [&](const CSplitLine& line) {
               return (line.Point->Flags & SPK_Gradient) != 0 &&
                      (near(line.Position(), object.left) || near(line.Position(), object.right));
           });
}

const CTableCell* CTableQualityCalculator::GetTopLeftCell() const {
    // Of cells with equal tops the first stays, and an empty array gives null, which the caller
    // must check.
    const auto topmost = [](const OxObj::CArray<CTableCell*>& cells) {
        const CTableCell* best = nullptr;
        for (const CTableCell* cell : cells) {
            if (best == nullptr || cell->top < best->top) {
                best = cell;
            }
        }
        return best;
    };
    // The cells right of the left border form the first column. Without that border the cells left
    // of the leftmost inner line do, and with no vertical line at all every cell is a candidate.
    if (structure.GetLeftBorder() != nullptr) {
        return topmost(structure.GetLeftBorder()->CellsAfter);
    }
    const CSplitLineArray& vertical = structure.GetVertSplitLines();
    if (vertical.Size() == 0) {
        const CTableCellsStructure& cells = Cells();
        const CTableCell* best = nullptr;
        for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
            if (best == nullptr || cell->top < best->top) {
                best = cell;
            }
        }
        return best;
    }
    const CSplitLine* first = vertical[0];
    // The leftmost line is searched for by position, so the result does not depend on the order of
    // the array.
    for (const CSplitLine* line : vertical) {
        if (line->Position() < first->Position()) {
            first = line;
        }
    }
    return topmost(first->CellsBefore);
}

bool CTableQualityCalculator::IsTopLeftCellFrame(const CImageObject& object) const {
    const CSimpleImageObject* simple = AsSimple(object);
    if (simple == nullptr) {
        return false;
    }
    const CComponentStatistics& s = simple->Statistics();
    const long long w = object.Width();
    const long long h = object.Height();
    // A frame leaves most of its box empty and crosses a row or column about twice, once for each
    // side. A box of 200 x 80 may have at most 2000 black pixels, 160 horizontal and 400 vertical
    // runs.
    if (s.blackPixels > (w * h) / 8 || s.horizontalRuns > 2 * h || s.verticalRuns > 2 * w) {
        return false;
    }
    const CTableCell* corner = GetTopLeftCell();
    // The object may stick out of the corner cell by a text height, and without such a cell the
    // answer is false.
    return corner != nullptr && corner->ContainsWithTolerance(object, th, th);
}

long long CTableQualityCalculator::GetFilledPixelCount(CExtractedImageObjects& objects,
                                                       const CImageObject& object) const {
    const CSimpleImageObject* simple = AsSimple(object);
    long long count = simple != nullptr ? simple->Statistics().blackPixels : 0;
    // Other kinds, and objects with this flag bit, are rated by their own black pixels alone.
    if (object.Kind() != IOK_NonRectangularSimple || (object.Flags() & 0x1) != 0) {
        return count;
    }
    Rgn::CRegion region;
    object.GetRegion(region);
    const CImageObjectList& first = objects.WhiteObjects();
    for (const CImageObject* other = first.First(); other != nullptr; other = CImageObjectList::Next(other)) {
        const CSimpleImageObject* piece = AsSimple(*other);
        // Adds only pieces with a text-like class that lie wholly within the object's region, not
        // just its box, so that text standing in a shaded area does not make the area look poorly
        // filled.
        if (piece == nullptr || other->Kind() != IOK_Simple || !object.ContainsWithTolerance(*other, 0, 0) ||
            GetClassQuality(*other) < 512 || !region.ContainsRect(other->ToRect())) {
            continue;
        }
        count += piece->Statistics().blackPixels;
    }
    return count;
}

bool CTableQualityCalculator::IsFramedByGradientSeparators(CExtractedImageObjects& objects,
                                                           const CImageObject& object) const {
    const CSimpleImageObject* simple = AsSimple(object);
    if (simple == nullptr) {
        return false;
    }
    const CComponentStatistics& s = simple->Statistics();
    const long long w = object.Width();
    const long long h = object.Height();
    // All three signs are needed to reject the object as too broken up; one or two of them do not
    // settle it.
    if (s.fourthCount < 64 && s.horizontalRuns > 6 * h && s.verticalRuns > 6 * w) {
        return false;
    }
    // An area with more black pixels than half the table is too big to pass as the shading of some
    // cells.
    if (s.blackPixels > static_cast<long long>(Height()) * Width() / 2) {
        return false;
    }
    // At least two thirds of the box must be filled, counting the text within: 2400 of the 3600
    // pixels of a 120 x 30 box.
    if (GetFilledPixelCount(objects, object) * 3 < 2 * w * h) {
        return false;
    }
    CGradientSides vertical;
    CGradientSides horizontal;
    const CImageObjectList& gradients = objects.GradientSeparators();
    for (const CImageObject* g = gradients.First(); g != nullptr; g = CImageObjectList::Next(g)) {
        // The separators are summed by direction, so vertical ones can support only the left and
        // right sides and horizontal ones only the top and bottom.
        AddGradientSide(object, *g, g->IsVertical(), g->IsVertical() ? vertical : horizontal);
    }
    const long long leftSum = vertical.nearSum;
    const long long rightSum = vertical.farSum;
    const long long topSum = horizontal.nearSum;
    const long long bottomSum = horizontal.farSum;
    const bool innerVertical = vertical.inner;
    const bool innerHorizontal = horizontal.inner;
    // A side is bounded when gradient separators run along three quarters of it: 90 pixels for an
    // object 120 wide.
    const bool top = topSum >= 3 * w / 4;
    const bool bottom = bottomSum >= 3 * w / 4;
    const bool left = leftSum >= 3 * h / 4;
    const bool right = rightSum >= 3 * h / 4;
    // One bounded side is enough if a separator of the same direction also runs through the
    // object, as in shading that spans several rows or columns. Without that, any two sides must
    // be bounded.
    if (((top || bottom) && innerHorizontal) || ((left || right) && innerVertical)) {
        return true;
    }
    return int(top) + int(bottom) + int(left) + int(right) >= 2;
}

bool CTableQualityCalculator::IsJoinedToRulings(const CImageObject& object, const CImageObjectList& blackSeparators) {
    const CSimpleImageObject* simple = AsSimple(object);
    // A shape joined to rulings is an outline, so more than a quarter of its area in black rules
    // it out.
    if (simple == nullptr || simple->Statistics().blackPixels > object.GetArea() / 4) {
        return false;
    }
    // This gap is in pixels and does not grow with the text height.
    const int reach = 5;
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
    for (const CImageObject* s = blackSeparators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (s->IsVertical()) {
            if (object.left <= s->left && s->right <= object.right) {
                // The separator's middle must lie beyond the object's edge, so that it leads away
                // from the object. With the object's top at 100, a ruling from 40 to 97 has its
                // middle at 68 and a gap of 3, and joins. One that runs into the object gives a
                // negative gap and joins as well.
                const int middle = (s->top + s->bottom) / 2;
                top = top || (middle < object.top && object.top - s->bottom < reach);
                bottom = bottom || (middle > object.bottom && s->top - object.bottom < reach);
            }
        } else if (object.top <= s->top && s->bottom <= object.bottom) {
            const int middle = (s->left + s->right) / 2;
            left = left || (middle < object.left && object.left - s->right < reach);
            right = right || (middle > object.right && s->left - object.right < reach);
        }
        // Rulings must leave in both directions, as at a corner or crossing of the grid; a ruling
        // above and one below are not enough. The sides found add up over the separators.
        if ((left || right) && (top || bottom)) {
            return true;
        }
    }
    return false;
}

bool CTableQualityCalculator::LiesWithinOneCell(bool ruledGrid, const CImageObject& object) const {
    // Without a ruled grid no drawn border shows that the object belongs to a cell, so it is not
    // excused.
    if (!ruledGrid) {
        return false;
    }
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const int dx = std::max(th / 4, std::min(cell->Height(), object.Height()) / 8);
        const int dy = std::max(th / 4, std::min(cell->Width(), object.Width()) / 8);
        if (cell->ContainsWithTolerance(object, dx, dy)) {
            return true;
        }
    }
    return false;
}

bool CTableQualityCalculator::OverlapsTextObject(const CImageObjectList& list, const CRectangularArea& rect,
                                                 const CImageObject& object) const {
    for (const CImageObject* other = list.First(); other != nullptr; other = CImageObjectList::Next(other)) {
        // The text must lie wholly within rect and share a positive area with the object. The
        // object itself is left out, or a text-like one would count as overlapping itself.
        if (other != &object && GetClassQuality(*other) >= 512 && other->Height() < 2 * th &&
            rect.ContainsWithTolerance(*other, 0, 0) && OverlapsWithArea(*other, object)) {
            return true;
        }
    }
    return false;
}

/*
 * Builds structures for tables with a wide first column and a body of short words, set off from
 * longer words around it. Generate prepares up to two sets of row split points, one of them with
 * header and footer zones, and one set of column split points. BuildVariantStructure derives the
 * body rectangle from each pairing, searches it for further columns and drops the pairing unless
 * the words inside and outside differ enough. It stores the rectangle in the body member, which
 * SetHeaderCounts reads later, so one variant must be completed before the next begins.
 */
#include "Stages/Tables/Generators/DigitBodyTableStructureGenerator.h"

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Tables/TableGeneratorSplitPoints.h"
#include "Stages/Tables/TableSplitPointMerging.h"
#include "Stages/Tables/TableSplitPoints.h"
#include "Stages/Tables/TableTextLines.h"
#include "Stages/Tables/VertTableSplitPointExtractor.h"

namespace {

const int bodyWeakLevels[5] = {51, 716, 716, 716, 128};

// Sorting comes last because FindHeaderRows stops scanning at the first position past its limit
// and FindStubColumn takes the first inner point as the leftmost.
CSplitPointArray MergedAndSorted(const CSplitPointArray& points, int distance) {
    CSplitPointArray copy(points);
    MergeSplitPoints(distance, 0, copy);
    SortSplitPointsByPosition(copy);
    return copy;
}

// The borders (when there are any) around the inner split points.
CSplitPointArray Rebuilt(const CSplitPointPtr& first, const CSplitPointArray& inner, const CSplitPointPtr& last) {
    CSplitPointArray points;
    if (first) {
        points.Add(first);
    }
    for (const CSplitPointPtr& p : inner) {
        points.Add(p);
    }
    if (last) {
        points.Add(last);
    }
    return points;
}

// The line between its highest upper and lowest lower word reference, where known.
CRectangularArea ReferenceRect(const CImageObject& line) {
    CRectangularArea rect = line.Rect();
    const int upper = GetHighestWordReference(line);
    const int lower = GetLowestWordReference(line);
    if (upper != -1 && lower != -1 && upper < lower) {
        rect.top = static_cast<std::int16_t>(upper);
        rect.bottom = static_cast<std::int16_t>(lower);
    }
    return rect;
}

// Null for an object that is not a text line; CheckHeaderAndBodyWords then counts the object
// itself as one word, while CutsText finds no words in it to cut.
const OxObj::CArray<CImageObject*>* WordsOf(const CImageObject& line) {
    const auto* textLine = dynamic_cast<const CLineImageObject*>(&line);
    return textLine != nullptr ? &textLine->Words : nullptr;
}

// Area over height (width for turned words), to the nearest integer; -1 for none.
int MeanWordWidth(const OxObj::CArray<const CImageObject*>& words) {
    // Dividing the summed areas by the summed heights weights each width by the word's height: 40
    // by 20 and 100 by 20 give 2800 / 40 = 70. A mean that rounds to 0 also counts as none.
    std::int64_t area = 0;
    std::int64_t across = 0;
    for (const CImageObject* word : words) {
        area += word->Rect().Area();
        across += word->IsVertical() ? word->Width() : word->Height();
    }
    if (across == 0) {
        return -1;
    }
    const int mean = DivideRounded(area, static_cast<int>(across));
    return mean > 0 ? mean : -1;
}

// The split points with their position in [start, end), without the range's borders, plus one.
int CountBands(const CSplitPointArray& points, const CRectangularArea& range, bool rows, int h) {
    // A point at the far end falls outside the half-open range, and one at the near end is left
    // for the edge call to take out as a border. A body from 100 to 500 with points at 100, 200
    // and 300 then has two inner points and three bands.
    CSplitPointArray inside;
    for (const CSplitPointPtr& p : points) {
        const int start = rows ? range.top : range.left;
        const int end = rows ? range.bottom : range.right;
        if (p->Position >= start && p->Position < end) {
            inside.Add(p);
        }
    }
    CSplitPointPtr first;
    CSplitPointPtr last;
    if (rows) {
        TakeRowEdgeSplitPoints(range, h, inside, first, last);
    } else {
        TakeColumnEdgeSplitPoints(range, h, inside, first, last);
    }
    return inside.Size() + 1;
}

} // namespace

CDigitBodyTableStructureGenerator::CDigitBodyTableStructureGenerator(
        const CRectangularArea& table, CExtractedImageObjects& objects, const CTableBandArray& rowBands,
        const CTableBandArray& columnBands, const CImageObjectList& lines, const CImageObjectList& additional, int h)
    : CTableStructureGenerator(table, objects, rowBands, columnBands, lines, additional, h,
                               TableStructureKind::DigitBody) {}

void CDigitBodyTableStructureGenerator::Generate(const CSplitPointArray& horzIn, const CSplitPointArray& vertIn,
                                                 CTableStructureArray& out) {
    out.Empty();
    const CSplitPointArray horz = PrepareGeneratorHorzSplitPoints(table, horzIn, vertIn, h);
    OxObj::CPointerArray<SplitPointVariant> rows;
    {
        auto all = std::make_unique<SplitPointVariant>();
        all->splitPoints = MergedAndSorted(horz, h / 4);
        if (!all->splitPoints.IsEmpty()) {
            rows.Add(all.release());
        }
        // Starts from its own merged copy because FindHeaderRows rewrites the array it is given.
        auto headed = std::make_unique<SplitPointVariant>();
        headed->splitPoints = MergedAndSorted(horz, h / 4);
        if (FindHeaderRows(headed->splitPoints, headed->firstHeaderIndex, headed->lastHeaderIndex) &&
            !headed->splitPoints.IsEmpty()) {
            rows.Add(headed.release());
        }
    }
    if (rows.IsEmpty()) {
        return;
    }
    const CSplitPointArray vert = PrepareGeneratorVertSplitPoints(vertIn, h, bodyWeakLevels);
    auto stub = std::make_unique<SplitPointVariant>();
    stub->splitPoints = MergedAndSorted(vert, h / 4);
    if (!FindStubColumn(stub->splitPoints, stub->firstHeaderIndex)) {
        return;
    }
    for (const SplitPointVariant* rowVariant : rows) {
        CTableStructurePtr structure = BuildVariantStructure(*rowVariant, *stub);
        if (structure) {
            out.Add(structure);
        }
    }
}

// Looks for an explicit split point closing off a header in the upper quarter of the table and one
// opening a footer in the lower quarter. On success the array is rebuilt and the indices refer to
// the rebuilt order, with -1 for a missing zone. On failure the array is untouched and both
// indices are -1.
bool CDigitBodyTableStructureGenerator::FindHeaderRows(CSplitPointArray& points, int& firstIndex,
                                                       int& lastIndex) const {
    firstIndex = -1;
    lastIndex = -1;
    CSplitPointArray inner(points);
    CSplitPointPtr top;
    CSplitPointPtr bottom;
    TakeRowEdgeSplitPoints(table, h, inner, top, bottom);
    const int t = (3 * table.top + table.bottom) / 4;
    const int b = (table.top + 3 * table.bottom) / 4;
    int topIndex = -1;
    // The scan goes on after a match, so the lowest explicit point of the upper quarter wins; the
    // second loop likewise ends with the highest one of the lower quarter. For a table from 100 to
    // 500 the quarters end at 200 and start at 400.
    for (int i = 0; i < inner.Size() && inner[i]->Position <= t; i++) {
        if (IsExplicit(*inner[i])) {
            topIndex = i;
        }
    }
    int bottomIndex = -1;
    for (int i = inner.Size() - 1; i >= 0 && inner[i]->Position >= b; i--) {
        if (IsExplicit(*inner[i])) {
            bottomIndex = i;
        }
    }
    const int runFirst = topIndex != -1 ? topIndex + 1 : 0;
    const int runLast = bottomIndex != -1 ? bottomIndex - 1 : inner.Size() - 1;
    // The run between the two points must hold at least four split points, of which at most a
    // quarter may be explicit: a run of 8 allows 2, while 3 give 12 > 8 and fail.
    if (runLast - runFirst < 3) {
        return false;
    }
    int explicitCount = 0;
    for (int i = runFirst; i <= runLast; i++) {
        explicitCount += IsExplicit(*inner[i]) ? 1 : 0;
    }
    if (4 * explicitCount > runLast - runFirst + 1) {
        return false;
    }
    // The header and footer zones keep only their rules.
    bool removed = false;
    // The footer goes first: deletions behind bottomIndex move neither index, whereas each
    // deletion before topIndex moves both down by one.
    if (bottomIndex != -1) {
        for (int i = inner.Size() - 1; i > bottomIndex; i--) {
            if (!IsExplicit(*inner[i])) {
                inner.DeleteAt(i);
                removed = true;
            }
        }
    }
    if (topIndex != -1) {
        for (int i = topIndex - 1; i >= 0; i--) {
            if (!IsExplicit(*inner[i])) {
                inner.DeleteAt(i);
                removed = true;
                topIndex--;
                if (bottomIndex != -1) {
                    bottomIndex--;
                }
            }
        }
    }
    // Without an explicit point in either quarter the result would only repeat the plain variant.
    if (!removed && topIndex == -1 && bottomIndex == -1) {
        return false;
    }
    // A top border takes index 0 of the rebuilt array, so inner index 1 becomes 2.
    const int shift = top ? 1 : 0;
    points = Rebuilt(top, inner, bottom);
    firstIndex = topIndex != -1 ? topIndex + shift : -1;
    lastIndex = bottomIndex != -1 ? bottomIndex + shift : -1;
    return true;
}

// Accepts the first inner point as the edge of the stub column only if it lies at least 8h from
// the left border, or from the table's edge when there is no border. With h = 20 and a border at
// 100 it must be at 260 or beyond. The array is rewritten only on success.
bool CDigitBodyTableStructureGenerator::FindStubColumn(CSplitPointArray& points, int& firstIndex) const {
    firstIndex = -1;
    CSplitPointArray inner(points);
    CSplitPointPtr left;
    CSplitPointPtr right;
    TakeColumnEdgeSplitPoints(table, h, inner, left, right);
    if (inner.IsEmpty()) {
        return false;
    }
    const int start = left ? left->Position : table.left;
    if (inner[0]->Position < start + 8 * h) {
        return false;
    }
    points = Rebuilt(left, inner, right);
    firstIndex = left ? 1 : 0;
    return true;
}

// Returns null when the body is empty, the words do not fit the pattern or too few split points
// are left. The order matters: the body decides which lines are split into words, those lines feed
// the column search, and the word check counts the completed columns.
CTableStructurePtr CDigitBodyTableStructureGenerator::BuildVariantStructure(const SplitPointVariant& rows,
                                                                            const SplitPointVariant& columns) {
    body = CRectangularArea(
            columns.firstHeaderIndex >= 0 ? columns.splitPoints[columns.firstHeaderIndex]->Position : table.left,
            rows.firstHeaderIndex >= 0 ? rows.splitPoints[rows.firstHeaderIndex]->Position : table.top, table.right,
            rows.lastHeaderIndex >= 0 ? rows.splitPoints[rows.lastHeaderIndex]->Position : table.bottom);
    if (body.IsEmpty()) {
        return CTableStructurePtr();
    }
    // Inside the body every word stands alone as a line.
    CImageObjectList tableLines;
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (!line->Intersects(table)) {
            continue;
        }
        // A line that only touches the body is split as well, so its words can be sorted into
        // header or body one by one.
        const OxObj::CArray<CImageObject*>* words = WordsOf(*line);
        if (line->Intersects(body) && words != nullptr) {
            for (CImageObject* word : *words) {
                tableLines.AddLast(CLineImageObject::Create(word));
            }
        } else {
            tableLines.AddLast(line->Clone(false));
        }
    }
    // Copied because the columns added below depend on the row variant's body, while the stub
    // points serve every variant.
    CSplitPointArray vert(columns.splitPoints);
    AddBodyVertSplitPoints(body, tableLines, vert, columns.firstHeaderIndex);
    // Stages "CorrectedHorzSplitPoints" and "CorrectedVertSplitPoints".
    if (!CheckHeaderAndBodyWords(tableLines, body, rows.splitPoints, vert)) {
        return CTableStructurePtr();
    }
    CSplitPointArray horz(rows.splitPoints);
    CSplitPointPtr left;
    CSplitPointPtr top;
    CSplitPointPtr right;
    CSplitPointPtr bottom;
    TakeBorders(horz, vert, left, top, right, bottom);
    if (!HasEnoughSplitPoints(left, top, right, bottom, horz, vert)) {
        return CTableStructurePtr();
    }
    // Added after the checks, so the additional objects do not enter the word statistics.
    CloneObjectsOffSplitLines(additional, body, horz, vert, tableLines);
    return MakeStructureOf(left, top, right, bottom, horz, vert, tableLines);
}

bool CDigitBodyTableStructureGenerator::CheckHeaderAndBodyWords(const CImageObjectList& tableLines,
                                                                const CRectangularArea& bodyRect,
                                                                const CSplitPointArray& horz,
                                                                const CSplitPointArray& vert) const {
    OxObj::CArray<const CImageObject*> headerWords;
    OxObj::CArray<const CImageObject*> bodyWords;
    for (const CImageObject* line = tableLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (!IsPlausibleTableLine(*line, h)) {
            continue;
        }
        const CRectangularArea rect = ReferenceRect(*line);
        const std::int64_t area = rect.Area();
        const std::int64_t inside = CRectangularArea::IntersectionOf(rect, bodyRect).Area();
        OxObj::CArray<const CImageObject*>* target = nullptr;
        // A line of area 1000 counts as header with less than 250 of it inside the body and as
        // body with more than 750. Anything between, limits included, rejects the variant, since
        // the body's edge would run through text. Header here means all text outside the body, the
        // stub column too.
        if (4 * inside < area) {
            target = &headerWords;
        } else if (4 * inside > 3 * area) {
            target = &bodyWords;
        } else {
            return false;
        }
        const OxObj::CArray<CImageObject*>* words = WordsOf(*line);
        if (words == nullptr) {
            target->Add(line);
            continue;
        }
        for (const CImageObject* word : *words) {
            target->Add(word);
        }
    }
    // Stages "HeaderWords" and "BodyWords".
    const int headerMean = MeanWordWidth(headerWords);
    const int bodyMean = MeanWordWidth(bodyWords);
    // Words outside the body must be at least one and a half times as wide on average: a body mean
    // of 40 asks for 60. A group without words fails too.
    if (headerMean == -1 || bodyMean == -1 || 2 * headerMean < 3 * bodyMean) {
        return false;
    }
    const int rowCount = CountBands(horz, bodyRect, true, h);
    const int columnCount = CountBands(vert, bodyRect, false, h);
    int wide = 0;
    for (const CImageObject* word : bodyWords) {
        if ((word->IsVertical() ? word->Height() : word->Width()) > 2 * bodyMean) {
            wide++;
        }
    }
    // Allows on average three words per cell, and one word wider than twice the mean per two rows.
    // With 10 rows and 4 columns that is up to 120 body words and 5 wide ones.
    return rowCount * columnCount * 3 >= bodyWords.Size() && rowCount >= 2 * wide;
}

void CDigitBodyTableStructureGenerator::ExtractBodyVertSplitPoints(const CRectangularArea& bodyRect,
                                                                   const CImageObjectList& tableLines,
                                                                   CSplitPointArray& out) const {
    // The band is as wide as the table but only as high as the body, which leaves header and
    // footer text outside the searched area. Points that miss the body sideways are dropped after
    // the extraction.
    const CRectangularArea band(table.left, bodyRect.top, table.right, bodyRect.bottom);
    OxObj::CArray<CImageObject*> separators;
    for (CImageObjectList* list : {static_cast<CImageObjectList*>(&objects.BlackSeparators()),
                                   static_cast<CImageObjectList*>(&objects.DottedSeparators()),
                                   static_cast<CImageObjectList*>(&objects.GradientSeparators()),
                                   static_cast<CImageObjectList*>(&objects.WhiteSeparators())}) {
        for (CImageObject* separator = list->First(); separator != nullptr;
             separator = CImageObjectList::Next(separator)) {
            if (separator->Rect().Intersects(band)) {
                separators.Add(separator);
            }
        }
    }
    CVertTableSplitPointExtractor(band, objects, tableLines, separators, objects.ExtractionResolution(), h)
            .Extract(false, out);
    for (int i = out.Size() - 1; i >= 0; i--) {
        if (!out[i]->BoundingRect.Intersects(bodyRect)) {
            out.DeleteAt(i);
        }
    }
    // White gaps of the body go on through the header and the footer where they cut no text.
    for (const CSplitPointPtr& point : out) {
        if (!IsWhite(*point)) {
            continue;
        }
        // Position and quality were found in the body; they are saved because merging may change
        // them, and put back below. Both zones are computed before the first merge because r
        // refers to the point's own rectangle.
        const std::int16_t position = point->Position;
        const CQuality quality = point->Quality;
        const CRectangularArea& r = point->BoundingRect;
        const CRectangularArea zones[2] = {CRectangularArea(r.left, table.top, r.right, bodyRect.top),
                                           CRectangularArea(r.left, bodyRect.bottom, r.right, table.bottom)};
        for (const CRectangularArea& zone : zones) {
            if (!zone.IsEmpty() && !CutsText(tableLines, zone, h)) {
                point->Merge(CSplitPoint(false, zone, SPK_White));
            }
        }
        point->Position = position;
        point->Quality = quality;
    }
}

// Joins the columns found in the body to those of the whole table. The stub's point is replaced
// before anything is appended or sorted, while stubIndex still refers to it; after the return the
// index no longer holds.
void CDigitBodyTableStructureGenerator::AddBodyVertSplitPoints(const CRectangularArea& bodyRect,
                                                               const CImageObjectList& tableLines,
                                                               CSplitPointArray& points, int stubIndex) const {
    CSplitPointArray raw;
    ExtractBodyVertSplitPoints(bodyRect, tableLines, raw);
    // Stage "RawBodyVertSplitPoints".
    CSplitPointArray bodyPoints = PrepareGeneratorVertSplitPoints(raw, h, bodyWeakLevels);
    FilterWhiteByExplicit(points, bodyPoints);
    // Stage "BodyVertSplitPoints".
    if (stubIndex >= 0 && stubIndex < points.Size()) {
        CSplitPoint* replacement = FindSingleHorzOverlapping(*points[stubIndex], bodyPoints, 1);
        if (replacement != nullptr) {
            points[stubIndex] = replacement;
        }
    }
    for (int i = bodyPoints.Size() - 1; i >= 0; i--) {
        if (CutsText(tableLines, bodyPoints[i]->BoundingRect, h)) {
            bodyPoints.DeleteAt(i);
        }
    }
    for (const CSplitPointPtr& p : bodyPoints) {
        points.Add(p);
    }
    MergeSplitPoints(0, 0, points);
    SortSplitPointsByPosition(points);
}

// Tells whether the rectangle runs through words, tolerating one cut word for every four plausible
// lines it meets: 8 lines allow 2 cut words, and a third makes it true. Without lines the result
// is false.
bool CDigitBodyTableStructureGenerator::CutsText(const CImageObjectList& lines, const CRectangularArea& rect, int h) {
    int lineCount = 0;
    int cutWords = 0;
    const int narrow = h / 16;
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (!line->Rect().Intersects(rect) || !IsPlausibleTableLine(*line, h)) {
            continue;
        }
        lineCount++;
        const OxObj::CArray<CImageObject*>* words = WordsOf(*line);
        if (words == nullptr) {
            continue;
        }
        for (const CImageObject* word : *words) {
            const CRectangularArea& w = word->Rect();
            // A word may reach h/16 into the rectangle sideways without counting as cut: with h =
            // 32, a word ending at 150 is not cut by a rectangle starting at 148. The inside test
            // catches words too narrow for the overlap test.
            const bool inside = w.IsWithinWithMargins(rect, 0, 0);
            const bool meets = w.left + narrow < rect.right && rect.left < w.right - narrow && w.top < rect.bottom &&
                               rect.top < w.bottom;
            if (inside || meets) {
                cutWords++;
            }
        }
    }
    return 4 * cutWords > lineCount;
}

void CDigitBodyTableStructureGenerator::AfterCuts(CTableStructure& structure) { SetHeaderCounts(structure); }

void CDigitBodyTableStructureGenerator::AfterFinish(CTableStructure& structure) {
    // Counted again because the finished structure may have other split lines than it had after
    // the cuts. The body rectangle is requested afterwards, when the new bounds are in place.
    SetHeaderCounts(structure);
    structure.CachedBodyRect();
    // Stages "GridStructure", "CellsStructure" and "BodyRect".
}

// Counts the split lines from each side of the table up to the body's edge, with h/4 of slack into
// the body. With h = 20 and a body starting at 300, a line at 303 still counts and one at 305 does
// not.
void CDigitBodyTableStructureGenerator::SetHeaderCounts(CTableStructure& structure) const {
    structure.SetBodyBounds(0, 0, 0, 0);
    const int a = h / 4;
    const CSplitLineArray& horz = structure.GetHorzSplitLines();
    const CSplitLineArray& vert = structure.GetVertSplitLines();
    int left = 0;
    while (left < vert.Size() && vert[left]->Position() < body.left + a) {
        left++;
    }
    int top = 0;
    while (top < horz.Size() && horz[top]->Position() < body.top + a) {
        top++;
    }
    int right = 0;
    while (right < vert.Size() && vert[vert.Size() - 1 - right]->Position() > body.right - a) {
        right++;
    }
    int bottom = 0;
    while (bottom < horz.Size() && horz[horz.Size() - 1 - bottom]->Position() > body.bottom - a) {
        bottom++;
    }
    // The bounds stay at the zeros set above unless at least two horizontal lines remain inside
    // the body and the left and right counts do not overlap.
    if (horz.Size() - top - bottom >= 2 && left + right <= vert.Size()) {
        structure.SetBodyBounds(left, top, right, bottom);
    }
}

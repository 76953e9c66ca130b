/*
 * Builds grids in which each body band holds a single row of text, with taller header bands
 * allowed at the top and bottom. Row points are prepared first and give up to two sets, one taken
 * as it stands and one with the white points inside headers removed; both must pass the single-row
 * test. Column sets come from the helper shared with the general generator, sometimes with a set
 * of ruled points added. Headers are found by rule kind or by band height, first on split points
 * and then again on the structure itself, where they set the body bounds that cell merging relies
 * on.
 */
#include "Stages/Tables/Generators/SingleLineTableStructureGenerator.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Tables/Generators/GeneralTableStructureGenerator.h"
#include "Stages/Tables/TableConnections.h"
#include "Stages/Tables/TableGeneratorSplitPoints.h"
#include "Stages/Tables/TableSplitPointMerging.h"
#include "Stages/Tables/TableSplitPoints.h"
#include "Stages/Tables/TableTextLines.h"

namespace {

// Compared with the levels used when columns are prepared, black drops from 102 to 51, dotted,
// inversion and gradient rise from 716, and white stays at 512.
const int sureWeakLevels[5] = {51, 870, 921, 921, 512};
// Any rule, and the solid ones (black rules and edges of inverted zones).
const std::uint32_t anyRule = SPK_Explicit;
const std::uint32_t solidRule = SPK_Black | SPK_Inversion;
// A header band is at least this many row pitches tall.
const int headerPitches = 4;
const int maxHeaderBands = 2;

void Append(CSplitPointArray& to, const CSplitPointArray& from) {
    for (const CSplitPointPtr& p : from) {
        to.Add(p);
    }
}

// A lower KindStrength is stronger, hence the <=; equal kinds also pass.
bool IsAtLeastAsStrong(std::uint32_t mask, std::uint32_t other) { return KindStrength(mask) <= KindStrength(other); }

bool IsElongated(const CImageObject& object) {
    return object.IsVertical() ? object.Height() > 4 * object.Width() : object.Width() > 4 * object.Height();
}

// The band positions: the top border or table top, the inner points, the bottom border or table bottom.
void BandPositions(const CRectangularArea& table, const CSplitPointPtr& top, const CSplitPointPtr& bottom,
                   const CSplitPointArray& inner, OxObj::CArray<int>& positions) {
    positions.SetSize(0);
    // With n inner points the result has n + 2 positions and so n + 1 bands; inner must already be
    // sorted by position.
    positions.Add(top ? int(top->Position) : int(table.top));
    for (const CSplitPointPtr& p : inner) {
        positions.Add(p->Position);
    }
    positions.Add(bottom ? int(bottom->Position) : int(table.bottom));
}

// The same layout for a built structure: position i + 1 belongs to split line i, which
// FindStructureHeadersByPitch relies on.
void StructurePositions(const CTableStructure& structure, OxObj::CArray<int>& positions) {
    positions.SetSize(0);
    positions.Add(structure.GetTopBorder() ? structure.GetTopBorder()->Position() : int(structure.top));
    for (const CSplitLine* line : structure.GetHorzSplitLines()) {
        positions.Add(line->Position());
    }
    positions.Add(structure.GetBottomBorder() ? structure.GetBottomBorder()->Position() : int(structure.bottom));
}

} // namespace

// Returns the rank of the strongest kind in the mask, 0 for black down to 4 for white and 5 for
// none. A point that is both white and black ranks 0.
int KindStrength(std::uint32_t mask) {
    const std::uint32_t order[5] = {SPK_Black, SPK_Dotted, SPK_Inversion, SPK_Gradient, SPK_White};
    for (int i = 0; i < 5; i++) {
        if ((mask & order[i]) != 0) {
            return i;
        }
    }
    return 5;
}

// Returns the median distance between neighbouring positions if at least half of the distances lie
// within a quarter of it, else -1. Positions 0, 100, 130, 160, 191 give distances 30, 30, 31, 100
// when sorted; the median is 31, three lie between 24 and 38, so the pitch is 31.
int FindDominantPitch(const OxObj::CArray<int>& positions) {
    OxObj::CArray<int> differences;
    for (int i = 1; i < positions.Size(); i++) {
        differences.Add(positions[i] - positions[i - 1]);
    }
    if (differences.IsEmpty()) {
        return -1;
    }
    OxObj::QuickSort(differences.Ptr(), differences.Size());
    const int m = differences[differences.Size() / 2];
    int close = 0;
    for (const int d : differences) {
        // Both bounds are exclusive, so a median below 4, whose quarter is 0, matches nothing and
        // leads to -1.
        close += (m - m / 4 < d && d < m + m / 4);
    }
    return 2 * close >= differences.Size() ? m : -1;
}

CSingleLineTableStructureGenerator::CSingleLineTableStructureGenerator(
        const CRectangularArea& table, CExtractedImageObjects& objects, const CTableBandArray& rowBands,
        const CTableBandArray& columnBands, const CImageObjectList& lines, const CImageObjectList& additional, int h)
    : CTableStructureGenerator(table, objects, rowBands, columnBands, lines, additional, h,
                               TableStructureKind::SingleLine) {}

bool CSingleLineTableStructureGenerator::IsHorzSplitPointDropped(const CSplitPoint& point,
                                                                 const CSplitPointArray& vertInput) const {
    return IsGeneratorHorzSplitPointDropped(table, point, vertInput, h);
}

CSplitPointArray CSingleLineTableStructureGenerator::PrepareHorzSplitPoints(const CSplitPointArray& points,
                                                                            const CSplitPointArray& vertInput) const {
    return PrepareGeneratorHorzSplitPoints(table, points, vertInput, h);
}

CSplitPointArray CSingleLineTableStructureGenerator::PrepareVertSplitPoints(const CSplitPointArray& points) const {
    static const int weakLevels[5] = {102, 716, 716, 716, 512};
    return PrepareGeneratorVertSplitPoints(points, h, weakLevels);
}

// Offers the points as they are and a second version reduced by header detection. A set whose body
// has a band with more than one text row is not added.
void CSingleLineTableStructureGenerator::MakeHorzAlternatives(const CSplitPointArray& points,
                                                              CSplitPointSets& sets) const {
    CSplitPointArray plain(points);
    MergeSplitPoints(h / 4, 0, plain);
    SortSplitPointsByPosition(plain);
    if (!plain.IsEmpty() && AreBodyBandsSingleRow(plain, 0, 0)) {
        sets.Add(new CSplitPointArray(plain));
    }
    // Works on a fresh copy because FindHeadersInSplitPoints rewrites the array it is given.
    CSplitPointArray headed(points);
    MergeSplitPoints(h / 4, 0, headed);
    SortSplitPointsByPosition(headed);
    int topCount = 0;
    int bottomCount = 0;
    // The order of the tests matters: the counts passed to the row test are set by the header
    // search.
    if (FindHeadersInSplitPoints(headed, topCount, bottomCount) && !headed.IsEmpty() &&
        AreBodyBandsSingleRow(headed, topCount, bottomCount)) {
        sets.Add(new CSplitPointArray(headed));
    }
}

void CSingleLineTableStructureGenerator::MakeVertAlternatives(const CSplitPointArray& points,
                                                              CSplitPointSets& sets) const {
    // Without a pure white column that met the limits, no ruled alternative is added; sets already
    // made by the helper stay.
    if (!MakeVertAlternativeSets(points, h, sureWeakLevels, sets)) {
        return;
    }
    auto ruled = std::make_unique<CSplitPointArray>(points);
    // Removes points that are white and nothing else; a point with both white and explicit bits
    // remains.
    RemoveSplitPointsIf(*ruled, [](const CSplitPoint& p) { return p.Flags == SPK_White; });
    if (!ruled->IsEmpty()) {
        sets.Add(ruled.release());
    }
}

void CSingleLineTableStructureGenerator::Generate(const CSplitPointArray& horzIn, const CSplitPointArray& vertIn,
                                                  CTableStructureArray& out) {
    out.SetSize(0);
    const CSplitPointArray horz = PrepareHorzSplitPoints(horzIn, vertIn);
    CSplitPointSets horzSets;
    // Row sets are settled before any column work, so a table whose bands are not single rows ends
    // here.
    MakeHorzAlternatives(horz, horzSets);
    if (horzSets.IsEmpty()) {
        return;
    }
    const CSplitPointArray vert = PrepareVertSplitPoints(vertIn);
    CSplitPointSets vertSets;
    MakeVertAlternatives(vert, vertSets);
    if (vertSets.IsEmpty()) {
        return;
    }
    GenerateForPairs(horzSets, vertSets, out);
}

void CSingleLineTableStructureGenerator::AfterCuts(CTableStructure& structure) { SetStructureHeaders(structure); }

// Headers are searched once more on the finished structure, because the search depends on which
// cells cross a line and which objects they hold.
void CSingleLineTableStructureGenerator::AfterFinish(CTableStructure& structure) {
    SetStructureHeaders(structure);
    // The returned rectangle is not used; the call has the body rectangle computed from the bounds
    // just set.
    structure.CachedBodyRect();
}

// On success points is rebuilt as top border, remaining inner points and bottom border, and the
// counts give header bands, not points. On failure points is left as it was.
bool CSingleLineTableStructureGenerator::FindHeadersInSplitPoints(CSplitPointArray& points, int& topCount,
                                                                  int& bottomCount) const {
    CSplitPointArray inner(points);
    CSplitPointPtr top;
    CSplitPointPtr bottom;
    TakeRowEdgeSplitPoints(table, h, inner, top, bottom);
    // The first reading that succeeds decides. A failed attempt changes neither inner nor the
    // counts, so the next one starts from the same state.
    if (!FindHeaderSplitPointsByKind(anyRule, top, bottom, inner, topCount, bottomCount) &&
        !FindHeaderSplitPointsByKind(solidRule, top, bottom, inner, topCount, bottomCount) &&
        !FindHeaderBandsByPitch(top, bottom, inner, topCount, bottomCount)) {
        return false;
    }
    points.SetSize(0);
    if (top) {
        points.Add(top);
    }
    Append(points, inner);
    if (bottom) {
        points.Add(bottom);
    }
    return true;
}

// Returns the number of inner points up to and including the rule that closes the header, or 0. In
// marks it flags the points inside the header that are to be removed.
int CSingleLineTableStructureGenerator::FindTopHeaderByKind(std::uint32_t mask, const CSplitPointPtr& top,
                                                            const CSplitPointArray& inner,
                                                            OxObj::CArray<char>& marks) const {
    int threshold = table.Width() / 2;
    if (top && (top->Flags & mask) != 0) {
        // A wide top border raises the bar: in a table 1000 wide, a top rule covering 900 demands
        // more than 675 instead of 500.
        threshold = std::max(threshold, GetCoveredLength(*top, mask) * 3 / 4);
    }
    const auto isLong = [&](const CSplitPoint& p) {
        return (p.Flags & mask) != 0 && GetCoveredLength(p, mask) > threshold;
    };
    const int n = inner.Size();
    marks.SetSize(n);
    std::fill(marks.begin(), marks.end(), 0);
    int last = -1;
    for (int i = 0; i < n; i++) {
        if (isLong(*inner[i])) {
            last = i;
        }
    }
    // First reading: the last long rule closes the header. It holds when at most half of the rules
    // above it are long, that is, when they are mostly short rules inside a header and not the row
    // rules of a body.
    if (last >= 0) {
        int total = 0;
        int longRules = 0;
        for (int i = 0; i < last; i++) {
            if ((inner[i]->Flags & mask) != 0) {
                total++;
                longRules += isLong(*inner[i]);
            } else {
                // Points without the wanted kind inside the header are marked, so they no longer
                // cut it. For a white point, a short rule and a long rule, the result is 3 with
                // the first one marked.
                marks[i] = 1;
            }
        }
        if (2 * longRules <= total) {
            return last + 1;
        }
        std::fill(marks.begin(), marks.end(), 0);
    }
    // Second reading: the first long rule closes the header, provided no rule of this kind lies
    // above it.
    int first = -1;
    for (int i = 0; i < n && first < 0; i++) {
        if (isLong(*inner[i])) {
            first = i;
        }
    }
    if (first < 0) {
        return 0;
    }
    for (int i = 0; i < first; i++) {
        if ((inner[i]->Flags & mask) != 0) {
            return 0;
        }
    }
    for (int i = 0; i < first; i++) {
        marks[i] = 1;
    }
    return first + 1;
}

// Mirrors the top search from the other end; the result counts the points from the opening rule of
// the bottom header to the last one.
int CSingleLineTableStructureGenerator::FindBottomHeaderByKind(std::uint32_t mask, const CSplitPointPtr& bottom,
                                                               const CSplitPointArray& inner,
                                                               OxObj::CArray<char>& marks) const {
    int threshold = table.Width() / 2;
    if (bottom && (bottom->Flags & mask) != 0) {
        threshold = std::max(threshold, GetCoveredLength(*bottom, mask) * 3 / 4);
    }
    const auto isLong = [&](const CSplitPoint& p) {
        return (p.Flags & mask) != 0 && GetCoveredLength(p, mask) > threshold;
    };
    const int n = inner.Size();
    marks.SetSize(n);
    std::fill(marks.begin(), marks.end(), 0);
    int first = -1;
    for (int i = 0; i < n && first < 0; i++) {
        if (isLong(*inner[i])) {
            first = i;
        }
    }
    if (first >= 0) {
        int total = 0;
        int longRules = 0;
        for (int i = first + 1; i < n; i++) {
            if ((inner[i]->Flags & mask) != 0) {
                total++;
                longRules += isLong(*inner[i]);
            } else {
                marks[i] = 1;
            }
        }
        // Strict, unlike the top test. With no rules below, 0 < 0 fails and the second reading
        // marks the same points.
        if (2 * longRules < total) {
            return n - first;
        }
        std::fill(marks.begin(), marks.end(), 0);
    }
    int last = -1;
    for (int i = 0; i < n; i++) {
        if (isLong(*inner[i])) {
            last = i;
        }
    }
    if (last < 0) {
        return 0;
    }
    for (int i = last + 1; i < n; i++) {
        if ((inner[i]->Flags & mask) != 0) {
            return 0;
        }
    }
    for (int i = last + 1; i < n; i++) {
        marks[i] = 1;
    }
    return n - last;
}

// Combines both searches and, on success, deletes the marked points from inner and returns the
// band counts. All checks come before the first deletion, so a failure leaves inner intact.
bool CSingleLineTableStructureGenerator::FindHeaderSplitPointsByKind(std::uint32_t mask, const CSplitPointPtr& top,
                                                                     const CSplitPointPtr& bottom,
                                                                     CSplitPointArray& inner, int& topCount,
                                                                     int& bottomCount) const {
    const int n = inner.Size();
    if (n < 3) {
        return false;
    }
    OxObj::CArray<char> topMarks;
    OxObj::CArray<char> bottomMarks;
    int t = FindTopHeaderByKind(mask, top, inner, topMarks);
    int b = FindBottomHeaderByKind(mask, bottom, inner, bottomMarks);
    if (t == 0 && b == 0) {
        return false;
    }
    // The two headers overlap, for instance when one rule at index i both closes the top (i + 1)
    // and opens the bottom (n - i), which sums to n + 1. The top header wins.
    if (t + b >= n + 1) {
        b = 0;
        std::fill(bottomMarks.begin(), bottomMarks.end(), 0);
    }
    // Two points left between the headers mean three body bands, the least accepted.
    if (n - t - b < 2) {
        return false;
    }
    std::uint32_t headerKinds = 0;
    if (t > 0) {
        headerKinds |= inner[t - 1]->Flags;
    }
    if (b > 0) {
        headerKinds |= inner[n - b]->Flags;
    }
    // Body points must be weaker than the strongest kind found on the header rules: below a dotted
    // header rule, white points may stay, but a dotted or black one rejects the reading.
    for (int i = t; i < n - b; i++) {
        if (IsAtLeastAsStrong(inner[i]->Flags, headerKinds)) {
            return false;
        }
    }
    int latestTop = -1;
    int earliestBottom = n;
    for (int i = 0; i < n; i++) {
        if (topMarks[i] != 0) {
            latestTop = i;
        }
        if (bottomMarks[i] != 0 && earliestBottom == n) {
            earliestBottom = i;
        }
    }
    if (earliestBottom < latestTop) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // Bottom marks go first and each loop runs backwards, so the indices of points not yet
    // visited, including the top marks, remain valid. Each deletion joins two header bands, hence
    // the lowered count.
    for (int i = n - 1; i >= 0; i--) {
        if (bottomMarks[i] != 0) {
            inner.DeleteAt(i);
            b--;
        }
    }
    for (int i = n - 1; i >= 0; i--) {
        if (i < topMarks.Size() && topMarks[i] != 0) {
            inner.DeleteAt(i);
            t--;
        }
    }
    topCount = t;
    bottomCount = b;
    return true;
}

// Takes outer bands as headers when they are at least four pitches tall and contain long lines
// once rebuilt. With a pitch of 31 a band must measure 124.
bool CSingleLineTableStructureGenerator::FindHeaderBandsByPitch(const CSplitPointPtr& top, const CSplitPointPtr& bottom,
                                                                const CSplitPointArray& inner, int& topCount,
                                                                int& bottomCount) const {
    if (inner.Size() < 3) {
        return false;
    }
    OxObj::CArray<int> positions;
    BandPositions(table, top, bottom, inner, positions);
    const int pitch = FindDominantPitch(positions);
    if (pitch < 0) {
        return false;
    }
    const int least = headerPitches * pitch;
    const int bands = positions.Size() - 1;
    const auto isHeader = [&](int band) {
        return positions[band + 1] - positions[band] >= least &&
               HasLongRebuiltLines(positions[band], positions[band + 1]);
    };
    int t = 0;
    while (t < bands && isHeader(t)) {
        // A third tall band rejects the whole reading; the count is not capped at two.
        if (++t > maxHeaderBands) {
            return false;
        }
    }
    int b = 0;
    // Bounded by bands - t, so that no band is counted for both ends.
    while (b < bands - t && isHeader(bands - 1 - b)) {
        if (++b > maxHeaderBands) {
            return false;
        }
    }
    if (t + b == 0 || bands - t - b < 3) {
        return false;
    }
    topCount = t;
    bottomCount = b;
    return true;
}

void CSingleLineTableStructureGenerator::SetStructureHeaders(CTableStructure& structure) const {
    // Clears earlier bounds first, so a failed search leaves a structure without headers.
    structure.SetBodyBounds(0, 0, 0, 0);
    int t = 0;
    int b = 0;
    if (FindStructureHeadersByKind(structure, anyRule, t, b) ||
        FindStructureHeadersByKind(structure, solidRule, t, b) || FindStructureHeadersByPitch(structure, t, b)) {
        structure.SetBodyBounds(0, t, 0, b);
    }
}

// Counts the unbroken run of ruled lines from each end. At least three rows must remain between
// the runs, and each line there must be weaker than the lines that close the headers.
bool CSingleLineTableStructureGenerator::FindStructureHeadersByKind(const CTableStructure& structure,
                                                                    std::uint32_t mask, int& topCount,
                                                                    int& bottomCount) const {
    const CSplitLineArray& lines = structure.GetHorzSplitLines();
    const int n = lines.Size();
    if (n < 3) {
        return false;
    }
    const auto has = [&](int i) { return (lines[i]->Point->Flags & mask) != 0; };
    int t = 0;
    while (t < n && has(t)) {
        t++;
    }
    // A run that takes in every line separates nothing from the body. If a cell crosses the
    // closing line, the header is given up completely, not shortened.
    if (t == n || (t > 0 && !lines[t - 1]->CellsCrossing.IsEmpty())) {
        t = 0;
    }
    int b = 0;
    while (b < n && has(n - 1 - b)) {
        b++;
    }
    if (b == n || (b > 0 && !lines[n - b]->CellsCrossing.IsEmpty())) {
        b = 0;
    }
    if ((t == 0 && b == 0) || n + 1 - t - b < 3) {
        return false;
    }
    std::uint32_t headerKinds = 0;
    if (t > 0) {
        headerKinds |= lines[t - 1]->Point->Flags;
    }
    if (b > 0) {
        headerKinds |= lines[n - b]->Point->Flags;
    }
    for (int i = t; i < n - b; i++) {
        if (IsAtLeastAsStrong(lines[i]->Point->Flags, headerKinds)) {
            return false;
        }
    }
    topCount = t;
    bottomCount = b;
    return true;
}

// Can succeed with both counts zero, which gives the same bounds as the reset in
// SetStructureHeaders.
bool CSingleLineTableStructureGenerator::FindStructureHeadersByPitch(const CTableStructure& structure, int& topCount,
                                                                     int& bottomCount) const {
    const CSplitLineArray& lines = structure.GetHorzSplitLines();
    const int n = lines.Size();
    if (n < 3) {
        return false;
    }
    OxObj::CArray<int> positions;
    StructurePositions(structure, positions);
    const int pitch = FindDominantPitch(positions);
    if (pitch < 0) {
        return false;
    }
    const int least = headerPitches * pitch;
    const auto bandHasLongLines = [&](const OxObj::CArray<CTableCell*>& cells) {
        for (const CTableCell* cell : cells) {
            if (!cell->Objects.IsEmpty() && HasMoreLongLinesWhenRebuilt(cell->Objects, true)) {
                return true;
            }
        }
        return false;
    };
    int t = 0;
    // Row t lies between positions t and t + 1 with line t below it, so its cells are those before
    // that line. No cell may cross the line.
    while (t < n && positions[t + 1] - positions[t] >= least && lines[t]->CellsCrossing.IsEmpty() &&
           bandHasLongLines(lines[t]->CellsBefore)) {
        if (++t > maxHeaderBands) {
            return false;
        }
    }
    int b = 0;
    // From the bottom, row n - b lies below line n - 1 - b, and its cells are those after that
    // line.
    while (b < n - t && positions[n + 1 - b] - positions[n - b] >= least && lines[n - 1 - b]->CellsCrossing.IsEmpty() &&
           bandHasLongLines(lines[n - 1 - b]->CellsAfter)) {
        if (++b > maxHeaderBands) {
            return false;
        }
    }
    if (n + 1 - t - b < 3) {
        return false;
    }
    topCount = t;
    bottomCount = b;
    return true;
}

// Takes lines that lie wholly within the table's columns and the band; one that crosses a band
// edge is left out. Results are appended to found.
void CSingleLineTableStructureGenerator::CollectLinesInBand(int y0, int y1, bool plausibleOnly,
                                                            OxObj::CArray<CImageObject*>& found) const {
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (line->left >= table.left && line->right <= table.right && line->top >= y0 && line->bottom <= y1 &&
            (!plausibleOnly || IsPlausibleTableLine(*line, h))) {
            found.Add(line);
        }
    }
}

bool CSingleLineTableStructureGenerator::AreBodyBandsSingleRow(const CSplitPointArray& points, int topCount,
                                                               int bottomCount) const {
    CSplitPointArray inner(points);
    CSplitPointPtr top;
    CSplitPointPtr bottom;
    TakeRowEdgeSplitPoints(table, h, inner, top, bottom);
    OxObj::CArray<int> positions;
    BandPositions(table, top, bottom, inner, positions);
    // One position is cut off per header band. Six positions with one header at each end leave
    // four, which is three body bands.
    positions.SetSize(std::max(0, positions.Size() - bottomCount));
    positions.DeleteAt(0, std::min(topCount, positions.Size()));
    if (positions.Size() < 2) {
        OX_INTERNAL_ERROR();
        return false;
    }
    for (int i = 0; i + 1 < positions.Size(); i++) {
        if (!IsSingleRowBand(positions[i], positions[i + 1])) {
            return false;
        }
    }
    return true;
}

// A band without plausible lines passes as a single row.
bool CSingleLineTableStructureGenerator::IsSingleRowBand(int y0, int y1) const {
    if (y0 >= y1) {
        OX_INTERNAL_ERROR();
        return false;
    }
    OxObj::CArray<CImageObject*> found;
    CollectLinesInBand(y0, y1, true, found);
    OxObj::QuickSort(found.Ptr(), found.Size(),
                     [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
    CRectangularArea united;
    for (const CImageObject* line : found) {
        // Lines come sorted by top, and each must overlap vertically with the union of those
        // before it. Lines at 10-30 and 25-45 pass; a next one starting at 45 fails, as touching
        // is no overlap.
        if (!united.IsEmpty() && !(united.top < line->bottom && line->top < united.bottom)) {
            return false;
        }
        united.Union(united, line->Rect());
    }
    for (int i = 0; i < found.Size(); i++) {
        for (int j = i + 1; j < found.Size(); j++) {
            const CImageObject& a = *found[i];
            const CImageObject& b = *found[j];
            // Catches stacked lines that the union test lets through: lines at 10-30 and 35-55 in
            // the same column are bridged by one at 25-50 in another, yet they form two rows.
            if (a.left < b.right && b.left < a.right && (a.bottom <= b.top || b.bottom <= a.top)) {
                return false;
            }
        }
    }
    return true;
}

bool CSingleLineTableStructureGenerator::HasLongRebuiltLines(int y0, int y1) const {
    if (y0 >= y1) {
        OX_INTERNAL_ERROR();
        return false;
    }
    OxObj::CArray<CImageObject*> found;
    // Takes all lines of the band, including those the single-row test would leave out as
    // implausible.
    CollectLinesInBand(y0, y1, false, found);
    return HasMoreLongLinesWhenRebuilt(found, false);
}

// Without compare, a single elongated rebuilt line is enough; with it, rebuilding must yield more
// elongated lines than there are now.
bool CSingleLineTableStructureGenerator::HasMoreLongLinesWhenRebuilt(const OxObj::CArray<CImageObject*>& lineObjects,
                                                                     bool compare) const {
    // While no rebuilding function is connected the count is 0 and both modes answer false, so no
    // header is found by pitch.
    const int rebuilt =
            TableConnections().countElongatedRebuiltLines != nullptr
                    ? TableConnections().countElongatedRebuiltLines(lineObjects, objects.ExtractionResolution())
                    : 0;
    if (!compare) {
        return rebuilt > 0;
    }
    int elongated = 0;
    for (const CImageObject* object : lineObjects) {
        elongated += IsElongated(*object);
    }
    return elongated < rebuilt;
}

/*
 * Turns text lines of a page region into table-of-contents objects whose entries pair a title on
 * the left with a number on the right. ExtractBest and ExtractAll collect splitters, that is,
 * vertical lanes over runs of lines, and BuildHypothesis reads the text on both sides of a lane
 * again to get a scored hypothesis. Surviving hypotheses become tables through PairEntries and
 * FindHeaderAndFooter, and weak or overlapping tables are dropped before headers and footers are
 * corrected. Lines belong to their hypothesis until its table is built and then move to linesOut,
 * so linesOut has to stay alive while the tables are used. Coordinates grow downwards, so a line's
 * lower bound is the larger number.
 */
#include "Stages/TextColumns/TableOfContentsObjectExtractor.h"

#include <algorithm>
#include <cstdlib>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Extraction/SectionFinder.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Paragraphs/Alignment.h"

namespace {

const char* const sourceName = "TableOfContentsObjectExtractor";

// Strong white separators, leaders counted against the table.
const int strongSeparatorLevel = 768;
// Hypotheses below a third of the scale, tables below a half, are dropped.
const int minHypothesisLevel = 341;
const int minTableLevel = 512;
// A hypothesis overlapping a better one survives from half its quality on.
const int overlapKeepLevel = 512;
// Free lines of high quality always belong to the table.
const int sureFreeLineLevel = 819;
// Other free lines need at least this much from their quality multiplied by both nearness factors;
// see FindHeaderAndFooter.
const int nearFreeLineLevel = 512;
// Strong vertical white separators that must meet on one line before it counts as crossed. A
// single black one is enough.
const int whiteSeparatorsPerLine = 3;

using CLinePointers = OxObj::CArray<CLineDocumentModelObject*>;

CQuality SeparatorQuality(const CImageObject& separator) {
    const auto* qualified = dynamic_cast<const CQualifiedImageObject*>(&separator);
    // An object without a quality counts as the weakest, so it fails the strong-separator tests
    // instead of raising an error.
    return qualified != nullptr ? qualified->Quality() : CQuality(CQuality::Minimum);
}

// Each one's lower text bound at or below the other's upper text bound.
bool OverlapVertically(const CLineDocumentModelObject& a, const CLineDocumentModelObject& b) {
    // Bounds are inclusive: text bands 10..20 and 20..30 overlap because they share 20.
    return a.LowerBound() >= b.UpperBound() && b.LowerBound() >= a.UpperBound();
}

bool OverlapStrictly(const CRectangularArea& a, const CRectangularArea& b) {
    // Rectangles that merely share an edge do not overlap here, so tables standing directly
    // against each other can both survive.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// 1024 up to no distance, falling to 0 at the given reach.
CQuality NearnessFactor(int distance, int reach) {
    if (reach < 0) {
        OX_INTERNAL_ERROR_AT("Quality", 512);
    }
    // Callers pass the gap between two rectangles along one axis, which is negative when they
    // overlap on it. With a reach of 120, a gap of 30 gives 90/120, or 768. A reach of 0 with a
    // positive gap falls to the minimum without dividing by zero.
    if (distance <= 0) {
        return CQuality::Maximum;
    }
    return distance < reach ? CQuality::FromRatio(reach - distance, reach) : CQuality(CQuality::Minimum);
}

// The share of one side: none up to a quarter of the through lines, all from as many.
CQuality SideShare(int count, int through) {
    // With 8 through lines c is 2: a side of 2 lines gives nothing, 5 lines give 3/6, and 8 or
    // more give the maximum.
    const int c = through / 4;
    if (count <= c) {
        return CQuality::Minimum;
    }
    return count < through ? CQuality::FromRatio(count - c, through - c) : CQuality(CQuality::Maximum);
}

// The quality scaled by the alignment, weighted one in seventeen.
CQuality WithAlignment(CQuality q, CQuality alignment) {
    // The small weight means poor alignment can lower a score by about six percent at most; it
    // separates close candidates rather than rejecting one.
    return CQuality::Product(q, CQuality::Combine(CQuality::Maximum, 16, alignment, 1));
}

// Destroys the element and then closes its slot through the base array, whose DeleteAt handles the
// pointer alone. ExtractBest relies on the same base call to take a table out alive.
template <class T>
void DeleteAt(OxObj::CPointerArray<T>& array, int index) {
    delete array[index];
    static_cast<OxObj::CArray<T*>&>(array).DeleteAt(index);
}

// Hands ownership over. The source is emptied through its base type so that the pointers are
// forgotten without deleting the lines, which now belong to the target.
void MoveLines(CLineArray& from, CLineArray& to) {
    for (CLineDocumentModelObject* line : from) {
        to.Add(line);
    }
    static_cast<CLinePointers&>(from).Empty();
}

// Strict comparison, so a stable sort leaves candidates of equal quality in their earlier order.
bool ByDecreasingQuality(CQuality a, CQuality b) { return static_cast<int>(a) > static_cast<int>(b); }

} // namespace

CImageObject* FindLeaderBetween(const CLineDocumentModelObject& right, const CImageObjectList& dotted,
                                const CLineDocumentModelObject& left) {
    const int from = (left.left + left.right) / 2;
    const int to = (right.left + right.right) / 2;
    for (CImageObject* separator = dotted.First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        if (!separator->IsVertical() && separator->IntersectsVertically(left, 0) &&
            separator->IntersectsVertically(right, 0) && separator->left >= from && separator->right <= to) {
            return separator;
        }
    }
    return nullptr;
}

// Accepts a dotted separator that reaches into the lane, stays inside the line's rectangle and
// ends near the foot of the text. For a band height of 40 its bottom may differ from the lower
// text bound by 5 at most.
bool IsLeaderOnLine(const CImageObjectList& dotted, const CLineDocumentModelObject& line, const CLane& lane) {
    const int tolerance = line.BandHeight() / 8;
    for (const CImageObject* separator = dotted.First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        if (!separator->IsVertical() && lane.start < separator->right && separator->left < lane.end &&
            separator->left >= line.left && separator->right <= line.right && separator->top >= line.top &&
            separator->bottom <= line.bottom && std::abs(separator->bottom - line.LowerBound()) <= tolerance) {
            return true;
        }
    }
    return false;
}

// Looser than IsLeaderOnLine: the separator has to stay within the line horizontally, but
// vertically it is enough to meet the text band widened by an eighth of its height.
bool LiesOnLine(const CImageObject& separator, const CLineDocumentModelObject& line) {
    const int tolerance = line.BandHeight() / 8;
    return separator.left >= line.left && separator.right <= line.right &&
           separator.bottom + tolerance >= line.UpperBound() && line.LowerBound() >= separator.top - tolerance;
}

// Leaders are optional and are skipped when null. With no entries the default rectangle comes
// back, so FindHeaderAndFooter tests the result for emptiness before relying on it.
CRectangularArea UniteEntryRects(const OxObj::CArray<CTableOfContentsEntry>& entries) {
    CRectangularArea rect;
    for (const CTableOfContentsEntry& entry : entries) {
        rect.Union(rect, *entry.Title);
        rect.Union(rect, *entry.Number);
        if (entry.Leader != nullptr) {
            rect.Union(rect, *entry.Leader);
        }
    }
    return rect;
}

CTableOfContentsObjectExtractor::CTableOfContentsObjectExtractor(const Rgn::CRegion& area,
                                                                 CExtractedImageObjects& objects,
                                                                 const CLinePointers& lines,
                                                                 const OxObj::CArray<CLineInterval>& failureIntervals,
                                                                 bool f1, bool f2, bool f3, bool f4)
    : area(area), objects(objects), lines(lines), failureIntervals(failureIntervals), f1(f1), f2(f2), f3(f3), f4(f4),
      search(area, lines, failureIntervals) {
    // Index ranges of lines are used below as vertical runs on the page, which holds only if the
    // lines come sorted by lower bound. Equal bounds are accepted; a descending pair is an
    // internal error.
    for (int i = 1; i < lines.Size(); i++) {
        if (lines[i - 1]->LowerBound() > lines[i]->LowerBound()) {
            OX_INTERNAL_ERROR_AT(sourceName, 847);
        }
    }
}

// Shared by the side extraction and the single-line extraction in BuildHypothesis, so both read
// the text under the same settings.
CLineExtractionOptions CTableOfContentsObjectExtractor::LineOptions() const {
    CLineExtractionOptions options;
    options.diacriticVariant = f1;
    options.finishingFlag = f2;
    options.letterPieces = f3;
    options.pieceFlag = f4;
    return options;
}

bool CTableOfContentsObjectExtractor::IsLineCrossedBySeparators(const CLineDocumentModelObject& line) const {
    // Vertically the separator may miss the text band by an eighth of its height; horizontally it
    // has to lie within the line. Black separators count whatever their quality, white ones only
    // when strong.
    const int b = line.BandHeight() / 8;
    auto meets = [&](const CImageObject& separator) {
        return separator.IsVertical() && separator.left >= line.left && separator.right <= line.right &&
               separator.bottom + b >= line.UpperBound() && line.LowerBound() >= separator.top - b;
    };
    for (const CImageObject* separator = objects.BlackSeparators().First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        if (meets(*separator)) {
            return true;
        }
    }
    int white = 0;
    for (const CImageObject* separator = objects.WhiteSeparators().First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        if (meets(*separator) && SeparatorQuality(*separator) >= CQuality::Level(strongSeparatorLevel)) {
            white++;
        }
    }
    return white >= whiteSeparatorsPerLine;
}

// Treats the lines as one block: a failure interval or a single crossed line rejects all of them,
// where ExtractAll would split instead. The caller owns the returned table. Both output lists are
// cleared first and then receive the lines and objects of every table that was built, not just of
// the winner.
CTableOfContentsDocumentModelObject* CTableOfContentsObjectExtractor::ExtractBest(CLineArray& linesOut,
                                                                                  CImageObjectList& objectsOut) {
    linesOut.DeleteAll();
    objectsOut.DeleteAll();
    if (!failureIntervals.IsEmpty() || lines.IsEmpty()) {
        return nullptr;
    }
    for (const CLineDocumentModelObject* line : lines) {
        if (IsLineCrossedBySeparators(*line)) {
            return nullptr;
        }
    }
    const OxObj::CRect bounds = area.GetBoundingRect();
    CSplitterList splitters;
    // One search over all the lines, with the full width of the region as the lane to start from.
    search.FindSplitters(0, lines.Size(), CLane{bounds.left, bounds.right}, splitters);
    if (splitters.empty()) {
        return nullptr;
    }
    CTableOfContentsHypotheses hypotheses = BuildHypotheses(splitters);
    if (hypotheses.empty()) {
        return nullptr;
    }
    CTableOfContentsArray tables;
    BuildTablesOfContents(hypotheses, tables, linesOut, objectsOut);
    if (tables.IsEmpty()) {
        return nullptr;
    }
    // The scan does not rely on the order of the tables, since some may have been rebuilt after
    // they were sorted. On a tie the earlier one wins.
    int best = 0;
    for (int i = 1; i < tables.Size(); i++) {
        if (tables[i]->Quality() > tables[best]->Quality()) {
            best = i;
        }
    }
    CTableOfContentsDocumentModelObject* result = tables[best];
    // Takes the winner out through the base array so that it is not deleted; the remaining tables
    // go with the local owning array on return.
    static_cast<OxObj::CArray<CTableOfContentsDocumentModelObject*>&>(tables).DeleteAt(best);
    return result;
}

void CTableOfContentsObjectExtractor::ExtractAll(CTableOfContentsArray& tables, CLineArray& linesOut,
                                                 CImageObjectList& objectsOut) {
    tables.DeleteAll();
    linesOut.DeleteAll();
    objectsOut.DeleteAll();
    CSplitterList splitters;
    for (int first = 0; first < lines.Size();) {
        if (IsLineCrossedBySeparators(*lines[first])) {
            first++;
            continue;
        }
        int end = first + 1;
        while (end < lines.Size() && !IsLineCrossedBySeparators(*lines[end])) {
            end++;
        }
        search.FindRunSplitters(first, end, splitters);
        first = end;
    }
    if (splitters.empty()) {
        return;
    }
    CTableOfContentsHypotheses hypotheses = BuildHypotheses(splitters);
    if (!hypotheses.empty()) {
        BuildTablesOfContents(hypotheses, tables, linesOut, objectsOut);
    }
}

CTableOfContentsHypotheses CTableOfContentsObjectExtractor::BuildHypotheses(const CSplitterList& splitters) const {
    CTableOfContentsHypotheses hypotheses;
    for (const CTableOfContentsSplitter& splitter : splitters) {
        const int first = splitter.First();
        if (first < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 1604);
        }
        // The splitter's last index is inclusive, while BuildHypothesis expects a half-open range,
        // hence the added one.
        if (std::unique_ptr<CTableOfContentsHypothesis> hypothesis =
                    BuildHypothesis(first, splitter.Last() + 1, splitter.interval)) {
            if (hypothesis->quality >= CQuality::Level(minHypothesisLevel)) {
                hypotheses.push_back(std::move(hypothesis));
            }
        }
    }
    // Sorting comes before the overlap check so that each hypothesis is compared only with ones
    // that are no better than itself.
    std::stable_sort(hypotheses.begin(), hypotheses.end(),
                     [](const auto& a, const auto& b) { return ByDecreasingQuality(a->quality, b->quality); });
    for (size_t j = 0; j < hypotheses.size(); j++) {
        const CQuality keep = CQuality::Product(hypotheses[j]->quality, CQuality::Level(overlapKeepLevel));
        // A best quality of 800 gives a limit of 400: an overlapping hypothesis of 450 stays and
        // one of 350 goes. Survivors that still overlap are settled once their tables are built.
        // Walking backwards keeps the unvisited indices valid after an erase.
        for (size_t k = hypotheses.size(); k-- > j + 1;) {
            if (OverlapStrictly(hypotheses[k]->rect, hypotheses[j]->rect) && hypotheses[k]->quality < keep) {
                hypotheses.erase(hypotheses.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
    return hypotheses;
}

// Checks the lines [first, end) against the lane with cheap counts and widths first, then extracts
// the text of both sides anew. Null means that some check or extraction failed; a partial
// hypothesis is never returned. The input lines are only measured: the hypothesis holds newly
// extracted ones.
std::unique_ptr<CTableOfContentsHypothesis> CTableOfContentsObjectExtractor::BuildHypothesis(int first, int end,
                                                                                             const CLane& lane) const {
    const int n = end - first;
    if (n < 4) {
        return nullptr;
    }
    CRectangularArea united;
    OxObj::CArray<CLineDocumentModelObject*> through;
    int leftCount = 0;
    int rightCount = 0;
    for (int i = first; i < end; i++) {
        CLineDocumentModelObject* line = lines[i];
        united.Union(united, *line);
        if (!area.ContainsRect(line->ToRect())) {
            return nullptr;
        }
        // Lines wholly on one side are counted for that side. A line over the lane with a wide gap
        // there already looks like a title and a number, so it counts towards none of the limits;
        // without such a gap it is a through line.
        if (line->right <= lane.start) {
            leftCount++;
        } else if (lane.end <= line->left) {
            rightCount++;
        } else if (!search.HasWideGap(*line, lane, 2, 1)) {
            through.Add(line);
        }
    }
    const int throughCount = through.Size();
    // At most two thirds of the lines may run through, and at most three quarters may lie on one
    // side alone. For 12 lines, 8 through lines pass and 9 fail; 9 left lines pass and 10 fail.
    if (2 * n < 3 * throughCount || 3 * n < 4 * leftCount || 3 * n < 4 * rightCount) {
        return nullptr;
    }
    // The two sides differ in width by more than half: titles against page numbers.
    const int m = 20 * search.GetMedianTextHeight(first, end);
    const int wl = lane.start - united.left;
    const int wr = united.right - lane.end;
    // Rejects two wide sides, and also sides whose widths are within a factor of 1.5. Widths 300
    // and 250 fail since 600 < 750 and 500 < 900; widths 600 and 100 pass this second test. Either
    // side may be the narrow one.
    if ((wl > m && wr > m) || (2 * wl < 3 * wr && 2 * wr < 3 * wl)) {
        return nullptr;
    }
    const OxObj::CRect bounds = area.GetBoundingRect();
    // The sides extend to the bounds of the region horizontally but only over the given lines
    // vertically. The lane itself belongs to neither side.
    const CRectangularArea leftRect(bounds.left, united.top, lane.start, united.bottom);
    const CRectangularArea rightRect(lane.end, united.top, bounds.right, united.bottom);
    if (leftRect.IsEmpty() || rightRect.IsEmpty()) {
        return nullptr;
    }
    auto hypothesis = std::make_unique<CTableOfContentsHypothesis>();
    CImageObjectList sideObjects[2];
    CLineArray* sideLines[2] = {&hypothesis->leftLines, &hypothesis->rightLines};
    const CRectangularArea* sideRects[2] = {&leftRect, &rightRect};
    for (int side = 0; side < 2; side++) {
        Rgn::CRegion sideArea;
        // The region need not be a rectangle, so each side is cut to it before extraction.
        Rgn::Intersect(sideArea, area, Rgn::CRegion(sideRects[side]->ToRect()));
        if (sideArea.IsEmpty()) {
            return nullptr;
        }
        const OxObj::CArray<CLineInterval> noExclusions;
        CLineExtractor extractor(sideArea, objects, noExclusions, LineOptions());
        CDropCapArray dropCaps;
        OxObj::CArray<CLineInterval> failures;
        OxObj::CArray<CImageObject*> noise;
        extractor.Extract(*sideLines[side], dropCaps, failures, noise, sideObjects[side]);
        // A side without text, or one with intervals that could not be read, makes the whole
        // hypothesis unusable. Drop caps and noise found on the way are not kept.
        if (sideLines[side]->IsEmpty() || !failures.IsEmpty()) {
            return nullptr;
        }
    }
    // Lines that carry a leader across the lane are read as their two sides.
    const CImageObjectList& dotted = objects.DottedSeparators();
    // A line removed here is not lost, because the side extraction has already read its two ends.
    // Going backwards keeps the remaining indices valid.
    for (int i = through.Size() - 1; i >= 0; i--) {
        if (IsLeaderOnLine(dotted, *through[i], lane)) {
            through.DeleteAt(i);
        }
    }
    // The remaining through lines are extracted whole, each from its own rectangle, and the
    // hypothesis owns the results. One that cannot be read as a single line rejects the
    // hypothesis.
    for (const CLineDocumentModelObject* line : through) {
        Rgn::CRegion lineArea(line->ToRect());
        const OxObj::CArray<CLineInterval> noExclusions;
        CLineExtractor extractor(lineArea, objects, noExclusions, LineOptions());
        CDropCapArray dropCaps;
        OxObj::CArray<CImageObject*> noise;
        CLineDocumentModelObject* single = extractor.ExtractSingleLine(dropCaps, noise);
        if (single == nullptr) {
            return nullptr;
        }
        hypothesis->throughLines.Add(single);
    }
    // The side extraction has also read the halves of the through lines. Side lines that overlap a
    // through line are deleted, otherwise the same text would appear both as a side line and as a
    // free line. The break is required because the element at i no longer exists.
    for (CLineArray* side : sideLines) {
        for (int i = side->Size() - 1; i >= 0; i--) {
            for (const CLineDocumentModelObject* line : hypothesis->throughLines) {
                if (OverlapVertically(*(*side)[i], *line)) {
                    DeleteAt(*side, i);
                    break;
                }
            }
        }
    }
    hypothesis->objects.AddListLast(sideObjects[0]);
    hypothesis->objects.AddListLast(sideObjects[1]);
    for (CLineArray* group : {&hypothesis->leftLines, &hypothesis->rightLines, &hypothesis->throughLines}) {
        hypothesis->rect.Union(hypothesis->rect, UnionOfRects(static_cast<const CLinePointers&>(*group)));
    }
    // Has to come last: the rating uses the line counts left after the removal above and the
    // united rectangle.
    hypothesis->quality = RateHypothesis(*hypothesis);
    return hypothesis;
}

// The factors are multiplied, so one that reaches zero rules the hypothesis out whatever the
// others say.
CQuality CTableOfContentsObjectExtractor::RateHypothesis(const CTableOfContentsHypothesis& hypothesis) const {
    const int l = hypothesis.leftLines.Size();
    const int r = hypothesis.rightLines.Size();
    const int t = hypothesis.throughLines.Size();
    CQuality q = CQuality::Maximum;
    if (t > 0) {
        const int m = std::max(l, r);
        // With 10 left, 12 right and 6 through lines this is (48 - 6)/48, or 896, and both side
        // shares are full. If both sides are empty the minimum is taken without dividing.
        const CQuality few = t < 4 * m ? CQuality::FromRatio(4 * m - t, 4 * m) : CQuality(CQuality::Minimum);
        q = CQuality::Product(CQuality::Product(few, SideShare(l, t)), SideShare(r, t));
    }
    // Alignment is judged from two lines on, since a single line has nothing to align with.
    // Through lines are tried with three settings and the best one counts.
    if (l > 1) {
        q = WithAlignment(q, CAlignment(hypothesis.leftLines).GetQuality(1));
    }
    if (r > 1) {
        q = WithAlignment(q, CAlignment(hypothesis.rightLines).GetQuality(2));
    }
    if (t > 1) {
        CAlignment alignment(hypothesis.throughLines);
        const CQuality best =
                std::max({static_cast<int>(alignment.GetQuality(1)), static_cast<int>(alignment.GetQuality(2)),
                          static_cast<int>(alignment.GetQuality(4))});
        q = WithAlignment(q, best);
    }
    // Strong white separators inside it: columns of a table rather than a contents list.
    const CRectangularArea& rect = hypothesis.rect;
    int s = 0;
    for (const CImageObject* separator = objects.WhiteSeparators().First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        if (SeparatorQuality(*separator) >= CQuality::Level(strongSeparatorLevel) && separator->top < rect.bottom &&
            rect.top < separator->bottom && rect.left <= separator->left && separator->right <= rect.right) {
            s++;
        }
    }
    // One strong separator is tolerated. For 20 lines k is 5, so 3 separators leave (5 - 3)/4, or
    // half, and 5 leave nothing. When k is 1, more than one separator gives the minimum, so k - 1
    // never divides as zero.
    const int k = std::max((l + t + r) / 4, 1);
    CQuality factor = CQuality::Maximum;
    if (s > 1) {
        factor = s < k ? CQuality::FromRatio(k - s, k - 1) : CQuality(CQuality::Minimum);
    }
    return CQuality::Product(q, factor);
}

// Appends the accepted tables to the output. Hypotheses are consumed as their tables are built,
// including tables that are dropped again afterwards, so linesOut may hold lines that no returned
// table uses.
void CTableOfContentsObjectExtractor::BuildTablesOfContents(CTableOfContentsHypotheses& hypotheses,
                                                            CTableOfContentsArray& tables, CLineArray& linesOut,
                                                            CImageObjectList& objectsOut) const {
    CTableOfContentsArray built;
    for (const auto& hypothesis : hypotheses) {
        if (CTableOfContentsDocumentModelObject* table = BuildTableOfContents(*hypothesis, linesOut, objectsOut)) {
            built.Add(table);
        }
    }
    for (int i = built.Size() - 1; i >= 0; i--) {
        if (built[i]->Quality() < CQuality::Level(minTableLevel)) {
            DeleteAt(built, i);
        }
    }
    std::stable_sort(built.Ptr(), built.Ptr() + built.Size(),
                     [](const CTableOfContentsDocumentModelObject* a, const CTableOfContentsDocumentModelObject* b) {
                         return ByDecreasingQuality(a->Quality(), b->Quality());
                     });
    // Unlike the hypotheses, tables may not overlap at all: the better one wins regardless of the
    // difference. Only the entry areas are compared, so a header or footer reaching into another
    // table does not cost a table here.
    for (int j = 0; j < built.Size(); j++) {
        for (int k = built.Size() - 1; k > j; k--) {
            if (OverlapStrictly(built[k]->EntriesRect(), built[j]->EntriesRect())) {
                DeleteAt(built, k);
            }
        }
    }
    // Runs after the overlap check so that headers and footers give way only to tables that are
    // really kept.
    CorrectHeadersAndFooters(built);
    for (CTableOfContentsDocumentModelObject* table : built) {
        tables.Add(table);
    }
    // The output array owns the tables now; emptying through the base type keeps the local array
    // from deleting them.
    static_cast<OxObj::CArray<CTableOfContentsDocumentModelObject*>&>(built).Empty();
}

CTableOfContentsDocumentModelObject*
CTableOfContentsObjectExtractor::BuildTableOfContents(CTableOfContentsHypothesis& hypothesis, CLineArray& linesOut,
                                                      CImageObjectList& objectsOut) const {
    OxObj::CArray<CTableOfContentsEntry> entries;
    CLinePointers freeLines;
    // On either early return nothing has been moved yet, so the hypothesis still owns its lines
    // and objects.
    if (!PairEntries(hypothesis, entries, freeLines)) {
        return nullptr;
    }
    CLinePointers header;
    CLinePointers footer;
    FindHeaderAndFooter(entries, freeLines, header, footer);
    if (entries.IsEmpty()) {
        return nullptr;
    }
    CTableOfContentsDocumentModelObject* table = CTableOfContentsDocumentModelObject::Create();
    table->SetEntries(entries);
    for (CLineDocumentModelObject* line : freeLines) {
        table->AddFreeLine(line);
    }
    // Strong dotted separators on the text of the lines count against the table.
    for (CImageObject* separator = objects.DottedSeparators().First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        // A leader running through the gap between title and number extends beyond both lines, so
        // it is not counted here. Header and footer lines have already left freeLines and are not
        // checked.
        if (separator->IsVertical() || SeparatorQuality(*separator) < CQuality::Level(strongSeparatorLevel)) {
            continue;
        }
        bool onLine = false;
        for (const CTableOfContentsEntry& entry : entries) {
            onLine = onLine || LiesOnLine(*separator, *entry.Title) || LiesOnLine(*separator, *entry.Number);
        }
        for (const CLineDocumentModelObject* line : freeLines) {
            onLine = onLine || LiesOnLine(*separator, *line);
        }
        if (onLine) {
            table->AddForeignObject(separator);
        }
    }
    table->SetHeaderLines(header);
    table->SetFooterLines(footer);
    // Build follows all the setters. CorrectHeadersAndFooters likewise calls it again after
    // changing the header or footer of a table.
    table->Build(area, f3);
    // The table points to these lines, so they are handed to the caller's list instead of being
    // deleted with the hypothesis.
    MoveLines(hypothesis.leftLines, linesOut);
    MoveLines(hypothesis.rightLines, linesOut);
    MoveLines(hypothesis.throughLines, linesOut);
    objectsOut.AddListLast(hypothesis.objects);
    return table;
}

// Pairs a left and a right line when each is the only one at the other's height. If a line meets
// two on the opposite side the pairing is ambiguous and the whole hypothesis fails. Lines without
// a partner become free lines.
bool CTableOfContentsObjectExtractor::PairEntries(const CTableOfContentsHypothesis& hypothesis,
                                                  OxObj::CArray<CTableOfContentsEntry>& entries,
                                                  CLinePointers& freeLines) const {
    // Copies of the pointers only: the hypothesis keeps its full lists and the ownership, while
    // the copies shrink as lines are paired.
    CLinePointers left = hypothesis.leftLines;
    CLinePointers right = hypothesis.rightLines;
    // Returns how many candidates overlap the line; found holds the last of them, so it identifies
    // the partner only when the count is one.
    auto overlapping = [](const CLinePointers& candidates, const CLineDocumentModelObject& line, int& found) {
        int count = 0;
        for (int i = 0; i < candidates.Size(); i++) {
            if (OverlapVertically(*candidates[i], line)) {
                found = i;
                count++;
            }
        }
        return count;
    };
    for (int i = left.Size() - 1; i >= 0; i--) {
        int r = -1;
        const int rights = overlapping(right, *left[i], r);
        if (rights > 1) {
            return false;
        }
        if (rights == 0) {
            continue;
        }
        int l = -1;
        if (overlapping(left, *right[r], l) > 1) {
            return false;
        }
        // Overlap is symmetric, so the single left line found for this number is line i itself.
        if (l == i) {
            CTableOfContentsEntry entry;
            entry.Title = left[i];
            entry.Number = right[r];
            entry.Leader = FindLeaderBetween(*right[r], objects.DottedSeparators(), *left[i]);
            entries.Add(entry);
            left.DeleteAt(i);
            right.DeleteAt(r);
        }
    }
    freeLines = hypothesis.throughLines;
    for (CLinePointers* rest : {&left, &right}) {
        for (CLineDocumentModelObject* line : *rest) {
            freeLines.Add(line);
        }
    }
    return true;
}

// First removes doubtful free lines from freeLines, then moves its top and bottom runs to header
// and footer where a gap separates them from the entries. Lines between the two runs stay free.
// Removed lines leave only the list of pointers; the hypothesis still owns them.
void CTableOfContentsObjectExtractor::FindHeaderAndFooter(const OxObj::CArray<CTableOfContentsEntry>& entries,
                                                          CLinePointers& freeLines, CLinePointers& header,
                                                          CLinePointers& footer) const {
    header.Empty();
    footer.Empty();
    const CRectangularArea e = UniteEntryRects(entries);
    // Weak free lines far from the entries do not belong to the table.
    for (int i = freeLines.Size() - 1; i >= 0; i--) {
        const CLineDocumentModelObject& line = *freeLines[i];
        const CQuality q = line.Quality();
        if (q > CQuality::Level(sureFreeLineLevel) || OverlapStrictly(line, e)) {
            continue;
        }
        // The reach grows with the line: four widths sideways, twelve heights up or down. A line
        // of quality 700 and height 20, level with the entries horizontally, stays at a distance
        // of 60 (700 * 180/240 = 525) and is dropped at 80 (466).
        const CQuality fx = NearnessFactor(std::max(e.left - line.right, line.left - e.right), 4 * line.Width());
        const CQuality fy = NearnessFactor(std::max(e.top - line.bottom, line.top - e.bottom), 12 * line.Height());
        if (CQuality::Product(q, CQuality::Product(fx, fy)) < CQuality::Level(nearFreeLineLevel)) {
            freeLines.DeleteAt(i);
        }
    }
    if (freeLines.IsEmpty() || e.IsEmpty()) {
        return;
    }
    // The header and the footer are runs of free lines from the top and the bottom.
    OxObj::QuickSort(freeLines.Ptr(), freeLines.Size(), CLineDocumentModelObject::CompareByLowerBound);
    const CRectangularArea f = UnionOfRects(freeLines);
    // If no free line extends above or below the entries, there can be neither header nor footer.
    if (!(f.top < e.top || e.bottom < f.bottom)) {
        return;
    }
    CRectangularArea all;
    all.Union(e, f);
    CSectionFinder finder(all, objects.ExtractionResolution());
    auto addInterval = [&finder](int start, int end) {
        // Intervals without height are not added. The further arguments scale with the height of
        // the interval.
        const int d = end - start;
        if (d > 0) {
            finder.AddInterval(start, end, 5 * d, 5 * d, 2 * d, 2 * d);
        }
    };
    for (const CTableOfContentsEntry& entry : entries) {
        addInterval(CTableOfContentsDocumentModelObject::EntryTop(entry),
                    CTableOfContentsDocumentModelObject::EntryBottom(entry));
    }
    for (const CLineDocumentModelObject* line : freeLines) {
        addInterval(line->UpperBound(), line->LowerBound());
    }
    for (const CImageObject* separator = objects.DottedSeparators().First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        // Leaders are already covered by the bands of their entries, so only the other dotted
        // separators are given to the finder as objects.
        bool isLeader = false;
        for (const CTableOfContentsEntry& entry : entries) {
            isLeader = isLeader || entry.Leader == separator;
        }
        if (!isLeader) {
            finder.AddObject(separator);
        }
    }
    OxObj::CArray<CSectionBand> gaps;
    finder.FindSections(gaps);
    // Both scans below walk the gaps from top to bottom and depend on this order.
    OxObj::QuickSort(gaps.Ptr(), gaps.Size(), [](const CSectionBand& a, const CSectionBand& b) {
        return a.start < b.start || (a.start == b.start && a.end < b.end);
    });
    if (gaps.IsEmpty()) {
        return;
    }
    // The gaps run between text bands, so they are compared with the entries' text
    // band: a gap ends at the upper text bound of the first entry, which lies below the
    // top of its rectangle, and starts at the lower text bound of the last one.
    int bandTop = e.bottom;
    int bandBottom = e.top;
    for (const CTableOfContentsEntry& entry : entries) {
        bandTop = std::min(bandTop, CTableOfContentsDocumentModelObject::EntryTop(entry));
        bandBottom = std::max(bandBottom, CTableOfContentsDocumentModelObject::EntryBottom(entry));
    }
    // Header: the free lines above the last gap that ends at or above the entries' top.
    int i = 0;
    // With an entry band starting at 300 and gaps 100..130, 250..290 and 400..420, the scan stops
    // at the third, and the gap starting at 250 is used. Lines whose upper bound is above 250 form
    // the header.
    while (i < gaps.Size() && gaps[i].end <= bandTop) {
        i++;
    }
    int headerCount = 0;
    if (i > 0) {
        const int start = gaps[i - 1].start;
        while (headerCount < freeLines.Size() && freeLines[headerCount]->UpperBound() < start) {
            headerCount++;
        }
    }
    // Footer: the free lines below the first of the gaps that start at or below the entries' bottom.
    int footerCount = 0;
    // Walks back from the lowest gap to the one nearest below the entries. For a band ending at
    // 900 and gaps 905..930 and 960..980 the first is used, and lines whose lower bound is beyond
    // 930 form the footer.
    if (gaps[gaps.Size() - 1].start >= bandBottom) {
        int g = gaps.Size() - 1;
        while (g > 0 && gaps[g - 1].start >= bandBottom) {
            g--;
        }
        const int end = gaps[g].end;
        while (footerCount < freeLines.Size() && freeLines[freeLines.Size() - 1 - footerCount]->LowerBound() > end) {
            footerCount++;
        }
    }
    // The two runs are counted independently, so they could meet; a line must not end up in both.
    if (headerCount + footerCount > freeLines.Size()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2126);
    }
    for (int k = 0; k < headerCount; k++) {
        header.Add(freeLines[k]);
    }
    for (int k = freeLines.Size() - footerCount; k < freeLines.Size(); k++) {
        footer.Add(freeLines[k]);
    }
    // The footer goes first: removing the header shifts the remaining lines and would make the
    // footer's index wrong.
    freeLines.DeleteAt(freeLines.Size() - footerCount, footerCount);
    freeLines.DeleteAt(0, headerCount);
}

void CTableOfContentsObjectExtractor::CorrectHeadersAndFooters(CTableOfContentsArray& tables) const {
    // All decisions are recorded before a table is changed. Rebuilding inside the first loop could
    // alter the rectangles that later tables are compared with, and the outcome would depend on
    // their order.
    std::vector<bool> dropHeader(static_cast<size_t>(tables.Size()), false);
    std::vector<bool> dropFooter(static_cast<size_t>(tables.Size()), false);
    for (int i = 0; i < tables.Size(); i++) {
        const CRectangularArea h = UnionOfRects(tables[i]->HeaderLines());
        const CRectangularArea f = UnionOfRects(tables[i]->FooterLines());
        if (h.IsEmpty() && f.IsEmpty()) {
            continue;
        }
        for (int j = 0; j < tables.Size(); j++) {
            if (j == i) {
                continue;
            }
            // A header or footer is dropped whole as soon as it overlaps another table, and its
            // lines do not return to the free lines.
            dropHeader[i] = dropHeader[i] || (!h.IsEmpty() && OverlapStrictly(*tables[j], h));
            dropFooter[i] = dropFooter[i] || (!f.IsEmpty() && OverlapStrictly(*tables[j], f));
        }
    }
    const CLinePointers none;
    for (int i = 0; i < tables.Size(); i++) {
        if (dropHeader[i]) {
            tables[i]->SetHeaderLines(none);
        }
        if (dropFooter[i]) {
            tables[i]->SetFooterLines(none);
        }
        // Tables that keep both parts are left as built.
        if (dropHeader[i] || dropFooter[i]) {
            tables[i]->Build(area, f3);
        }
    }
}

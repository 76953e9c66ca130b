// Whether the running titles (page headers and footers) that one reading claims are
// titles: the lines the other reading keeps inside a title band are weighed against
// its body text (unlike the body: titles; like the body: not), and title bands beyond
// the other reading's content count for the titles.

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Models/Comparators/ColumnComparators.h"
#include "Stages/Paragraphs/AlignmentStops.h"
#include "Page/Interpretation/TableDocumentModelObject.h"

namespace {

using CTitles = OxObj::CArray<CRunningTitleDocumentModelObject*>;
using CLines = OxObj::CArray<const CLineDocumentModelObject*>;

constexpr const char* sourceName = "DocumentModelInstanceComparatorByRunningTitles";

// The comparisons are strict, so rectangles that merely share an edge do not meet: a title ending
// at 100 and a column starting at 100 stay apart.
bool Meet(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Unlike Meet, shared edges are accepted here, so a rectangle lies inside itself.
bool LiesInside(const CRectangularArea& inner, const CRectangularArea& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// An exact fraction rounded to the nearest integer, halves away from zero; 0 for a
// denominator that is not positive.
int RoundFraction(std::int64_t numerator, std::int64_t denominator) {
    if (denominator <= 0) {
        return 0;
    }
    // Integer division drops the fraction towards zero, so half the denominator is added with the
    // sign of the numerator: 5/2 becomes 6/2 = 3 and -5/2 becomes -6/2 = -3.
    const std::int64_t half = denominator / 2;
    return static_cast<int>(numerator >= 0 ? (numerator + half) / denominator : (numerator - half) / denominator);
}

// The union of the rectangles of the reading's found blocks, of text and tables only
// unless all kinds are asked for.
CRectangularArea BoxOf(CDocumentModelInstance& instance, bool allKinds) {
    OxObj::CPtr<CDocumentAnalysisResult> result = instance.GetResult();
    CRectangularArea box;
    for (int i = 0; i < result->GetBlockCount(); i++) {
        const CFoundBlock* block = result->GetBlock(i);
        if (allKinds || block->GetKind() == FBK_Text || block->GetKind() == FBK_Table) {
            const CRect16& r = block->GetRect();
            box = CRectangularArea::UnionOf(box, CRectangularArea(r.Left, r.Top, r.Right, r.Bottom));
        }
    }
    return box;
}

// One band covers the whole list, including the space between titles standing apart, so column
// lines between a left and a right title are also weighed.
CRectangularArea BandOf(const CTitles& titles) {
    CRectangularArea band;
    for (const CRunningTitleDocumentModelObject* title : titles) {
        band = CRectangularArea::UnionOf(band, *title);
    }
    return band;
}

// Each title is tested on its own here, unlike the united band, so a rectangle that fits between
// two titles meets neither. An empty list gives false.
bool AnyTitleMeets(const CTitles& titles, const CRectangularArea& rect) {
    return std::any_of(titles.begin(), titles.end(),
                       [&](const CRunningTitleDocumentModelObject* title) { return Meet(*title, rect); });
}

// The statistics of a column's paragraph lines the likeness tests read.
struct CColumnText {
    // Lines of paragraphs only; tables add nothing. It is the divisor for the line shares in
    // TitleLikeness.
    int lineCount = 0;
    // The lower quartile of the lines' typical word gaps; -1 without one.
    int gapQuartile = -1;
};

CColumnText ColumnTextOf(const CTextColumnDocumentModelObject& column) {
    CColumnText text;
    OxObj::CArray<int> gaps;
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->Kind() != DMOK_Paragraph) {
            continue;
        }
        for (const CLineDocumentModelObject* line :
             static_cast<const CParagraphDocumentModelObject*>(object)->Lines()) {
            text.lineCount++;
            // A negative word gap means that the line has no usable value; taking it in would pull
            // the quartile down.
            if (line->WordGap() >= 0) {
                gaps.Add(line->WordGap());
            }
        }
    }
    if (!gaps.IsEmpty()) {
        std::sort(gaps.begin(), gaps.end());
        // Of eight sorted gaps this takes the third smallest; with fewer than four it takes the
        // smallest.
        text.gapQuartile = gaps[gaps.Size() / 4];
    }
    return text;
}

// The lines of the column inside the band with the gaps that part them from their
// neighbours above and below (-1 without a neighbour); false when an element in the
// band is no paragraph or no line lies in it.
struct CBandLines {
    CLines lines;
    int gapAbove = -1;
    int gapBelow = -1;
};

// The walk depends on the column's objects, and the lines in them, running from top to bottom: the
// last one that ends above the band becomes the upper neighbour, and the first one that starts
// below it ends the search.
bool CollectBandLines(const CTextColumnDocumentModelObject& column, const CRectangularArea& band, CBandLines& out) {
    const CRectangularArea* above = nullptr;
    const CRectangularArea* below = nullptr;
    CLines gathered;
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->bottom <= band.top) {
            above = object;
            continue;
        }
        if (object->top >= band.bottom) {
            below = object;
            break;
        }
        if (object->Kind() != DMOK_Paragraph) {
            return false;
        }
        // A paragraph may reach out of the band, so all its lines are gathered first and sorted
        // into above, inside and below afterwards. A line that only partly enters the band counts
        // as inside.
        for (const CLineDocumentModelObject* line :
             static_cast<const CParagraphDocumentModelObject*>(object)->Lines()) {
            gathered.Add(line);
        }
    }
    const CLineDocumentModelObject* lineAbove = nullptr;
    const CLineDocumentModelObject* lineBelow = nullptr;
    for (const CLineDocumentModelObject* line : gathered) {
        if (line->bottom <= band.top) {
            lineAbove = line;
        } else if (line->top >= band.bottom) {
            lineBelow = line;
            break;
        } else {
            out.lines.Add(line);
        }
    }
    if (out.lines.IsEmpty()) {
        return false;
    }
    // A gathered line outside the band comes from a paragraph that reaches into it, so it stands
    // nearer than the neighbouring object found before and replaces it.
    if (lineAbove) {
        above = lineAbove;
    }
    if (lineBelow) {
        below = lineBelow;
    }
    if (above) {
        // Overlapping bounds would give a negative gap, which could be confused with the -1 that
        // stands for no neighbour; 0 keeps the two apart.
        out.gapAbove = std::max(0, out.lines[0]->UpperBound() - above->bottom);
    }
    if (below) {
        out.gapBelow = std::max(0, below->top - out.lines.Last()->LowerBound());
    }
    return true;
}

// A black rule across the column that parts the band from the rest of the column.
bool IsPartedBySeparator(const CTextColumnDocumentModelObject& column, const CRectangularArea& band,
                         const CImageObject& separator) {
    // TitleLikeness passes horizontal separators only, so a vertical one here means a broken
    // caller.
    if (separator.IsVertical()) {
        OX_INTERNAL_ERROR_AT(sourceName, 349);
        return false;
    }
    const CRectangularArea& s = separator.Rect();
    // Sums of top and bottom are compared instead of centres, which avoids halving and its
    // rounding.
    const int centre = s.top + s.bottom;
    const bool bandAbove = band.top + band.bottom < centre;
    for (const CDocumentModelObject* object : column.Objects()) {
        // A rule at the height of a table is not accepted as a divider between titles and body.
        if (object->Kind() == DMOK_Table && object->top < s.bottom && s.top < object->bottom) {
            return false;
        }
        if (LiesInside(*object, band)) {
            continue;
        }
        // One object outside the band but on the band's side of the rule is enough to refuse it,
        // since the rule then does not set the titles alone apart. If every object lies inside the
        // band, the rule is accepted.
        const bool objectAbove = object->top + object->bottom < centre;
        if (objectAbove == bandAbove) {
            return false;
        }
    }
    return true;
}

int TitleLikeness(CExtractedImageObjects& objects, const CTextColumnDocumentModelObject& column,
                  const CRectangularArea& band, const CBandLines& bandLines) {
    const CColumnText text = ColumnTextOf(column);
    // The band's lines come from this column's paragraphs, so a count of 0 contradicts the
    // caller's successful CollectBandLines.
    if (text.lineCount == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 868);
        return 0;
    }
    CRectangularArea united;
    for (const CLineDocumentModelObject* line : bandLines.lines) {
        united = CRectangularArea::UnionOf(united, *line);
    }
    // Less than an eighth of the column's width, as a lone page number would be: under 200 in a
    // column 1600 wide. Narrow lines double the weight of the height, word gap and spacing terms
    // below.
    const bool narrow = !united.IsEmpty() && 8 * united.Width() < column.Width();
    const int n = bandLines.lines.Size();
    int wideGaps = 0;
    std::int64_t heightDeviation = 0;
    std::int64_t gapDeviation = 0;
    const int h = column.TextHeight();
    const int g = text.gapQuartile;
    for (const CLineDocumentModelObject* line : bandLines.lines) {
        const int widest = line->MaxWordGap();
        // A gap wider than eight text heights suggests separate pieces on one line, such as a
        // title at one side and a page number at the other. -1 marks a line without a gap.
        if (widest != -1 && widest > 8 * TextHeightOf(*line)) {
            wideGaps++;
        }
        heightDeviation += std::abs(TextHeightOf(*line) - h);
        if (widest != -1) {
            // When the column has no quartile, g is -1 and this sum means nothing; the check on g
            // further down keeps it out of the score.
            gapDeviation += std::abs(widest - g);
        }
    }
    // Both shares are taken of the whole column, so they matter mostly in short ones: one line of
    // three gives 1 and one of thirty gives 0, while one wide gap among eight lines gives 12/8,
    // rounded to 2.
    int score = RoundFraction(3 * n, text.lineCount) + RoundFraction(12 * wideGaps, text.lineCount);
    if (narrow && n == 1) {
        score++;
    }
    if (h != -1 && h != 0) {
        // Dividing by h and n makes this the mean relative deviation, so the size of the print and
        // the number of title lines do not change its scale.
        score += RoundFraction((narrow ? 4 : 2) * heightDeviation, static_cast<std::int64_t>(h) * n);
    }
    if (g != -1 && g != 0) {
        score += RoundFraction(gapDeviation, static_cast<std::int64_t>(narrow ? 2 : 4) * g * n);
    }
    const int s = column.LineGap();
    if (s != -1 && s != 0) {
        // A missing neighbour is stored as -1 and must not reduce the space measured on the other
        // side.
        const int gaps = std::max(0, bandLines.gapAbove) + std::max(0, bandLines.gapBelow);
        score += RoundFraction(gaps, static_cast<std::int64_t>(narrow ? 1 : 2) * s);
    }
    for (CImageObject* separator = objects.BlackSeparators().First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        const CRectangularArea& r = separator->Rect();
        if (!separator->IsVertical() && r.top < column.bottom && column.top < r.bottom &&
            IsPartedBySeparator(column, band, *separator)) {
            // One dividing rule settles the matter; stopping here keeps several rules from adding
            // 6 each.
            score += 6;
            break;
        }
    }
    return score;
}

// The cells of a table in the band that look like an edge of the table: filled cells
// on its top or bottom edge with nothing across from them, and empty edge cells with
// something across from them.
int TableEdgeCount(const CTableModelStructure& table, const CRectangularArea& band) {
    OxObj::CArray<CTableModelCell> cells;
    table.GetCells(cells);
    const CSplitPoint* topEdge = table.GetBorder(TBS_Top);
    const CSplitPoint* bottomEdge = table.GetBorder(TBS_Bottom);
    const auto across = [&](const CTableModelCell& cell, bool downwards) {
        // Cells are neighbours when they share the same split point object and their horizontal
        // ranges overlap, so a merged cell faces several others. One filled neighbour is enough.
        const CSplitPoint* side = downwards ? cell.Bottom : cell.Top;
        bool filled = false;
        for (const CTableModelCell& other : cells) {
            const CSplitPoint* facing = downwards ? other.Top : other.Bottom;
            const bool besideIt = other.Left && other.Right && cell.Left && cell.Right &&
                                  other.Left->Position < cell.Right->Position &&
                                  cell.Left->Position < other.Right->Position;
            filled = filled || (facing == side && besideIt && !other.ContentRect.IsEmpty());
        }
        return filled;
    };
    int count = 0;
    for (const CTableModelCell& cell : cells) {
        // Cells without both a top and a bottom split point cannot be placed against the band and
        // are left out, as are those that only touch it.
        if (!cell.Top || !cell.Bottom || !(cell.Top->Position < band.bottom && band.top < cell.Bottom->Position)) {
            continue;
        }
        const bool holds = !cell.ContentRect.IsEmpty();
        if (topEdge && cell.Top == topEdge) {
            // Content that alternates between the edge row and the next one counts. If the top row
            // is filled only in column one of four and the second row only in the other three, all
            // four top cells count; filled above filled adds nothing.
            count += holds != across(cell, true) ? 1 : 0;
        }
        // This is not an alternative to the top edge test: in a table of one row a filled cell
        // touches both edges with nothing facing it and counts twice.
        if (bottomEdge && cell.Bottom == bottomEdge) {
            count += holds != across(cell, false) ? 1 : 0;
        }
    }
    return count;
}

// Paragraph lines in the band are tried first. Only if that fails are tables considered, and then
// nothing but tables may lie in the band.
int ColumnTitleScore(CExtractedImageObjects& objects, const CTextColumnDocumentModelObject& column,
                     const CTitles& titles) {
    const CRectangularArea band = BandOf(titles);
    if (titles.IsEmpty() || !Meet(band, column)) {
        return 0;
    }
    CBandLines lines;
    if (CollectBandLines(column, band, lines)) {
        return TitleLikeness(objects, column, band, lines);
    }
    int score = 0;
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->bottom <= band.top || object->top >= band.bottom) {
            continue;
        }
        if (object->Kind() != DMOK_Table) {
            // A band that holds a paragraph beside a table, or some other kind of object, gives no
            // opinion.
            return 0;
        }
    }
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->bottom > band.top && object->top < band.bottom) {
            // The cast relies on the loop above, which has already returned if any object in this
            // same band was not a table.
            const CTableModelStructure* table = static_cast<const CTableDocumentModelObject*>(object)->Structure();
            if (table) {
                score += TableEdgeCount(*table, band);
            }
        }
    }
    return score;
}

// Title lines of the body's text height count against the titles.
int BodyLikeness(const CTextColumnDocumentModelObject& column, int columnLines,
                 const OxObj::CArray<CLineDocumentModelObject*>& lines) {
    // A title with as many lines as the column is taken to be the column's whole text, which
    // leaves no body to resemble.
    if (columnLines == lines.Size()) {
        return 0;
    }
    CRectangularArea united;
    for (const CLineDocumentModelObject* line : lines) {
        united = CRectangularArea::UnionOf(united, *line);
    }
    const int h = column.TextHeight();
    if (!Meet(united, column) || h == -1) {
        return 0;
    }
    // Title lines that together span more than half the column look more like body text, so their
    // penalties are doubled.
    const bool wide = !united.IsEmpty() && column.Width() < 2 * united.Width();
    int score = 0;
    for (const CLineDocumentModelObject* line : lines) {
        const int d = std::abs(TextHeightOf(*line) - h);
        // With a body height of 40, a deviation below 5 costs 4 for wide lines and 2 for others,
        // one from 5 to 9 costs 2 or 1, and 10 or more costs nothing.
        if (d < h / 8) {
            score += wide ? 4 : 2;
        } else if (d < h / 4) {
            score += wide ? 2 : 1;
        }
    }
    return score;
}

// Top and bottom titles are judged as separate bands, then each title's likeness to the body is
// taken off, so the result may be negative.
int ColumnScore(CExtractedImageObjects& objects, const CRunningTitlesDocumentModelInstance& titles,
                const CTextColumnDocumentModelObject& column) {
    int score = ColumnTitleScore(objects, column, titles.GetBottomTitles()) +
                ColumnTitleScore(objects, column, titles.GetTopTitles());
    const int columnLines = ColumnTextOf(column).lineCount;
    for (const CTitles* list : {&titles.GetBottomTitles(), &titles.GetTopTitles()}) {
        for (const CRunningTitleDocumentModelObject* title : *list) {
            score -= BodyLikeness(column, columnLines, title->Lines());
        }
    }
    return score;
}

// A part of the reading above or below the body, measured against the body's width
// and by how far it reaches into the body; nothing for a part that stays clear of it.
int PartBonus(const CRectangularArea& body, const CRectangularArea& part, int reach) {
    if (reach < 0 || part.Width() <= 0 || part.Height() <= 0) {
        return 0;
    }
    // The first term grows as the part gets narrower than the body, the second as it reaches
    // further. A body 1600 wide and a part 400 wide and 50 high with a reach of 100 give 4 * (1 +
    // 2 * 1) = 12.
    return 4 * (RoundFraction(body.Width(), 4 * part.Width()) + 2 * RoundFraction(reach, 4 * part.Height()));
}

// Columns that keep clear of the titles but stand level with the others, while other
// columns reach into the titles' band.
int AlignedScore(const CTitles& titles, const CTextColumnArray& columns, bool top) {
    OxObj::CArray<const CTextColumnDocumentModelObject*> clear;
    for (const CTextColumnDocumentModelObject* column : columns) {
        if (!AnyTitleMeets(titles, *column)) {
            clear.Add(column);
        }
    }
    // The comparison needs both kinds of column: with all of them clear, or none, there is nothing
    // to contrast.
    if (clear.IsEmpty() || clear.Size() == columns.Size()) {
        return 0;
    }
    const int others = columns.Size() - clear.Size();
    int extreme = top ? INT32_MAX : INT32_MIN;
    for (const CTextColumnDocumentModelObject* column : clear) {
        extreme = top ? std::min<int>(extreme, column->top) : std::max<int>(extreme, column->bottom);
    }
    int score = 0;
    for (const CTextColumnDocumentModelObject* column : clear) {
        const int h = column->TextHeight();
        // Without a known line gap, two text heights stand in for the line pitch.
        const int pitch = column->LineGap() == -1 ? 2 * h : h + column->LineGap();
        // A column stands level if it is within one line pitch of the outermost clear one. With a
        // pitch of 30, clear tops at 300 and 310 both count and one at 340 does not; each that
        // counts earns 2 for every column reaching into the titles.
        if (top ? column->top < extreme + pitch : column->bottom > extreme - pitch) {
            score += 2 * others;
        }
    }
    return score;
}

// Declared ahead because the multi-column and compound scores call it for their parts, and it
// calls them in turn.
int Score(CExtractedImageObjects& objects, const CRunningTitlesDocumentModelInstance& titles,
          CDocumentModelInstance* other);

// The header and footer are scored as readings of their own and the columns one by one. The
// columns' union must be complete first, because the bonus for the header is measured against it.
int MultiColumnScore(CExtractedImageObjects& objects, const CRunningTitlesDocumentModelInstance& titles,
                     const CMultyColumnDocumentModelInstance& multi) {
    CRectangularArea body;
    for (const CTextColumnDocumentModelObject* column : multi.Columns()) {
        body = CRectangularArea::UnionOf(body, *column);
    }
    int score = 0;
    if (CDocumentModelInstance* header = multi.Header()) {
        score += Score(objects, titles, header);
        const CRectangularArea box = BoxOf(*header, false);
        if (AnyTitleMeets(titles.GetTopTitles(), box)) {
            // The reach is how far the header's text and tables extend below the top of the
            // columns: a header ending at 215 over columns starting at 200 reaches 15, and one
            // ending at 190 gets no bonus.
            score += PartBonus(body, box, box.bottom - body.top);
        }
    }
    for (const CTextColumnDocumentModelObject* column : multi.Columns()) {
        score += ColumnScore(objects, titles, *column);
    }
    score += AlignedScore(titles.GetTopTitles(), multi.Columns(), true) +
             AlignedScore(titles.GetBottomTitles(), multi.Columns(), false);
    if (CDocumentModelInstance* footer = multi.Footer()) {
        score += Score(objects, titles, footer);
        const CRectangularArea box = BoxOf(*footer, false);
        if (AnyTitleMeets(titles.GetBottomTitles(), box)) {
            score += PartBonus(body, box, box.top - body.bottom);
        }
    }
    return score;
}

int CompoundPageScore(CExtractedImageObjects& objects, const CRunningTitlesDocumentModelInstance& titles,
                      const CCompoundPageDocumentModelInstance& page) {
    int score = 0;
    OxObj::CArray<CRectangularArea> topBoxes;
    OxObj::CArray<CRectangularArea> bottomBoxes;
    CRectangularArea rest;
    for (int i = 0; i < page.GetSectionCount(); i++) {
        score += Score(objects, titles, page.GetSection(i));
    }
    // Sections are sorted in a pass of their own because the bonuses need the union of all
    // sections that meet no title. A section that meets titles of both lists goes into both box
    // lists.
    for (int i = 0; i < page.GetSectionCount(); i++) {
        const CRectangularArea box = BoxOf(*page.GetSection(i), true);
        const bool topSection = AnyTitleMeets(titles.GetTopTitles(), box);
        const bool bottomSection = AnyTitleMeets(titles.GetBottomTitles(), box);
        if (topSection) {
            topBoxes.Add(box);
        }
        if (bottomSection) {
            bottomBoxes.Add(box);
        }
        if (!topSection && !bottomSection) {
            rest = CRectangularArea::UnionOf(rest, box);
        }
    }
    // If every section meets a title, no body remains to measure against and no bonus is given.
    if (!rest.IsEmpty()) {
        for (const CRectangularArea& box : topBoxes) {
            score += PartBonus(rest, box, box.bottom - rest.top);
        }
        for (const CRectangularArea& box : bottomBoxes) {
            score += PartBonus(rest, box, box.top - rest.bottom);
        }
    }
    return score;
}

int Score(CExtractedImageObjects& objects, const CRunningTitlesDocumentModelInstance& titles,
          CDocumentModelInstance* other) {
    if (const CSingleColumnDocumentModelInstance* single = FindSingleColumnInstance(other)) {
        return ColumnScore(objects, titles, single->Column());
    }
    if (const CMultyColumnDocumentModelInstance* multi = FindMultyColumnInstance(other)) {
        return MultiColumnScore(objects, titles, *multi);
    }
    if (const CCompoundPageDocumentModelInstance* page = FindCompoundPageInstance(other)) {
        return CompoundPageScore(objects, titles, *page);
    }
    // Readings of other kinds offer no columns to compare and stay neutral.
    return 0;
}

// The mean rating of the titles of one list that lie beyond the box.
int TitleTerm(const CTitles& titles, const CRectangularArea& box, bool top) {
    if (titles.IsEmpty()) {
        return 0;
    }
    int sum = 0;
    for (const CRunningTitleDocumentModelObject* title : titles) {
        // A title that reaches into the other reading's content is skipped, as the line comparison
        // deals with it; one that just touches the edge still counts as beyond.
        if (top ? title->bottom > box.top : title->top < box.bottom) {
            continue;
        }
        const CQuality second = title->SecondaryQuality();
        // A title with a secondary quality is rated from 0 to 8 and cannot count against the
        // reading, while one with only its main quality is rated from -6 to 6, so a poor title
        // can.
        sum += second.IsSet() ? CQuality::Interpolate(0, 8, second) : CQuality::Interpolate(-6, 6, title->Quality());
    }
    // The divisor is the whole list, skipped titles included: one title rated 6 beyond the box and
    // one overlapping it give 6/2 = 3.
    return DivideRoundedAwayFromZero(sum, titles.Size());
}

int TitleBoxScore(const CRunningTitlesDocumentModelInstance& titles, CDocumentModelInstance& other) {
    // Only text and tables form the box, so a picture standing at the height of the titles does
    // not cancel their rating.
    const CRectangularArea box = BoxOf(other, false);
    return TitleTerm(titles.GetTopTitles(), box, true) + TitleTerm(titles.GetBottomTitles(), box, false);
}

} // namespace

int CompareByRunningTitles(const CDocumentModelContext& context, CDocumentModelInstance* first,
                           CDocumentModelInstance* second) {
    if (!first || !second) {
        OX_INTERNAL_ERROR_AT(sourceName, 598);
        return 0;
    }
    CRunningTitlesDocumentModelInstance* firstTitles = FindRunningTitlesInstance(first);
    CRunningTitlesDocumentModelInstance* secondTitles = FindRunningTitlesInstance(second);
    if (!firstTitles && !secondTitles) {
        return 0;
    }
    CExtractedImageObjects& objects = context.GetObjects();
    if (firstTitles && secondTitles) {
        // With titles on both sides, each set is weighed against the other's inner reading and the
        // results are subtracted, so swapping the instances negates the opinion.
        return Score(objects, *firstTitles, secondTitles->GetInner()) + TitleBoxScore(*firstTitles, *secondTitles) -
               Score(objects, *secondTitles, firstTitles->GetInner()) - TitleBoxScore(*secondTitles, *firstTitles);
    }
    if (firstTitles) {
        return Score(objects, *firstTitles, second) + TitleBoxScore(*firstTitles, *second);
    }
    // The same sum as above with the roles exchanged; both terms must be negated to keep the
    // criterion antisymmetric.
    return -Score(objects, *secondTitles, first) - TitleBoxScore(*secondTitles, *first);
}

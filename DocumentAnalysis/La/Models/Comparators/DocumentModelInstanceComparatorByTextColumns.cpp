/*
 * Compares two readings of a page by their text columns. CompareByTextColumns finds out which
 * kinds of layout the two readings hold, and the first matching pair of kinds selects one scoring
 * method. A single column is weighed against several columns by the lines and table rulings that
 * would cross column edges, and against a compound page by how alike its stacked sections are.
 * Compound and two-page readings are weighed against several columns by their outer sections and
 * by the gutter. The methods rely on columns running left to right and on objects within a column
 * running top to bottom.
 */
#include <algorithm>

#include "Models/Comparators/ColumnComparators.h"
#include "Page/Interpretation/TableDocumentModelObject.h"
#include "Page/Interpretation/TableOfContentsDocumentModelObject.h"
#include "Models/Search/PagePartitionInstances.h"
#include "Stages/Tables/TableTypes.h"

namespace {

// Selects the low four flag bits; a ruling that has none of them set scores 0 once it reaches
// outside the column.
constexpr std::uint32_t ExplicitKinds = 0xF;

bool OverlapsHorizontally(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right;
}

// Appends the lines that overlap the open band between top and bottom, both loose lines and those
// inside paragraphs. The objects and the lines of a paragraph must be ordered from top to bottom,
// because the scan stops at the first one that starts at or below the band.
void CollectLinesInBand(const CTextColumnDocumentModelObject& column, int top, int bottom,
                        OxObj::CArray<const CLineDocumentModelObject*>& out) {
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->bottom <= top) {
            continue;
        }
        if (object->top >= bottom) {
            break;
        }
        if (object->Kind() == DMOK_Line) {
            out.Add(static_cast<const CLineDocumentModelObject*>(object));
        } else if (object->Kind() == DMOK_Paragraph) {
            for (const CLineDocumentModelObject* line :
                 static_cast<const CParagraphDocumentModelObject*>(object)->Lines()) {
                if (line->top >= bottom) {
                    break;
                }
                if (line->bottom > top) {
                    out.Add(line);
                }
            }
        }
    }
}

// Walks down two neighbouring columns in step, a being the left one, and counts the places where a
// line of one reaches into the horizontal space of the other. Lower bounds 10, 30, 50 in a and 20,
// 40, 60 in b lead to three tests; if a ends at 210 and b starts at 200 throughout, all three
// count. Both lists must be sorted downwards.
int CountInterleavings(const OxObj::CArray<const CLineDocumentModelObject*>& a,
                       const OxObj::CArray<const CLineDocumentModelObject*>& b) {
    const int na = a.Size();
    const int nb = b.Size();
    int crossings = 0;
    int ia = 0;
    int ib = 0;
    // Stopping one short of the end keeps the reads of a[ia + 1] and b[ib + 1] in range. A list
    // with fewer than two lines therefore gives 0.
    while (ia < na - 1 && ib < nb - 1) {
        while (ib < nb - 1 && b[ib]->LowerBound() <= a[ia]->LowerBound()) {
            ib++;
        }
        if (ib == nb - 1) {
            break;
        }
        // b[ib] is now the first line of b whose lower bound is below that of a[ia]. It is tested
        // against the wider reach of a[ia] and the line after it.
        if (b[ib]->left < std::max(a[ia]->right, a[ia + 1]->right)) {
            crossings++;
        }
        while (ia < na - 1 && a[ia]->LowerBound() <= b[ib]->LowerBound()) {
            ia++;
        }
        if (ia == na - 1) {
            break;
        }
        if (std::max(b[ib]->left, b[ib + 1]->left) < a[ia]->right) {
            crossings++;
        }
    }
    return crossings;
}

// Scores one table ruling against one column; a positive sum means that the ruling contradicts the
// column. A ruling that misses the column or lies wholly inside it respects the column and gives
// -2. Otherwise its intervals over the column are summed, so one black and one dotted interval
// give 12.
int RulingInColumn(const CSplitPoint& line, const CTextColumnDocumentModelObject& column,
                   const CDocumentModelObject* below) {
    if (!line.IsHorizontal) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByTextColumns", 0);
        return 0;
    }
    const CRectangularArea& u = line.BoundingRect;
    if (!OverlapsHorizontally(u, column) || column.ContainsWithTolerance(u, 0, 0)) {
        return -2;
    }
    if ((line.Flags & ExplicitKinds) == 0) {
        return 0;
    }
    int sum = 0;
    for (const CSplitInterval& interval : line.Intervals) {
        if (!OverlapsHorizontally(interval.rect, column)) {
            continue;
        }
        const bool dotted = (interval.flags & SPK_Dotted) != 0;
        // Dotted intervals within the width of a table of contents speak for the column, so this
        // case must come before the general ones. After it black is tested before dotted, and an
        // interval with both flags counts 8, not 12.
        if (below && below->Kind() == DMOK_TableOfContents && below->left <= interval.rect.left &&
            interval.rect.right <= below->right && dotted) {
            sum -= 8;
        } else if (interval.flags & SPK_Black) {
            sum += 8;
        } else if (dotted) {
            sum += 4;
        } else if (interval.flags & SPK_Gradient) {
            sum += 1;
        }
    }
    return sum;
}


// a is about b when they differ by less than the smaller over k.
bool IsAbout(int a, int b, int k) { return std::abs(a - b) < std::min(a, b) / k; }

CRectangularArea BoundsOf(const Rgn::CRegion& region) {
    // An empty region gets a default rectangle, without being asked for its bounds.
    if (region.IsEmpty()) {
        return CRectangularArea();
    }
    const OxObj::CRect r = region.GetBoundingRect();
    return CRectangularArea(r.left, r.top, r.right, r.bottom);
}

// Twice for a matching width and twice for a matching text height, over the columns.
int ColumnLikeness(const CTextColumnDocumentModelObject& column, const CMultyColumnDocumentModelInstance& multi) {
    int score = 0;
    for (const CTextColumnDocumentModelObject* other : multi.Columns()) {
        // Each column of the other reading adds 0, 2 or 4. Widths 100 and 115 match, as 15 is less
        // than 100 / 5. The division is on integers, so a text height of -1 gives a limit of 0 and
        // matches nothing, not even another -1.
        score += 2 * IsAbout(other->Width(), column.Width(), 5) +
                 2 * IsAbout(other->TextHeight(), column.TextHeight(), 4);
    }
    return score;
}

} // namespace

namespace ColumnComparators {

// Returns the number of lines in the band less 10 for each crossing between neighbouring columns.
// Six lines without crossings give 6, while six lines with three crossings give -24. Positive
// values therefore support the split into columns.
int CountCrossColumnLines(const CMultyColumnDocumentModelInstance& multi, int top, int bottom) {
    const CTextColumnArray& columns = multi.Columns();
    if (columns.Size() < 2) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByTextColumns", 1);
        return 0;
    }
    std::vector<OxObj::CArray<const CLineDocumentModelObject*>> lines(columns.Size());
    int count = 0;
    for (int i = 0; i < columns.Size(); i++) {
        CollectLinesInBand(*columns[i], top, bottom, lines[i]);
        // CountInterleavings moves through both lists in one direction only and would miss or
        // misjudge neighbours in an unsorted list.
        OxObj::QuickSort(
                lines[i].Ptr(), lines[i].Size(),
                [](const CLineDocumentModelObject* a, const CLineDocumentModelObject* b) { return a->top < b->top; });
        count += lines[i].Size();
    }
    int crossings = 0;
    for (int i = 1; i < columns.Size(); i++) {
        if (lines[i - 1].Size() >= 2 && lines[i].Size() >= 2) {
            crossings += CountInterleavings(lines[i - 1], lines[i]);
        }
    }
    return count - 10 * crossings;
}

// Sums the scores of all horizontal rulings of a table, outer borders included, against one
// column. The object must be of kind DMOK_Table, because it is cast without a check; SingleVsMulti
// tests the kind first.
int TableLinesInColumn(const CTextColumnDocumentModelObject& column, const CDocumentModelObject& object) {
    if (!OverlapsHorizontally(object, column)) {
        return 0;
    }
    const CTableModelStructure* table = static_cast<const CTableDocumentModelObject&>(object).Structure();
    if (!table) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByTextColumns", 2);
        return 0;
    }
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> rows;
    if (table->GetBorder(TBS_Top)) {
        rows.Add(OxObj::CPtr<CSplitPoint>(table->GetBorder(TBS_Top)));
    }
    for (const auto& point : table->GetHorizontalSplitPoints()) {
        rows.Add(point);
    }
    if (table->GetBorder(TBS_Bottom)) {
        rows.Add(OxObj::CPtr<CSplitPoint>(table->GetBorder(TBS_Bottom)));
    }
    // The cursor j below never moves back, so the rulings have to be visited from top to bottom.
    SortSplitPointsByPosition(rows);
    const auto& objects = column.Objects();
    int j = 0;
    int sum = 0;
    for (const auto& line : rows) {
        while (j < objects.Size() && objects[j]->bottom < line->Position) {
            j++;
        }
        const CDocumentModelObject* below = j < objects.Size() ? objects[j] : nullptr;
        // Where the column has a table of its own at this height, both readings see a table and
        // the ruling is no evidence for either.
        if (below && below->Kind() == DMOK_Table) {
            continue;
        }
        sum += RulingInColumn(*line, column, below);
    }
    return sum;
}

// A positive result favours the single column. Lines that sit cleanly in separate columns lower
// it, while table rulings that break out of those columns raise it.
int SingleVsMulti(const CSingleColumnDocumentModelInstance& single, const CMultyColumnDocumentModelInstance& multi) {
    int score = 0;
    const auto& objects = single.Column().Objects();
    for (int i = 0; i < objects.Size();) {
        const CDocumentModelObject* object = objects[i];
        if (object->Kind() == DMOK_Paragraph) {
            const int top = object->top;
            int bottom = object->bottom;
            // Consecutive paragraphs are merged into one band, so that crossings between lines of
            // different paragraphs are seen too. Paragraph, paragraph, table, paragraph gives two
            // bands. The index is left on the last merged paragraph, and the i++ at the end of the
            // outer loop steps past it.
            while (i + 1 < objects.Size() && objects[i + 1]->Kind() == DMOK_Paragraph) {
                bottom = objects[++i]->bottom;
            }
            score -= CountCrossColumnLines(multi, top, bottom);
        } else if (object->Kind() == DMOK_Table) {
            for (const CTextColumnDocumentModelObject* column : multi.Columns()) {
                score += TableLinesInColumn(*column, *object);
            }
        }
        i++;
    }
    return score;
}


// Rewards a stack of single-column sections that could be one column cut into pieces. Each pair of
// neighbours adds up to 8, so three matching sections give 16. Pairs with a section of another
// kind add nothing, but one overlapping pair discards the whole score.
int SingleVsCompound(const CSingleColumnDocumentModelInstance& single, const CCompoundPageDocumentModelInstance& page) {
    const int count = page.GetSectionCount();
    if (count < 2) {
        return 0;
    }
    const int a = single.Column().TextHeight();
    int score = 0;
    for (int i = 1; i < count; i++) {
        CDocumentModelInstance* upper = page.GetSection(i - 1);
        CDocumentModelInstance* lower = page.GetSection(i);
        // Sections that overlap are no stack the single column could be read as.
        if (lower->Region().GetTop() < upper->Region().GetBottom()) {
            return 0;
        }
        const auto* q = dynamic_cast<const CSingleColumnDocumentModelInstance*>(upper);
        const auto* r = dynamic_cast<const CSingleColumnDocumentModelInstance*>(lower);
        if (!q || !r) {
            continue;
        }
        const CTextColumnDocumentModelObject& above = q->Column();
        const CTextColumnDocumentModelObject& below = r->Column();
        const int c = above.TextHeight();
        const int d = below.TextHeight();
        // The vertical gap allowed grows with the text: heights 20 and 22 accept a gap below 672.
        // Sections further apart add nothing.
        if (below.top - above.bottom < 16 * (c + d)) {
            if (OverlapsHorizontally(above, below)) {
                score += 4;
            }
            if (IsAbout(c, d, 4)) {
                score += 2;
            }
            if (IsAbout(c, a, 4) && IsAbout(d, a, 4)) {
                score += 2;
            }
        }
    }
    return score;
}

// Tests whether the first section stands to the left of all others, or the last to the right of
// all others, and scores its likeness to the columns of the other reading. A higher result favours
// the multi-column reading.
int CompoundVsMulti(const CCompoundPageDocumentModelInstance& page, const CMultyColumnDocumentModelInstance& multi) {
    const int count = page.GetSectionCount();
    if (count < 2) {
        return 0;
    }
    // An outer section that stands beside all the others as a column of its own.
    const auto sideColumnScore = [&](int index, bool leftSide) {
        const auto* single = dynamic_cast<const CSingleColumnDocumentModelInstance*>(page.GetSection(index));
        if (!single) {
            return 0;
        }
        const CTextColumnDocumentModelObject& column = single->Column();
        for (int i = 0; i < count; i++) {
            if (i == index) {
                continue;
            }
            const CRectangularArea other = BoundsOf(page.GetSection(i)->Region());
            // One section that reaches past the inner edge of the candidate rules it out; touching
            // the edge is still allowed.
            if (leftSide ? other.left < column.right : other.right > column.left) {
                return 0;
            }
        }
        return ColumnLikeness(column, multi);
    };
    return sideColumnScore(0, true) + sideColumnScore(count - 1, false);
}

// Returns 0 or a penalty against the two-page reading when the space between its pages looks like
// an ordinary column gap.
int TwoPagesVsMulti(CTwoPagesDocumentModelInstance& pages, const CMultyColumnDocumentModelInstance& multi) {
    const CTextColumnArray& columns = multi.Columns();
    const int n = columns.Size();
    if (n < 2) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByTextColumns", 4);
        return 0;
    }
    // Two columns have a single gap between them, which leaves no other gap to compare the gutter
    // with.
    if (n == 2) {
        return 0;
    }
    int gaps = 0;
    for (int i = 1; i < n; i++) {
        // Overlapping columns add 0 instead of shrinking the sum.
        gaps += std::max(0, columns[i]->left - columns[i - 1]->right);
    }
    const int gap = gaps / n;
    CDocumentModelInstance* left = pages.GetLeftPage();
    CDocumentModelInstance* right = pages.GetRightPage();
    if (!left || !right) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByTextColumns", 5);
        return 0;
    }
    const int gutter = BoundsOf(right->ObjectsRegion()).left - BoundsOf(left->ObjectsRegion()).right;
    // A gutter no wider than two ordinary column gaps is one of the column gaps.
    if (gap > 0 && gutter > 0 && gutter <= 2 * gap) {
        // Multiplying before dividing keeps the fraction: a gutter of 45 and a gap of 30 give -30.
        // The condition above limits the result to -40 and rules out a division by 0.
        return -20 * gutter / gap;
    }
    return 0;
}
} // namespace ColumnComparators

// The order of the branches matters, because the first pair found returns and later kinds are not
// looked up. Pairs without a branch, such as two single columns, give 0.
int CompareByTextColumns(const CDocumentModelContext& /*context*/, CDocumentModelInstance* first,
                         CDocumentModelInstance* second) {
    if (!first || !second) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByTextColumns", 3);
        return 0;
    }
    CSingleColumnDocumentModelInstance* firstSingle = FindSingleColumnInstance(first);
    CSingleColumnDocumentModelInstance* secondSingle = FindSingleColumnInstance(second);
    CMultyColumnDocumentModelInstance* firstMulti = FindMultyColumnInstance(first);
    CMultyColumnDocumentModelInstance* secondMulti = FindMultyColumnInstance(second);
    if (firstSingle && secondMulti) {
        return ColumnComparators::SingleVsMulti(*firstSingle, *secondMulti);
    }
    if (firstMulti && secondSingle) {
        // The scoring method expects the single column as its first argument, so the swapped case
        // is negated to keep the result relative to first.
        return -ColumnComparators::SingleVsMulti(*secondSingle, *firstMulti);
    }
    CCompoundPageDocumentModelInstance* firstCompound = FindCompoundPageInstance(first);
    CCompoundPageDocumentModelInstance* secondCompound = FindCompoundPageInstance(second);
    if (firstSingle && secondCompound) {
        return ColumnComparators::SingleVsCompound(*firstSingle, *secondCompound);
    }
    if (firstCompound && secondSingle) {
        return -ColumnComparators::SingleVsCompound(*secondSingle, *firstCompound);
    }
    if (firstMulti && secondCompound) {
        // The number passed is the position of the multi-column reading, 1 for first and 2 for
        // second.
        return OrientScore(1, ColumnComparators::CompoundVsMulti(*secondCompound, *firstMulti));
    }
    if (firstCompound && secondMulti) {
        return OrientScore(2, ColumnComparators::CompoundVsMulti(*firstCompound, *secondMulti));
    }
    CTwoPagesDocumentModelInstance* firstPages = FindTwoPagesInstance(first);
    CTwoPagesDocumentModelInstance* secondPages = FindTwoPagesInstance(second);
    if (firstPages && secondMulti) {
        // Here the number gives the position of the two-page reading instead, since the penalty is
        // directed at that one.
        return OrientScore(1, ColumnComparators::TwoPagesVsMulti(*firstPages, *secondMulti));
    }
    if (firstMulti && secondPages) {
        return OrientScore(2, ColumnComparators::TwoPagesVsMulti(*secondPages, *firstMulti));
    }
    return 0;
}

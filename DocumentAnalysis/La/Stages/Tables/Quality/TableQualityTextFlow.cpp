// The text-flow factors of the table quality: whether the cuts between neighbouring
// cells run through running text rather than between columns and rows. Cells that
// hold neither text nor ruling, unruled gaps no wider than the gaps between words,
// and unruled row cuts no wider than the spacing of the lines they separate cost.

#include <algorithm>

#include "Export/RationalFunctions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Tables/Quality/TableQualityCalculator.h"
#include "Stages/Tables/TableTextLines.h"
#include "UnSup/Histogram.h"
#include "UnSup/ProfileFunctions.h"

namespace {

const char* const sourceName = "TableQualityCalculator";

// The union of the cells' line boxes.
template <class TBox>
CRectangularArea UnionOfBoxes(const OxObj::CArray<CTableCell*>& cells, TBox box) {
    // With no cells the result is still the default rectangle, so callers test for emptiness
    // before they measure a distance.
    CRectangularArea all;
    for (const CTableCell* cell : cells) {
        all.Union(all, box(*cell));
    }
    return all;
}

// The runs of zero entries that a non-zero entry follows, by length, appended.
void CollectInnerZeroRuns(const OxObj::CArray<int>& profile, int minLength, OxObj::CArray<int>& out) {
    // A run is stored only when a non-zero entry ends it, so a trailing run is lost while a
    // leading one is kept. The minimum is exclusive: 0 0 1 0 0 0 1 0 with minimum 2 yields just
    // the 3.
    int run = 0;
    for (const int value : profile) {
        if (value == 0) {
            run++;
            continue;
        }
        if (run > minLength) {
            out.Add(run);
        }
        run = 0;
    }
}

} // namespace

// Sorts the cells without usable text by two traits, whether they have no content or content that
// is not text, and whether one or both directions lack ruling. The counts then feed two falling
// ratings.
CQuality CTableQualityCalculator::CalculateNonTextCellsQuality() const {
    if (IsFullyRuled()) {
        return CQuality::Maximum;
    }
    int unruledNonText = 0;
    int partlyNonText = 0;
    int unruledEmpty = 0;
    int partlyEmpty = 0;
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const bool rows = AreHorizontalSidesRuled(*cell);
        const bool columns = AreVerticalSidesRuled(*cell);
        // A cell ruled in both directions is a deliberate box, so it may be empty at no cost.
        if (rows && columns) {
            continue;
        }
        // Content lower than a sixth of the line height is treated like none, so specks do not
        // turn an empty cell into a non-text one.
        const bool measurable = !cell->ContentRect.IsEmpty() && cell->ContentRect.Height() >= th / 6;
        bool nonText = false;
        if (measurable) {
            const CRectangularArea text = GetCellTextBox(*cell);
            nonText = text.IsEmpty() || text.Height() < th / 6;
            // A cell with real text leaves here and is in none of the counts.
            if (!nonText) {
                continue;
            }
        }
        const bool neither = !rows && !columns;
        if (nonText) {
            (neither ? unruledNonText : partlyNonText)++;
        } else {
            (neither ? unruledEmpty : partlyEmpty)++;
        }
    }
    const int n = cellCount;
    // Cells ruled in one direction count half: 4 of them and 6 unruled ones give 8. For 20 cells
    // the range is 5 to 50, so that costs little.
    const int h = (partlyNonText + partlyEmpty) / 2 + unruledNonText + unruledEmpty;
    // Empty cells are rated a second time on their own, here without the discount for partial
    // ruling.
    const int e = partlyEmpty + unruledEmpty;
    CQuality q = QualityProduct(FallingQualityOver(h, n / 4, 5 * n / 2), FallingQualityOver(e, 5 * n / 8, n));
    // Beyond three quarters a further factor applies that is harsher for small tables: zero up to
    // 8 cells, 3/4 for 32.
    if (4 * h > 3 * n) {
        q = QualityProduct(q, CQuality::Maximum - CQuality::FromRatio(8, std::max(n, 8)));
    }
    return q;
}

// Looks for columns cut through running text: a tall cell with many objects whose neighbour is
// hardly farther away than the gaps inside the cell itself. Sides that are ruled or lie on the
// table's edge are not judged.
CQuality CTableQualityCalculator::CalculateInnerGapsQuality() const {
    const OxObj::rational quarter(1, 4);
    CQuality p = CQuality::Maximum;
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (cell->Objects.Size() < 6) {
            continue;
        }
        const bool rightRuled = cell->IsSideRuled(CS_Right, quarter);
        const bool leftRuled = cell->IsSideRuled(CS_Left, quarter);
        if (rightRuled && leftRuled) {
            continue;
        }
        OxObj::CArray<int> gaps;
        CollectCellGaps(*cell, gaps);
        // The median keeps single wide gaps from dominating; a cell without measurable gaps falls
        // back on the line height.
        const int gap = gaps.Size() > 0 ? GetMedianValue(gaps) : th;
        const CRectangularArea box = GetCellLineBox(*cell);
        // Only tall blocks of text are suspect. The rating is zero up to 5 line heights, and its
        // complement becomes the floor below, so the possible penalty grows with the height and is
        // full from 8 line heights on.
        const CQuality tall = RisingQualityOver(box.Height(), 5 * th, 8 * th);
        if (tall == 0) {
            continue;
        }
        const int low = CQuality::Maximum - tall;
        const auto lineBox = [this](const CTableCell& c) { return GetCellLineBox(c); };
        OxObj::CArray<CTableCell*> neighbours;
        if (!rightRuled && !cells.IsOnTableSide(cell, CS_Right)) {
            cell->GetNeighbours(CS_Right, neighbours);
            const CRectangularArea other = UnionOfBoxes(neighbours, lineBox);
            if (!other.IsEmpty()) {
                // With a typical gap of 6, a neighbour 24 or more away costs nothing, and one that
                // touches or overlaps gets no more than the floor.
                p = QualityProduct(p, QualityOr(RisingQualityOver(other.left - box.right, 0, 4 * gap), low));
            }
        }
        if (!leftRuled && !cells.IsOnTableSide(cell, CS_Left)) {
            // The array is shared by both sides, so the right-hand neighbours are cleared before
            // the left ones are gathered.
            neighbours.SetSize(0);
            cell->GetNeighbours(CS_Left, neighbours);
            const CRectangularArea other = UnionOfBoxes(neighbours, lineBox);
            if (!other.IsEmpty()) {
                p = QualityProduct(p, QualityOr(RisingQualityOver(box.left - other.right, 0, 4 * gap), low));
            }
        }
    }
    return p;
}

// Gathers two sorts of gaps: the wide ones between words of a line, and those between a line and
// the next object to its right, as a row of text may be split into several line objects.
void CTableQualityCalculator::CollectCellGaps(const CTableCell& cell, OxObj::CArray<int>& gaps) const {
    for (const CImageObject* line : cell.Objects) {
        if (!IsTextLine(*line) || !HasTextLineHeight(*line)) {
            continue;
        }
        CollectWordGaps(*line, std::max(th / 4, 1), gaps);
        // The nearest line to the right on the same row.
        const int b = line->Height() / 4;
        const CImageObject* nearest = nullptr;
        for (const CImageObject* other : cell.Objects) {
            // Same row means that the vertical extents overlap after a quarter of the line's
            // height is allowed on both sides; the other object must also start beyond the line's
            // right end.
            if (other == line || !(line->top - b < other->bottom && other->top < line->bottom + b) ||
                other->left <= line->right) {
                continue;
            }
            if (nearest == nullptr || other->left - line->right <= nearest->left - line->right) {
                nearest = other;
            }
        }
        // The nearest object is chosen first and tested afterwards. If it is not a text line, no
        // gap is added, because the space up to a line behind it would not be an empty gap.
        if (nearest != nullptr && IsTextLine(*nearest) && HasTextLineHeight(*nearest) &&
            line->GetVerticalOverlap(*nearest, 0) > std::max(line->Height(), nearest->Height()) / 3) {
            gaps.Add(nearest->left - line->right);
        }
    }
}

// Marks the extents of the words along the line and collects the uncovered stretches longer than
// the minimum. Words at 0-10 and 16-30 leave a run of 6, which a minimum of 5 keeps and a minimum
// of 6 drops.
void CTableQualityCalculator::CollectWordGaps(const CImageObject& line, int minGap, OxObj::CArray<int>& gaps) {
    const auto* l = dynamic_cast<const CLineImageObject*>(&line);
    if (l == nullptr || l->Words.Size() < 2) {
        return;
    }
    if (minGap <= 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 263);
        return;
    }
    OxObj::CArray<int> profile;
    profile.SetSize(line.Width() + 1);
    std::fill(profile.begin(), profile.end(), 0);
    const int last = profile.Size() - 1;
    for (const CImageObject* word : l->Words) {
        // Positions are clamped because a word box may reach beyond the box of its line.
        profile[std::clamp(word->left - line.left, 0, last)] += 1;
        profile[std::clamp(word->right - line.left, 0, last)] -= 1;
    }
    AccumulateSums(profile.begin(), 0, profile.Size());
    // The extra entry only took the closing decrements and is no position of the line.
    profile.SetSize(profile.Size() - 1);
    CollectInnerZeroRuns(profile, minGap, gaps);
}

// Compares the mean distance to the neighbouring cells with the mean word gap inside the cell, as
// a ratio so that the text size does not matter. Cells where either mean is zero are skipped,
// which also keeps the reciprocal below valid.
CQuality CTableQualityCalculator::CalculateNeighbourGapsQuality() const {
    if (IsFullyRuled()) {
        return CQuality::Maximum;
    }
    CQuality p = CQuality::Maximum;
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const OxObj::rational neighbourGap = GetMeanNeighbourGap(*cell);
        if (neighbourGap == 0) {
            continue;
        }
        const OxObj::rational wordGap = GetMeanWordGap(*cell);
        if (wordGap == 0) {
            continue;
        }
        const OxObj::rational ratio =
                RationalProduct(neighbourGap, OxObj::rational(wordGap.denominator, wordGap.numerator));
        // The range starts far below any possible ratio, so one cell costs little: with 10 cells
        // it runs from -80 to 8, and a ratio of 1 sits 81/88 of the way up. The more cells, the
        // weaker the single factor.
        p = QualityProduct(p, RisingQualityOver(ratio, OxObj::rational(-8 * cellCount), OxObj::rational(8)));
    }
    return p;
}

// Averages over the neighbours on both sides that have text and no ruling in between. Zero means
// that nothing could be measured or that no measured neighbour keeps any distance.
OxObj::rational CTableQualityCalculator::GetMeanNeighbourGap(const CTableCell& cell) const {
    const CRectangularArea text = GetCellTextBox(cell);
    if (text.IsEmpty()) {
        return OxObj::rational(0);
    }
    long long sum = 0;
    int count = 0;
    const auto addSide = [&](int side) {
        OxObj::CArray<CTableCell*> neighbours;
        cell.GetNeighbours(side, neighbours);
        const int facing = side == CS_Left ? CS_Right : CS_Left;
        for (const CTableCell* other : neighbours) {
            const CSplitLine* line = other->GetSplitLine(facing);
            if (line == nullptr) {
                OX_INTERNAL_ERROR_AT(sourceName, side == CS_Left ? 439 : 464);
                continue;
            }
            // Only the height that both cells share is examined, so ruling farther along the same
            // split line does not exempt this pair.
            const int from = std::max<int>(other->top, cell.top);
            const int to = std::min<int>(cell.bottom, other->bottom);
            if (CoversWithKinds(*line->Point, from, to, 3, 4)) {
                continue;
            }
            const CRectangularArea box = GetCellTextBox(*other);
            if (box.IsEmpty()) {
                continue;
            }
            // Overlapping text counts as distance 0; a negative value would cancel real gaps in
            // the sum.
            sum += side == CS_Left ? std::max(0, text.left - box.right) : std::max(0, box.left - text.right);
            count++;
        }
    };
    addSide(CS_Left);
    addSide(CS_Right);
    return count == 0 ? OxObj::rational(0)
                      : OxObj::rational(static_cast<std::int64_t>(sum), static_cast<std::int64_t>(count));
}

// The words of all lines in the cell are pooled, so a gap between two line pieces of the same row
// is measured as well. Doubtful and oversized words are left out first.
OxObj::rational CTableQualityCalculator::GetMeanWordGap(const CTableCell& cell) const {
    OxObj::CArray<const CImageObject*> words;
    for (const CImageObject* object : cell.Objects) {
        const auto* line = dynamic_cast<const CLineImageObject*>(object);
        if (line == nullptr) {
            continue;
        }
        for (const CImageObject* word : line->Words) {
            if (word != nullptr && GetClassQuality(*word) >= 512 && word->Height() < 2 * th) {
                words.Add(word);
            }
        }
    }
    long long sum = 0;
    int count = 0;
    for (const CImageObject* q : words) {
        // For each word the nearest one to its right at an overlapping height is sought; the last
        // word of a row finds none and adds nothing. Words at 0-10, 14-20 and 28-40 give gaps of 4
        // and 8, so a mean of 6.
        int best = -1;
        for (const CImageObject* r : words) {
            if (r == q || !(q->top < r->bottom && r->top < q->bottom) || r->left < q->right) {
                continue;
            }
            const int distance = r->left - q->right;
            if (best == -1 || distance < best) {
                best = distance;
            }
        }
        if (best != -1) {
            sum += best;
            count++;
        }
    }
    return count == 0 ? OxObj::rational(0)
                      : OxObj::rational(static_cast<std::int64_t>(sum), static_cast<std::int64_t>(count));
}

// Compares the gap across an unruled row cut with the line spacing inside the two cells. The floor
// depends on the table's size: with 4 cells it is 3/4, or 1/2 if fully ruled, and with 20 cells
// 19/20 or 9/10.
CQuality CTableQualityCalculator::CalculateVerticalGapsQuality() const {
    const int k = IsFullyRuled() ? 2 : 1;
    const int floor = CQuality::Maximum - CQuality::FromRatio(k, std::max(cellCount, 4));
    const OxObj::rational quarter(1, 4);
    CQuality p = CQuality::Maximum;
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        // The comparison needs a single cell below; a cut towards several cells is not judged.
        if (cell->GetNeighbourCount(CS_Bottom) != 1 || cell->IsSideRuled(CS_Bottom, quarter)) {
            continue;
        }
        const CTableCell& below = *cell->GetSingleNeighbour(CS_Bottom);
        const int gap = GetVerticalTextGap(*cell, below);
        if (gap == -1) {
            continue;
        }
        const int spacing1 = GetLineSpacing(*cell);
        const int spacing2 = GetLineSpacing(below);
        // If neither cell has two separate lines, there is no spacing to compare with; if one has,
        // its spacing serves for both.
        if (spacing1 == -1 && spacing2 == -1) {
            continue;
        }
        const int spacing = (spacing1 != -1 && spacing2 != -1) ? (spacing1 + spacing2) / 2
                            : spacing1 != -1                   ? spacing1
                                                               : spacing2;
        // Known spacings are lengths of gaps between lines, so at least 1.
        const CQuality wide = RisingQualityOver(OxObj::rational(gap, spacing), OxObj::rational(0), OxObj::rational(3));
        // A gap of 12 at a spacing of 8 is a ratio of 1.5, half way up; from three spacings on the
        // cut costs nothing.
        p = QualityProduct(p, QualityOr(wide, floor));
    }
    return p;
}

int CTableQualityCalculator::GetVerticalTextGap(const CTableCell& cell, const CTableCell& below) const {
    const CRectangularArea upper = GetCellLineBox(cell);
    const CRectangularArea lower = GetCellLineBox(below);
    if (upper.IsEmpty() || lower.IsEmpty()) {
        return -1;
    }
    // Positive when the lower lines start below the upper ones; -1 is reserved by the caller for a
    // cell without lines.
    return lower.top - upper.bottom;
}

// Projects the text lines onto the height of their common box and returns the median of the blank
// stretches between them, or -1 if there are none, as with a single line. Lines at 0-10, 14-24 and
// 30-40 leave stretches of 4 and 6.
int CTableQualityCalculator::GetLineSpacing(const CTableCell& cell) const {
    const CRectangularArea box = GetCellLineBox(cell);
    if (box.IsEmpty()) {
        return -1;
    }
    OxObj::CArray<int> profile;
    profile.SetSize(box.Height() + 1);
    std::fill(profile.begin(), profile.end(), 0);
    for (const CImageObject* object : cell.Objects) {
        // The containment test must come before the profile is written: the indices below are not
        // clamped, so an object outside the box would write outside the array.
        if (!box.ContainsWithTolerance(object->Rect(), 0, 0) || !IsTextLine(*object) || !HasTextLineHeight(*object)) {
            continue;
        }
        profile[object->top - box.top] += 1;
        profile[object->bottom - box.top] -= 1;
    }
    AccumulateSums(profile.begin(), 0, profile.Size());
    profile.SetSize(profile.Size() - 1);
    OxObj::CArray<int> runs;
    // A minimum of 0 keeps even a gap of one position, so a returned spacing is at least 1 and can
    // serve as a denominator.
    CollectInnerZeroRuns(profile, 0, runs);
    return runs.Size() > 0 ? GetMedianValue(runs) : -1;
}

/*
 * Finds text columns by grouping objects whose left edges, right edges or centres line up. Each
 * object of sufficient size starts one single-member column per alignment, and the builder merges
 * these within each alignment, first with a strict and then with a loose tolerance. The surviving
 * columns of all alignments are then filtered by size and member count, freed of nested duplicates
 * and copied out as sorted records. Distances scale with h.
 */
#include "Stages/Tables/TableColumnsBuilder.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Tables/TableTextLines.h"

namespace {

// The widest column is at most this many times as wide as the narrowest it joins.
const int largestWidthRatio = 5;

// The range tests and TryMerge depend on this order.
void SortListByLeft(OxObj::CList<CTableColumnsBuilder::CColumn>& list) {
    OxObj::CArray<CTableColumnsBuilder::CColumn*> items;
    while (!list.IsEmpty()) {
        CTableColumnsBuilder::CColumn* column = list.First();
        column->Detach();
        items.Add(column);
    }
    // An order-keeping sort: equal lefts keep the object order.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto* a, const auto* b) { return a->rect.left < b->rect.left; });
    for (auto* column : items) {
        list.AddLast(column);
    }
}

int AnchorOf(const CRectangularArea& rect, int alignment) {
    switch (alignment) {
    case CA_Left:
        return rect.left;
    case CA_Right:
        return rect.right;
    default:
        return (rect.left + rect.right) / 2;
    }
}

} // namespace

// Rounds to the nearest integer, halves upward, for a positive denominator: 30 x 1/4 gives
// floor(64 / 8) = 8, and 20 x 1/3 gives floor(43 / 6) = 7.
int NearestFraction(int value, int numerator, int denominator) {
    return static_cast<int>(DivideFloor(2 * static_cast<std::int64_t>(value) * numerator + denominator,
                                        2 * static_cast<std::int64_t>(denominator)));
}

int CTableColumnsBuilder::CColumn::GetAnchor() const {
    if (memberCount == 0) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    return DivideRoundedAwayFromZero(anchorSum, memberCount);
}

// With h = 20 the tolerances are 7 and 10 and the largest vertical gap is 40.
CTableColumnsBuilder::CBuilder::CBuilder(OxObj::CList<CColumn>& list, int h)
    : CAbstractObjectBuilder<CColumn>(list), strictTolerance(NearestFraction(h, 1, 3)),
      looseTolerance(NearestFraction(h, 1, 2)), largestGap(2 * h) {
    SortListByLeft(list);
}

// The flag must be set before each pass, as CanMerge and Merge read it. The loose pass compares
// the mean anchors of the columns that the strict pass has formed.
void CTableColumnsBuilder::CBuilder::Build() {
    strict = true;
    CAbstractObjectBuilder<CColumn>::Build();
    strict = false;
    CAbstractObjectBuilder<CColumn>::Build();
}

// Merge leaves this count alone, so a column begun from a reliable object stays a seed whatever it
// absorbs.
bool CTableColumnsBuilder::CBuilder::IsSeed(const CColumn* column) const { return column->unreliable == 0; }

// Lefts are in ascending order, so once this fails for one column it fails for those after it too.
bool CTableColumnsBuilder::CBuilder::IsInForwardRange(const CColumn* current, const CColumn* next) const {
    return next->rect.left < current->rect.right;
}

bool CTableColumnsBuilder::CBuilder::IsInBackwardRange(const CColumn* current, const CColumn* previous) const {
    return previous->rect.right > current->rect.left;
}

// Columns join when they are close vertically, similar in width and aligned. Vertical overlap
// counts as gap 0; widths 20 and 100 pass the ratio of 5, 20 and 101 do not.
bool CTableColumnsBuilder::CBuilder::CanMerge(const CColumn& a, const CColumn& b) const {
    const int gap = std::max({b.rect.top - a.rect.bottom, a.rect.top - b.rect.bottom, 0});
    if (gap > largestGap) {
        return false;
    }
    const int wa = a.rect.Width();
    const int wb = b.rect.Width();
    if (wa <= 0 || wb <= 0) {
        OX_INTERNAL_ERROR();
        return false;
    }
    if (std::max(wa, wb) > largestWidthRatio * std::min(wa, wb)) {
        return false;
    }
    const int difference = std::abs(a.GetAnchor() - b.GetAnchor());
    return difference <= (strict ? strictTolerance : looseTolerance);
}

// Adding sums and counts weights the mean by members: three at 100 and one at 104 give 404 / 4 =
// 101.
void CTableColumnsBuilder::CBuilder::Merge(CColumn& into, CColumn& other) const {
    if (into.alignment != other.alignment ||
        (strict && std::abs(into.GetAnchor() - other.GetAnchor()) > strictTolerance)) {
        OX_INTERNAL_ERROR();
        return;
    }
    into.rect = CRectangularArea::UnionOf(into.rect, other.rect);
    into.anchorSum += other.anchorSum;
    into.memberCount += other.memberCount;
}

// On success the candidate is deleted and must not be used again; on failure nothing changes.
bool CTableColumnsBuilder::CBuilder::TryMerge(CColumn*& current, CColumn* candidate) {
    if (!CanMerge(*current, *candidate)) {
        return false;
    }
    if (candidate->rect.left < current->rect.left) {
        // Keep the list sorted by left: the merged column takes the candidate's place.
        current->Detach();
        List().InsertBefore(candidate, current);
    }
    Merge(*current, *candidate);
    delete candidate;
    return true;
}

CTableColumnsBuilder::CTableColumnsBuilder(const OxObj::CArray<CImageObject*>& objectsIn, int resolutionIn, int hIn)
    : objects(objectsIn), resolution(resolutionIn), h(hIn) {}

// An object of low quality still counts as reliable if it is a line with several words; a line of
// one word is judged by that word.
bool CTableColumnsBuilder::IsReliableObject(const CImageObject& object, int minimumWidth) {
    if (object.Width() < minimumWidth) {
        return false;
    }
    if (GetClassQuality(object) >= 512) {
        return true;
    }
    const auto* line = dynamic_cast<const CLineImageObject*>(&object);
    if (line == nullptr) {
        return false;
    }
    return line->Words.Size() != 1 || GetClassQuality(*line->Words[0]) >= 512;
}

void CTableColumnsBuilder::FindColumns() {
    OxObj::CList<CColumn> lists[3];
    const int alignments[3] = {CA_Left, CA_Right, CA_Centre};
    const int minimumWidth = NearestFraction(h, 1, 4);
    const int minimumHeight = NearestFraction(h, 1, 3);
    for (const CImageObject* object : objects) {
        if (object->Width() < minimumWidth || object->Height() < minimumHeight) {
            continue;
        }
        // Reliability asks for twice the width needed to take part: with h = 20, an object 5 to 9
        // wide joins in but is marked unreliable.
        const bool unreliable = !IsReliableObject(*object, NearestFraction(h, 1, 2));
        for (int i = 0; i < 3; i++) {
            CColumn* column = new CColumn;
            column->rect = object->Rect();
            column->alignment = alignments[i];
            column->unreliable = unreliable ? 1 : 0;
            column->anchorSum = AnchorOf(object->Rect(), alignments[i]);
            column->memberCount = 1;
            lists[i].AddLast(column);
        }
    }
    for (OxObj::CList<CColumn>& list : lists) {
        CBuilder builder(list, h);
        builder.Build();
    }
    for (OxObj::CList<CColumn>& list : lists) {
        columns.AddListLast(list);
    }
    FilterColumns();
    RemoveContainedColumns();
}

// Five members always suffice; three or four need height and a narrow or very tall shape. With h =
// 20, three members 100 high are kept at width 80 and dropped at width 90.
void CTableColumnsBuilder::FilterColumns() {
    CColumn* next = nullptr;
    for (CColumn* column = columns.First(); column != nullptr; column = next) {
        next = OxObj::CList<CColumn>::Next(column);
        const int height = column->rect.Height();
        const bool keep = column->memberCount >= 5 || (column->memberCount >= 3 && height >= 3 * h &&
                                                       (height >= 8 * h || column->rect.Width() <= 4 * h));
        if (!keep) {
            delete column;
        }
    }
}

// Drops a column inside another when its edge or centre, taken by the outer column's alignment, is
// near the outer anchor. With h = 20 the tolerance is 5: for a left anchor of 100, a nested left
// of 104 goes and 110 stays. The outer loop reads its next column only after the inner one, which
// may delete that neighbour.
void CTableColumnsBuilder::RemoveContainedColumns() {
    const int tolerance = NearestFraction(h, 1, 4);
    for (CColumn* column = columns.First(); column != nullptr; column = OxObj::CList<CColumn>::Next(column)) {
        CColumn* next = nullptr;
        for (CColumn* other = columns.First(); other != nullptr; other = next) {
            next = OxObj::CList<CColumn>::Next(other);
            if (other == column || !column->rect.ContainsWithTolerance(other->rect, 0, 0)) {
                continue;
            }
            if (std::abs(column->GetAnchor() - AnchorOf(other->rect, column->alignment)) <= tolerance) {
                delete other;
            }
        }
    }
}

void CTableColumnsBuilder::Build(OxObj::CArray<CTableColumnRecord>& records) {
    records.SetSize(0);
    columns.DeleteAll();
    FindColumns();
    for (const CColumn* column = columns.First(); column != nullptr; column = OxObj::CList<CColumn>::Next(column)) {
        records.Add(CTableColumnRecord{column->rect, column->alignment, column->GetAnchor()});
    }
    // Records run from top to bottom, and from left to right among equal tops.
    OxObj::QuickSort(records.Ptr(), records.Size(), [](const CTableColumnRecord& a, const CTableColumnRecord& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    columns.DeleteAll();
}

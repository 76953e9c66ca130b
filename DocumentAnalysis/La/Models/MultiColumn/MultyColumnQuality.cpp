// The rating of a multi-column reading: the columns and incut readings, how the
// columns line up with each other, how uniform they are, tables cut by a column
// boundary, the header and footer fit and how well the content fills the region.

#include <algorithm>
#include <cstdlib>

#include "Models/MultiColumn/MultyColumnDocumentModelGenerator.h"
#include "Models/MultiColumn/MultyColumnTables.h"
#include "Page/Interpretation/ParagraphDocumentModelObject.h"
#include "UnSup/Histogram.h"

namespace {

// Ratings are combined as fixed-point factors in which 1024 stands for one, so a factor below that
// lowers the product and a factor of 0 rejects the reading. CreateInstance drives the work: it
// rates the columns and incuts, then the layout, then on request the gaps between neighbours, and
// returns a null pointer as soon as one of these comes to 0. What survives is averaged with the
// header and footer ratings, lifted by the alignment bonus and multiplied by the content rating.
// The free functions work from the columns passed to them, while some of the generator's methods
// also draw on its coverage, textHeight and lineGap.
int Times(int a, int b) { return static_cast<int>((static_cast<std::int64_t>(a) * b) >> 10); }

// Both comparisons are strict, so rectangles that merely touch do not overlap: a bottom of 100
// against a top of 100 gives false.
bool OverlapsVertically(const CRectangularArea& a, const CRectangularArea& b) {
    return a.top < b.bottom && b.top < a.bottom;
}

// The null result doubles as the test of the kind, which lets ObjectGap treat everything that is
// not a paragraph by its plain rectangle.
const CParagraphDocumentModelObject* AsParagraph(const CDocumentModelObject& object) {
    return object.Kind() == DMOK_Paragraph ? static_cast<const CParagraphDocumentModelObject*>(&object) : nullptr;
}

// A line's or a paragraph's text height; -1 for the other kinds of a column.
int ObjectTextHeight(const CDocumentModelObject& object) {
    switch (object.Kind()) {
    case DMOK_Line: {
        const auto& line = static_cast<const CLineDocumentModelObject&>(object);
        return line.LowerBound() - line.UpperBound();
    }
    case DMOK_Paragraph:
        return static_cast<const CParagraphDocumentModelObject&>(object).TextHeight();
    case DMOK_DropCap:
    case DMOK_Table:
    case DMOK_TableOfContents:
    case DMOK_Picture:
    case DMOK_Barcode:
        return -1;
    default:
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 3111);
        return -1;
    }
}

// Pairs each object of the left column a with the object of b that shares the most height with it,
// and multiplies the ratings of the horizontal gaps. Objects with no partner leave the result
// alone. A column whose text height is -1 offers no measure for the gap, so the pair of columns
// then gets the Maximum.
CQuality ColumnGapQuality(const CTextColumnDocumentModelObject& a, const CTextColumnDocumentModelObject& b) {
    if (a.TextHeight() == -1 || b.TextHeight() == -1) {
        return CQuality::Maximum;
    }
    if (a.TextHeight() <= 0) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 3077);
    }
    if (b.TextHeight() <= 0) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 3083);
    }
    const int s0 = std::min(a.TextHeight(), b.TextHeight());
    int q = CQuality::Maximum;
    const auto& right = b.Objects();
    int first = 0;
    for (const CDocumentModelObject* p : a.Objects()) {
        // The start index moves forward and is not reset for the next p, which saves rescanning
        // but needs the objects of both columns in order from top to bottom. In another order a
        // partner could be passed over.
        while (first < right.Size() && right[first]->bottom < p->top) {
            first++;
        }
        const CDocumentModelObject* s = nullptr;
        int bestOverlap = 0;
        for (int k = first; k < right.Size() && right[k]->top < p->bottom; k++) {
            const int overlap = std::min(p->bottom, right[k]->bottom) - std::max(p->top, right[k]->top);
            if (!s || overlap > bestOverlap) {
                s = right[k];
                bestOverlap = overlap;
            }
        }
        if (!s) {
            continue;
        }
        int d = std::min(ObjectTextHeight(*p), ObjectTextHeight(*s));
        const int pd = ObjectTextHeight(*p);
        const int sd = ObjectTextHeight(*s);
        // A height of -1 must not win the minimum, so the other object's height is taken instead.
        // When both are -1, d stays -1 and is raised to s0 just below, which keeps the divisor d -
        // e positive.
        d = pd == -1 ? sd : sd == -1 ? pd : std::min(pd, sd);
        if (d < s0) {
            d = s0;
        }
        // The gap may be negative down to half a text height before the pair fails. With d = 20, e
        // is -10: a gap of -10 gives the Minimum, a gap of 5 gives the ratio 15 to 30, and from 20
        // on the factor is the Maximum.
        const int e = -d / 2;
        const int x = s->left - p->right;
        if (x <= e) {
            return CQuality::Minimum;
        }
        const int factor = x < d ? int(CQuality::FromRatio(x - e, d - e)) : CQuality::Maximum;
        q = Times(q, factor);
        if (q <= 0) {
            return CQuality::Minimum;
        }
    }
    return CQuality(q);
}

} // namespace

namespace MultyColumnQuality {

// The result is not a factor: CreateInstance uses it to close part of the distance between the
// mean rating and 1024, so a larger value lifts the reading more. Alignment 3 gets the strongest
// lift and alignment 0 none.
CQuality AlignmentBonus(int alignment) {
    switch (alignment) {
    case 0:
        return CQuality::Minimum;
    case 1:
        return CQuality(128);
    case 2:
    case 4:
        return CQuality(64);
    case 3:
        return CQuality(341);
    default:
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 974);
        return CQuality::Minimum;
    }
}

// Multiplies in one penalty for each column whose alignment differs from the prevailing c. With c
// at 0 there is nothing to compare with, and the result is the Minimum whatever the columns are.
CQuality PrevailingAlignment(const CTextColumnArray& columns, int c) {
    if (c == 0) {
        return CQuality::Minimum;
    }
    const int n = columns.Size();
    const int k = CQuality::FromRatio(n - 1, n);
    // The penalty softens as the columns grow in number, since one deviating column then says
    // less. For two columns k is 512 and f is 512 + 682 - 341 = 853; for four, k is 768 and f is
    // 768 + 682 - 511 = 939.
    const int f = k + 682 - Times(k, 682);
    int q = CQuality::Maximum;
    for (const CTextColumnDocumentModelObject* column : columns) {
        if (column->Alignment() != c) {
            q = Times(q, f);
        }
    }
    return CQuality(q);
}

// Rates the horizontal distance from p on the left to q on the right against a window from low to
// high, where a is a text height and g a word gap, or -1 if there is none. The two must overlap
// vertically; the caller tests this first, because a pair that does not is reported as an internal
// error and gets the Minimum.
CQuality ObjectGap(const CDocumentModelObject& p, const CDocumentModelObject& q, int a, int g) {
    if (!OverlapsVertically(p, q)) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 2510);
        return CQuality::Minimum;
    }
    int pEdge = p.right;
    bool pAligned = AsParagraph(p) == nullptr;
    if (const CParagraphDocumentModelObject* paragraph = AsParagraph(p)) {
        // Alignments 2 and 3 supply a dependable right edge for p, and 1 and 3 a left edge for q.
        // Paragraphs of other alignments are measured by their rectangle and count as unaligned,
        // which selects the stricter window below.
        if (paragraph->Alignment() == 2 || paragraph->Alignment() == 3) {
            pEdge = paragraph->RightEdge();
            pAligned = true;
        }
    }
    int qEdge = q.left;
    bool qAligned = true;
    if (const CParagraphDocumentModelObject* paragraph = AsParagraph(q)) {
        if (paragraph->Alignment() == 1 || paragraph->Alignment() == 3) {
            // A negative first line indent reaches left of the paragraph's edge and narrows the
            // gap, so it is included. A positive one is cut to 0, as the other lines still start
            // at the edge.
            qEdge = paragraph->LeftEdge() + std::min(paragraph->FirstLineIndent(), 0);
        } else {
            qAligned = false;
        }
    }
    int low = 0;
    int high = 0;
    if (g == -1) {
        low = a;
        high = 2 * a;
    } else {
        const int gg = std::max(g, a);
        // Two aligned edges may even overlap by gg, while an unaligned side needs a real gap. With
        // gg = 24 the window is -24 to 18 in the first case and 12 to 24 in the second, so a
        // distance of 12 gives 36 to 42 when aligned and the Minimum otherwise.
        if (pAligned && qAligned) {
            low = -gg;
            high = 3 * gg / 4;
        } else {
            low = gg / 2;
            high = gg;
        }
    }
    // Both limits drop by one pixel for each 128 pixels of the height the pair covers together, so
    // tall pairs are judged more leniently: a joint height of 1280 shifts the window by 10.
    const int t = (std::max(p.bottom, q.bottom) - std::min(p.top, q.top)) / 128;
    low -= t;
    high -= t;
    if (low > high) {
        OX_INTERNAL_ERROR_AT("Quality.h", 0);
        return CQuality::Minimum;
    }
    const int d = qEdge - pEdge;
    if (d <= low) {
        return CQuality::Minimum;
    }
    return d < high ? CQuality::FromRatio(d - low, high - low) : CQuality(CQuality::Maximum);
}

// Multiplies the ObjectGap ratings of the vertically overlapping pairs in neighbouring columns.
// Unlike ColumnGapQuality, which picks one best partner, an object here is rated against all
// objects it overlaps on the other side.
CQuality Alignment(const CTextColumnArray& columns, int resolution) {
    int q = CQuality::Maximum;
    for (int i = 1; i < columns.Size(); i++) {
        const CTextColumnDocumentModelObject& left = *columns[i - 1];
        const CTextColumnDocumentModelObject& right = *columns[i];
        const auto height = [resolution](const CTextColumnDocumentModelObject& c) {
            // The value -1 means that a column has no height or word gap of its own. It is
            // replaced before the averaging below, where it would otherwise pull the mean down as
            // if it were a measurement.
            return c.TextHeight() == -1 ? PointsToPixels(8, resolution) : c.TextHeight();
        };
        const auto gap = [resolution](const CTextColumnDocumentModelObject& c) {
            return c.WordGap() == -1 ? PointsToPixels(12, resolution) : c.WordGap();
        };
        const int a = (height(left) + height(right)) / 2;
        const int g = (gap(left) + gap(right)) / 2;
        int li = 0;
        int ri = 0;
        while (li < left.Objects().Size() && ri < right.Objects().Size()) {
            const CDocumentModelObject& p = *left.Objects()[li];
            const CDocumentModelObject& r = *right.Objects()[ri];
            if (OverlapsVertically(p, r)) {
                q = Times(q, ObjectGap(p, r, a, g));
            }
            // The object that ends first is dropped, because nothing further down the other column
            // can overlap it. This holds when both lists run from top to bottom, and it brings up
            // each overlapping pair once.
            if (p.bottom < r.bottom) {
                li++;
            } else {
                ri++;
            }
        }
    }
    return CQuality(q);
}

// A column that is mostly picture: its pictures cover at least half of its rectangle.
// Its lines are the picture's labels beside it, and their edges say nothing of the width
// of a column of text.
bool IsPictureColumn(const CTextColumnDocumentModelObject& column) {
    std::int64_t pictures = 0;
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->Kind() == DMOK_Picture) {
            // Clipping to the column keeps the part of a picture that sticks out from counting as
            // cover. With a column area of 1000, a clipped picture area of 500 is just enough.
            pictures += CRectangularArea::IntersectionOf(object->Rect(), column.Rect()).Area();
        }
    }
    return !column.Rect().IsEmpty() && 2 * pictures >= column.Rect().Area();
}

// Compares the column widths with their median. Picture columns are left out of both the median
// and the rating, and when no other column remains there is nothing to hold against the reading,
// so it gets the Maximum.
CQuality Widths(const CTextColumnArray& columns) {
    OxObj::CArray<int> widths;
    for (const CTextColumnDocumentModelObject* column : columns) {
        if (!IsPictureColumn(*column)) {
            widths.Add(column->RightEdge() - column->LeftEdge());
        }
    }
    if (widths.IsEmpty()) {
        return CQuality::Maximum;
    }
    OxObj::CArray<int> sample = widths;
    const int m = GetMedianValue(sample);
    if (m <= 0) {
        return CQuality::Minimum;
    }
    // The corners follow the median: for m = 400 they are 300, 350, 450 and 500, so a column
    // within an eighth of the median counts as uniform.
    const CQualityTrapezoid<int> trapezoid(3 * m / 4, 7 * m / 8, 9 * m / 8, 5 * m / 4);
    int q = CQuality::Maximum;
    for (const int width : widths) {
        const int w = trapezoid.GetQuality(width);
        // An odd width weakens the reading without ruling it out, since the factor cannot fall
        // below 256. A trapezoid rating of 0 gives 256, and one of 512 gives 256 + 512 - 128 =
        // 640.
        q = Times(q, 256 + w - Times(256, w));
    }
    return CQuality(q);
}

// Needs at least two columns; fewer are an internal error and get the Minimum. The loop ends once
// the product reaches 0, as further pairs could not raise it again.
CQuality NeighbourGaps(const CTextColumnArray& columns) {
    if (columns.Size() < 2) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 3220);
        return CQuality::Minimum;
    }
    int q = CQuality::Maximum;
    for (int i = 1; i < columns.Size() && q > 0; i++) {
        q = Times(q, ColumnGapQuality(*columns[i - 1], *columns[i]));
    }
    return CQuality(q);
}

} // namespace MultyColumnQuality

// A weighted geometric mean in which a column weighs 4 and an incut weighs 4 times its share of
// the total column area, but at least 1. An incut half as large as all columns together thus
// weighs 2. An incut without an instance is not skipped but enters with quality 0.
CQuality CMultyColumnDocumentModelGenerator::ColumnsAndIncutsQuality(const CTextColumnArray& columns,
                                                                     const CIncutLayoutArray& incuts) const {
    OxObj::CArray<CWeightedQuality> pairs;
    std::int64_t columnArea = 0;
    for (const CTextColumnDocumentModelObject* column : columns) {
        AddWeightedQuality(pairs, column->Quality(), 4);
        columnArea += column->Region().Area();
    }
    for (const CIncutLayout& incut : incuts) {
        const int quality = incut.Instance.IsNull() ? 0 : int(incut.Instance->GetQuality());
        const std::int64_t weight =
                columnArea > 0 ? 4 * static_cast<std::int64_t>(incut.Incut.rect.Area()) / columnArea : 0;
        AddWeightedQuality(pairs, CQuality(quality), static_cast<int>(std::max<std::int64_t>(1, weight)));
    }
    return CQuality::WeightedGeometricMean(pairs);
}

// Measures how far each column's top and bottom fall short of the outermost top and bottom among
// the columns. A shortfall is excused on the side where an incut lies beyond the column's end and
// overlaps it horizontally, since the incut accounts for the missing text. At least two columns
// are required.
CQuality CMultyColumnDocumentModelGenerator::EdgesQuality(const CTextColumnArray& columns,
                                                          const CIncutLayoutArray& incuts) const {
    if (columns.Size() < 2) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 2558);
        return CQuality::Minimum;
    }
    const int resolution = GetResolution();
    int heights = 0;
    int spans = 0;
    for (const CTextColumnDocumentModelObject* column : columns) {
        const int h = column->TextHeight() == -1 ? PointsToPixels(12, resolution) : column->TextHeight();
        heights += h;
        spans += column->LineGap() == -1 ? h : column->LineGap();
    }
    const int f = heights / columns.Size();
    const int n = spans / columns.Size();
    const int g = 5 * f + 4 * n;
    const int near = n + 2 * f;
    int top = INT32_MAX;
    int bottom = INT32_MIN;
    for (const CTextColumnDocumentModelObject* column : columns) {
        top = std::min<int>(top, column->top);
        bottom = std::max<int>(bottom, column->bottom);
    }
    // A shortfall up to near is free, and one from g on costs the most, a factor of 896. With f =
    // 20 and n = 10, near is 50 and g is 140, so d = 95 gives q = 512 and the factor 896 + 512 -
    // 448 = 960. The ratio is reached just for d between the two limits, so its divisor is
    // positive.
    const auto rate = [&](int d) {
        const int q = d <= near ? CQuality::Maximum : d >= g ? 0 : int(CQuality::FromRatio(g - d, g - near));
        return 896 + q - Times(896, q);
    };
    int result = CQuality::Maximum;
    for (const CTextColumnDocumentModelObject* k : columns) {
        bool incutAbove = false;
        bool incutBelow = false;
        for (const CIncutLayout& incut : incuts) {
            const CRectangularArea& r = incut.Incut.rect;
            const bool horizontal = r.left < k->right && k->left < r.right;
            incutAbove = incutAbove || (horizontal && r.bottom <= k->top);
            incutBelow = incutBelow || (horizontal && r.top >= k->bottom);
        }
        if (!incutAbove) {
            result = Times(result, rate(k->top - top));
        }
        if (!incutBelow) {
            result = Times(result, rate(bottom - k->bottom));
        }
    }
    return CQuality(result);
}

// Lowers the rating when a header or footer sticks out sideways beyond the columns. With lineGap =
// 10 and the columns ending at 500, a right end up to 510 is free, 520 gives half and 530 gives 0;
// the left side mirrors this. A missing reading yields the Maximum and so leaves the product
// unchanged.
CQuality CMultyColumnDocumentModelGenerator::MarginQuality(const CTextColumnArray& columns,
                                                           CDocumentModelInstance* reading) const {
    if (!reading) {
        return CQuality::Maximum;
    }
    const CRectangularArea r = CRectangularArea::FromRect(reading->ObjectsRegion().GetBoundingRect());
    CRectangularArea u;
    for (const CTextColumnDocumentModelObject* column : columns) {
        u = CRectangularArea::UnionOf(u, column->Rect());
    }
    const int l = lineGap;
    int right = CQuality::Maximum;
    if (r.right >= u.right + 3 * l) {
        right = 0;
    } else if (r.right > u.right + l) {
        right = CQuality::FromRatio(u.right + 3 * l - r.right, 2 * l);
    }
    int left = CQuality::Maximum;
    if (r.left <= u.left - 3 * l) {
        left = 0;
    } else if (r.left < u.left - l) {
        left = CQuality::FromRatio(r.left - (u.left - 3 * l), 2 * l);
    }
    return CQuality(Times(right, left));
}

CQuality CMultyColumnDocumentModelGenerator::LayoutQuality(const CTextColumnArray& columns,
                                                           const CModelObjectArray& objects,
                                                           CDocumentModelInstance* header,
                                                           CDocumentModelInstance* footer,
                                                           const CIncutLayoutArray& incuts, int& alignment) const {
    OxObj::CArray<CDocumentModelObject*> all;
    for (CDocumentModelObject* object : objects) {
        all.Add(object);
    }
    // The prevailing alignment must be known before the factors are built, as one of them is
    // computed from it. It also goes back to the caller, which needs it for the bonus and for the
    // instance.
    alignment = GetPrevailingAlignment(all);
    const int factors[] = {
            MultyColumnTables::SideBySideTables(columns, textHeight),
            MultyColumnQuality::PrevailingAlignment(columns, alignment),
            MultyColumnQuality::Alignment(columns, GetResolution()),
            MultyColumnQuality::Widths(columns),
            EdgesQuality(columns, incuts),
            MarginQuality(columns, header),
            MarginQuality(columns, footer),
    };
    int q = CQuality::Maximum;
    for (const int factor : factors) {
        q = Times(q, factor);
    }
    return CQuality(q);
}

// Rates how well the columns' content fills the region, in stages that return the Minimum once the
// product reaches 0. The coverage is dereferenced without a test, so it has to exist before this
// is called.
CQuality CMultyColumnDocumentModelGenerator::ContentQuality(const CTextColumnArray& columns,
                                                            const CIncutLayoutArray& incuts,
                                                            CDocumentModelInstance* header,
                                                            CDocumentModelInstance* footer) const {
    const CDocumentModelContext& context = Context();
    const CTextColumnServices& services = TextColumnServices();
    std::vector<OxObj::CArray<CDocumentModelObject*>> paragraphs(columns.Size());
    for (int i = 0; i < columns.Size(); i++) {
        for (CDocumentModelObject* object : columns[i]->Objects()) {
            if (object->Kind() == DMOK_Paragraph || object->Kind() == DMOK_TableOfContents) {
                paragraphs[i].Add(object);
            }
        }
    }
    int q = CQuality::Maximum;
    // Multiplies a factor into q and tells whether anything is left, so that the callers below can
    // stop before the remaining services are run.
    const auto times = [&q](int factor) {
        q = Times(q, factor);
        return q > 0;
    };
    for (int i = 0; i < columns.Size(); i++) {
        if (!times(services.BlocksQuality(context, *coverage, *columns[i]))) {
            return CQuality::Minimum;
        }
    }
    for (int i = 0; i < columns.Size(); i++) {
        if (!times(services.SetQuality(context, paragraphs[i], *columns[i]))) {
            return CQuality::Minimum;
        }
    }
    OxObj::CArray<CWeightedQuality> layout;
    for (int i = 0; i < columns.Size(); i++) {
        bool overlapped = false;
        for (const CIncutLayout& incut : incuts) {
            overlapped = overlapped || incut.Incut.rect.Intersects(columns[i]->Rect());
        }
        // A column that an incut cuts into is entered with the Maximum instead of being asked for
        // its layout quality. It keeps its weight of 1, so the mean is still taken over all
        // columns.
        AddWeightedQuality(layout,
                           overlapped ? CQuality(CQuality::Maximum)
                                      : services.LayoutQuality(context, paragraphs[i], *columns[i]),
                           1);
    }
    if (!times(CQuality::WeightedGeometricMean(layout)) ||
        !times(MultyColumnTables::IncutTables(columns, incuts, textHeight, GetResolution()))) {
        return CQuality::Minimum;
    }
    Rgn::CRegion content;
    for (int i = 0; i < columns.Size(); i++) {
        Rgn::CRegion united;
        Rgn::Unite(united, content, services.ContentRegion(context, paragraphs[i], *columns[i]));
        content = united;
    }
    // What remains after the incuts, header and footer are taken away is the space the columns had
    // to fill. The columns themselves are not subtracted, because PairQuality receives this space
    // together with their content.
    Rgn::CRegion free = context.Region;
    const auto subtract = [&free](const Rgn::CRegion& part) {
        Rgn::CRegion rest;
        Rgn::Subtract(rest, free, part);
        free = rest;
    };
    for (const CIncutLayout& incut : incuts) {
        subtract(Rgn::CRegion(incut.Incut.rect.ToRect()));
    }
    if (header) {
        subtract(header->GetRegion());
    }
    if (footer) {
        subtract(footer->GetRegion());
    }
    times(services.PairQuality(context, free, content, textHeight));
    return CQuality(q);
}

CDocumentModelInstancePtr CMultyColumnDocumentModelGenerator::CreateInstance(
        CTextColumnArray& columns, CDocumentModelInstance* header, CDocumentModelInstance* footer,
        CIncutLayoutArray& incuts, CModelObjectArray& objects, CImageObjectList& list, bool neighbourGaps) {
    const int a = ColumnsAndIncutsQuality(columns, incuts);
    // The bit is set before the first rejection, so a column count is marked as rated even when no
    // instance results. The shift requires columnCount to be smaller than the number of bits in an
    // unsigned.
    ratedCounts |= 1u << columnCount;
    if (a <= 0) {
        return CDocumentModelInstancePtr();
    }
    int alignment = 0;
    const int b = LayoutQuality(columns, objects, header, footer, incuts, alignment);
    if (b <= 0) {
        return CDocumentModelInstancePtr();
    }
    const int g = neighbourGaps ? int(MultyColumnQuality::NeighbourGaps(columns)) : CQuality::Maximum;
    if (g <= 0) {
        return CDocumentModelInstancePtr();
    }
    const int q = Times(Times(b, a), g);
    std::int64_t area = 0;
    for (const CTextColumnDocumentModelObject* column : columns) {
        area += column->Rect().Area();
    }
    for (const CIncutLayout& incut : incuts) {
        if (!incut.Instance.IsNull()) {
            area += incut.Instance->ObjectsRegion().Area();
        }
    }
    OxObj::CArray<CWeightedQuality> pairs;
    // The columns and incuts enter the mean as one member weighted by their area. The sum is kept
    // in 64 bits and capped here, because the weight is passed as an int.
    AddWeightedQuality(pairs, CQuality(q), static_cast<int>(std::min<std::int64_t>(area, INT32_MAX)));
    for (CDocumentModelInstance* reading : {header, footer}) {
        if (!reading) {
            continue;
        }
        const int quality = reading->GetQuality();
        int weight = reading->ObjectsRegion().Area();
        // A poor header or footer weighs more than its area, so that a small one can still pull
        // the mean down: an area of 5000 weighs 40000 at quality 450, 20000 at 500 and 5000 from
        // 512 on.
        weight *= quality < 460 ? 8 : quality < 512 ? 4 : 1;
        AddWeightedQuality(pairs, CQuality(quality), weight);
    }
    const int f = CQuality::WeightedMean(pairs);
    int o = 0;
    // A mean below 256 leaves o at 0, which makes r 0 and rejects the reading whatever its
    // content. Otherwise the bonus lifts it without passing 1024: f = 512 with a bonus of 128
    // becomes 128 + 512 - 64 = 576.
    if (f >= 256) {
        const int bonus = MultyColumnQuality::AlignmentBonus(alignment);
        o = bonus + f - Times(bonus, f);
    }
    const int r = Times(ContentQuality(columns, incuts, header, footer), o);
    if (r <= 0) {
        return CDocumentModelInstancePtr();
    }
    return new CMultyColumnDocumentModelInstance(Context().Region, Context().Store, columns, objects, list, header,
                                                 footer, incuts, CQuality(r), alignment);
}

// How well a business-letter hypothesis fits the picture of a letter: its layout, how
// completely its columns explain the page's objects, the separators it leaves free,
// and the quality of its text.

#include <algorithm>
#include <memory>
#include <vector>

#include "Core/Objects/SeparatorLines.h"
#include "Export/RoundingDivisions.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/SpecialPages/BusinessLetterDocumentModel.h"
#include "Models/SpecialPages/BusinessLetterRules.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Stages/Paragraphs/Alignment.h"
#include "Stages/TextColumns/TextColumnQualityCalculator.h"
#include "Stages/Texture/TextureExtractor.h"

namespace {

// Rates a letter hypothesis by combining factors for layout, columns, separators and text.
// CalculateLetterQuality runs the layout check first and gives up early on a poor result, so the
// costlier text rating is reached only by hypotheses that still have a chance. The methods share
// the generator's state: body columns, optional side column, additional paragraphs and lines, and
// picture rectangles, which must be filled in beforehand. Most thresholds are multiples of H(), so
// they follow the scale of the page, and many ratings are ramps between a full and a zero score.
constexpr const char* sourceName = "BusinessLetterDocumentModelGenerator";

// The width is widened before the multiplication, so a large page area cannot overflow an int.
long long AreaOf(const CRectangularArea& rect) { return static_cast<long long>(rect.Width()) * rect.Height(); }

// Edges that merely touch do not count: 0..100 and 100..200 do not overlap.
bool OverlapsVertically(const CRectangularArea& a, const CRectangularArea& b) {
    return a.top < b.bottom && b.top < a.bottom;
}

// The paragraph category most of the column's lines carry; 0 without paragraphs.
int PrevailingCategory(const CTextColumnDocumentModelObject& column) {
    std::vector<std::pair<int, int>> counts;
    for (const CDocumentModelObject* object : column.Objects()) {
        // The static cast below relies on this check, as kind 3 is the one treated as a paragraph.
        if (object->Kind() != 3) {
            continue;
        }
        const auto* paragraph = static_cast<const CParagraphDocumentModelObject*>(object);
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const std::pair<int, int>& c) { return c.first == paragraph->Category(); });
        if (it == counts.end()) {
            counts.emplace_back(paragraph->Category(), paragraph->Lines().Size());
        } else {
            it->second += paragraph->Lines().Size();
        }
    }
    int best = 0;
    int most = -1;
    for (const auto& c : counts) {
        // Lines are counted, not paragraphs: categories 1, 2 and 1 with 3, 5 and 4 lines give 7
        // against 5, so 1 wins. The strict comparison leaves a tie with the category met first.
        if (c.second > most) {
            best = c.first;
            most = c.second;
        }
    }
    return best;
}

CColumnLineArray LinesOfColumn(const CTextColumnDocumentModelObject& column) {
    CColumnLineArray lines;
    CTextColumnQualityCalculator::CollectLines(column, lines);
    return lines;
}

} // namespace

// Here n is the number of separators on one line and k how many of them are bound to the layout.
// Up to two free ones cost nothing, the third brings the level to 768, and each further one
// applies another 896. With n = 6 and k = 1, five are free, so 896 is applied twice.
CQuality CBusinessLetterDocumentModelGenerator::RateSeparatorGroup(int n, int k) {
    if (n <= 2 || n - k <= 2) {
        return CQuality::Maximum;
    }
    CQuality q = CQuality::Level(768);
    for (int i = 0; i < n - k - 3; i++) {
        q = LetterTimes(q, CQuality::Level(896));
    }
    return q;
}

// Keeps one counter per pixel row and counts the rows covered by at least two rectangles.
// Rectangles at 0..100 and 60..140 share rows 60 to 99, which gives 40.
int CBusinessLetterDocumentModelGenerator::CountSideBySideRows(const CRectArray& rects, int top, int bottom) {
    // An empty or inverted band must leave here, because a negative height would become a huge
    // size for the vector.
    if (bottom <= top) {
        return 0;
    }
    std::vector<int> counter(static_cast<size_t>(bottom - top), 0);
    for (const CRectangularArea& rect : rects) {
        // Clipping to the band keeps the index inside the vector when a rectangle reaches beyond
        // it.
        for (int y = std::max<int>(rect.top, top); y < std::min<int>(rect.bottom, bottom); y++) {
            counter[static_cast<size_t>(y - top)]++;
        }
    }
    return static_cast<int>(std::count_if(counter.begin(), counter.end(), [](int c) { return c >= 2; }));
}

// The score climbs from the lowest at an overlap of d to the highest at a gap of one and a half d.
// For d = 20 the ramp runs from -20 to 30, so a gap of 5 gives 25/50. The ramp's divisor cannot be
// zero, since with d = 0 one of the first two branches always applies.
CQuality CBusinessLetterDocumentModelGenerator::RatePlacementGap(int gap, int d) {
    CQuality e;
    if (gap <= -d) {
        e = CQuality::Minimum;
    } else if (gap >= d * 3 / 2) {
        e = CQuality::Maximum;
    } else {
        e = CQuality::FromRatio(gap + d, d + d * 3 / 2);
    }
    return CQuality::CombineIndependent(e, CQuality::Level(896));
}

CQuality CBusinessLetterDocumentModelGenerator::CalculateLetterQuality() {
    const CQuality q1 = LayoutQuality();
    // A weak layout ends the rating before the separator lists and the text are looked at.
    if (q1 < CQuality::Level(512)) {
        return CQuality::Minimum;
    }
    const CQuality q2 = ColumnQuality();
    const CQuality q3 = SeparatorQuality();
    // TextQuality builds a block coverage for every column, so it is skipped once the other three
    // factors already come to nothing.
    if (LetterTimes(LetterTimes(q2, q3), q1) <= CQuality::Minimum) {
        return CQuality::Minimum;
    }
    const CQuality q4 = TextQuality();
    return LetterTimes(LetterTimes(LetterTimes(q4, q1), q2), q3);
}

CQuality CBusinessLetterDocumentModelGenerator::LayoutQuality() {
    const int h = H();
    const CRectangularArea rect = Context().GetRegionRect();
    const CQuality c1 = FallingOver(additionalParagraphs.Size(), 20, 40);
    // Starting from the bottom of the region means that a hypothesis without body columns is rated
    // as if its body began at the very end.
    int e = rect.bottom;
    for (const CTextColumnDocumentModelObject* column : bodyColumns) {
        e = std::min<int>(e, column->top);
    }
    const int f = (rect.top + rect.bottom) / 2;
    // The highest body column should start in the upper part of the page. For a region at 0..3000
    // and H() = 20, the middle is 1500 and the bounds of the fall are 1340 and 1660.
    const CQuality c2 = FallingOver(e, f - 8LL * h, f + 8LL * h);
    CQuality q = LetterTimes(c1, c2);
    // Blocks standing side by side are asked for only when Found() is false; otherwise this factor
    // is left out.
    if (!Found()) {
        CRectArray rects;
        for (const CTextColumnDocumentModelObject* column : bodyColumns) {
            rects.Add(column->Rect());
        }
        for (const CParagraphDocumentModelObject* paragraph : additionalParagraphs) {
            rects.Add(paragraph->Rect());
        }
        for (const CRectangularArea& picture : pictureRects) {
            rects.Add(picture);
        }
        q = LetterTimes(q, RisingOver(CountSideBySideRows(rects, rect.top, rect.bottom), h, 4LL * h));
    }
    CQuality c4 = CQuality::Maximum;
    for (const CRectangularArea& picture : pictureRects) {
        const CQuality p = PictureQuality(picture);
        // An over-inked picture lowers the layout only if it also lies among the text. The cheap
        // comparison comes first, so the line counting is skipped for pictures with a full score.
        if (p != CQuality::Maximum && LiesAmongText(picture)) {
            c4 = LetterTimes(c4, p);
        }
    }
    q = LetterTimes(q, c4);
    return LetterTimes(q, PlacementQuality());
}

// Compares the black pixels in the picture with what text of the page's ink density would leave
// there. A picture that is small, or that cannot be measured for lack of an image, gets the full
// score and so is not held against the letter.
CQuality CBusinessLetterDocumentModelGenerator::PictureQuality(const CRectangularArea& picture) {
    const int h = H();
    if (AreaOf(picture) < 80LL * h * h) {
        return CQuality::Maximum;
    }
    CImagesAndObjectsStore& store = *Context().Store;
    if (store.ImageView.IsNull()) {
        return CQuality::Maximum;
    }
    CImageForAnalysis& view = store.GetImageView();
    const CRLEImageData* image = view.GetBinarisedImage();
    const int extraction = store.GetExtractedObjects().ExtractionResolution();
    if (image == nullptr || extraction <= 0 || view.GetResolution() < extraction) {
        return CQuality::Maximum;
    }
    // The binarised image is at the view's resolution, the picture at the extraction's.
    const int factor = view.GetResolution() / extraction;
    const CRectangularArea scaled(picture.left * factor, picture.top * factor, picture.right * factor,
                                  picture.bottom * factor);
    const long long b = CountBlackInRect(*BodyOfImageData(*image), scaled) / (static_cast<long long>(factor) * factor);
    // The density is in 1024ths, and the added 512 rounds to the nearest pixel. An area of 40000
    // at density 128 gives c = 5000 and d = 7500, so 6000 black pixels score 1500/2500.
    const long long c = (AreaOf(picture) * statistics.InkDensity + 512) / 1024;
    const long long d = c * 3 / 2;
    if (b <= c) {
        return CQuality::Maximum;
    }
    // This also catches c = 0, where d is 0 too, so the ratio below never divides by zero.
    if (b >= d) {
        return CQuality::Minimum;
    }
    return CQuality::FromRatio(static_cast<double>(d - b), static_cast<double>(d - c));
}

// Decides from two line counts: those ending above the picture, and the wide ones level with it.
// Many of either kind mean the picture sits inside running text and not at the head of the letter.
bool CBusinessLetterDocumentModelGenerator::LiesAmongText(const CRectangularArea& picture) const {
    int k = 0;
    for (const CTextColumnDocumentModelObject* column : bodyColumns) {
        if (column->bottom < picture.top) {
            k += column->LineCount();
        }
    }
    for (const CParagraphDocumentModelObject* paragraph : additionalParagraphs) {
        if (paragraph->bottom < picture.top) {
            k += paragraph->Lines().Size();
        }
    }
    // Up to five lines above keep the full score and twelve or more give none; in between, eight
    // lines give 4/7.
    const CQuality cA = k <= 5 ? CQuality(CQuality::Maximum)
                               : (k > 11 ? CQuality(CQuality::Minimum) : CQuality::FromRatio(12 - k, 7));
    if (cA < CQuality::Level(512)) {
        return true;
    }
    // Lines no wider than a quarter of the context are not counted, so a short address next to a
    // logo does not make it a picture among text.
    const int quarter = contextRect.Width() / 4;
    int j = 0;
    for (const CParagraphDocumentModelObject* paragraph : additionalParagraphs) {
        if (!OverlapsVertically(*paragraph, picture)) {
            continue;
        }
        for (const CLineDocumentModelObject* line : paragraph->Lines()) {
            j += line->Width() > quarter && OverlapsVertically(*line, picture) ? 1 : 0;
        }
    }
    // The same kind of ramp over wide lines: four or fewer cost nothing, seven give 3/6, ten or
    // more give the lowest score.
    const CQuality cB = j <= 4 ? CQuality(CQuality::Maximum)
                               : (j > 9 ? CQuality(CQuality::Minimum) : CQuality::FromRatio(10 - j, 6));
    return LetterTimes(cA, cB) < CQuality::Level(512);
}

// Rates how far the additional paragraphs stand from the body, measured against the body's own
// line spacing. Paragraphs squeezed against a column or overlapping it pull the result down.
CQuality CBusinessLetterDocumentModelGenerator::PlacementQuality() const {
    long long s1 = 0;
    long long n1 = 0;
    long long s2 = 0;
    long long n2 = 0;
    CRectangularArea span;
    for (const CTextColumnDocumentModelObject* column : bodyColumns) {
        span.Union(span, *column);
        const int lines = column->LineCount();
        // A value of -1 marks an unknown measure and is left out of the mean. Heights are weighted
        // by lines and gaps by the spaces between lines: 30 lines of height 20 and 10 of height 24
        // average 840/40 = 21.
        if (column->TextHeight() != -1) {
            s1 += static_cast<long long>(lines) * column->TextHeight();
            n1 += lines;
        }
        if (column->LineGap() != -1) {
            s2 += static_cast<long long>(lines - 1) * column->LineGap();
            n2 += lines - 1;
        }
    }
    // Without any known text height there is no scale to measure against, so a fixed middling
    // level is returned.
    if (n1 == 0) {
        return CQuality::Level(682);
    }
    const int b = DivideRoundedAwayFromZero(static_cast<int>(s1), static_cast<int>(n1));
    // When no column supplies a line gap, the text height plus one stands in for it, which also
    // avoids dividing by zero.
    const int d = n2 == 0 ? b + 1 : DivideRoundedAwayFromZero(static_cast<int>(s2), static_cast<int>(n2));
    const int height = contextRect.Height();
    CQuality c5 = CQuality::Maximum;
    for (const CParagraphDocumentModelObject* p : additionalParagraphs) {
        // Paragraphs sticking out of the body's span by more than one and a half text heights are
        // not rated here; with b = 20 the tolerance is 30 on either side.
        if (p->left < span.left - b * 3 / 2 || p->right > span.right + b * 3 / 2) {
            continue;
        }
        int g = height;
        for (const CTextColumnDocumentModelObject* k : bodyColumns) {
            // The centres decide whether the paragraph counts as above or below the column, and an
            // overlap gives a negative gap. A paragraph at 100..180 over a column at 200..900 has
            // a gap of 20; the smallest gap over all columns is rated.
            const int gap =
                    (p->top + p->bottom) / 2 < (k->top + k->bottom) / 2 ? k->top - p->bottom : p->top - k->bottom;
            g = std::min(g, gap);
        }
        c5 = LetterTimes(c5, RatePlacementGap(g, d));
    }
    return c5;
}

// Shared by ColumnQuality, which passes a region built from lines, and TextQuality, which passes
// whole rectangles. The same objects are thus judged against both a tight and a generous cover.
CQuality CBusinessLetterDocumentModelGenerator::CoveredQuality(const Rgn::CRegion& covered) {
    CDocumentModelContext& context = Context();
    CTextColumnQualityCalculator calculator;
    calculator.Init(context.GetObjects(), context.IsCJK(), context.HasMode(0x100));
    return calculator.CalculateUncoveredObjectsQuality(context.Region, covered, H());
}

CQuality CBusinessLetterDocumentModelGenerator::ColumnQuality() {
    CDocumentModelContext& context = Context();
    OxObj::CArray<const CTextColumnDocumentModelObject*> columns;
    for (const CTextColumnDocumentModelObject* column : bodyColumns) {
        columns.Add(column);
    }
    if (sideColumn) {
        columns.Add(sideColumn.get());
    }
    // The additional text enters through its separate lines, not its paragraphs, and pictures are
    // added afterwards as plain rectangles because they have no lines to collect.
    CColumnLineArray lines;
    for (CLineDocumentModelObject* line : additionalLines) {
        lines.Add(line);
    }
    for (const CTextColumnDocumentModelObject* column : columns) {
        CTextColumnQualityCalculator::CollectLines(*column, lines);
    }
    CTextColumnQualityCalculator calculator;
    calculator.Init(context.GetObjects(), context.IsCJK(), context.HasMode(0x100));
    Rgn::CRegion covered = calculator.BuildContentsRegion(lines, columns);
    for (const CRectangularArea& picture : pictureRects) {
        covered.AddRect(picture.ToRect());
    }
    return CoveredQuality(covered);
}

// A separator is bound when the layout accounts for it: it leaves the region, lies within a
// column, or is a vertical line at least as long as the side column. One at 150..950 spans a side
// column at 200..900.
bool CBusinessLetterDocumentModelGenerator::IsBoundSeparator(const CImageObject& separator) {
    // SeparatorQuality filters by the region's bounding rectangle only, so a separator in a notch
    // of the region still gets this far.
    if (!Context().Region.ContainsRect(separator.ToRect())) {
        return true;
    }
    if (sideColumn) {
        if (RectContains(*sideColumn, separator)) {
            return true;
        }
        if (separator.IsVertical() && separator.top <= sideColumn->top && sideColumn->bottom <= separator.bottom) {
            return true;
        }
    }
    return std::any_of(bodyColumns.begin(), bodyColumns.end(),
                       [&](const CTextColumnDocumentModelObject* column) { return RectContains(*column, separator); });
}

CQuality
CBusinessLetterDocumentModelGenerator::SeparatorSetQuality(const OxObj::CArray<const CImageObject*>& separators) {
    std::vector<bool> grouped(static_cast<size_t>(separators.Size()), false);
    CQuality q = CQuality::Maximum;
    for (int i = 0; i < separators.Size(); i++) {
        if (grouped[i]) {
            continue;
        }
        grouped[i] = true;
        int n = 1;
        int k = IsBoundSeparator(*separators[i]) ? 1 : 0;
        for (int j = i + 1; j < separators.Size(); j++) {
            // Each candidate is compared with the separator that opened the group, not with those
            // that joined later, so the order of the list can affect the grouping.
            if (!grouped[j] && IsOnSameLine(*separators[i], *separators[j], H())) {
                grouped[j] = true;
                n++;
                k += IsBoundSeparator(*separators[j]) ? 1 : 0;
            }
        }
        q = LetterTimes(q, RateSeparatorGroup(n, k));
    }
    return q;
}

CQuality CBusinessLetterDocumentModelGenerator::SeparatorQuality() {
    CExtractedImageObjects& objects = Context().GetObjects();
    const CRectangularArea rect = Context().GetRegionRect();
    OxObj::CArray<const CImageObject*> vertical;
    OxObj::CArray<const CImageObject*> horizontal;
    // The arrays hold plain pointers into the three lists, which must not change while the sets
    // are rated. Vertical and horizontal separators are kept apart, so a group never mixes
    // directions.
    for (CExtractedImageObjectList* list :
         {&objects.BlackSeparators(), &objects.DottedSeparators(), &objects.GradientSeparators()}) {
        for (const CImageObject* separator = list->First(); separator; separator = separator->Next()) {
            if (RectContains(rect, *separator)) {
                (separator->IsVertical() ? vertical : horizontal).Add(separator);
            }
        }
    }
    return LetterTimes(SeparatorSetQuality(vertical), SeparatorSetQuality(horizontal));
}

CQuality CBusinessLetterDocumentModelGenerator::ColumnTextQuality(const CTextColumnDocumentModelObject& column) {
    CDocumentModelContext& context = Context();
    // The returned coverage is owned here and freed on every way out. A null one is reported and
    // rated lowest, since the calculator below dereferences it.
    std::unique_ptr<CRXYCCoverage> coverage(GetBlockTreeCoverage(context.Page, column.Region(), CQuality::Level(960)));
    if (!coverage) {
        OX_INTERNAL_ERROR_AT("PtrOwner", 0);
        return CQuality::Minimum;
    }
    CTextColumnQualityCalculator calculator;
    calculator.Init(context.GetObjects(), context.IsCJK(), context.HasMode(0x100));
    const CQuality v = calculator.CalculateBlocksQuality(*coverage, column);
    if (v <= CQuality::Minimum) {
        return CQuality::Minimum;
    }
    return LetterTimes(v, calculator.CalculateSeparatorsQuality(LinesOfColumn(column), column));
}

// Lowers the score for blocks that almost touch although they should be separate. Every pair of
// additional paragraphs is rated once, and each paragraph against each body column.
CQuality CBusinessLetterDocumentModelGenerator::ClosenessQuality() const {
    const int h = H();
    CQuality q = CQuality::Maximum;
    auto rate = [&](const CRectangularArea& p, const CRectangularArea& other) {
        // Only blocks sharing a good deal of width are compared. With H() = 10 and p at 0..800,
        // the other must reach beyond 300 and start before 500.
        if (!(other.right > p.left + 30 * h && other.left < p.right - 30 * h)) {
            return;
        }
        // The later top minus the earlier bottom is the space between the blocks, and it turns
        // negative when they overlap.
        const int gap = std::max(p.top, other.top) - std::min(p.bottom, other.bottom);
        const CQuality k = FallingOver(gap, h / 4, h * 3 / 4);
        // The falling score is turned round, so small gaps cost the most. With H() = 20 the bounds
        // are 5 and 15.
        q = LetterTimes(q, CQuality::Maximum - k);
    };
    for (int i = 0; i < additionalParagraphs.Size(); i++) {
        for (int j = i + 1; j < additionalParagraphs.Size(); j++) {
            rate(*additionalParagraphs[i], *additionalParagraphs[j]);
        }
        for (const CTextColumnDocumentModelObject* column : bodyColumns) {
            rate(*additionalParagraphs[i], *column);
        }
    }
    return q;
}

// Checks that the body stands out from the rest: no equally wide paragraph far away from it,
// little text or picture beside it, and few such blocks in number.
CQuality CBusinessLetterDocumentModelGenerator::BodyShapeQuality() const {
    const int h = H();
    if (bodyColumns.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 900);
        return CQuality::Minimum;
    }
    long long weighted = 0;
    long long heights = 0;
    CRectangularArea u;
    for (const CTextColumnDocumentModelObject* column : bodyColumns) {
        weighted += static_cast<long long>(column->Height()) * column->Width();
        heights += column->Height();
        u.Union(u, *column);
    }
    if (heights <= 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 906);
        return CQuality::Minimum;
    }
    // The mean column width weighted by height, rounded to nearest. Heights 600 and 200 with
    // widths 400 and 200 give 280000/800 = 350.
    const long long wb = (2 * weighted + heights) / (2 * heights);
    CQuality c = CQuality::Minimum;
    for (const CParagraphDocumentModelObject* p : additionalParagraphs) {
        // Both conditions must hold for a paragraph to count against the body: width near or above
        // the mean, and vertical distance. For a mean of 350 the width bounds are 233 and 466.
        const CQuality f =
                LetterTimes(RisingOver(p->Width(), 2 * wb / 3, 4 * wb / 3), RateVerticalGap(*p, u, 2 * h, 8 * h));
        c = CQuality::CombineIndependent(c, f);
    }
    const CQuality width = CQuality::Maximum - c;

    CRectArray beside;
    for (const CParagraphDocumentModelObject* p : additionalParagraphs) {
        if (OverlapsVertically(*p, u)) {
            beside.Add(p->Rect());
        }
    }
    for (const CRectangularArea& picture : pictureRects) {
        if (OverlapsVertically(picture, u)) {
            beside.Add(picture);
        }
    }
    CQuality besideTerm = CQuality::Maximum;
    for (const CRectangularArea& p : beside) {
        for (const CTextColumnDocumentModelObject* k : bodyColumns) {
            // A block lying deep alongside a column rules the hypothesis out at once. With H() =
            // 10, a block at 300..500 beside a column at 200..900 meets both tests: 900 > 340 and
            // 200 < 460.
            if (k->bottom > p.top + 4 * h && k->top < p.bottom - 4 * h) {
                return CQuality::Minimum;
            }
            // The block overlaps the union of the columns but not necessarily this one, so the
            // overlap is held at zero or above.
            const int overlap = std::max(0, std::min<int>(p.bottom, k->bottom) - std::max<int>(p.top, k->top));
            besideTerm = LetterTimes(besideTerm, FallingOver(overlap, 2LL * h, 8LL * h));
        }
    }
    CQuality q = LetterTimes(width, besideTerm);
    if (q > CQuality::Minimum) {
        const int k = beside.Size();
        // Up to four blocks beside the body are free; five, six and seven give 3/4, 2/4 and 1/4,
        // and eight or more the lowest score.
        q = LetterTimes(q, k <= 4 ? CQuality(CQuality::Maximum)
                                  : (k > 7 ? CQuality(CQuality::Minimum) : CQuality::FromRatio(8 - k, 4)));
    }
    return q;
}

// Weighs the body's area against the pictures and the additional paragraphs. Pictures begin to
// cost at half the body's area, while the body should be at least as large as the paragraphs
// together.
CQuality CBusinessLetterDocumentModelGenerator::AreaQuality() const {
    long long a = 0;
    long long b = 0;
    long long p = 0;
    for (const CParagraphDocumentModelObject* paragraph : additionalParagraphs) {
        a += AreaOf(*paragraph);
    }
    for (const CTextColumnDocumentModelObject* column : bodyColumns) {
        b += AreaOf(*column);
    }
    for (const CRectangularArea& picture : pictureRects) {
        p += AreaOf(picture);
    }
    const CQuality e = FallingOver(p, b / 2, b * 3 / 2);
    CQuality f;
    // Without additional paragraphs the ratio has no base, so any body area at all earns the full
    // score.
    if (a == 0) {
        f = b > 0 ? CQuality::Maximum : CQuality::Minimum;
    } else if (b <= a / 4) {
        f = CQuality::Minimum;
    } else if (b >= a) {
        f = CQuality::Maximum;
    } else {
        // The ramp starts at a quarter of the paragraph area: with a = 1000 and b = 500 it gives
        // 250/750.
        f = CQuality::FromRatio(static_cast<double>(b - a / 4), static_cast<double>(a - a / 4));
    }
    return LetterTimes(e, f);
}

// Builds two scores: a, the area-weighted mean of the blocks' own qualities, and b, a chain of
// structural checks in which one very poor factor can spoil the whole.
CQuality CBusinessLetterDocumentModelGenerator::TextQuality() {
    OxObj::CArray<CWeightedQuality> parts;
    OxObj::CArray<const CTextColumnDocumentModelObject*> columns;
    for (const CTextColumnDocumentModelObject* column : bodyColumns) {
        columns.Add(column);
    }
    if (sideColumn) {
        columns.Add(sideColumn.get());
    }
    for (const CTextColumnDocumentModelObject* column : columns) {
        CQuality q = column->Quality();
        // Category 0 is also what a column without paragraphs yields, so both cases take the small
        // reduction.
        if (PrevailingCategory(*column) == 0) {
            q = LetterTimes(q, CQuality::Level(896));
        }
        AddWeightedQuality(parts, q, static_cast<int>(AreaOf(*column)));
    }
    for (const CParagraphDocumentModelObject* paragraph : additionalParagraphs) {
        CQuality q = paragraph->Quality();
        // For additional paragraphs a category other than 0 works as a bonus, whereas for columns
        // its absence is a reduction.
        if (paragraph->Category() != 0) {
            q = CQuality::CombineIndependent(q, CQuality::Level(128));
        }
        AddWeightedQuality(parts, q, static_cast<int>(AreaOf(*paragraph)));
    }
    const CQuality a = CQuality::WeightedMean(parts);

    CQuality b = CQuality::Maximum;
    for (const CTextColumnDocumentModelObject* column : columns) {
        b = LetterTimes(b, ColumnTextQuality(*column));
    }
    // Whole rectangles are used here, so objects between the lines of a block count as covered.
    Rgn::CRegion covered;
    for (const CTextColumnDocumentModelObject* column : bodyColumns) {
        covered.AddRect(column->ToRect());
    }
    for (const CParagraphDocumentModelObject* paragraph : additionalParagraphs) {
        covered.AddRect(paragraph->ToRect());
    }
    for (const CRectangularArea& picture : pictureRects) {
        covered.AddRect(picture.ToRect());
    }
    if (sideColumn) {
        covered.AddRect(sideColumn->ToRect());
    }
    b = LetterTimes(b, CoveredQuality(covered));
    const int n = additionalParagraphs.Size();
    // Up to 17 additional paragraphs are free, 22 give 5/10, and from 27 on the score is the
    // lowest.
    b = LetterTimes(b, n <= 17 ? CQuality(CQuality::Maximum)
                               : (n > 26 ? CQuality(CQuality::Minimum) : CQuality::FromRatio(27 - n, 10)));
    b = LetterTimes(b, ClosenessQuality());
    b = LetterTimes(b, BodyShapeQuality());
    b = LetterTimes(b, AreaQuality());
    // The structural score enters with 4 against 1 for the blocks' own quality, so good text alone
    // cannot carry a badly shaped letter.
    return CQuality::Combine(a, 1, b, 4);
}

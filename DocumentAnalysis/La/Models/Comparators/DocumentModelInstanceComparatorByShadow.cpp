// A reading that cuts a shaded side margin off a scanned page against one that keeps
// it: blocks of the keeping reading out in the band that look like shadow, specks or
// broken rows speak for the cut, blocks with real text lines, tables and rules
// against it.

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Export/RoundingDivisions.h"
#include "Models/Comparators/ExtractedAreaLines.h"
#include "Models/Comparators/ShadowComparison.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Archive.h"
#include "Stages/Orientation/CJKTools.h"

namespace {

// Scores one reading against another when at least one of them is a shadow reading, which wraps an
// inner reading of a smaller area. CompareByShadow builds one CShadowComparison and calls
// ShadowScore for each shadow side, taking the opposite reading's blocks as evidence; positive
// points favour the shadow side. ShadowScore first fills the members inner, innerRect,
// innerObjects, text and extent, which the scoring methods read, so it has to run before them.
// Blocks reaching out of the inner region are then scored by kind, as wholly or partly outside.
// NoiseScoreOver extracts lines from an outlying area and weighs them against the rows that
// failed.
constexpr const char* sourceName = "DocumentModelInstanceComparatorByShadow";

CRectangularArea AreaOf(const CRect16& r) { return CRectangularArea(r.Left, r.Top, r.Right, r.Bottom); }
CRectangularArea BoundsOf(const Rgn::CRegion& region) { return CRectangularArea::FromRect(region.GetBoundingRect()); }

Rgn::CRegion IntersectionOf(const Rgn::CRegion& a, const Rgn::CRegion& b) {
    Rgn::CRegion result;
    Rgn::Intersect(result, a, b);
    return result;
}
// An empty rectangle yields an empty region directly, so callers need no test of their own for a
// band that has collapsed.
Rgn::CRegion IntersectionOf(const Rgn::CRegion& a, const CRectangularArea& rect) {
    return rect.IsEmpty() ? Rgn::CRegion() : IntersectionOf(a, Rgn::CRegion(rect.ToRect()));
}
Rgn::CRegion DifferenceOf(const Rgn::CRegion& a, const Rgn::CRegion& b) {
    Rgn::CRegion result;
    Rgn::Subtract(result, a, b);
    return result;
}

bool Meets(const Rgn::CRegion& region, const CRectangularArea& rect) {
    return !rect.IsEmpty() && region.IntersectsRect(rect.ToRect());
}

template <class TVisit>
void ForEachObject(CImageObjectList& list, TVisit visit) {
    // The link to the next object is read after the visit, so a visitor must not unlink or free
    // the object it is given.
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        visit(*object);
    }
}

// The band of rows of a failure interval across the extracted area.
CRectangularArea FailureRect(const CLineInterval& interval, const CRectangularArea& area) {
    return CRectangularArea(area.left, interval.start, area.right, interval.end);
}

// A letter-like word needs a confident class match.
constexpr int confidentMatch = 512;

} // namespace

CShadowComparison::CShadowComparison(const CDocumentModelContext& context, CDocumentModelInstance& first,
                                     CDocumentModelInstance& second)
    : context(context), objects(context.GetObjects()), resolution(objects.ExtractionResolution()) {
    // A height of -1 means that the reading has no measured text height. Heights of 30 and 41 give
    // a unit of 35, a single known height is taken as it is, and with none the unit is ten points
    // in pixels.
    const int h1 = first.GetTextHeight();
    const int h2 = second.GetTextHeight();
    if (h1 == -1) {
        unit = h2 != -1 ? h2 : PointsToPixels(10, resolution);
    } else {
        unit = h2 != -1 ? (h1 + h2) / 2 : h1;
    }
    // The unit divides areas and halves block edges: a reading without a measurable
    // height still compares at one pixel.
    unit = std::max(unit, 1);
    CopyStoredRegion();
}

void CShadowComparison::CopyStoredRegion() {
    CImagePreprocessingData* data = context.Request != nullptr ? context.Request->GetPreprocessingData() : nullptr;
    if (data == nullptr) {
        return;
    }
    // The store converts the region in place further down, so it works on a duplicate and the
    // request's own matrix region stays as it was. If the cast fails, storedRegion stays null and
    // SkipsFailures answers false.
    const OxObj::CPtr<OxObj::IObject> copy = OxObj::DuplicateObject(data->GetMatrixRegion());
    storedRegion = dynamic_cast<Image::IRegion*>(copy.Get());
    if (storedRegion.IsNull()) {
        OX_INTERNAL_ERROR_AT(sourceName, 80);
        return;
    }
    if (!storedRegion->IsEmpty() && context.Store != nullptr) {
        context.Store->RegionFromPage(storedRegion.Get());
    }
}

// True when the table touches the stored region. NoiseScoreOver then ignores the failed rows of
// that table, so they cannot count as signs of shadow.
bool CShadowComparison::SkipsFailures(const CRect16& tableRect) const {
    return !storedRegion.IsNull() && !storedRegion->IsEmpty() && storedRegion->IntersectsRect(tableRect.ToRect());
}

// Picks the object lists in which the text lines run horizontally: the page's own for horizontal
// text, those of the turned page for vertical text. turnedPage is written only when the turned
// lists are returned; it has its origin at zero and the turned page's size, as needed for turning
// regions to match.
CExtractedImageObjects& CShadowComparison::ObjectsOf(bool vertical, OxObj::CRect& turnedPage) const {
    if (!vertical) {
        return objects;
    }
    CImagesAndObjectsStore* turned = context.Request != nullptr ? context.Request->GetPreparedObjects() : nullptr;
    if (turned == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 150);
        return objects;
    }
    CExtractedImageObjects& turnedObjects = turned->GetExtractedObjects();
    turnedPage = OxObj::CRect(0, 0, turnedObjects.PageRect().Width(), turnedObjects.PageRect().Height());
    return turnedObjects;
}

CLineExtractionOptions CShadowComparison::LineOptions(bool inverted, bool lastSwitch) const {
    CLineExtractionOptions options;
    options.inverted = inverted;
    options.diacriticVariant = context.HasMode(0x40);
    options.finishingFlag = context.HasMode(0x80);
    options.letterPieces = context.IsCJK();
    // The two callers set this differently: HalvesScore passes whether the block is vertical,
    // NoiseScoreOver passes the context's mode bit 0x100.
    options.pieceFlag = lastSwitch;
    return options;
}

int CShadowComparison::ShadowScore(const CShadowDocumentModelInstance& shadow, CDocumentModelInstance& other) {
    CDocumentModelInstance* innerInstance = shadow.GetInner();
    if (innerInstance == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 110);
        return 0;
    }
    // These members are set anew at each call, so one comparison object can score both directions
    // in turn. innerObjects points into the inner reading, which must stay alive and unchanged
    // while the blocks are scored.
    inner = innerInstance->GetRegion();
    innerRect = BoundsOf(inner);
    innerObjects = &innerInstance->ObjectsRegion();

    OxObj::CPtr<CDocumentAnalysisResult> result = other.GetResult();
    text = Rgn::CRegion();
    for (int i = 0; i < result->GetBlockCount(); i++) {
        const CFoundBlock& block = *result->GetBlock(i);
        // All blocks are checked and united before the first one is scored, because the gap and
        // neighbour tests need the complete text area, including blocks later in the list. A kind
        // beyond FBK_Barcode gives up the whole score.
        if (block.GetKind() > FBK_Barcode) {
            OX_INTERNAL_ERROR_AT(sourceName, 130);
            return 0;
        }
        if (block.GetKind() == FBK_Text || block.GetKind() == FBK_Table) {
            Rgn::CRegion united;
            Rgn::Unite(united, text, block.GetRegion());
            text = std::move(united);
        }
    }

    // Objects are clipped to the analysed region before they widen the extent, so one that sticks
    // out of the region cannot move the outer edges against which LiesBeyondAtEdge and the halves
    // are measured.
    const CRectangularArea clip = context.RegionRectComputed ? context.RegionRect : BoundsOf(context.Region);
    extent = innerRect;
    const auto widen = [&](CImageObject& object) {
        extent = CRectangularArea::UnionOf(extent, CRectangularArea::IntersectionOf(object.Rect(), clip));
    };
    ForEachObject(objects.BlackSeparators(), widen);
    ForEachObject(objects.DottedSeparators(), widen);
    ForEachObject(objects.WhiteObjects(), widen);
    ForEachObject(objects.Objects(), widen);

    int score = 0;
    for (int i = 0; i < result->GetBlockCount(); i++) {
        const CFoundBlock& block = *result->GetBlock(i);
        const Rgn::CRegion& region = block.GetRegion();
        // A block that fits into the inner region is kept by both readings and says nothing about
        // the cut.
        if (inner.Contains(region)) {
            continue;
        }
        const Rgn::CRegion outside = DifferenceOf(region, inner);
        const CRectangularArea b = BoundsOf(outside);
        const CRectangularArea p = AreaOf(block.GetRect());
        // The part left outside must have nearly the same bounds as the block: with a unit of 30,
        // each of the four edges may differ by at most 14 pixels. A large block whose outer strip
        // is cut off fails this and is scored as partly outside.
        const int tolerance = unit / 2;
        const bool edgesOut = std::abs(b.left - p.left) < tolerance && std::abs(b.top - p.top) < tolerance &&
                              std::abs(b.right - p.right) < tolerance && std::abs(b.bottom - p.bottom) < tolerance;
        // A block that meets none of the inner reading's objects counts as wholly outside even if
        // its region overlaps the inner region, since the overlap holds nothing that the inner
        // reading uses.
        const bool wholly =
                !innerObjects->Intersects(region) || (IsAboveFraction(outside.Area(), region.Area(), 7, 8) && edgesOut);
        score += wholly ? WhollyOutsideScore(block) : PartlyOutsideScore(block, outside);
    }
    return score;
}

// Points for a block that the cut would remove completely. A picture counts as shadow outright
// with 10, a barcode speaks against the cut with -4, and text and tables are examined further.
int CShadowComparison::WhollyOutsideScore(const CFoundBlock& block) {
    switch (block.GetKind()) {
    case FBK_Text:
        return TextWhollyOutside(static_cast<const CFoundTextBlock&>(block));
    case FBK_Table:
        return TableWhollyOutside(static_cast<const CFoundTableBlock&>(block));
    case FBK_Picture:
        return 10;
    case FBK_Barcode:
        return -4;
    }
    OX_INTERNAL_ERROR_AT(sourceName, 497);
    return 0;
}

int CShadowComparison::TextWhollyOutside(const CFoundTextBlock& block) {
    // A rated text block is judged by its rating alone, from 0 down to -8 as the quality rises.
    // The geometric tests and the line extraction below serve unrated blocks.
    if (block.GetQuality().IsSet()) {
        return -block.GetQuality().Interpolate(0, 8);
    }
    const CRectangularArea rect = AreaOf(block.GetRect());
    const bool vertical = block.IsVertical();
    // Thickness is measured along the text lines and length across them. With a unit of 30, a
    // horizontal block 80 pixels wide and 650 high is a thin strip: 80 is below 90, and 8 * 80 =
    // 640 is below 650. Hardly a word would fit on such lines.
    const int thickness = vertical ? rect.Height() : rect.Width();
    const int length = vertical ? rect.Width() : rect.Height();
    const bool thinStrip = thickness < 3 * unit && 8 * thickness < length;
    // Any one of these signs is enough for the full 10 points, and the costlier line extraction is
    // then skipped.
    if (LiesBeyondAtEdge(rect, vertical) || thinStrip || IsGapFilled(rect) ||
        HasNearbyOutsideObjects(rect, block.IsInverted())) {
        return 10;
    }
    return NoiseScore(block.GetRegion(), block.IsInverted(), vertical, false) + SeparatorShare(block.GetRegion());
}

int CShadowComparison::TableWhollyOutside(const CFoundTableBlock& table) {
    // The geometry uses the table's own rectangle, while the noise is measured over the block's
    // region. Tables are treated as horizontal throughout.
    const CRectangularArea rect = AreaOf(table.GetTableRect());
    if (LiesBeyondAtEdge(rect, false) || IsGapFilled(rect)) {
        return 10;
    }
    return NoiseScore(table.GetRegion(), false, false, SkipsFailures(table.GetTableRect()));
}

int CShadowComparison::PartlyOutsideScore(const CFoundBlock& block, const Rgn::CRegion& outside) {
    switch (block.GetKind()) {
    case FBK_Barcode:
        return -4;
    case FBK_Picture:
        // The score grows with the height of the part outside. If two points come to 8 pixels, 40
        // rows give 5, and 64 rows or more give the limit of 8.
        return std::min(8, (outside.GetBottom() - outside.GetTop()) / std::max(1, PointsToPixels(2, resolution)));
    case FBK_Table: {
        const auto& table = static_cast<const CFoundTableBlock&>(block);
        OxObj::CArray<const CImageObject*> separators;
        // Separators in the cut part that coincide with the table's own rulings show that the
        // table really reaches there, so each one matched takes 10 points from the noise score.
        SeparatorsMeeting(outside, separators);
        int matched = 0;
        for (const CImageObject* separator : separators) {
            const CRectangularArea& s = separator->Rect();
            const bool vertical = separator->IsVertical();
            const auto& rulings = vertical ? table.GetColumnBoundaries() : table.GetRowBoundaries();
            // A ruling matches when the separator lies within it across its direction, give or
            // take 2 pixels, and they share more than three quarters of the separator's length. A
            // separator 100 pixels long needs at least 76 in common.
            const bool match = std::any_of(rulings.begin(), rulings.end(), [&](const auto& ruling) {
                const CRectangularArea& r = ruling->BoundingRect;
                if (vertical) {
                    return r.left - 2 <= s.left && s.right <= r.right + 2 &&
                           4 * r.GetVerticalOverlap(s, 0) > 3 * s.Height();
                }
                return r.top - 2 <= s.top && s.bottom <= r.bottom + 2 &&
                       4 * r.GetHorizontalOverlap(s, 0) > 3 * s.Width();
            });
            matched += match ? 1 : 0;
        }
        return NoiseScore(outside, false, false, SkipsFailures(table.GetTableRect())) - 10 * matched;
    }
    case FBK_Text:
        return TextPartlyOutside(static_cast<const CFoundTextBlock&>(block), outside);
    }
    OX_INTERNAL_ERROR_AT(sourceName, 549);
    return 0;
}

int CShadowComparison::TextPartlyOutside(const CFoundTextBlock& block, const Rgn::CRegion& outside) {
    OxObj::CArray<const CImageObject*> separators;
    SeparatorsMeeting(outside, separators);
    int score = SeparatorLengths(separators, block.GetRegion());
    // HalvesScore counts in the opposite sense, with positive values for real text, hence the
    // subtraction.
    score -= HalvesScore(block, outside);
    // For horizontal text the halves cover just the rows of the inner rectangle. These two bands
    // add what lies above and below it over the full width of the extent, corners included.
    const CRectangularArea above(extent.left, extent.top, extent.right, innerRect.top);
    const CRectangularArea below(extent.left, innerRect.bottom, extent.right, extent.bottom);
    for (const CRectangularArea& band : {above, below}) {
        if (Meets(outside, band)) {
            score += NoiseScore(IntersectionOf(outside, band), block.IsInverted(), block.IsVertical(), false);
        }
    }
    return score;
}

// Scores the parts of a text block on either side of the page, positive for real text. The halves
// are divided at the middle of the extent, but the inner region is already absent from outside, so
// what remains in each half is the strip on that side.
int CShadowComparison::HalvesScore(const CFoundTextBlock& block, const Rgn::CRegion& outside) {
    const bool vertical = block.IsVertical();
    CRectangularArea halves[2];
    if (vertical) {
        const int middle = (extent.top + extent.bottom) / 2;
        halves[0] = CRectangularArea(innerRect.left, extent.top, innerRect.right, middle);
        halves[1] = CRectangularArea(innerRect.left, middle, innerRect.right, extent.bottom);
    } else {
        const int middle = (extent.left + extent.right) / 2;
        halves[0] = CRectangularArea(extent.left, innerRect.top, middle, innerRect.bottom);
        halves[1] = CRectangularArea(middle, innerRect.top, extent.right, innerRect.bottom);
    }
    OxObj::CRect turnedPage;
    CExtractedImageObjects* lineObjects = nullptr;
    Rgn::CRegion area;
    std::unique_ptr<CExtractedAreaLines> extracted;
    const CLineArray noLines;
    const OxObj::CArray<CLineInterval> noFailures;
    int score = 0;
    for (int i = 0; i < 2; i++) {
        if (!Meets(outside, halves[i])) {
            continue;
        }
        // The lines are extracted once, when the first half needs them, and over the whole block
        // instead of the part outside. LineScore can then compare the words of a line on both
        // sides of the cut. An empty area leaves extracted null, and the empty arrays stand in for
        // it.
        if (lineObjects == nullptr) {
            lineObjects = &ObjectsOf(vertical, turnedPage);
            area = block.GetRegion();
            if (vertical) {
                RotateRegionQuarterTurn(turnedPage, area);
            }
            if (!area.IsEmpty()) {
                extracted = std::make_unique<CExtractedAreaLines>(area, *lineObjects,
                                                                  LineOptions(block.IsInverted(), vertical), false);
            }
        }
        Rgn::CRegion part = IntersectionOf(outside, halves[i]);
        if (vertical) {
            RotateRegionQuarterTurn(turnedPage, part);
        }
        const CRectangularArea bounds = BoundsOf(part);
        // The x passed on is the edge of the part that faces the kept page: for horizontal text,
        // the right edge of the left part and the left edge of the right part.
        score += HalfScore(part, extracted ? extracted->Lines : noLines,
                           extracted ? extracted->FailureIntervals : noFailures, area,
                           i == 0 ? bounds.right : bounds.left, block);
    }
    return score;
}

int CShadowComparison::HalfScore(const Rgn::CRegion& part, const CLineArray& lines,
                                 const OxObj::CArray<CLineInterval>& failures, const Rgn::CRegion& area, int x,
                                 const CFoundTextBlock& block) {
    const CRectangularArea areaRect = BoundsOf(area);
    std::int64_t failed = 0;
    for (const CLineInterval& interval : failures) {
        const CRectangularArea rect = FailureRect(interval, areaRect);
        if (Meets(part, rect)) {
            // Once the part touches a failed band, the block's whole area in those rows counts,
            // not just the piece outside.
            failed += area.IntersectionAreaWithRect(rect.ToRect());
        }
    }
    OxObj::CRect turnedPage;
    CExtractedImageObjects& lineObjects = ObjectsOf(block.IsVertical(), turnedPage);
    // Failed area costs 6 points for each two squares of the text height. With a unit of 30, 2700
    // failed pixels give -16200 / 1800 = -9. The 64-bit arithmetic keeps the products from
    // overflowing.
    int score = static_cast<int>(-6 * failed / (2 * static_cast<std::int64_t>(unit) * unit));
    for (const CLineDocumentModelObject* line : lines) {
        if (Meets(part, *line)) {
            score += LineScore(part, *line, x, block, lineObjects);
        }
    }
    // The floor is applied after the lines are added, so good lines can still offset failed rows.
    // There is no upper limit, and real text can outweigh the other signs.
    return score <= -10 ? -10 : score;
}

int CShadowComparison::LineScore(const Rgn::CRegion& part, const CLineDocumentModelObject& line, int x,
                                 const CFoundTextBlock& block, CExtractedImageObjects& lineObjects) {
    // The line and the part are already in the coordinates of lineObjects, so NoiseScoreOver is
    // called directly; NoiseScore would turn a vertical block's region a second time. The sign is
    // reversed because noise there is positive.
    if (part.ContainsRect(line.ToRect())) {
        return -NoiseScoreOver(Rgn::CRegion(line.ToRect()), lineObjects, block.IsInverted(), false);
    }
    // Lines of a turned page run horizontally: their words' widths are the extents
    // along the line either way.
    OxObj::CArray<const CImageObject*> inside;
    OxObj::CArray<const CImageObject*> outside;
    int insideLength = 0;
    int outsideLength = 0;
    for (const CImageObject* word : line.Words()) {
        if (Meets(part, word->Rect())) {
            inside.Add(word);
            insideLength += word->Width();
        } else {
            outside.Add(word);
            outsideLength += word->Width();
        }
    }
    // When the smaller share of the word widths lies in the part, the cut would chop the end off a
    // line, and the words there are judged by their place on it. With an equal or larger share,
    // the piece inside the part is rated as a line of its own.
    if (insideLength < outsideLength) {
        return WordsScore(inside, outside, line, x, block.GetTextType() == 6);
    }
    return -NoiseScoreOver(IntersectionOf(part, line), lineObjects, block.IsInverted(), false);
}

// Judges whether the words in the cut part continue the line, with positive points if they do. A
// line that reaches into the part without a word there gives 0.
int CShadowComparison::WordsScore(const OxObj::CArray<const CImageObject*>& inside,
                                  const OxObj::CArray<const CImageObject*>& outside,
                                  const CLineDocumentModelObject& line, int x, bool contentsBand) {
    if (inside.IsEmpty()) {
        return 0;
    }
    const int upper = line.UpperBound();
    const int lower = line.LowerBound();
    const int h = lower - upper;
    if (!contentsBand) {
        CRectangularArea kept;
        CRectangularArea cut;
        for (const CImageObject* word : inside) {
            kept = CRectangularArea::UnionOf(kept, word->Rect());
        }
        for (const CImageObject* word : outside) {
            cut = CRectangularArea::UnionOf(cut, word->Rect());
        }
        if (!cut.IsEmpty()) {
            // The larger difference is the free space between the two groups, and it is negative
            // when they overlap. With a line height of 20, words more than 60 pixels away are
            // taken as specks. Text of type 6 is exempt from this test.
            const int gap = std::max(kept.left - cut.right, cut.left - kept.right);
            if (gap > 3 * h) {
                return -6;
            }
        }
    }
    // A lone word rated above the threshold is judged by position alone. If its centre is within
    // one line height of the cut edge x, it counts as weak evidence of 1.
    if (inside.Size() == 1 && GetBit15Quality(*inside[0]) > CQuality(confidentMatch)) {
        const CRectangularArea& r = inside[0]->Rect();
        // Doubled centres, compared with doubled thresholds.
        if (std::abs(r.left + r.right - 2 * x) > 2 * h) {
            // Both sides are multiplied by six to avoid fractions: the centre must lie in the
            // middle third of the line, where a dash would stand. For a line from 100 to 130 that
            // means strictly between 110 and 120.
            const int centre = 3 * (r.top + r.bottom);
            return centre > 2 * (lower + 2 * upper) && centre < 2 * (upper + 2 * lower) ? 16 : -6;
        }
        return 1;
    }
    int score = 0;
    bool counted = false;
    for (const CImageObject* word : inside) {
        if (!(GetBit15Quality(*word) < CQuality(confidentMatch))) {
            continue;
        }
        counted = true;
        const CRectangularArea& r = word->Rect();
        // For a line from 100 to 130, a word counts as standing on it with its top at 70 to 109
        // and its bottom at 126 to 159. Otherwise it costs 6 points, unless it hangs at the foot
        // like a comma, with its top below 123 and its bottom below 131, which is neutral.
        if (r.top < upper + 2 * (h / 6) && r.bottom > lower - h / 6 && r.top > upper - h - 1 && r.bottom < lower + h) {
            score += 16;
        } else if (!(r.top > lower - h / 4 && r.bottom > lower + 1)) {
            score -= 6;
        }
    }
    // If no word was rated below the threshold, nothing in the part looks like text, and the line
    // counts as noise.
    return counted ? score : -6;
}

int CShadowComparison::NoiseScore(const Rgn::CRegion& region, bool inverted, bool vertical, bool skip) {
    OxObj::CRect turnedPage;
    CExtractedImageObjects& source = ObjectsOf(vertical, turnedPage);
    if (!vertical) {
        return NoiseScoreOver(region, source, inverted, skip);
    }
    // The region is turned on a copy, since the caller's region stays in page coordinates.
    Rgn::CRegion turned = region;
    RotateRegionQuarterTurn(turnedPage, turned);
    return NoiseScoreOver(turned, source, inverted, skip);
}

// Extracts lines from the region and weighs text evidence against noise, from -24 for clear text
// to 24 for noise. The region has to be in the coordinates of source. With skip set, noise is
// dropped, and enough evidence gives the full -24.
int CShadowComparison::NoiseScoreOver(const Rgn::CRegion& region, CExtractedImageObjects& source, bool inverted,
                                      bool skip) {
    // An empty area holds no line: no text evidence.
    if (region.IsEmpty()) {
        return 0;
    }
    const CExtractedAreaLines extracted(region, source, LineOptions(inverted, context.HasMode(0x100)), true);
    int evidence = 0;
    int noisy = 0;
    bool unrated = false;
    for (const CLineDocumentModelObject* line : extracted.Lines) {
        const CQuality quality = line->Quality();
        // One unrated line makes the whole measurement unusable, so the result is neutral instead
        // of resting on the lines before it.
        if (!quality.IsSet()) {
            unrated = true;
            break;
        }
        const int k = ((static_cast<int>(quality) * 512 + 512) >> 10) - 128;
        const int height = line->Height();
        if (height <= 0) {
            continue;
        }
        if (k >= 0) {
            evidence += DivideRoundedAwayFromZero(line->Width() * k, 256 * height);
        } else {
            noisy += DivideRoundedAwayFromZero(line->Width() * k, 64 * height);
        }
    }
    if (unrated) {
        OX_INTERNAL_ERROR_AT(sourceName, 640);
        return 0;
    }
    if (skip) {
        noisy = 0;
    } else {
        const int g = std::max(1, PointsToPixels(3, source.ExtractionResolution()));
        const CRectangularArea bounds = BoundsOf(region);
        for (const CLineInterval& interval : extracted.FailureIntervals) {
            // Failed area is counted in squares with sides of three points. If that is 12 pixels,
            // 2880 failed pixels add 20, which is over the limit of 10 below and settles the score
            // whatever the lines gave.
            noisy += region.IntersectionAreaWithRect(FailureRect(interval, bounds).ToRect()) / g / g;
        }
        if (noisy > 10) {
            return 10;
        }
    }
    // Too little text to judge by. This also keeps the divisor of the ratio below from being zero.
    if (evidence < 2) {
        return 0;
    }
    // With a = D / 30 and b = D / 3: the minimum at or below a, the maximum at or
    // above b, the share of the way between.
    CQuality quality(CQuality::Minimum);
    // With evidence 10, noise of 0 keeps the minimum and noise of 4 reaches the maximum, as 120 is
    // at least 100. Noise of 2 gives (60 - 10) / 90, five ninths of the way, or a score of about
    // 3.
    if (30 * noisy >= 10 * evidence) {
        quality = CQuality(CQuality::Maximum);
    } else if (30 * noisy > evidence) {
        quality = CQuality::FromRatio(30 * noisy - evidence, 9 * evidence);
    }
    return quality.Interpolate(-24, 24);
}

// The rectangle must lie clear of the inner one and touch the outer edge of the extent almost
// exactly. The allowance is 1/256 of the extent's size along that edge: at a height of 3300 it is
// 12 pixels.
bool CShadowComparison::LiesBeyondAtEdge(const CRectangularArea& rect, bool vertical) const {
    const CRectangularArea& r = innerRect;
    const CRectangularArea& e = extent;
    if (vertical) {
        return (r.bottom < rect.top && 256 * (e.bottom - rect.bottom) < e.Width()) ||
               (rect.bottom < r.top && 256 * (rect.top - e.top) < e.Width());
    }
    return (rect.right < r.left && 256 * (rect.left - e.left) < e.Height()) ||
           (r.right < rect.left && 256 * (e.right - rect.right) < e.Height());
}

bool CShadowComparison::IsGapFilled(const CRectangularArea& rect) const {
    const CRectangularArea& r = innerRect;
    // The gap spans just the rows that both rectangles share. A block entirely above or below the
    // inner rectangle has no such rows, so its gap is empty and the answer is false.
    const int top = std::max(rect.top, r.top);
    const int bottom = std::min(rect.bottom, r.bottom);
    const CRectangularArea gap = rect.left < r.left ? CRectangularArea(rect.right, top, r.left, bottom)
                                                    : CRectangularArea(r.right, top, rect.left, bottom);
    if (gap.IsEmpty()) {
        return false;
    }
    const Rgn::CRegion open = DifferenceOf(Rgn::CRegion(gap.ToRect()), text);
    if (open.IsEmpty()) {
        return false;
    }
    int heights = 0;
    const auto add = [&](CImageObject& word) {
        if (word.Intersects(open)) {
            // Heights are summed object by object, so objects side by side count more than once.
            // For a block 400 high, a sum above 100 means that the gap holds material that no text
            // or table block took up.
            heights += BoundsOf(IntersectionOf(open, word.Rect())).Height();
        }
    };
    ForEachObject(objects.WhiteObjects(), add);
    ForEachObject(objects.Objects(), add);
    return 4 * heights > rect.Height();
}

// Looks for an object close to the block that the other reading left out of its text and tables, a
// sign that the block was picked out of a larger smear. Objects with the lowest text quality and a
// match above the threshold are passed over.
bool CShadowComparison::HasNearbyOutsideObjects(const CRectangularArea& rect, bool inverted) const {
    const int margin = PointsToPixels(4, resolution);
    CRectangularArea grown = rect;
    grown.Inflate(margin, margin);
    Rgn::CRegion around = text;
    around.Inflate(margin, margin);
    CImageObjectList& list = inverted ? objects.WhiteObjects() : objects.Objects();
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (static_cast<int>(GetTextQuality(*object)) == CQuality::Minimum &&
            GetBit15Quality(*object) > CQuality(confidentMatch)) {
            continue;
        }
        if (object->Intersects(grown) && object->Intersects(around) && !object->Intersects(text)) {
            return true;
        }
    }
    return false;
}

void CShadowComparison::SeparatorsMeeting(const Rgn::CRegion& region, OxObj::CArray<const CImageObject*>& out) const {
    const CRectangularArea bounds = BoundsOf(region);
    const auto take = [&](CImageObject& separator) {
        // The test against the bounds is a quick rejection before the exact one. The pointers
        // collected refer to objects owned by the lists, so the lists must not change while they
        // are in use.
        if (separator.Rect().Intersects(bounds) && separator.Intersects(region)) {
            out.Add(&separator);
        }
    };
    ForEachObject(objects.BlackSeparators(), take);
    ForEachObject(objects.DottedSeparators(), take);
}

int CShadowComparison::SeparatorShare(const Rgn::CRegion& region) const {
    const int area = region.Area();
    if (area <= 0) {
        return 0;
    }
    int share = 0;
    ForEachObject(objects.BlackSeparators(), [&](CImageObject& separator) {
        if (separator.Intersects(region)) {
            // Each black separator adds up to 10, reached when it covers half of the region: 200
            // pixels of 1000 give 4. The limit holds for each separator, not for the sum.
            share += static_cast<int>(std::min<std::int64_t>(
                    10, 20 * static_cast<std::int64_t>(separator.GetIntersectionArea(region)) / area));
        }
    });
    return share;
}

int CShadowComparison::SeparatorLengths(const OxObj::CArray<const CImageObject*>& separators,
                                        const Rgn::CRegion& region) const {
    const int unitLength = std::max(1, PointsToPixels(3, resolution));
    int total = 0;
    for (const CImageObject* separator : separators) {
        Rgn::CRegion own;
        separator->GetRegion(own);
        // A separator wholly inside the block is passed over. One that runs out of it is more
        // likely a streak crossing the text, so its length inside the block counts for the cut.
        if (region.Contains(own)) {
            continue;
        }
        const CRectangularArea inside = BoundsOf(IntersectionOf(own, region));
        const int length = separator->IsVertical() ? inside.Height() : inside.Width();
        // Both divisions drop the remainder, so each separator adds 0 to 2. With a unit length of
        // 12 pixels, 47 pixels give 0, 48 give 1 and 96 or more give 2.
        total += std::min(length / unitLength, 10) / 4;
    }
    return total;
}

// A positive result favours the first reading, a negative one the second. When both are shadow
// readings, each is scored against the other's blocks and the difference counts; when neither is,
// this criterion has no say and returns 0.
int CompareByShadow(const CDocumentModelContext& context, CDocumentModelInstance* first,
                    CDocumentModelInstance* second) {
    if (first == nullptr || second == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 40);
        return 0;
    }
    const auto* firstShadow = dynamic_cast<const CShadowDocumentModelInstance*>(first);
    const auto* secondShadow = dynamic_cast<const CShadowDocumentModelInstance*>(second);
    if (firstShadow == nullptr && secondShadow == nullptr) {
        return 0;
    }
    CShadowComparison comparison(context, *first, *second);
    int score = firstShadow != nullptr ? comparison.ShadowScore(*firstShadow, *second) : 0;
    if (secondShadow != nullptr) {
        score -= comparison.ShadowScore(*secondShadow, *first);
    }
    return score;
}

#include "Models/ShadowPages/ShadowLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Core/Objects/LineImageObject.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Export/RoundingDivisions.h"
#include "Stages/Shadows/ShadowTools.h"

namespace {

using TObjects = OxObj::CArray<const CImageObject*>;
using TLines = OxObj::CArray<CLineImageObject*>;

const CQuality textLetterLevel = CQuality::Level(245);
const CQuality smallLetterClassLevel = CQuality::Level(512);
const CQuality isolatedLevel = CQuality::Level(341);

// Overlap of two spans [a0, a1) and [b0, b1); 0 when apart.
int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

long long AreaOf(const CRectangularArea& rect) { return rect.Area(); }

class CShadeRating {
public:
    CShadeRating(const CShadowPageFacts& page, const CShadowDescription& description, int variant,
                 const Rgn::CRegion& region, CQuality& quality, CShadowLinesRating& rating)
        : page(page), description(description), region(region), quality(quality), rating(rating),
          unshaded(description.unshadedRects[variant]), H(std::max(1, page.H)) {}

    void Run();

private:
    const CShadowPageFacts& page;
    const CShadowDescription& description;
    const Rgn::CRegion& region;
    CQuality& quality;
    CShadowLinesRating& rating;
    CRectangularArea unshaded;
    int H;

    Rgn::CRegion shade;
    CRectangularArea skewRect;
    OxObj::CArray<CImageObject*> black;
    OxObj::CArray<CImageObject*> white;
    TObjects surelyNonText;
    CImageObjectList blackLines;
    CImageObjectList whiteLines;
    TLines badLines;
    TLines goodLines;
    TLines narrowLines;

    void Collect(CExtractedImageObjectList& list, OxObj::CArray<CImageObject*>& out) const;
    void MoveNonTextObjects();
    void BuildLines(const OxObj::CArray<CImageObject*>& words, CImageObjectList& lines) const;
    CRectangularArea GetSkewRect() const;
    void AddSeparators();
    void ClassifyLines(CImageObjectList& lines);
    bool IsSmallLetter(const CImageObject& letter) const;
    bool IsTextLine(const CLineImageObject& line) const;
    bool MeetsNonTextObjects(const CLineImageObject& line) const;
    void RateSideColumn(int side);
    void RateMarginLines(bool above);
    bool IsAmongNonText(const CLineImageObject& line) const;
    bool IsIsolatedFromText(const CRectangularArea& strip, const CLineImageObject& line) const;
};

void CShadeRating::Collect(CExtractedImageObjectList& list, OxObj::CArray<CImageObject*>& out) const {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Rect().Intersects(page.contextRect) && object->Intersects(shade)) {
            out.Add(object);
        }
    }
}

void CShadeRating::MoveNonTextObjects() {
    const int side = page.Points(15);
    for (int i = black.Size() - 1; i >= 0; i--) {
        const CImageObject& object = *black[i];
        const bool lettersless = static_cast<int>(ShadowClassQuality(object)) == CQuality::Minimum &&
                                 static_cast<int>(ShadowMaskQuality(object)) == CQuality::Minimum;
        if (lettersless && (page.isCJK || (object.Width() >= side && object.Height() >= side))) {
            surelyNonText.Add(black[i]);
            black.DeleteAt(i);
        }
    }
}

void CShadeRating::BuildLines(const OxObj::CArray<CImageObject*>& words, CImageObjectList& lines) const {
    if (words.Size() == 0) {
        return;
    }
    const OxObj::CArray<CImageObject*> anchors;
    CLineBuilder builder(page.resolution, lines, words, anchors, true);
    builder.SetGapFactor(OxObj::rational(2, 1));
    builder.SetShiftFactor(OxObj::rational(4, 5));
    builder.Build();
}

CRectangularArea CShadeRating::GetSkewRect() const {
    const CRectangularArea& rect = page.objects.PageRect();
    const double t = std::fabs(page.objects.SkewTangent());
    const int dx = std::min(RoundHalfAwayFromZero(t * rect.Height()), rect.Width() / 4);
    const int dy = std::min(RoundHalfAwayFromZero(t * rect.Width()), rect.Height() / 4);
    const CRectangularArea shrunk(std::min<int>(rect.right, rect.left + dx), std::min<int>(rect.bottom, rect.top + dy),
                                  std::max<int>(rect.left, rect.right - dx), std::max<int>(rect.top, rect.bottom - dy));
    return IntersectRects(shrunk, page.contextRect);
}

void CShadeRating::AddSeparators() {
    CExtractedImageObjectList& separators = page.objects.BlackSeparators();
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->GetIntersectionArea(shade) != object->GetArea()) {
            continue;
        }
        // A rule running under the unshaded text belongs to the page.
        if (!object->IsVertical() &&
            Overlap(object->left, object->right, unshaded.left, unshaded.right) * 10 >= unshaded.Width() * 7) {
            continue;
        }
        surelyNonText.Add(object);
    }
}

bool CShadeRating::IsSmallLetter(const CImageObject& letter) const {
    return ShadowMaskQuality(letter) >= smallLetterClassLevel && letter.Height() * 3 < 2 * H;
}

bool CShadeRating::MeetsNonTextObjects(const CLineImageObject& line) const {
    const bool shortLine = line.Width() < 2 * line.Height();
    for (const CImageObject* object : surelyNonText) {
        const int across = Overlap(object->top, object->bottom, line.top, line.bottom);
        if (Overlap(object->left, object->right, line.left, line.right) == 0 ||
            across * 2 <= std::min(object->Height(), line.Height())) {
            continue;
        }
        if (object->GetIntersectionArea(line.Rect()) * 3 > line.Rect().Area()) {
            return true;
        }
        const int grow = std::max(3, line.Height() / 3);
        const CRectangularArea widened(line.left - grow, line.top - grow, line.right + grow, line.bottom + grow);
        if (Overlap(object->left, object->right, line.left, line.right) * 2 >= line.Width() &&
            IsRectWithin(line.Rect(), object->Rect()) && shortLine && object->Intersects(widened)) {
            return true;
        }
    }
    return false;
}

bool CShadeRating::IsTextLine(const CLineImageObject& line) const {
    if (skewRect.Height() <= 9 && skewRect.Width() <= 9) {
        return false;
    }
    TObjects letters;
    for (const CImageObject* word : line.Words) {
        if (!IsSmallLetter(*word)) {
            letters.Add(word);
        }
    }
    if (letters.Size() == 0) {
        return false;
    }
    const CRectangularArea within(skewRect.left - 2, skewRect.top, skewRect.right + 2, skewRect.bottom);
    const bool shortLine = line.Width() < 2 * line.Height();
    if (!IsRectWithin(line.Rect(), within) || (shortLine && line.Words.Size() > 4)) {
        return false;
    }
    if (!page.isCJK) {
        OxObj::CArray<CWeightedQuality> pairs;
        for (const CImageObject* letter : letters) {
            pairs.Add(CWeightedQuality{static_cast<int>(ShadowClassQuality(*letter)), std::max(1, letter->Area())});
        }
        if (CQuality::WeightedMean(pairs) < textLetterLevel) {
            return false;
        }
    }
    return HasAlignedLetters(line.Rect(), letters) && !MeetsNonTextObjects(line);
}

void CShadeRating::ClassifyLines(CImageObjectList& lines) {
    for (CImageObject* object = lines.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        auto* line = dynamic_cast<CLineImageObject*>(object);
        if (line == nullptr) {
            continue;
        }
        if (IsTextLine(*line)) {
            (line->Width() >= 2 * line->Height() ? badLines : goodLines).Add(line);
        } else {
            narrowLines.Add(line);
        }
    }
}

void CShadeRating::RateSideColumn(int side) {
    const bool left = side == SS_Left;
    const CRectangularArea regionRect = CRectangularArea::FromRect(region.GetBoundingRect());
    CRectangularArea sideRect;
    for (const CImageObject* object : description.Objects()) {
        if (!description.IsRegistered(object) || !IsRectWithin(object->Rect(), page.contextRect) ||
            region.ContainsRect(object->Rect().ToRect())) {
            continue;
        }
        if (CShadowDescription::HasSideMark(*description.Lookup(object), side)) {
            sideRect = UniteRects(sideRect, object->Rect());
        }
    }
    if (sideRect.IsEmpty()) {
        return;
    }
    if (left) {
        sideRect.left = page.contextRect.left;
    } else {
        sideRect.right = page.contextRect.right;
    }
    sideRect = IntersectRects(sideRect, CRectangularArea(page.contextRect.left, regionRect.top, page.contextRect.right,
                                                         regionRect.bottom));
    if (sideRect.IsEmpty()) {
        return;
    }
    const int outerEdge = left ? sideRect.left : sideRect.right;
    const int innerEdge = left ? sideRect.right : sideRect.left;
    TLines column;
    for (CLineImageObject* line : badLines) {
        const bool withinRows = line->top >= unshaded.top && line->bottom <= unshaded.bottom;
        if (withinRows && line->Rect().Intersects(sideRect)) {
            column.Add(line);
            continue;
        }
        if (!IsRectWithin(line->Rect(), sideRect)) {
            continue;
        }
        const bool besideText = Overlap(line->top, line->bottom, unshaded.top, unshaded.bottom) > 0;
        const int fromOuter = left ? line->left - outerEdge : outerEdge - line->right;
        if (besideText || fromOuter > 3 * H) {
            column.Add(line);
        }
    }
    TLines candidates;
    for (CLineImageObject* line : goodLines) {
        if (!line->Rect().Intersects(sideRect)) {
            continue;
        }
        const int h = line->Height();
        if (3 * H <= 4 * h && 4 * h <= 5 * H) {
            candidates.Add(line);
        } else {
            rating.evidence += AreaOf(line->Rect());
        }
    }
    // Short lines of text height count as text only when they stand one over another.
    if (candidates.Size() > 1) {
        for (CLineImageObject* line : candidates) {
            column.Add(line);
        }
    } else if (candidates.Size() == 1) {
        rating.evidence += AreaOf(candidates[0]->Rect());
    }
    long long area = 0;
    CRectangularArea united;
    for (const CLineImageObject* line : column) {
        area += AreaOf(line->Rect());
        united = UniteRects(united, line->Rect());
    }
    if (area <= 0) {
        return;
    }
    const double d = std::min(1.0, 16.0 * united.Width() / std::max(1, unshaded.Width()));
    const int distance = left ? united.left - outerEdge : outerEdge - united.right;
    const int f = std::min(1, std::max(0, distance) / H);
    const double h = (1.0 - d + f) / 2.0;
    rating.text += RoundHalfAwayFromZero(h * static_cast<double>(area));
    rating.evidence += RoundHalfAwayFromZero((1.0 - h) * static_cast<double>(area));
    if (Overlap(united.top, united.bottom, unshaded.top, unshaded.bottom) == 0) {
        return;
    }
    // A text column along the unshaded text, close to it, lowers the region's quality.
    const long long h2 = static_cast<long long>(H) * H;
    CQuality o = CQuality::Minimum;
    if (area <= h2 / 8) {
        o = CQuality::Maximum;
    } else if (area < 8 * h2) {
        o = CQuality::FromRatio(static_cast<double>(8 * h2 - area), static_cast<double>(8 * h2 - h2 / 8));
    }
    const int p = 512 + static_cast<int>(o) - (512 * static_cast<int>(o) >> 10);
    const int gap = left ? innerEdge - united.right : united.left - innerEdge;
    CQuality m = CQuality::Maximum;
    if (gap <= 0) {
        m = CQuality::Minimum;
    } else if (gap < 3 * H) {
        m = CQuality::FromRatio(gap, 3 * H);
    }
    const int combined = p + static_cast<int>(m) - (p * static_cast<int>(m) >> 10);
    quality = CQuality(static_cast<int>(quality) * std::min(combined, CQuality::Maximum) >> 10);
}

bool CShadeRating::IsAmongNonText(const CLineImageObject& line) const {
    const CRectangularArea window =
            page.isCJK ? CRectangularArea(unshaded.left, line.top, unshaded.right, line.bottom)
                       : CRectangularArea(std::max<int>(line.left - 2 * H, unshaded.left), line.top,
                                          std::min<int>(line.right + 2 * H, unshaded.right), line.bottom);
    long long sum = 0;
    auto add = [&](const CImageObject& object) {
        const int k = object.Height();
        if (object.Rect().Intersects(window) && !(line.Height() < 2 * k && k < 5 * line.Height())) {
            sum += AreaOf(object.Rect());
        }
    };
    for (const CLineImageObject* other : narrowLines) {
        add(*other);
    }
    for (const CImageObject* object : surelyNonText) {
        add(*object);
    }
    return sum * 3 > AreaOf(line.Rect()) * 2;
}

bool CShadeRating::IsIsolatedFromText(const CRectangularArea& strip, const CLineImageObject& line) const {
    const int W = strip.Width();
    const int length = line.Width();
    CQuality lengthQuality = CQuality::Maximum;
    if (length <= W / 10) {
        lengthQuality = CQuality::Minimum;
    } else if (length < W / 5) {
        lengthQuality = CQuality::FromRatio(length - W / 10, std::max(1, W / 5 - W / 10));
    }
    const int grow = 4 * line.Height() / 5;
    const CRectangularArea widened(line.left - grow, line.top - grow, line.right + grow, line.bottom + grow);
    long long u = 0;
    int c = CQuality::Maximum;
    for (CImageObject* object = page.objects.Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (!object->Intersects(widened) || object->Intersects(line.Rect())) {
            continue;
        }
        const bool inMarginLine = std::any_of(badLines.begin(), badLines.end(), [&](const CLineImageObject* other) {
            return IsRectWithin(object->Rect(), other->Rect());
        });
        if (inMarginLine) {
            continue;
        }
        u += object->GetIntersectionArea(widened);
        const int x = ShadowClassQuality(*object);
        const int y = ShadowMaskQuality(*object);
        c = c * (x + y - x * y / 1024) >> 10;
    }
    const long long a20 = AreaOf(line.Rect()) / 20;
    CQuality a = CQuality::Minimum;
    if (u <= 0) {
        a = CQuality::Maximum;
    } else if (u < a20) {
        a = CQuality::FromRatio(static_cast<double>(a20 - u), static_cast<double>(a20));
    }
    const int lq = lengthQuality;
    const int D = static_cast<int>(a) * (c + lq - c * lq / 1024) >> 10;
    return D < static_cast<int>(isolatedLevel);
}

void CShadeRating::RateMarginLines(bool above) {
    const CRectangularArea& context = page.contextRect;
    const CRectangularArea strip =
            above ? CRectangularArea(unshaded.left, context.top, unshaded.right, unshaded.top)
                  : CRectangularArea(unshaded.left, unshaded.bottom, unshaded.right, context.bottom);
    if (strip.IsEmpty()) {
        return;
    }
    // The part of the strip that tall dark objects reaching into it cover from its outer edge.
    int coverEdge = above ? strip.top : strip.bottom;
    for (CImageObject* object = page.objects.Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (object->IsVertical() || object->Height() <= H ||
            Overlap(object->top, object->bottom, strip.top, strip.bottom) == 0 ||
            Overlap(object->left, object->right, strip.left, strip.right) == 0) {
            continue;
        }
        coverEdge = above ? std::max<int>(coverEdge, std::min<int>(object->bottom, strip.bottom))
                          : std::min<int>(coverEdge, std::max<int>(object->top, strip.top));
    }
    for (const CLineImageObject* line : badLines) {
        if (!line->Rect().Intersects(strip)) {
            continue;
        }
        const int t = line->Height();
        const int length = line->Width();
        const int covered = above ? Overlap(line->top, line->bottom, strip.top, coverEdge)
                                  : Overlap(line->top, line->bottom, coverEdge, strip.bottom);
        const int gap = std::max(0, above ? strip.bottom - line->bottom : line->top - strip.top);
        const long long area = AreaOf(line->Rect());
        if (covered * 2 > t) {
            rating.evidence += area;
        } else if ((gap < 2 * t && length * 4 > strip.Width()) || (gap * 2 < t && length * 8 > strip.Width())) {
            rating.text += area;
        } else if (!IsAmongNonText(*line)) {
            if (gap < 2 * t || !IsIsolatedFromText(strip, *line)) {
                rating.text += area;
            } else {
                rating.evidence += area;
            }
        } else {
            rating.evidence += area;
        }
    }
}

void CShadeRating::Run() {
    Rgn::Subtract(shade, page.contextRegion, region);
    if (shade.IsEmpty()) {
        return;
    }
    Collect(page.objects.Objects(), black);
    Collect(page.objects.WhiteObjects(), white);
    MoveNonTextObjects();
    BuildLines(white, whiteLines);
    BuildLines(black, blackLines);
    skewRect = GetSkewRect();
    AddSeparators();
    ClassifyLines(blackLines);
    ClassifyLines(whiteLines);
    auto byPosition = [](const CLineImageObject* a, const CLineImageObject* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    };
    std::sort(badLines.begin(), badLines.end(), byPosition);
    std::sort(goodLines.begin(), goodLines.end(), byPosition);
    std::sort(narrowLines.begin(), narrowLines.end(), byPosition);
    for (const CImageObject* object : surelyNonText) {
        rating.evidence += object->GetArea();
    }
    for (const CLineImageObject* line : narrowLines) {
        rating.evidence += AreaOf(line->Rect());
    }
    RateSideColumn(SS_Left);
    RateSideColumn(SS_Right);
    for (CLineImageObject* line : goodLines) {
        badLines.Add(line);
    }
    RateMarginLines(true);
    RateMarginLines(false);
}

} // namespace

bool HasAlignedLetters(const CRectangularArea& line, const OxObj::CArray<const CImageObject*>& letters) {
    const int t = line.top;
    const int b = line.bottom;
    const int s = b - t;
    if (letters.Size() == 0 || s <= 0) {
        return false;
    }
    const CQualityTrapezoid<int> tops(t - s / 3, t, t + s / 2, t + 2 * s / 3);
    const CQualityTrapezoid<int> bottoms(b - 2 * s / 3, b - s / 2, b, b + s / 3);
    OxObj::CArray<CWeightedQuality> pairs;
    for (const CImageObject* letter : letters) {
        const int rated =
                static_cast<int>(tops.GetQuality(letter->top)) * static_cast<int>(bottoms.GetQuality(letter->bottom)) >>
                10;
        pairs.Add(CWeightedQuality{rated, std::max(1, letter->Area())});
    }
    return CQuality::WeightedMean(pairs) >= textLetterLevel;
}

void RateLinesInShadow(const CShadowPageFacts& page, const CShadowDescription& description, int variant,
                       const Rgn::CRegion& region, CQuality& quality, CShadowLinesRating& rating) {
    CShadeRating(page, description, variant, region, quality, rating).Run();
}

/*
 * Narrows a rectangle to the part that holds texture, working on x and y independently. One
 * calculator is fed lists of connected components and the other reads runs straight from the
 * image, but both record weighted boxes as steps in two profiles. GetRect then turns the steps
 * into running sums and cuts weak ends off. Because the sums are built in place, all input must
 * come before GetRect, and GetRect can be called once per calculator.
 */
#include "Stages/Texture/TextureRectCalculators.h"

#include <algorithm>

#include "Core/Extraction/IndexedRLEImage.h"

namespace {

constexpr int denseRunLimit = 4;

void Integrate(CHisto& profile) {
    for (int i = profile.First() + 1; i <= profile.Last(); i++) {
        profile.Bin(i) += profile.Bin(i - 1);
    }
}

void AddStep(CHisto& profile, int at, int w) { profile.Bin(std::clamp(at, profile.First(), profile.Last())) += w; }

// Both ends are inclusive and are clamped to the profile, so a caller may pass a bound one past
// the last bin.
std::int64_t Total(const CHisto& profile, int a, int b) {
    std::int64_t sum = 0;
    for (int i = std::max(a, profile.First()); i <= std::min(b, profile.Last()); i++) {
        sum += profile.Value(i);
    }
    return sum;
}

// Counts the short runs of each row of the rectangle (rows [top, bottom), runs from
// left on, stopping at the first that reaches right) into the profile.
void CountShortRowRuns(const CRLEImageBody& image, const CRectangularArea& rect, CHisto& profile) {
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, image.Height()); y++) {
        int count = 0;
        for (const RLELine::CRun* run = image.RowStart(y); !run->IsTerminator(); run++) {
            if (run->start < rect.left) {
                continue;
            }
            if (run->End() >= rect.right) {
                break;
            }
            if (run->End() - run->start < denseRunLimit) {
                count++;
            }
        }
        if (count > 0) {
            // Smooths over the neighbouring rows: 5 short runs in row 40 become 5, 10 and 5 on
            // rows 39, 40 and 41 after the running sums.
            AddProfileBox(profile, y, y + 1, 1, count);
        }
    }
}

CRectangularArea TrimmedRect(CHisto& xProfile, CHisto& yProfile, int cellSize, bool dense) {
    Integrate(xProfile);
    Integrate(yProfile);
    CRectangularArea result(xProfile.First(), yProfile.First(), xProfile.Last(), yProfile.Last());
    const int width = result.Width();
    const int height = result.Height();
    const std::int64_t tx = Total(xProfile, xProfile.First(), xProfile.Last());
    // For dense texture a bin must exceed a sixth of the mean height: a total of 12000 over a
    // width of 200 gives 10. Otherwise any bin above zero counts.
    const int dx = dense && width > 0 ? static_cast<int>(tx / (6LL * width)) : 0;
    int lo = 0;
    int hi = 0;
    // An axis whose total is below 8, or whose trim fails, keeps its full extent.
    if (tx / 8 > 0 && TrimProfile(xProfile, cellSize, cellSize / 8, tx / 8, dx, lo, hi)) {
        result.left = static_cast<std::int16_t>(lo);
        result.right = static_cast<std::int16_t>(hi);
    }
    const std::int64_t ty = Total(yProfile, yProfile.First(), yProfile.Last());
    const int dy = dense && height > 0 ? static_cast<int>(ty / (6LL * height)) : 0;
    if (ty / 8 > 0 && TrimProfile(yProfile, cellSize, cellSize / 8, ty / 8, dy, lo, hi)) {
        result.top = static_cast<std::int16_t>(lo);
        result.bottom = static_cast<std::int16_t>(hi);
    }
    return result;
}

} // namespace

// The four steps add up to zero, so a box lying wholly beyond one end cancels out in the end bin.
void AddProfileBox(CHisto& profile, int a, int b, int d, int w) {
    AddStep(profile, a - d, w);
    AddStep(profile, a, w);
    AddStep(profile, b, -w);
    AddStep(profile, b + d, -w);
}

bool TrimProfile(const CHisto& h, int margin, int gap, std::int64_t limit, int threshold, int& lo, int& hi) {
    const int first = h.First();
    const int last = h.Last();
    const auto above = [&](int i) { return h.Value(i) > threshold; };
    // Left bound.
    int e = first;
    while (e < first + margin && e <= last && !above(e)) {
        e++;
    }
    int left = e;
    std::int64_t sum = 0;
    // Walks island [e, f) and gap [f, g) pairs. With gap 10 and limit 100, an island of height 2
    // on bins 0 to 4, followed by texture from bin 20, sums to 12 and left moves to 20. Islands
    // starting margin or more bins from the end are not dropped.
    while (e < first + margin && e <= last) {
        int f = e;
        while (f <= last && above(f)) {
            f++;
        }
        int g = f;
        while (g <= last && !above(g)) {
            g++;
        }
        sum += Total(h, e, g);
        if (sum >= limit || g > last) {
            break;
        }
        // A narrower gap leaves left alone, but the sum keeps growing, and a later wide gap can
        // still drop both islands together.
        if (g - f >= gap) {
            left = g;
        }
        e = g;
    }
    // Right bound.
    int a = last;
    while (a > last - margin && a >= first && !above(a)) {
        a--;
    }
    // The same search from the other end; right is an inclusive bin, the last one of the island
    // kept.
    int right = a;
    sum = 0;
    int f = a;
    while (f > last - margin && f >= first) {
        int g = f;
        while (g >= first && above(g)) {
            g--;
        }
        f = g;
        while (f >= first && !above(f)) {
            f--;
        }
        if (f < first) {
            break;
        }
        sum += Total(h, f, a);
        if (sum >= limit) {
            break;
        }
        if (g - f >= gap) {
            right = f;
        }
    }
    lo = left;
    // The margin may have run out inside an empty stretch, so the bounds still have to move inward
    // onto bins above the threshold.
    while (lo <= right && !above(lo)) {
        lo++;
    }
    hi = right;
    while (hi >= lo && !above(hi)) {
        hi--;
    }
    return lo < hi;
}

CTextureRectCalculator::CTextureRectCalculator(const CRectangularArea& rect, int cellSize, int maxArea, int maxExtent,
                                               bool singlePixelAllowed)
    : CSmallObjectDeterminant(maxArea, maxExtent, singlePixelAllowed), xProfile(rect.left, rect.right),
      yProfile(rect.top, rect.bottom), cellSize(cellSize) {}

void CTextureRectCalculator::Process(CBlackAreaList& areas) {
    for (const CExtractionBlackArea* area = areas.First(); area != nullptr; area = area->Next()) {
        if (IsSmall(*area)) {
            // Padding by the component's own size bridges gaps between neighbouring specks: one
            // spanning 10 to 14 also adds weight from 6 to 18.
            AddProfileBox(xProfile, area->rect.left, area->rect.right, area->rect.Width(), 1);
            AddProfileBox(yProfile, area->rect.top, area->rect.bottom, area->rect.Height(), 1);
        }
    }
    areas.DeleteAll();
}

CRectangularArea CTextureRectCalculator::GetRect() { return TrimmedRect(xProfile, yProfile, cellSize, false); }

CDenseTextureRectCalculator::CDenseTextureRectCalculator(const CRectangularArea& rect, int cellSize)
    : rect(rect), xProfile(rect.left, rect.right), yProfile(rect.top, rect.bottom), cellSize(cellSize) {}

void CDenseTextureRectCalculator::Fill(const OxObj::CPtr<CRLEImageBody>& image) {
    OxObj::CPtr<CRLEImageBody> copy = image;
    CRLEImage::ClipToRect(copy, rect.ToRect());
    CountShortRowRuns(*copy, rect, yProfile);
    // With the axes swapped, columns are read as rows, so the same counter fills the x profile,
    // given the rectangle with x and y exchanged.
    CRLEImage::SwapAxes(copy);
    CountShortRowRuns(*copy, CRectangularArea(rect.top, rect.left, rect.bottom, rect.right), xProfile);
}

CRectangularArea CDenseTextureRectCalculator::GetRect() { return TrimmedRect(xProfile, yProfile, cellSize, true); }

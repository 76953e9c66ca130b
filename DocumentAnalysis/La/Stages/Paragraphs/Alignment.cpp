/*
 * Rates how closely a run of lines follows an edge or a centre line, and how close two rectangles
 * lie vertically. The constructor reduces the lines to edges, text centres and a mean height.
 * GetQuality first fills the reference position its type needs, which is kept for later calls, and
 * then multiplies the ratings of the single lines. Each rating comes from a trapezoid whose
 * corners are multiples of the mean height.
 */
#include "Stages/Paragraphs/Alignment.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"

namespace {

const char* const sourceName = "Alignment";

// No line pulls the product below half its share.
const int lineQualityFloor = 512;

// Corners of the edge trapezoids in mean heights: half a height on both sides is
// exact; towards the text (left of a left edge) 4 heights, away from it 8.
struct CCorners {
    int t0;
    int t1;
    int t2;
    int t3;
};

// Only the half-height corners really round: a height of 21 gives 11 and -11, so the exact zone
// stays symmetric.
int Round(int numerator, int denominator) { return DivideRoundedAwayFromZero(numerator, denominator); }

CCorners LeftCorners(int h) { return {-Round(4 * h, 1), -Round(h, 2), Round(h, 2), Round(8 * h, 1)}; }
CCorners RightCorners(int h) { return {-Round(8 * h, 1), -Round(h, 2), Round(h, 2), Round(4 * h, 1)}; }
// These corners are applied to differences of left + right, which are twice the shift of the
// centre. With a height of 20, a sum may be off by 10, a centre shift of 5 pixels, and still rate
// the maximum.
CCorners CentreCorners(int h) { return {-Round(4 * h, 1), -Round(h, 2), Round(h, 2), Round(4 * h, 1)}; }

// Corners -80, -10, 10, 160 rate a deviation of 85 as 75/150, one half. Equal neighbouring corners
// never divide by zero, because the outer and inner comparisons catch such values before the ratio
// is formed.
CQuality RateDeviation(int x, const CCorners& c) {
    if (!(c.t0 <= c.t1 && c.t1 <= c.t2 && c.t2 <= c.t3)) {
        OX_INTERNAL_ERROR_AT("Quality", 415);
        return CQuality::Minimum;
    }
    if (x <= c.t0 || x >= c.t3) {
        return CQuality::Minimum;
    }
    if (x < c.t1) {
        return CQuality::FromRatio(x - c.t0, c.t1 - c.t0);
    }
    if (x <= c.t2) {
        return CQuality::Maximum;
    }
    return CQuality::FromRatio(c.t3 - x, c.t3 - c.t2);
}

} // namespace

CAlignment::CAlignment(const OxObj::CArray<CLineDocumentModelObject*>& lines, int errorLine) {
    // Two lines are the least that leave something to rate once the first or last line is dropped.
    if (lines.Size() < 2) {
        OX_INTERNAL_ERROR_AT(sourceName, errorLine);
        return;
    }
    int heights = 0;
    for (const CLineDocumentModelObject* line : lines) {
        const int textHeight = line->LowerBound() - line->UpperBound();
        entries.push_back({line->left, line->right, textHeight, (line->LowerBound() + line->UpperBound()) / 2});
        heights += textHeight;
    }
    meanHeight = heights / lines.Size();
}

void CAlignment::ComputeReferences(int type) {
    const int n = static_cast<int>(entries.size());
    const bool left = type == 1 || type == 3;
    const bool right = type == 2 || type == 3;
    if (type < 1 || type > 4) {
        OX_INTERNAL_ERROR_AT(sourceName, 226);
        return;
    }
    // -1 marks a reference not computed yet, so types 1 and 3 share one left reference. A computed
    // value of -1 can't be told from the unset state and is reported.
    if (left && leftReference == -1) {
        std::vector<int> edges;
        for (int i = 1; i < n; i++) {
            edges.push_back(entries[i].left);
        }
        std::sort(edges.begin(), edges.end());
        // With n at least 2, index n / 8 always lies within the n - 1 edges; 16 lines use the
        // third smallest of 15.
        leftReference = edges[n / 8];
        if (leftReference == -1) {
            OX_INTERNAL_ERROR_AT(sourceName, 249);
        }
    }
    if (right && rightReference == -1) {
        std::vector<int> edges;
        // The last line is left out here for type 2 as well, although type 2 rates it later. The
        // descending sort makes n / 8 count inwards from the rightmost edge.
        for (int i = 0; i + 1 < n; i++) {
            edges.push_back(entries[i].right);
        }
        std::sort(edges.begin(), edges.end(), std::greater<int>());
        rightReference = edges[n / 8];
        if (rightReference == -1) {
            OX_INTERNAL_ERROR_AT(sourceName, 271);
        }
    }
    if (type == 4 && centreReference == -1) {
        std::vector<int> sums;
        for (const CEntry& entry : entries) {
            // Sums stay undivided so that half pixels of the centre aren't lost; RateCentres must
            // compare the same sums.
            sums.push_back(entry.left + entry.right);
        }
        std::sort(sums.begin(), sums.end());
        centreReference = sums[n / 2];
        if (centreReference == -1) {
            OX_INTERNAL_ERROR_AT(sourceName, 289);
        }
    }
}

CQuality CAlignment::GetQuality(int type) {
    if (type == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 128);
        return CQuality::Minimum;
    }
    if (type > 4) {
        OX_INTERNAL_ERROR_AT(sourceName, 141);
        return CQuality::Minimum;
    }
    // Must come before the rating calls, which are const and only read the references.
    ComputeReferences(type);
    const int n = static_cast<int>(entries.size());
    switch (type) {
    case 1:
        return RateEdge(1, n, true);
    case 2:
        return RateEdge(0, n, false);
    case 3:
        // With two lines each factor rates a single line: the second line's left edge and the
        // first line's right edge.
        return CQuality::Product(RateEdge(1, n, true), RateEdge(0, n - 1, false));
    default:
        return RateCentres();
    }
}

CQuality CAlignment::RateEdge(int first, int last, bool leftEdge) const {
    const int n = static_cast<int>(entries.size());
    if (first < 0 || last > n || last < first) {
        OX_INTERNAL_ERROR_AT(sourceName, leftEdge ? 334 : 358);
        return CQuality::Minimum;
    }
    const int reference = leftEdge ? leftReference : rightReference;
    if (reference == -1) {
        OX_INTERNAL_ERROR_AT(sourceName, leftEdge ? 335 : 359);
        return CQuality::Minimum;
    }
    const CCorners corners = leftEdge ? LeftCorners(meanHeight) : RightCorners(meanHeight);
    const int middleCentre = entries[(first + last) / 2].textCentre;
    CQuality result = CQuality::Maximum;
    for (int i = first; i < last; i++) {
        // Lines further from the middle line get a wider tolerance (skew, curved pages).
        const int distance = std::abs(middleCentre - entries[i].textCentre);
        // At a distance of 512 pixels the outer corners move out by 4 and the inner ones by 2. The
        // outer shift is never the smaller one, so the corner order that RateDeviation checks is
        // kept.
        const CCorners widened = {corners.t0 - distance / 128, corners.t1 - distance / 256, corners.t2 + distance / 256,
                                  corners.t3 + distance / 128};
        const int deviation = leftEdge ? entries[i].left - reference : entries[i].right - reference;
        // The floor applies to each line and not to the product, so several stray lines still add
        // up: two at the floor leave about a quarter.
        const CQuality q = std::max<int>(RateDeviation(deviation, widened), lineQualityFloor);
        result = CQuality::Product(result, q);
    }
    return result;
}

CQuality CAlignment::RateCentres() const {
    if (centreReference == -1) {
        OX_INTERNAL_ERROR_AT(sourceName, 381);
        return CQuality::Minimum;
    }
    const CCorners corners = CentreCorners(meanHeight);
    CQuality result = CQuality::Maximum;
    // Every line counts here, first and last included, and the corners aren't widened with
    // distance.
    for (const CEntry& entry : entries) {
        const CQuality q =
                std::max<int>(RateDeviation(entry.left + entry.right - centreReference, corners), lineQualityFloor);
        result = CQuality::Product(result, q);
    }
    return result;
}

CQuality RateVerticalGap(const CRectangularArea& a, const CRectangularArea& b, int low, int high) {
    if (low > high) {
        OX_INTERNAL_ERROR_AT("Quality", 512);
        return CQuality::Minimum;
    }
    // A bottom of 100 and a top of 130 make a gap of 30; with limits 10 and 40 that rates 10/30.
    // When low equals high, one of the two early returns is taken, so the ratio never has a zero
    // denominator.
    const int gap = std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
    if (gap <= low) {
        return CQuality::Maximum;
    }
    if (gap >= high) {
        return CQuality::Minimum;
    }
    return CQuality::FromRatio(high - gap, high - low);
}

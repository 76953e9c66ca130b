/*
 * Reduces text objects and rules to one-dimensional profiles across the gutter and picks the gap
 * that best fits the fold between two pages. SearchGutter runs the stages in a fixed order: image
 * rectangle, text profiles, text rectangle, empty sides, separator profiles, gaps, prior, then
 * rating, placing and judging. Each stage reads members that earlier ones filled, so the order
 * matters. Rectangles pass through Oriented first, which lets the rest treat the gutter as running
 * along y at some x. res and margin must be set before a profile is built, since margin is also
 * the offset at which T and Parallel read.
 */
#include "Stages/PageSplitting/DoublePageSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Exception.h"
#include "Core/Objects/QualifiedImageObject.h"

namespace {

const char* const sourceName = "DoublePageSplitter";

// The rectangle with across on x: unchanged for a vertical gutter, transposed for a
// horizontal one.
CRectangularArea Oriented(const CRectangularArea& rect, bool vertical) {
    return vertical ? rect : CRectangularArea(rect.top, rect.left, rect.bottom, rect.right);
}

bool OverlapsStrictly(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void RunningSum(std::vector<int>& profile) {
    for (std::size_t i = 1; i < profile.size(); i++) {
        profile[i] += profile[i - 1];
    }
}

void AddAt(std::vector<int>& profile, int index, int value) {
    if (index >= 0 && index < static_cast<int>(profile.size())) {
        profile[index] += value;
    }
}

// Two running sums, then every entry divided by the divisor, rounded.
void Integrate(std::vector<int>& profile, int divisor) {
    // The first sum turns corner values into slopes, the second turns slopes into heights. Corners
    // +2, -2, -2, +2 at 0, 3, 5 and 8 give the heights 2, 4, 6, 6, 6, 4, 2, 0, 0, a trapezoid. The
    // four corners of one object must cancel out, or every later entry would stay raised.
    RunningSum(profile);
    RunningSum(profile);
    for (int& v : profile) {
        v = DivideRounded(v, divisor);
    }
}

// Row darkness of a run-length image: the black length of each row inside the
// central half of the columns, and of each column inside the central half of the rows.
void CentralBlackLengths(const CRLEImageBody& image, std::vector<int>& rows, std::vector<int>& columns) {
    const int w = image.Width();
    const int h = image.Height();
    rows.assign(h, 0);
    // Each run adds one at its start and takes one off at its end, so a single sweep yields the
    // column counts without touching every black pixel. The extra entry takes the end of a run
    // that reaches the right edge.
    std::vector<int> differences(w + 1, 0);
    const int x0 = w / 4;
    const int x1 = w - w / 4;
    for (int y = 0; y < h; y++) {
        const bool central = y >= h / 4 && y < h - h / 4;
        for (const RLELine::CRun* run = image.RowStart(y); !run->IsTerminator(); run++) {
            const int s = std::max<int>(run->start, 0);
            const int e = std::min(run->End(), w);
            if (e <= s) {
                continue;
            }
            rows[y] += std::max(0, std::min(e, x1) - std::max(s, x0));
            if (central) {
                differences[s]++;
                differences[e]--;
            }
        }
    }
    columns.assign(w, 0);
    int running = 0;
    for (int x = 0; x < w; x++) {
        running += differences[x];
        columns[x] = running;
    }
}

// The start of the content after a dark border at the low end of one axis: rows of
// the line darkness, n the length of the axis, other the extent of the other axis.
int ContentStart(const std::vector<int>& black, int n, int other, double tangent) {
    // Half of the central band counts as dark: with other 1000 the band is 500 wide and a line
    // needs 250 black pixels.
    const int threshold = (other - 2 * (other / 4)) / 2;
    auto dark = [&](int i) { return black[i] >= threshold; };
    const int skew = static_cast<int>(std::lround(std::fabs(other * tangent)));
    // The test starts slightly inside the edge, because on a skewed scan the outermost lines may
    // cross the border only partly. The step is the skew shift over the other axis, but at most a
    // fiftieth of the length.
    int i = std::min(skew, n / 50);
    if (n == 0) {
        return 0;
    }
    // Starting inside a border, the scan moves inwards to the first light line. If the darkness
    // lasts to the middle, it is not taken for a border and nothing is cut off.
    if (dark(i)) {
        for (; i < n / 2; i++) {
            if (!dark(i)) {
                return i;
            }
        }
        return 0;
    }
    // Starting on a light line, the scan goes back outwards for a border thinner than the starting
    // offset; the dark line it meets first becomes the content start.
    for (; i >= 0; i--) {
        if (dark(i)) {
            return i;
        }
    }
    return 0;
}

// The end (exclusive) of the content before a dark border at the high end.
int ContentEnd(const std::vector<int>& black, int n, int other, double tangent) {
    const int threshold = (other - 2 * (other / 4)) / 2;
    auto dark = [&](int i) { return black[i] >= threshold; };
    const int skew = static_cast<int>(std::lround(std::fabs(other * tangent)));
    // Mirror image of ContentStart: the larger of the two positions is the one nearer the edge.
    // Results are one past the line found, because the end is exclusive.
    int i = std::max(n - n / 50 - 1, n - skew - 1);
    if (n == 0 || i < 0) {
        return n;
    }
    if (dark(i)) {
        for (; i > n / 2; i--) {
            if (!dark(i)) {
                return i + 1;
            }
        }
        return n;
    }
    for (; i < n; i++) {
        if (dark(i)) {
            return i + 1;
        }
    }
    return n;
}

} // namespace

CRectangularArea CDoublePageSplitter::FindImageRect(CExtractedImageObjects& objects) {
    const CRectangularArea page = objects.PageRect();
    if (objects.BlackComponentsImage().Get() == nullptr) {
        return page;
    }
    return FindImageRect(*objects.BlackComponentsImage()->ToRLEImage(), objects.SkewTangent());
}

CRectangularArea CDoublePageSplitter::FindImageRect(const CRLEImageBody& image, double t) {
    std::vector<int> rows;
    std::vector<int> columns;
    CentralBlackLengths(image, rows, columns);
    const int w = image.Width();
    const int h = image.Height();
    return CRectangularArea(ContentStart(columns, w, h, t), ContentStart(rows, h, w, t), ContentEnd(columns, w, h, t),
                            ContentEnd(rows, h, w, t));
}

CQuality CDoublePageSplitter::SplitPreparedPage(CImagesAndObjectsStore& store, int& code, int& position) {
    code = DoublePageNoSplit;
    position = -1;
    if (!VerticalGuttersOnly) {
        OX_INTERNAL_ERROR_AT(sourceName, 186);
        return CQuality::Minimum;
    }
    CExtractedImageObjects& objects = store.GetExtractedObjects();
    // This must come before Core: the text and parallel profiles are sized, written and read with
    // this offset.
    margin = objects.ExtractionResolution() / 30;
    return Core(objects, code, position);
}

CQuality CDoublePageSplitter::Core(CExtractedImageObjects& objects, int& code, int& position) {
    code = DoublePageNoSplit;
    position = -1;
    if (ForceHorizontalText && ForceVerticalText) {
        OX_INTERNAL_ERROR_AT(sourceName, 237);
        return CQuality::Minimum;
    }
    // Without a force option the text is taken as horizontal, the answer of the
    // orientation decision when it cannot decide.
    const bool vertical = !ForceVerticalText;
    res = objects.ExtractionResolution();
    CQuality quality = CQuality::Minimum;
    int found = -1;
    if (res > 0 && SearchGutter(objects, vertical, found, quality)) {
        code = vertical ? DoublePageSideBySide : DoublePageOneAboveTheOther;
        position = found;
        return quality;
    }
    return CQuality::Minimum;
}

bool CDoublePageSplitter::SearchGutter(CExtractedImageObjects& objects, bool vertical, int& position,
                                       CQuality& quality) {
    // As SplitPreparedPage insists on VerticalGuttersOnly, a page with ForceVerticalText set ends
    // here and is reported as not split.
    if (!vertical && VerticalGuttersOnly) {
        return false;
    }
    pageRect = Oriented(objects.PageRect(), vertical);
    imageRect = Oriented(FindImageRect(objects), vertical);
    // Two facing pages are expected to be at least as wide as they are high, and at least three
    // times res across.
    if (imageRect.Width() < imageRect.Height() || imageRect.Width() < 3 * res) {
        return false;
    }
    textRect = imageRect;
    BuildTextProfiles(objects, vertical);
    FindTextRect();
    FindEmptySides();
    if (textRect.Width() < res || textRect.Height() < res) {
        return false;
    }
    BuildSeparatorProfiles(objects, vertical);
    FindGaps();
    BuildPrior(objects, vertical);
    const CGap* best = nullptr;
    for (CGap& gap : gaps) {
        gap.value = RateGap(gap);
        // A gap must rate above zero to be considered at all. On equal values the earlier entry
        // wins, so a whole gap is preferred to the narrower pieces FindGaps appends after it.
        if (gap.value > 0 && (best == nullptr || gap.value > best->value)) {
            best = &gap;
        }
    }
    if (best == nullptr) {
        return false;
    }
    position = PlaceGap(*best);
    quality = Judge(best->value, position);
    return true;
}

void CDoublePageSplitter::BuildTextProfiles(CExtractedImageObjects& objects, bool vertical) {
    // The array is longer by twice the margin because each object's ramp starts a margin before
    // its left side and ends a margin after its right side, and everything is stored shifted up by
    // one margin.
    text.assign(pageRect.right + 2 * margin + 1, 0);
    edges.assign(pageRect.bottom + 1, 0);
    const int unit = std::max(1, res / 30);
    const CImageObjectList* lists[] = {vertical ? &objects.Objects() : &objects.VerticalObjects(),
                                       vertical ? &objects.WhiteObjects() : &objects.VerticalWhiteObjects()};
    for (const CImageObjectList* list : lists) {
        for (const CImageObject* object = list->First(); object != nullptr; object = object->Next()) {
            const CRectangularArea o = Oriented(object->Rect(), vertical);
            if (!imageRect.ContainsWithTolerance(o, 0, 0) || GetTextQuality(*object) < 512) {
                continue;
            }
            const int h = o.Height();
            const int w = o.Width();
            // Drops specks and tall objects that are not clearly lines of text. At res 300 an
            // object must be wider than 10 pixels, and one 100 or more pixels high must be at
            // least five times as wide as high.
            if (w <= res / 30 || (h >= res / 3 && w < 5 * h)) {
                continue;
            }
            // The slope is chosen so that the plateau equals the object's height: after margin
            // steps and the division by 8, h * 8 / unit comes back to about h. T(p) is therefore
            // roughly the summed height of the text over p, fading out within a margin on both
            // sides.
            const int u = h * 8 / unit;
            AddAt(text, o.left, u);
            AddAt(text, o.left + margin, -u);
            AddAt(text, o.right + margin, -u);
            AddAt(text, o.right + 2 * margin, u);
            // The edges profile is not integrated. It collects the widths of objects that begin or
            // end on the same row, so aligned text lines give high peaks.
            AddAt(edges, o.top, w);
            AddAt(edges, o.bottom, w);
        }
    }
    Integrate(text, 8);
}

void CDoublePageSplitter::FindTextRect() {
    auto middleOfMaximum = [](const std::vector<int>& profile, int offset, int from, int to) {
        int best = from;
        for (int p = from; p < to; p++) {
            if (profile[p + offset] > profile[best + offset]) {
                best = p;
            }
        }
        int end = best;
        while (end + 1 < to && profile[end + 1 + offset] == profile[best + offset]) {
            end++;
        }
        return (best + end) / 2;
    };
    // The search for the borders of the text starts from its densest column and row. From each
    // outer edge it moves inwards to the first profile value above res / 3, and stops about res /
    // 20 short of the centre, so the centre stays inside even when nothing exceeds the threshold.
    const int c = middleOfMaximum(text, margin, textRect.left, textRect.right);
    const int r = middleOfMaximum(edges, 0, textRect.top, textRect.bottom);
    const int o = res / 3;
    auto nearEdge = [&](const std::vector<int>& profile, int offset, int start, int centre) {
        const int limit = std::max(centre - res / 20, start + 1);
        for (int p = start; p < limit; p++) {
            if (profile[p + offset] > o) {
                return p;
            }
        }
        return limit;
    };
    auto farEdge = [&](const std::vector<int>& profile, int offset, int end, int centre) {
        const int limit = std::min(centre + res / 20, end - 1);
        for (int p = end - 1; p >= limit; p--) {
            if (profile[p + offset] > o) {
                return p + 1;
            }
        }
        return limit;
    };
    const int left = nearEdge(text, margin, textRect.left, c);
    const int right = farEdge(text, margin, textRect.right, c);
    const int top = nearEdge(edges, 0, textRect.top, r);
    const int bottom = farEdge(edges, 0, textRect.bottom, r);
    textRect = CRectangularArea(left, top, right, bottom);
}

void CDoublePageSplitter::FindEmptySides() {
    emptyNear = -1;
    emptyFar = -1;
    const int reach = res / 3 + 1;
    // A side is empty when the stretch before the first substantial text is wider than the text
    // rectangle itself and its average profile is below res / 12. At res 300 the stretch ends at
    // the first value of 101 or more, and its average must stay under 25. The stored position is
    // where the text begins, or -1 for no empty side.
    int e = imageRect.left;
    while (e < imageRect.right && T(e) < reach) {
        e++;
    }
    std::int64_t sum = 0;
    for (int p = imageRect.left; p < e; p++) {
        sum += T(p);
    }
    if (e - imageRect.left > textRect.Width() && sum < static_cast<std::int64_t>(e - imageRect.left) * (res / 12)) {
        emptyNear = e;
    }
    int f = imageRect.right - 1;
    while (f > imageRect.left && T(f) < reach) {
        f--;
    }
    sum = 0;
    for (int p = f; p < imageRect.right; p++) {
        sum += T(p);
    }
    if (imageRect.right - f > textRect.Width() && sum < static_cast<std::int64_t>(imageRect.right - f) * (res / 12)) {
        emptyFar = f;
    }
}

void CDoublePageSplitter::BuildSeparatorProfiles(CExtractedImageObjects& objects, bool vertical) {
    // A separator parallel to the gutter runs along y for a vertical gutter.
    auto isParallel = [vertical](const CImageObject& s) { return s.IsVertical() == vertical; };
    OxObj::CArray<const CImageObject*> rules;
    for (const CImageObject* s = objects.BlackSeparators().First(); s != nullptr; s = s->Next()) {
        rules.Add(s);
    }
    std::stable_sort(rules.begin(), rules.end(), [vertical](const CImageObject* a, const CImageObject* b) {
        return Oriented(a->Rect(), vertical).top < Oriented(b->Rect(), vertical).top;
    });
    CRectangularArea nearText = textRect;
    nearText.Inflate(textRect.Width() / 10, textRect.Height() / 10);
    OxObj::CArray<const CImageObject*> kept;
    for (const CImageObject* s : rules) {
        if (!isParallel(*s)) {
            kept.Add(s);
            continue;
        }
        const CRectangularArea so = Oriented(s->Rect(), vertical);
        // A rule along the gutter that is crossed by two or more rules near the text looks like
        // part of a table grid, and is left out so that it cannot pass for a gutter line. Crossing
        // rules themselves are always kept.
        int crossings = 0;
        for (const CImageObject* p : rules) {
            const CRectangularArea po = Oriented(p->Rect(), vertical);
            if (!isParallel(*p) && OverlapsStrictly(po, so) && OverlapsStrictly(po, nearText)) {
                crossings++;
            }
        }
        if (crossings < 2) {
            kept.Add(s);
        }
    }
    perpendicular.assign(pageRect.right + 1, 0);
    auto addPerpendicular = [&](const CImageObject& s, int kind, int errorLine) {
        // The kind is checked before the cast below, which relies on the object really being a
        // qualified one.
        if (s.Kind() != kind) {
            OX_INTERNAL_ERROR_AT(sourceName, errorLine);
            return;
        }
        const CRectangularArea so = Oriented(s.Rect(), vertical);
        const int quality = static_cast<const CQualifiedImageObject&>(s).Quality();
        if (isParallel(s) || so.Width() <= res + res / 10 || quality <= 512 || so.top < textRect.top ||
            so.bottom > textRect.bottom) {
            return;
        }
        // The plateau is the rule's length rounded down to a multiple of 0.9 res. At res 300 a
        // rule of 900 gives 900 / 270 = 3, v = 30, and 30 * 270 / 10 = 810. The ramps lie inside
        // the rule, so a gap that only touches its ends is hardly penalised.
        const int v = 10 * (so.Width() / (res - res / 10));
        AddAt(perpendicular, so.left + res / 10, v);
        AddAt(perpendicular, so.left + res, -v);
        AddAt(perpendicular, so.right - res, -v);
        AddAt(perpendicular, so.right - res / 10, v);
    };
    for (const CImageObject* s : kept) {
        addPerpendicular(*s, IOK_BlackSeparator, 700);
    }
    for (const CImageObject* s = objects.DottedSeparators().First(); s != nullptr; s = s->Next()) {
        addPerpendicular(*s, IOK_DottedSeparator, 729);
    }
    Integrate(perpendicular, 10);
    parallel.assign(pageRect.right + 2 * margin + 1, 0);
    for (const CImageObject* s : kept) {
        const CRectangularArea so = Oriented(s->Rect(), vertical);
        const bool overText = so.left < textRect.right && textRect.left < so.right;
        // Rules beside the text count only on an empty side, where a line may mark the fold
        // although no text stands near it.
        const bool inEmptySide = (emptyNear >= 0 && so.left <= emptyNear) || (emptyFar >= 0 && so.right >= emptyFar);
        if (!isParallel(*s) || !(overText || inEmptySide)) {
            continue;
        }
        const int v = so.Height() * 8 / std::max(1, margin);
        AddAt(parallel, so.left, v);
        AddAt(parallel, so.left + margin, -v);
        AddAt(parallel, so.right + margin, -v);
        AddAt(parallel, so.right + 2 * margin, v);
    }
    Integrate(parallel, 8);
}

void CDoublePageSplitter::FindGaps() {
    gaps.clear();
    std::int64_t sum = 0;
    for (int p = textRect.left; p < textRect.right; p++) {
        sum += T(p);
    }
    // A position belongs to a gap when its text profile is at most an eighth of the average over
    // the text rectangle; an average of 400 allows 50. The strips of width res at both ends of the
    // image are excluded.
    const int g = static_cast<int>(sum / (8 * static_cast<std::int64_t>(std::max(1, textRect.Width()))));
    const int from = imageRect.left + res;
    const int to = imageRect.right - res;
    for (int p = from; p < to;) {
        if (T(p) > g) {
            p++;
            continue;
        }
        int e = p;
        while (e < to && T(e) <= g) {
            e++;
        }
        if (e - p >= res / 12) {
            gaps.push_back(CGap{p, e, 0});
        }
        p = e;
    }
    // Joins gaps separated by at most two positions. Going from the back keeps the indices still
    // to be visited valid after an erase.
    for (int i = static_cast<int>(gaps.size()) - 1; i > 0; i--) {
        if (gaps[i].start - gaps[i - 1].end <= 2) {
            gaps[i - 1].end = gaps[i].end;
            gaps.erase(gaps.begin() + i);
        }
    }
    const std::size_t count = gaps.size();
    // Adds the parts of each gap that are entirely free of text, then those free of crossing
    // rules, as candidates of their own. The count is fixed beforehand so that added pieces are
    // not split again, and the gap is copied because push_back may move the vector's storage.
    for (std::size_t k = count; k-- > 0;) {
        const CGap gap = gaps[k];
        for (int pass = 0; pass < 2; pass++) {
            for (int p = gap.start; p < gap.end;) {
                const int v = pass == 0 ? T(p) : perpendicular[p];
                if (v != 0) {
                    p++;
                    continue;
                }
                int e = p;
                while (e < gap.end && (pass == 0 ? T(e) : perpendicular[e]) == 0) {
                    e++;
                }
                gaps.push_back(CGap{p, e, 0});
                p = e;
            }
        }
    }
}

void CDoublePageSplitter::AddBump(int at, int kind) {
    const int i = kind == 0 ? -DivideRounded(res, 2) : -res;
    const int j = kind == 0 ? DivideRounded(res, 2) : res;
    const int q = DivideRounded(res, 4);
    const int size = static_cast<int>(prior.size());
    auto add = [&](int p, int v) {
        if (p >= 0 && p < size) {
            prior[p] += v;
        }
    };
    // Adds a trapezoid of height 9: a plateau of res / 4 on both sides of the centre, with slopes
    // reaching zero at res / 2 for kind 0 and at res for the other kind. Parts outside the profile
    // are dropped.
    const int rise = -q - i;
    for (int n = 0; n < rise; n++) {
        add(at + i + n, DivideRounded(n * 9, rise));
    }
    for (int p = at - q; p < at + q; p++) {
        add(p, 9);
    }
    const int fall = j - q;
    for (int n = fall; n >= 1; n--) {
        add(at + q + (fall - n), DivideRounded(n * 9, fall));
    }
}

void CDoublePageSplitter::BuildPrior(CExtractedImageObjects& objects, bool vertical) {
    prior.assign(pageRect.right + 1, 3);
    if (emptyNear < 0 && emptyFar < 0) {
        AddBump((textRect.left + textRect.right) / 2, 0);
    } else if (emptyNear >= 0 && emptyFar < 0) {
        AddBump(emptyNear - res, 1);
    } else if (emptyFar >= 0 && emptyNear < 0) {
        AddBump(emptyFar + res, 1);
    } else {
        // With both sides empty, the gutter is expected beyond the end of the text that lies
        // nearer to the centre of all good text objects; a tie goes to the far side.
        CRectangularArea all;
        for (const CImageObjectList* list : {&objects.Objects(), &objects.WhiteObjects()}) {
            for (const CImageObject* object = list->First(); object != nullptr; object = object->Next()) {
                if (GetTextQuality(*object) >= 512) {
                    all.Union(all, Oriented(object->Rect(), vertical));
                }
            }
        }
        const int c = (all.left + all.right) / 2;
        if (std::abs(c - emptyNear) >= std::abs(c - emptyFar)) {
            AddBump(emptyFar + res, 1);
        } else {
            AddBump(emptyNear - res, 1);
        }
    }
    AddBump((imageRect.left + imageRect.right) / 2, 1);
    // Halves what exceeds the base of 3. A single bump peaks at 7, since 9 / 2 is cut to 4, and
    // two full bumps on top of each other reach 12.
    for (int& v : prior) {
        v = (v - 3) / 2 + 3;
    }
}

int CDoublePageSplitter::RateGap(const CGap& gap) const {
    const int s = gap.start;
    const int e = gap.end;
    if (e <= s) {
        return 0;
    }
    int leftPeak = 0;
    int rightPeak = 0;
    // Looks for the highest text profile within res / 3 on either side, as a gutter should have
    // text next to it. The bounds keep T inside its array.
    for (int p = std::max(s - res / 3, -margin); p < s; p++) {
        leftPeak = std::max(leftPeak, T(p));
    }
    for (int p = e; p < e + res / 3 && p + margin < static_cast<int>(text.size()); p++) {
        rightPeak = std::max(rightPeak, T(p));
    }
    int parallelMax = 0;
    int perpendicularMax = 0;
    std::int64_t sum = 0;
    std::int64_t priorSum = 0;
    for (int p = s; p < e; p++) {
        parallelMax = std::max(parallelMax, Parallel(p));
        perpendicularMax = std::max(perpendicularMax, perpendicular[p]);
        sum += T(p);
        priorSum += prior[p];
    }
    const double width = e - s;
    const double mean = static_cast<double>(sum / (e - s));
    const double ht = std::max(1, textRect.Height());
    const double d = std::max(1, textRect.Height() * 7 / 10);
    const double wi = std::max(1, imageRect.Width());
    // Text beside the gap, a long rule in it and width raise the rating; narrowness, crossing
    // rules and leftover text lower it. At res 300 a width of 30 earns 0.2 but costs 1.0, while
    // from 60 on the narrowness penalty is gone. The result is scaled by the average prior over
    // the gap.
    const double rating = (leftPeak + rightPeak) / d + parallelMax / ht + std::min(width / (res / 2), 1.0) -
                          std::max(2.0 - 2.0 * width / (res / 5), 0.0) - perpendicularMax / wi - 7.0 * mean / ht;
    const double value = rating * static_cast<double>(priorSum) / width;
    return static_cast<int>(std::floor(value + 0.5));
}

int CDoublePageSplitter::PriorMiddleOfMaximum(int from, int to) const {
    int best = from;
    for (int p = from; p < to; p++) {
        if (prior[p] > prior[best]) {
            best = p;
        }
    }
    int end = best;
    while (end + 1 < to && prior[end + 1] == prior[best]) {
        end++;
    }
    return (best + end) / 2;
}

int CDoublePageSplitter::PlaceGap(const CGap& gap) const {
    const int s = gap.start;
    const int e = gap.end;
    const int wt = textRect.Width();
    const int ht = textRect.Height();
    auto nearTextEdge = [&](int x) {
        return std::abs(x - textRect.left) <= wt / 10 || std::abs(x - textRect.right) <= wt / 10;
    };
    const int priorMiddle = PriorMiddleOfMaximum(s, e);
    const int priorReach = std::min(wt / 10, PointsToPixels(20, res));
    for (int x = s; x < e; x++) {
        // A long rule along the gutter decides the position outright if it lies in the middle
        // third of a moderately wide gap, near a text edge or near the prior's peak. The first
        // such position from the left wins.
        if (Parallel(x) <= res || Parallel(x) <= ht / 5) {
            continue;
        }
        const bool middleThird = e - s < 3 * res && std::abs((s + e - 1) / 2 - x) < (e - s) / 3;
        if (middleThird || nearTextEdge(x) || std::abs(x - priorMiddle) <= priorReach) {
            return x;
        }
    }
    if (e - s >= wt / 2) {
        for (int x = s; x < e; x += std::max(1, DivideRounded(res, 2))) {
            if (!nearTextEdge(x)) {
                continue;
            }
            int maximum = 0;
            for (int p = x; p < e; p++) {
                maximum = std::max(maximum, prior[p]);
            }
            // More than 8 needs both bumps to overlap, since one alone gives at most 7.
            if (maximum > 8) {
                return PriorMiddleOfMaximum(x, e);
            }
        }
    }
    // Finds the first and last positions of the lowest text profile, then the highest stretch
    // between them. With minima at 100 and 160 the middle is 130; a peak centred on 122 is close
    // enough at res 300 and is chosen, but one over 60 away is ignored. If both middles coincide,
    // as on a flat floor, the prior decides.
    int m1 = s;
    int m2 = s;
    for (int p = s; p < e; p++) {
        if (T(p) < T(m1)) {
            m1 = p;
        }
        if (T(p) <= T(m1)) {
            m2 = p;
        }
    }
    int first = m1;
    int last = m1;
    for (int p = m1; p <= m2; p++) {
        if (T(p) > T(first)) {
            first = p;
        }
        if (T(p) >= T(first)) {
            last = p;
        }
    }
    const int bigM = (first + last) / 2;
    const int n = (m1 + m2) / 2;
    if (std::abs(bigM - n) > res / 5) {
        return n;
    }
    if (bigM != n) {
        return bigM;
    }
    return PriorMiddleOfMaximum(m1, m2 + 1);
}

CQuality CDoublePageSplitter::Judge(int value, int position) const {
    const int a = position - imageRect.left;
    const int b = imageRect.right - position;
    const int l = imageRect.Height();
    const int gapQuality = value >= 8 ? CQuality::Maximum : std::max(0, value) * 128;
    // The image height is compared with each page's width: up to 1.618 times the width is full
    // quality, from 3.236 times on none, and linear between. A page 1000 wide may thus be 1618
    // high without loss.
    auto proportion = [l](int x) -> int {
        const int low = static_cast<int>(1618LL * x / 1000);
        const int high = static_cast<int>(3236LL * x / 1000);
        if (l <= low) {
            return CQuality::Maximum;
        }
        if (l >= high) {
            return CQuality::Minimum;
        }
        return CQuality::FromRatio(high - l, high - low);
    };
    // Full quality while x is at least half of y, none once y reaches three times x. For 400
    // against 1000 the ratio is 200 / 400. Judge calls it both ways round, so the narrower page
    // sets the result.
    auto balance = [](int x, int y) -> int {
        if (x <= 0) {
            return CQuality::Minimum;
        }
        if (2 * x >= y) {
            return CQuality::Maximum;
        }
        if (y < 3 * x) {
            return CQuality::FromRatio(3 * x - y, x);
        }
        return CQuality::Minimum;
    };
    const int proportionQuality = (proportion(a) * proportion(b)) >> 10;
    const int balanceQuality = (balance(a, b) * balance(b, a)) >> 10;
    if (gapQuality == 0 || proportionQuality == 0) {
        return CQuality::Minimum;
    }
    const int mean = CQuality::CombineGeometric(gapQuality, 1, proportionQuality, 1);
    return (balanceQuality * mean) >> 10;
}

/*
 * Decides what kind of punctuation a mark is and where it sits against a text line, with a quality
 * for the answer. The mark is first read across and along the line, so one set of rules serves
 * horizontal and vertical lines. Upper, lower and middle zones, scaled by the line height, each
 * propose a candidate rated by position and size, while pixel shape or a single supplied character
 * picks the kind. The strongest candidate wins, and marks too far from the line are rejected
 * before any zone is tried.
 */
#include "Core/ObjectsMap/PunctuationLinePositioner.h"

#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "UnSup/Quality.h"

namespace {

using TTrapezoid = CQualityTrapezoid<int>;

// A mark read in line terms: its extent across the line, its size along, its pixels and runs.
struct CMarkMeasures {
    int start;
    int end;
    int sizeAcross;
    int sizeAlong;
};

// For a vertical line the across axis is x, so start is the left side, and the zones called upper
// and lower lie towards the left and right of the line.
CMarkMeasures MeasuresOf(const CWordImageObject& mark, bool horizontal) {
    if (horizontal) {
        return {mark.top, mark.bottom, mark.Height(), mark.Width()};
    }
    return {mark.left, mark.right, mark.Width(), mark.Height()};
}

// The zones and size classes of a line of extent [s, e), H = e - s.
class CLineZones {
public:
    CLineZones(int s, int e) : s(s), e(e), h(e - s) {}

    int Height() const { return h; }
    int Start() const { return s; }
    int End() const { return e; }

    // The unshifted corners rate a mark's start; a shift adapts them to its end. With s = 100, e =
    // 140 and h = 40 they are 40, 60, 90 and 110, and a shift of h / 2 makes them 60, 80, 110 and
    // 130.
    TTrapezoid Upper(int shift = 0) const {
        return TTrapezoid(s - 3 * h / 2 + shift, s - h + shift, s - h / 4 + shift, s + h / 4 + shift);
    }
    TTrapezoid Lower(int shift = 0) const {
        return TTrapezoid(e - h / 4 - 2 * h / 3 + shift, e - h / 3 + shift, e + h / 4 + shift, e + h / 2 + shift);
    }
    TTrapezoid Middle() const { return TTrapezoid(s - h / 4, s + h / 3, e - h / 3, e + h / 4); }
    // Limits for the size across the line: at h = 40 small is 0, 2, 10, 13, medium 0, 4, 13, 20
    // and large 0, 10, 30, 40. Dashes use small, periods medium, commas and quotes large.
    TTrapezoid SmallSize() const { return TTrapezoid(0, h / 20, h / 4, h / 3); }
    TTrapezoid MediumSize() const { return TTrapezoid(0, h / 10, h / 3, h / 2); }
    TTrapezoid LargeSize() const { return TTrapezoid(0, h / 4, 3 * h / 4, h); }

private:
    int s;
    int e;
    int h;
};

CQuality Times(CQuality a, CQuality b) { return CQuality::Product(a, b); }

// The one character of a supplied word that stands for exactly one record with a
// one-character text; 0 otherwise.
char16_t SingleCharacterOf(const CWordImageObject& mark) {
    if (mark.Kind() != IOK_XText) {
        return 0;
    }
    const CXTextImageObject& word = static_cast<const CXTextImageObject&>(mark);
    if (word.Words().Size() != 1) {
        return 0;
    }
    const OxObj::CUnicodeString& text = word.Words()[0].Text();
    return text.Length() == 1 ? text[0] : 0;
}

bool IsSimple(const CWordImageObject& mark) {
    return mark.Kind() == IOK_Simple || mark.Kind() == IOK_NonRectangularSimple;
}

// Shape measures of a simple object in line terms.
struct CShape {
    int al;
    int ac;
    int pixels;
    int runsAlong;
    int runsAcross;
};

// The cast holds only for simple kinds, so callers check IsSimple first. A solid box has one run
// along the line per pixel of its size across, which is why the tests compare runsAlong with ac
// and runsAcross with al.
CShape ShapeOf(const CWordImageObject& mark, bool horizontal) {
    const CComponentStatistics& statistics = static_cast<const CSimpleImageObject&>(mark).Statistics();
    const CMarkMeasures m = MeasuresOf(mark, horizontal);
    if (horizontal) {
        return {m.sizeAlong, m.sizeAcross, statistics.blackPixels, statistics.horizontalRuns, statistics.verticalRuns};
    }
    return {m.sizeAlong, m.sizeAcross, statistics.blackPixels, statistics.verticalRuns, statistics.horizontalRuns};
}

bool LooksLikeComma(const CWordImageObject& mark, bool horizontal) {
    if (IsSimple(mark)) {
        const CShape x = ShapeOf(mark, horizontal);
        // Ratios are cross-multiplied to stay in integers. A mark 6 along and 12 across needs at
        // least 22 pixels, 10 to 16 runs along and at most 12 across.
        return 6 * x.al >= x.ac && 18 * x.ac >= 13 * x.al && 10 * x.pixels >= 3 * x.al * x.ac &&
               4 * x.ac <= 5 * x.runsAlong && 5 * x.runsAlong <= 7 * x.ac && x.runsAcross <= 2 * x.al;
    }
    return SingleCharacterOf(mark) == u',';
}

bool LooksLikeDash(const CWordImageObject& mark, bool horizontal) {
    if (IsSimple(mark)) {
        const CShape x = ShapeOf(mark, horizontal);
        // A mark 20 long and 4 thick needs at least 40 pixels, fewer than 16 runs along and 18 to
        // 22 across, nearly one per pixel of length.
        return 2 * x.al >= 3 * x.ac && 2 * x.pixels >= x.al * x.ac && x.runsAlong < 4 * x.ac &&
               9 * x.al <= 10 * x.runsAcross && 10 * x.runsAcross <= 11 * x.al;
    }
    const char16_t c = SingleCharacterOf(mark);
    return c == u'-' || c == u'_' || (c >= 0x2010 && c <= 0x2015) || c == 0x203E || c == 0x2043;
}

bool LooksLikeQuote(const CWordImageObject& mark, bool horizontal) {
    if (IsSimple(mark)) {
        const CShape x = ShapeOf(mark, horizontal);
        // Two strokes side by side give about two runs along per pixel across: a 12 by 12 mark
        // needs 20 to 28, while a comma of that height may have at most 16, so the two shapes
        // exclude each other.
        return 3 * x.al >= 2 * x.ac && 3 * x.ac >= 2 * x.al && 5 * x.pixels >= 2 * x.al * x.ac &&
               5 * x.ac <= 3 * x.runsAlong && 3 * x.runsAlong <= 7 * x.ac && 4 * x.runsAcross <= 7 * x.al;
    }
    const char16_t c = SingleCharacterOf(mark);
    return c == u'"' || c == u'\'' || (c >= 0x2018 && c <= 0x201F) || (c >= 0x2032 && c <= 0x2037);
}

// Small marks are nearly square; the larger they are, the closer to square.
bool HasPeriodProportions(int al, int ac) {
    // One pixel changes the ratio of a tiny mark a lot, so the limit tightens with size: 2 by 4
    // and 3 by 5 pass, but 4 by 6 fails.
    if (al <= 2 || ac <= 2) {
        return ac <= 2 * al && al <= 2 * ac;
    }
    if (al <= 3 || ac <= 3) {
        return 3 * ac <= 5 * al && 3 * al <= 5 * ac;
    }
    return 2 * ac < 3 * al && 2 * al < 3 * ac;
}

bool LooksLikePeriod(const CWordImageObject& mark, bool horizontal) {
    if (IsSimple(mark)) {
        const CShape x = ShapeOf(mark, horizontal);
        return HasPeriodProportions(x.al, x.ac) && 2 * x.pixels >= x.al * x.ac && 4 * x.ac <= 5 * x.runsAlong &&
               5 * x.runsAlong <= 8 * x.ac && 5 * x.runsAcross <= 8 * x.al;
    }
    const char16_t c = SingleCharacterOf(mark);
    return c == u'.' || c == 0x00B7 || (c >= 0x2024 && c <= 0x2027);
}

// How much the mark may be some other punctuation: a size between a tenth and the
// whole line height, lying within the line.
CQuality OtherMarkQuality(const CLineZones& zones, const CMarkMeasures& m, const CWordImageObject& mark) {
    const int h = zones.Height();
    if (10 * m.sizeAcross < h || m.sizeAcross > h || m.start >= zones.End() || m.end < zones.Start()) {
        return CQuality::Minimum;
    }
    const int otherMarkLevel = 512;
    if (mark.Kind() == IOK_XText) {
        return otherMarkLevel;
    }
    // The shift leaves half the object's own quality, rounded down.
    return (otherMarkLevel * mark.GetBit15Quality()) >> 10;
}

CPunctuationPosition RaisedDotCandidate(const CLineZones& zones, const CMarkMeasures& m, const CWordImageObject& mark,
                                        bool horizontal) {
    if (!LooksLikePeriod(mark, horizontal)) {
        return {PK_Other, PZ_Upper, 0};
    }
    const int h = zones.Height();
    // For a line from 100 to 140 the end is rated against 80, 100, 130, 150 and the start against
    // 70, 90, 120, 140. A period shape keeps PK_Period even at quality 0, so the kind counts only
    // together with the quality.
    const CQuality q = Times(Times(zones.Upper(h).GetQuality(m.end), zones.Upper(3 * h / 4).GetQuality(m.start)),
                             zones.MediumSize().GetQuality(m.sizeAcross));
    return {PK_Period, PZ_Upper, q};
}

CPunctuationPosition UpperCandidate(const CLineZones& zones, const CMarkMeasures& m, const CWordImageObject& mark,
                                    bool horizontal) {
    const CQuality q0 = zones.Upper().GetQuality(m.start);
    // A raised dot may start beyond the plain upper zone, at 115 for a line from 100 to 140, so it
    // is tried even here.
    if (q0 == 0) {
        return RaisedDotCandidate(zones, m, mark, horizontal);
    }
    const int h = zones.Height();
    CPunctuationPosition best{PK_Other, PZ_Upper, 0};
    const CQuality shape =
            Times(Times(q0, zones.LargeSize().GetQuality(m.sizeAcross)), zones.Upper(h / 2).GetQuality(m.end));
    if (LooksLikeComma(mark, horizontal) && shape > best.quality) {
        best = {PK_Apostrophe, PZ_Upper, shape};
    }
    if (LooksLikeQuote(mark, horizontal) && shape > best.quality) {
        best = {PK_Quote, PZ_Upper, shape};
    }
    const CPunctuationPosition dot = RaisedDotCandidate(zones, m, mark, horizontal);
    if (dot.quality > best.quality) {
        return dot;
    }
    // The general rating is used only when no named shape scored.
    if (best.quality == 0) {
        best = {PK_Other, PZ_Upper, Times(OtherMarkQuality(zones, m, mark), q0)};
    }
    return best;
}

CPunctuationPosition LowerCandidate(const CLineZones& zones, const CMarkMeasures& m, const CWordImageObject& mark,
                                    bool horizontal) {
    const CQuality q1 = zones.Lower().GetQuality(m.start);
    if (q1 == 0) {
        return {PK_Other, PZ_Lower, 0};
    }
    const int h = zones.Height();
    CPunctuationPosition best{PK_Other, PZ_Lower, 0};
    const CQuality shape =
            Times(Times(q1, zones.LargeSize().GetQuality(m.sizeAcross)), zones.Lower(h / 2).GetQuality(m.end));
    if (LooksLikeComma(mark, horizontal) && shape > best.quality) {
        best = {PK_Comma, PZ_Lower, shape};
    }
    if (LooksLikeQuote(mark, horizontal) && shape > best.quality) {
        best = {PK_Quote, PZ_Lower, shape};
    }
    // A period is shorter than a comma, so its end is expected nearer to its start: the shift is h
    // / 4 rather than h / 2.
    if (LooksLikePeriod(mark, horizontal)) {
        const CQuality dot =
                Times(Times(q1, zones.MediumSize().GetQuality(m.sizeAcross)), zones.Lower(h / 4).GetQuality(m.end));
        if (dot > best.quality) {
            best = {PK_Period, PZ_Lower, dot};
        }
    }
    if (best.quality == 0) {
        best = {PK_Other, PZ_Lower, Times(OtherMarkQuality(zones, m, mark), q1)};
    }
    return best;
}

CPunctuationPosition MiddleCandidate(const CLineZones& zones, const CMarkMeasures& m, const CWordImageObject& mark,
                                     bool horizontal) {
    const std::int16_t centre = static_cast<std::int16_t>((m.start + m.end) / 2);
    const CQuality q2 = zones.Middle().GetQuality(centre);
    if (q2 == 0) {
        return {PK_Other, PZ_Middle, 0};
    }
    CPunctuationPosition best{PK_Other, PZ_Middle, 0};
    if (LooksLikeDash(mark, horizontal)) {
        // A dash is long along the line for its thickness.
        const CQuality lengthQuality =
                CQualityRange<int>(-m.sizeAcross, 4 * m.sizeAcross).GetRisingQuality(m.sizeAlong);
        const CQuality q = Times(Times(q2, zones.SmallSize().GetQuality(m.sizeAcross)), lengthQuality);
        if (q > 0) {
            best = {PK_Dash, PZ_Middle, q};
        }
    }
    if (best.quality == 0) {
        best = {PK_Other, PZ_Middle, Times(OtherMarkQuality(zones, m, mark), q2)};
    }
    return best;
}

} // namespace

CPunctuationPosition PositionPunctuationMark(int lineStart, int lineEnd, const CWordImageObject& mark, bool horizontal,
                                             bool squareCharacters) {
    const CLineZones zones(lineStart, lineEnd);
    const CMarkMeasures m = MeasuresOf(mark, horizontal);
    const int h = zones.Height();
    bool far = m.start < lineStart - 3 * h / 2 || m.start > lineEnd + h / 4;
    if (squareCharacters) {
        // Marks of square characters must stay within the line, give or take an eighth of its
        // height but at least one pixel: for 100 to 140, starts from 95 and ends up to 145.
        const int squareTolerance = h / 8 > 1 ? h / 8 : 1;
        far = far || m.start < lineStart - squareTolerance || m.end > lineEnd + squareTolerance;
    }
    if (far) {
        return {PK_Other, PZ_Outside, 0};
    }
    CPunctuationPosition best = UpperCandidate(zones, m, mark, horizontal);
    const CPunctuationPosition lower = LowerCandidate(zones, m, mark, horizontal);
    // Strict comparisons let the upper candidate win ties, then the lower one.
    if (lower.quality > best.quality) {
        best = lower;
    }
    const CPunctuationPosition middle = MiddleCandidate(zones, m, mark, horizontal);
    if (middle.quality > best.quality) {
        best = middle;
    }
    return best;
}

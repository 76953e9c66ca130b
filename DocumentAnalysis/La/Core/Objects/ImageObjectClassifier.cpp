/*
 * Assigns class bits to image objects by comparing their size, ink and run counts with fixed
 * limits. ClassifyEach looks at one object at a time: its rectangle and statistics, turned so that
 * the classification direction lies along x, become a feature record that is tested in two chains
 * of classes. ClassifyInContext then sorts the objects by position and revises those bits, first
 * from the objects that follow in the list, then from a sorted list of references. CompleteClasses
 * fills in bits that depend on the final word. Ratios are kept as exact integer fractions, so no
 * result depends on floating-point rounding.
 */
#include "Core/Objects/ImageObjectClassifier.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Export/RoundingDivisions.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

// An exact fraction n / d (d > 0) compared by 128-bit cross products.
struct CFraction {
    std::int64_t n;
    std::int64_t d;
};

constexpr CFraction Fr(std::int64_t n, std::int64_t d = 1) { return CFraction{n, d}; }

// Cross-multiplying keeps the order only while both denominators are positive: 1/3 < 1/2 is tested
// as 1 * 2 < 1 * 3. A 128-bit product holds any product of two 64-bit values, so the comparison
// cannot overflow.
bool Lt(const CFraction& a, const CFraction& b) {
    return static_cast<__int128>(a.n) * b.d < static_cast<__int128>(b.n) * a.d;
}
bool Le(const CFraction& a, const CFraction& b) { return !Lt(b, a); }
bool Ge(const CFraction& a, const CFraction& b) { return !Lt(a, b); }
bool Gt(const CFraction& a, const CFraction& b) { return Lt(b, a); }
// a <= x <= b.
bool In(const CFraction& x, const CFraction& a, const CFraction& b) { return Le(a, x) && Le(x, b); }
// a < x < b.
bool Between(const CFraction& x, const CFraction& a, const CFraction& b) { return Lt(a, x) && Lt(x, b); }
// The first fraction is the normal limit, the second the alternative one: Pick(alt, Fr(3, 4),
// Fr(1)) gives 1 when alt is set.
CFraction Pick(bool alternative, const CFraction& normal, const CFraction& second) {
    return alternative ? second : normal;
}

// The feature record of one object in the classification direction.
struct CFeatures {
    // Width, height, longer side, resolution, black pixels, horizontal and vertical runs, then the
    // fourth count and the maximum of the statistics. They are 64-bit because the tests multiply
    // several of them together.
    std::int64_t W, H, M, R, P, Rh, Rv, N, S;
    CFraction aspect, runLength, runLengthToHeight, density, runDensity, runsPerColumn, runsPerRow, runsPerSide, fill,
            whiteRatio, verticalRunsPerColumn, runBalance, pixelsPerVerticalRun, maxToHeight, maxRatio, runsToSide, c1,
            c2, c3, c4, c5, c6;
    std::int64_t compactness;

    // Divides by the sides, both run counts, the black pixels and the resolution, so all of them
    // must be above 0. ComputeClassBits returns before this point when one is not.
    CFeatures(const CRectangularArea& rect, const CComponentStatistics& s, int resolution) {
        W = rect.Width();
        H = rect.Height();
        M = std::max(W, H);
        R = resolution;
        P = s.blackPixels;
        Rh = s.horizontalRuns;
        Rv = s.verticalRuns;
        N = s.fourthCount;
        S = s.maximum;
        aspect = Fr(W, H);
        // Mean horizontal run scaled by 75 / R, so that one limit serves every resolution: 1200
        // pixels in 100 runs at resolution 300 give 90000 / 30000 = 3.
        runLength = Fr(P * 75, Rh * R);
        runLengthToHeight = Fr(P, Rh * H);
        density = Fr(P, W * H);
        runDensity = Fr(Rh * R, W * H * 75);
        runsPerColumn = Fr(Rh, W);
        runsPerRow = Fr(Rh, H);
        runsPerSide = Fr(Rh, M);
        fill = Fr(P, M * M);
        whiteRatio = Fr(W * H - P, (Rh + H) * H);
        verticalRunsPerColumn = Fr(Rv, W);
        runBalance = Fr(Rv, Rh);
        pixelsPerVerticalRun = Fr(P, H * Rv);
        maxToHeight = Fr(S, H);
        maxRatio = Fr(std::max(Rv, Rh) * S, P);
        runsToSide = Fr(Rv + Rh, M);
        const std::int64_t minRuns = std::min(Rh, Rv);
        const std::int64_t meanRun = DivideRounded(P, static_cast<int>(Rh));
        // With a fourth count of 0 the six ratios are 0 and pass the limits below, which are all
        // upper limits.
        if (N >= 1) {
            c1 = Fr(N * H, W);
            c2 = Fr((H - meanRun) * N, W);
            c3 = Fr(H * N, minRuns);
            c4 = Fr((H - meanRun) * N, minRuns);
            c5 = Fr(N, minRuns);
            c6 = Fr(N, P);
        } else {
            c1 = c2 = c3 = c4 = c5 = c6 = Fr(0);
        }
        // Pixels per run in 32nds, truncated: 200 pixels in 40 + 60 runs give 64, that is 2 pixels
        // per run. The limits 18 and 41 in the stroke tests are on this scale.
        compactness = P * 32 / (Rh + Rv);
    }
};

// Entry test of both chains; an object that fails it gets none of their bits. The height limits
// follow the resolution: at 300 the height must be 9 to 1200 pixels. The alternative set loosens
// only the white ratio and the vertical runs per column.
bool LetterCandidate(const CFeatures& f, bool alt) {
    return In(Fr(f.H), Fr(f.R, 35), Fr(4 * f.R)) && Le(f.runLength, Fr(30)) && Ge(f.density, Fr(1, 20)) &&
           Ge(f.runsPerColumn, Fr(1, 2)) && Ge(f.aspect, Fr(1, 10)) && Le(f.runLengthToHeight, Fr(5, 4)) &&
           Le(f.whiteRatio, Pick(alt, Fr(3, 4), Fr(1))) && Le(f.maxToHeight, Fr(8)) && Le(f.maxRatio, Fr(20)) &&
           In(f.runBalance, Fr(1, 10), Fr(4)) && Le(f.c6, Fr(1, 8)) &&
           Le(f.verticalRunsPerColumn, Pick(alt, Fr(10, 3), Fr(13, 3))) && Le(f.c1, Fr(30));
}

bool FirstChain1(const CFeatures& f, bool alt) {
    if (!(Ge(Fr(f.H), Fr(f.R, 25)) && Le(f.runLength, Pick(alt, Fr(6), Fr(617, 100))) && Ge(f.density, Fr(1, 10)))) {
        return false;
    }
    // A nearly solid object stays only as a narrow upright bar with about one run per row. A solid
    // 6 x 30 bar has aspect 1/5 and 30 runs in 30 rows and passes; a solid square is turned away.
    if (Ge(f.density, Fr(9, 10)) && !(Le(f.aspect, Fr(2, 7)) && Between(f.runsPerRow, Fr(19, 20), Fr(21, 20)))) {
        return false;
    }
    return Ge(f.verticalRunsPerColumn, Fr(1, 2));
}

// Last hurdle of the first chain's level 2. It weighs ink, runs and the maximum against each other
// on plain integers, so each inequality is written as products instead of quotients.
bool StrokeTest(const CFeatures& f, bool alt) {
    if (f.compactness < 18) {
        return false;
    }
    if (2 * f.Rh >= 3 * f.M) {
        // Capping the side at twice the height keeps a very wide object from being judged by its
        // full width. The alternative factor is 75 / 24 = 3.125 instead of 3.
        const std::int64_t side = std::min(f.W, 2 * f.H);
        const bool ok = alt ? 24 * f.Rv * side < 75 * f.Rh * f.H : f.Rv * side < 3 * f.Rh * f.H;
        if (!ok) {
            return false;
        }
    }
    if (!(4 * f.P < 3 * f.Rh * std::max(f.Rh, f.Rv))) {
        return false;
    }
    if (!(f.W * f.H < 10 * (f.P - f.S)) || !(f.M < 2 * (f.Rh + f.Rv - f.S))) {
        return false;
    }
    if (!(f.W - f.H < 2 * std::max<std::int64_t>(0, f.Rv + f.Rh / 8 - f.S))) {
        return false;
    }
    // Reads as an implication: when there are at most 1.2 vertical runs per column, the vertical
    // runs must be fewer than 1.5 times the horizontal ones.
    return !(6 * f.W >= 5 * f.Rv) || Lt(f.runBalance, Fr(3, 2));
}

bool FirstChain2(const CFeatures& f, bool alt) {
    if (!Le(Fr(f.H), Fr(f.R, 3))) {
        return false;
    }
    // A solid narrow bar is accepted here without meeting the limits below. The width floor uses
    // integer division: at resolution 300 it is max(300 / 70, 2) = 4 pixels.
    if (Ge(f.density, Fr(9, 10)) && In(f.aspect, Fr(1, 8), Fr(2, 7)) && Between(f.runsPerRow, Fr(19, 20), Fr(21, 20)) &&
        Ge(Fr(f.W), Fr(std::max<std::int64_t>(f.R / 70, 2)))) {
        return true;
    }
    // Every alternative value widens its range; r5 to r6, for instance, goes from 1/4..5/2 to
    // 4/17..25/7. A change that narrows one would let the alternative set reject objects the
    // normal set accepts.
    const CFraction r1 = Pick(alt, Fr(8, 10), Fr(11, 10)), r2 = Pick(alt, Fr(4), Fr(13, 3)),
                    r3 = Pick(alt, Fr(31, 10), Fr(32, 10)), r4 = Pick(alt, Fr(32, 10), Fr(42, 11)),
                    r5 = Pick(alt, Fr(1, 4), Fr(4, 17)), r6 = Pick(alt, Fr(5, 2), Fr(25, 7)),
                    r7 = Pick(alt, Fr(5), Fr(690, 100)), r8 = Pick(alt, Fr(4), Fr(115, 14)),
                    r9 = Pick(alt, Fr(26, 10), Fr(50, 7)), r10 = Pick(alt, Fr(25, 10), Fr(31, 10)),
                    r11 = Pick(alt, Fr(18, 10), Fr(32, 10)), r12 = Pick(alt, Fr(1, 5), Fr(5, 17));
    const std::int64_t G = alt ? 1000 : 300;
    if (!In(f.runLengthToHeight, Fr(1, 20), r1) || !In(f.runsPerColumn, Fr(1, 2), r2)) {
        return false;
    }
    if (Ge(f.aspect, Fr(2)) && !In(f.runsPerColumn, Fr(2, 3), r3)) {
        return false;
    }
    if (!Le(f.runsPerSide, r4) || !In(f.runBalance, r5, r6)) {
        return false;
    }
    if (!Ge(f.pixelsPerVerticalRun, Fr(1, 20)) || !In(f.runsToSide, Fr(1), r7)) {
        return false;
    }
    // These limits apply from a fourth count of 3 upwards, and c3 is waived for objects more than
    // four times as wide as high.
    if (f.N > 2 && !(Le(f.c1, r8) && Le(f.c2, r9) && (Gt(f.aspect, Fr(4)) || Lt(f.c3, r10)))) {
        return false;
    }
    if (!Le(f.c4, r11) || !Lt(f.c5, r12)) {
        return false;
    }
    // c6 x (Rh + Rv) x R < aspect x G.
    if (!Lt(Fr(f.c6.n * (f.Rh + f.Rv) * f.R, f.c6.d), Fr(f.aspect.n * G, f.aspect.d))) {
        return false;
    }
    return StrokeTest(f, alt);
}

bool SecondChain1(const CFeatures& f, bool alt) {
    return In(f.runsPerColumn, Pick(alt, Fr(8, 10), Fr(78, 100)), Fr(10)) && Le(f.runDensity, Fr(4, 10)) &&
           Ge(f.verticalRunsPerColumn, Fr(1, 2));
}

bool SecondStrokeTest(const CFeatures& f, bool alt) {
    // b / a is the share of the M x H area that ink and fourth count may fill, 3/4 or 41/50; c / 2
    // bounds the balance of the runs, 2.5 or 3.5.
    const std::int64_t a = alt ? 50 : 4, b = alt ? 41 : 3, c = alt ? 7 : 5;
    const std::int64_t P = f.P, N = f.N, Rh = f.Rh, Rv = f.Rv, W = f.W, H = f.H, M = f.M, S = f.S;
    if (f.compactness < 41) {
        return false;
    }
    if (!(4 * Rv + 4 * Rh - 8 * N < 26 * M - 26 * (P / (Rv + Rh)))) {
        return false;
    }
    // The product is formed before the integer division: M = 10 and H = 3 give 90 / 4 = 22, so P +
    // N may be 21 at most.
    if (!(H * (Rh + Rv - N) < 30 * P) || !(P + N < M * H * b / a)) {
        return false;
    }
    if (!(2 * std::min(W, 2 * H) * (Rv - N) < c * H * (Rh - N))) {
        return false;
    }
    if (Rh >= 3 * M && !(std::min(W, 3 * H) * (Rv - N) < 2 * H * (Rh - N))) {
        return false;
    }
    if (2 * Rh >= 5 * M && !(9 * std::min(W, 3 * H) * (Rv - N) < 20 * H * (Rh - N))) {
        return false;
    }
    if (Rh + Rv >= 4 * M) {
        // Mean vertical run length. A larger v lowers the cap on the width and raises the
        // right-hand side, so thicker strokes meet a looser limit.
        const std::int64_t v = DivideRoundedAwayFromZero(static_cast<int>(P), static_cast<int>(Rv));
        if (!(2 * std::min(W, 4 * (H - v)) * (Rv - N) < 6 * (H + v) * (Rh - N))) {
            return false;
        }
    }
    if (!(P + N < 2 * (Rh - N) * std::max(Rh - N, Rv - N) / 3)) {
        return false;
    }
    if (!(std::min(S, 2 * H) * (Rh + Rv - N) < 20 * P) || !(M < 2 * (Rh + Rv - S))) {
        return false;
    }
    if (!(W - H < 2 * std::max<std::int64_t>(0, Rv + Rh / 8 - S))) {
        return false;
    }
    return !(6 * W >= 5 * Rv) || Lt(f.runBalance, Fr(3, 2));
}

bool SecondChain2(const CFeatures& f, bool alt) {
    // The height range overlaps that of the first chain: at resolution 300 it is 38 to 900 pixels
    // here and at most 100 there. The first chain wins in the overlap because it is tried first.
    if (!In(Fr(f.H), Fr(f.R, 8), Fr(3 * f.R)) || !In(f.runLengthToHeight, Fr(1, 20), Fr(78, 100)) ||
        !Ge(f.runsPerColumn, Fr(9, 10))) {
        return false;
    }
    // More than 5 runs per column are tolerated only up to 7, and only in objects less than half
    // as wide as high.
    if (Gt(f.runsPerColumn, Fr(5)) && !(Le(f.runsPerColumn, Fr(7)) && Lt(f.aspect, Fr(1, 2)))) {
        return false;
    }
    const bool fewRunsPerColumn = In(f.runsPerColumn, Fr(1), Fr(4));
    if (!(Lt(f.aspect, Fr(2)) || fewRunsPerColumn)) {
        return false;
    }
    if (Ge(f.aspect, Fr(3, 4)) && Ge(Fr(f.H), Fr(f.R, 4)) && Ge(f.density, Fr(3, 4)) && !fewRunsPerColumn) {
        return false;
    }
    if (!Le(f.runsPerSide, Fr(23, 5)) || !Ge(f.density, Fr(1, 10))) {
        return false;
    }
    // The ink limit binds only objects at least as wide as high; narrower ones skip it through the
    // aspect test.
    const std::int64_t inkLimit = alt ? f.W * f.H * 41 / 50 : f.W * f.H * 3 / 4;
    if (!(Lt(f.aspect, Fr(1)) || f.N + f.P < inkLimit) || !Le(f.runBalance, Fr(3))) {
        return false;
    }
    if (Lt(f.runBalance, Fr(1, 4)) && !(Ge(f.runBalance, Fr(1, 6)) && Lt(f.aspect, Fr(1, 2)))) {
        return false;
    }
    if (!(3 * f.Rv < 8 * f.M) || !In(f.runsToSide, Fr(1), Fr(6))) {
        return false;
    }
    // Low objects with a fourth count of 3 or more face tighter limits than the general ones that
    // follow, for example 1/5 instead of 1/4 for c5.
    if (f.N >= 3 && Le(Fr(f.H), Fr(f.R, 4)) && !(Le(f.c4, Fr(2)) && Le(f.c5, Fr(1, 5)))) {
        return false;
    }
    if (!Le(f.c5, Fr(1, 4)) || !Le(f.c6, Fr(1, 25))) {
        return false;
    }
    // Stands for N * (Rh + Rv) * R / P < 450 * W / H; scaling the numerators keeps both sides
    // exact. FirstChain2 has the same test with G in place of 450.
    if (!Lt(Fr(f.c6.n * (f.Rh + f.Rv) * f.R, f.c6.d), Fr(f.aspect.n * 450, f.aspect.d))) {
        return false;
    }
    return SecondStrokeTest(f, alt);
}

bool WideA(const CFeatures& f) {
    return In(f.aspect, Fr(3), Fr(16)) && Le(f.runLengthToHeight, Fr(55, 100)) &&
           In(f.runsPerColumn, Fr(1), Fr(5, 2)) && In(f.pixelsPerVerticalRun, Fr(1, 15), Fr(1, 2)) &&
           Le(f.whiteRatio, Fr(5, 8)) && Le(f.runsToSide, Fr(4)) && Le(f.runBalance, Fr(1)) &&
           Le(f.verticalRunsPerColumn, Fr(2));
}

// Level 3 of the second chain. Compared with WideA it also caps the height, the density, c1 and,
// up to aspect 4, c3.
bool WideB(const CFeatures& f) {
    return Le(Fr(f.H), Fr(4 * f.R, 3)) && In(f.aspect, Fr(3), Fr(16)) && In(f.runsPerColumn, Fr(1), Fr(2)) &&
           Le(f.density, Fr(7, 10)) && In(f.pixelsPerVerticalRun, Fr(1, 20), Fr(1, 2)) && Le(f.whiteRatio, Fr(5, 8)) &&
           Le(f.runsToSide, Fr(4)) && Le(f.runBalance, Fr(1)) && Le(f.verticalRunsPerColumn, Fr(2)) &&
           Le(f.c1, Fr(2)) && (Gt(f.aspect, Fr(4)) || Le(f.c3, Fr(2)));
}

// Tried only when the wide test of the same chain has failed, so a computed word never holds bit
// 14 together with bit 10 or 13.
bool Compact(const CFeatures& f) {
    return Le(f.aspect, Fr(2)) && In(f.runsPerSide, Fr(95, 100), Fr(24, 10)) &&
           In(f.runsPerColumn, Fr(9, 10), Fr(10)) && In(f.fill, Fr(1, 10), Fr(69, 100)) &&
           In(f.runLengthToHeight, Fr(1, 20), Fr(2, 5)) && Le(f.runBalance, Fr(5, 2)) && Le(f.c1, Fr(32, 10)) &&
           Le(f.c4, Fr(2)) && 2 * f.P < f.Rh * std::max(f.Rh, f.Rv);
}

// One of three is enough: short runs, a height below R / 35 (at most 8 pixels at resolution 300),
// or long runs. strictUpper takes long runs above 50 without a ceiling; otherwise they must be 50
// to 1000.
bool HorizontalRunLengthRule(const CFeatures& f, bool strictUpper) {
    return Lt(f.runLength, Fr(4)) || Lt(Fr(f.H), Fr(f.R, 35)) ||
           (strictUpper ? Gt(f.runLength, Fr(50)) : In(f.runLength, Fr(50), Fr(1000)));
}

bool HorizontalLineA(const CFeatures& f) {
    return In(f.aspect, Fr(10), Fr(3000)) && In(Fr(f.W), Fr(f.R, 4), Fr(12 * f.R)) && Le(Fr(f.H), Fr(f.R, 10)) &&
           Gt(f.runLengthToHeight, Fr(2)) && HorizontalRunLengthRule(f, false);
}

// Accepts shorter lines than HorizontalLineA, from above R / 5 instead of R / 4, but in return
// wants a fourth count of 0 and close to one vertical run per column.
bool HorizontalLineB(const CFeatures& f) {
    return f.N == 0 && Ge(f.aspect, Fr(10)) && Between(Fr(f.W), Fr(f.R, 5), Fr(12 * f.R)) && Lt(Fr(f.H), Fr(f.R, 20)) &&
           Gt(f.runLengthToHeight, Fr(2)) && HorizontalRunLengthRule(f, true) &&
           Between(f.verticalRunsPerColumn, Fr(7, 8), Fr(17, 16)) && 50 * f.P < f.Rv * f.R && 20 * f.P < f.Rv * f.W;
}

bool VerticalLineA(const CFeatures& f) {
    return Le(f.aspect, Fr(1, 10)) && Le(f.runsPerRow, Fr(11, 10)) && In(Fr(f.H), Fr(f.R, 5), Fr(40 * f.R)) &&
           Le(Fr(f.W), Fr(f.R, 5)) && Le(f.runLengthToHeight, Fr(1, 15));
}

// The counterpart for upright lines: half the minimum height of VerticalLineA, against a fourth
// count of 0, a narrower width and a bound on the ink per run.
bool VerticalLineB(const CFeatures& f) {
    return f.N == 0 && Le(f.aspect, Fr(1, 10)) && Le(f.runsPerRow, Fr(11, 10)) &&
           Between(Fr(f.H), Fr(f.R, 10), Fr(40 * f.R)) && Lt(Fr(f.W), Fr(f.R, 20)) &&
           Le(f.runLengthToHeight, Fr(1, 15)) && 50 * f.P < f.Rh * f.R;
}

bool SmallDense(const CFeatures& f, bool alt) {
    return In(f.aspect, Fr(1, 2), Fr(20)) && Ge(f.density, Fr(3, 10)) &&
           Le(f.runsPerRow, Pick(alt, Fr(5, 3), Fr(10, 3))) && Le(Fr(f.H), Fr(f.R, 3)) && Le(Fr(f.W), Fr(f.R, 3)) &&
           Le(f.c1, Fr(2));
}

// Line classes of the post-check.
constexpr std::uint32_t lineClassesMask = 0x3000003C;
// Level-2 classes of the split check.
constexpr std::uint32_t splitLevel2Mask = ClassBit9 | ClassBit12 | ClassBit18;

CRectangularArea Transposed(const CRectangularArea& r) { return CRectangularArea(r.top, r.left, r.bottom, r.right); }

// Shared edges count as inside, so a rectangle lies inside an equal one.
bool Inside(const CRectangularArea& inner, const CRectangularArea& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

CImageObjectClassifier::CImageObjectClassifier(int resolution, bool horizontal, bool alternativeThresholds)
    : resolution(resolution), horizontal(horizontal), alternative(alternativeThresholds) {}

// The casts in the access functions below are unchecked; this kind test is what makes them valid,
// so it must come before them.
bool CImageObjectClassifier::CanClassify(const CImageObject* object) const {
    return object != nullptr && object->Kind() == IOK_Old;
}

CImageObjectClassBits CImageObjectClassifier::ClassBitsOf(const CImageObject* object) const {
    return static_cast<const COldImageObject*>(object)->ClassBits();
}

CImageObjectClassBits& CImageObjectClassifier::ClassBitsForWrite(CImageObject* object) const {
    return static_cast<COldImageObject*>(object)->ClassBitsForUpdate();
}

const CComponentStatistics& CImageObjectClassifier::StatisticsOf(const CImageObject* object) const {
    return static_cast<const COldImageObject*>(object)->Statistics();
}

void CImageObjectClassifier::SetStatisticsOf(CImageObject* object, const CComponentStatistics& statistics) const {
    static_cast<COldImageObject*>(object)->SetStatistics(statistics);
}

// The same five access functions for simple image objects; the class word and statistics come
// through helpers that take any object this test admits.
bool CImageObjectClassifierForLA8::CanClassify(const CImageObject* object) const { return IsSimpleImageObject(object); }

CImageObjectClassBits CImageObjectClassifierForLA8::ClassBitsOf(const CImageObject* object) const {
    return GetClassBits(object);
}

CImageObjectClassBits& CImageObjectClassifierForLA8::ClassBitsForWrite(CImageObject* object) const {
    return GetClassBitsForUpdate(object);
}

const CComponentStatistics& CImageObjectClassifierForLA8::StatisticsOf(const CImageObject* object) const {
    return GetStatistics(object);
}

void CImageObjectClassifierForLA8::SetStatisticsOf(CImageObject* object, const CComponentStatistics& statistics) const {
    static_cast<CSimpleImageObject*>(object)->SetStatistics(statistics);
}

// Vertical classification works on mirrored coordinates, so the tests exist in one direction only:
// 10, 20, 30, 80 becomes 20, 10, 80, 30. StatisticsAlong must be used with it, or run counts and
// sides would belong to different directions.
CRectangularArea CImageObjectClassifier::RectAlong(const CImageObject* object) const {
    return horizontal ? object->Rect() : Transposed(object->Rect());
}

CComponentStatistics CImageObjectClassifier::StatisticsAlong(const CImageObject* object) const {
    return horizontal ? StatisticsOf(object) : StatisticsOf(object).Transposed();
}

std::uint32_t CImageObjectClassifier::ComputeClassBits(const CRectangularArea& rect,
                                                       const CComponentStatistics& statistics) const {
    // Keeps zero and negative denominators out of the feature record; such an object gets no class
    // at all.
    if (rect.IsEmpty() || statistics.blackPixels <= 0 || statistics.horizontalRuns <= 0 ||
        statistics.verticalRuns <= 0 || resolution <= 0) {
        return 0;
    }
    const CFeatures f(rect, statistics, resolution);
    std::uint32_t bits = 0;
    // Each level is tested only after the one before it passed. An object reaching level 3 of the
    // first chain gets 0x80 + 0x100 + 0x200 + 0x400 = 0x780.
    if (LetterCandidate(f, alternative)) {
        bits = ClassBit7;
        if (FirstChain1(f, alternative)) {
            bits |= ClassBit8;
            if (FirstChain2(f, alternative)) {
                bits |= ClassBit9;
                if (WideA(f)) {
                    bits |= ClassBit10;
                } else if (Compact(f)) {
                    bits |= ClassBit14;
                }
            }
        }
        // The second chain runs only if the first stopped short of level 2. Bit 8 may already be
        // set then, so both level 1 bits can occur together, as in 0x3980 for an object that goes
        // on to level 3 here.
        if ((bits & ClassBit9) == 0 && SecondChain1(f, alternative)) {
            bits |= ClassBit11;
            if (SecondChain2(f, alternative)) {
                bits |= ClassBit12;
                if (WideB(f)) {
                    bits |= ClassBit13;
                } else if (Compact(f)) {
                    bits |= ClassBit14;
                }
            }
        }
    } else if (legacy) {
        // Line classes are open only to objects that failed the entry test, and the horizontal one
        // takes precedence.
        if (HorizontalLineA(f) || HorizontalLineB(f)) {
            bits = ClassBit2;
        } else if (VerticalLineA(f) || VerticalLineB(f)) {
            bits = ClassBit3;
        }
    }
    // Independent of the chains: the bit can join any result above, and PostCheck then leaves the
    // object alone.
    if (SmallDense(f, alternative)) {
        bits |= ClassBit15;
    }
    return bits;
}

void CImageObjectClassifier::ClassifyObject(CImageObject* object) const {
    if (!CanClassify(object)) {
        OX_INTERNAL_ERROR_AT("ImageObjectClassifier", 622);
    }
    const std::uint32_t bits = ComputeClassBits(RectAlong(object), StatisticsAlong(object));
    // The new bits are added to the word, so classifying an object again never clears an earlier
    // class.
    ClassBitsForWrite(object).Assign(bits);
}

void CImageObjectClassifier::ClassifyEach(CImageObjectList& objects) {
    for (CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        ClassifyObject(object);
    }
}

bool CImageObjectClassifier::IsSortedAlong(const CImageObjectList& list) const {
    const CRectangularArea::CompareByPosition before(!horizontal);
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        CImageObject* next = CImageObjectList::Next(object);
        // Asks whether the later element belongs before the earlier one, so equal neighbours,
        // single elements and empty lists count as sorted.
        if (next != nullptr && before(*next, *object)) {
            return false;
        }
    }
    return true;
}

void CImageObjectClassifier::ClassifyInContext(CImageObjectList& objects, const CImageObjectList& references) {
    // The references are only checked, not sorted, because the list is const; NeighbourPass would
    // miss some of them if they were out of order.
    if (!IsSortedAlong(references)) {
        OX_INTERNAL_ERROR_AT("ImageObjectClassifier", 526);
    }
    const CRectangularArea::CompareByPosition before(!horizontal);
    // Both passes stop scanning at the first object too far along, which needs this order. The
    // caller's list stays sorted afterwards.
    OxObj::SortList(objects, [&](const CImageObject* a, const CImageObject* b) { return before(*a, *b); });
    for (CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // Going forwards, each object sees followers that have not been post-checked yet and still
        // carry their earlier bits.
        PostCheck(object, CImageObjectList::Next(object));
    }
    NeighbourPass(objects, references);
}

void CImageObjectClassifier::PostCheck(CImageObject* object, CImageObject* next) {
    if (!CanClassify(object)) {
        OX_INTERNAL_ERROR_AT("ImageObjectClassifier", 636);
    }
    CImageObjectClassBits& bits = ClassBitsForWrite(object);
    // An object without a line class or bits 7, 15 or 22 falls back to bit 0. After the next test
    // only objects with bit 7 and none of the settled classes remain.
    if (!bits.HasAny(lineClassesMask | ClassBit22 | ClassBit7 | ClassBit15)) {
        bits = ClassBit0;
    }
    if (bits.HasAny(ClassBit0 | lineClassesMask | ClassBit22 | ClassBit15)) {
        return;
    }
    const CRectangularArea rect = RectAlong(object);
    // Only objects whose shorter side exceeds an eighth of the resolution are examined: at 300
    // that means 38 pixels or more.
    if (!bits.HasAny(ClassBit10) && resolution < 8 * rect.MinSide()) {
        SplitCheck(object, next);
    }
}

void CImageObjectClassifier::SplitCheck(CImageObject* object, CImageObject* next) {
    if (!CanClassify(object)) {
        OX_INTERNAL_ERROR_AT("ImageObjectClassifier", 732);
    }
    const CRectangularArea rect = RectAlong(object);
    const CComponentStatistics statistics = StatisticsAlong(object);
    const std::int64_t W = rect.Width(), H = rect.Height(), M = std::max(W, H), minSide = std::min(W, H);
    CImageObjectClassBits& bits = ClassBitsForWrite(object);
    const bool hasLevel2 = bits.HasAny(splitLevel2Mask);
    // t = P / (Rh + Rv) / 8.
    const CFraction t =
            Fr(statistics.blackPixels, 8 * std::max(1, statistics.horizontalRuns + statistics.verticalRuns));
    CComponentStatistics merged = statistics;
    std::int64_t i = 0, j = 0, A = 0;
    // Objects at level 2 may take in parts that stick out sideways by a quarter of the shorter
    // side: 10 pixels for a side of 40.
    const std::int64_t E = hasLevel2 ? minSide / 4 : 0;
    for (CImageObject* o = next; o != nullptr; o = CImageObjectList::Next(o)) {
        const CRectangularArea r = RectAlong(o);
        // The list is sorted along the direction, so no later object can start inside the
        // rectangle either.
        if (r.left >= rect.right) {
            break;
        }
        if (!CanClassify(o)) {
            continue;
        }
        const CComponentStatistics os = StatisticsAlong(o);
        // First count: contained objects whose longer side exceeds t. Their areas add up in A,
        // doubled when the fourth count is at least 1.
        if (Inside(r, rect) && Lt(t, Fr(r.MaxSide()))) {
            i++;
            A += static_cast<std::int64_t>(r.Area()) * (os.fourthCount >= 1 ? 2 : 1);
        }
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const bool centreInside = cx >= rect.left && cx < rect.right && cy >= rect.top && cy < rect.bottom;
        if (centreInside && 4 * r.Height() < 3 * H) {
            CRectangularArea widened = rect;
            widened.Inflate(static_cast<int>(E), 0);
            const CImageObjectClassBits ob = ClassBitsOf(o);
            // Second count: lower objects, under three quarters of the height, centred inside the
            // rectangle. Their statistics join merged, as if they were part of this object; small
            // ones with only bit 15 are left out.
            if (Inside(r, widened) &&
                (ob.HasAny(splitLevel2Mask) || !ob.HasAny(ClassBit15) || 8 * r.MaxSide() > minSide)) {
                j++;
                merged.Merge(os);
            }
        }
    }
    const std::int64_t L = W, T = std::max<std::int64_t>(H, 1);
    // Many contained objects covering enough area make this one a container and cost it its
    // classes. For 100 x 40 that takes more than 200 / 40 = 5 objects and an A above 2000.
    if (i > std::max<std::int64_t>(2 * L / T, 1) && W * H < 2 * A) {
        bits = ClassBit0;
        return;
    }
    // A milder sign of a container: for 100 x 40 more than 4 objects, or two with an A above 1000.
    const bool group = std::min<std::int64_t>(2 * std::max<std::int64_t>(L / T, 2), 20) < i ||
                       (i >= 2 && (W * H < 4 * A || 4 * T * M < 11 * A));
    if (group) {
        // An object at level 2 falls back to level 1 and goes on to the next check; any other ends
        // up as bit 0.
        if (hasLevel2) {
            bits = CImageObjectClassBits(bits & (ClassBit7 | ClassBit8 | ClassBit11));
        } else {
            bits = ClassBit0;
            return;
        }
    }
    if (j >= 1 && bits.HasAny(ClassBit8 | ClassBit11)) {
        // The rectangle stays the same while ink and runs include the absorbed parts. Combining
        // with "and" means this recheck can only take classes away.
        const std::uint32_t cloneBits = ComputeClassBits(rect, merged);
        bits = CImageObjectClassBits(bits & cloneBits);
    }
}

void CImageObjectClassifier::NeighbourPass(CImageObjectList& objects, const CImageObjectList& references) {
    if (references.IsEmpty()) {
        return;
    }
    const CImageObject* start = references.First();
    for (CImageObject* object = objects.First(); object != nullptr && start != nullptr;
         object = CImageObjectList::Next(object)) {
        const CRectangularArea rect = RectAlong(object);
        const std::int64_t W = rect.Width(), H = rect.Height(), T = H;
        // PostCheck has already raised an error for any object that cannot be classified, so the
        // word is fetched here without a test.
        CImageObjectClassBits& bits = ClassBitsForWrite(object);
        if (bits.HasAny(ClassBit10) || !(resolution < 8 * rect.MinSide())) {
            continue;
        }
        // Objects are sorted too, so a reference left of this object is left of all later ones;
        // start never moves back and the pass avoids rescanning the list.
        while (start != nullptr && RectAlong(start).left < rect.left) {
            start = CImageObjectList::Next(start);
        }
        std::int64_t k = 0, Ps = 0, runsAlong = 0, f = 0, At = 0, kt = 0;
        for (const CImageObject* r = start; r != nullptr; r = CImageObjectList::Next(r)) {
            const CRectangularArea rr = RectAlong(r);
            if (rr.left > rect.right) {
                break;
            }
            if (!Inside(rr, rect)) {
                continue;
            }
            const CComponentStatistics rs = StatisticsAlong(r);
            k++;
            Ps += rs.blackPixels;
            runsAlong += rs.horizontalRuns;
            // f counts the contained references longer than 2 pixels, so specks do not weigh in
            // the limits on their number.
            if (rr.MaxSide() > 2) {
                f++;
            }
            // Collects the references with more than 1.5 runs per row or column, their area in At
            // and their number in kt.
            if (3 * rr.Height() < 2 * rs.horizontalRuns || 3 * rr.Width() < 2 * rs.verticalRuns) {
                At += rr.Area();
                kt++;
            }
        }
        if (k == 0) {
            continue;
        }
        const CComponentStatistics os = StatisticsAlong(object);
        const std::int64_t I = os.blackPixels + Ps;
        const std::int64_t D = os.horizontalRuns - runsAlong;
        // q = max(aspect, 2/3), compared as f > 5q and f > 3q.
        const CFraction q = Lt(Fr(W, H), Fr(2, 3)) ? Fr(2, 3) : Fr(W, H);
        // For 60 x 40, q is 3/2: the first limit is passed from 8 references on, the second from
        // 5.
        const bool tooMany5 = Gt(Fr(f * q.d, 5), Fr(q.n, 1));
        const bool tooMany3 = Gt(Fr(f * q.d, 3), Fr(q.n, 1));
        // Any one sign suffices to replace the classes by bit 0: ink filling over 99 percent, runs
        // longer than five heights, too many references, or too much area in At. The attribute
        // bits survive.
        if (99 * W * H < 100 * I || 5 * T * D < I || tooMany5 || W * H < 6 * At || W * H < 5 * At * kt) {
            bits = CImageObjectClassBits((bits & ClassAttributesMask) | ClassBit0);
        }
        // The weaker limits only take levels 2 and 3 away, leaving bit 7 and level 1 in place.
        if (4 * T * D < I || tooMany3) {
            bits.Remove(ClassBit9 | ClassBit10 | ClassBit12 | ClassBit13 | ClassBit14);
        }
    }
}

void CImageObjectClassifier::CompleteClasses(CImageObjectList& objects) {
    for (CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (!CanClassify(object)) {
            continue;
        }
        CImageObjectClassBits& bits = ClassBitsForWrite(object);
        // With alternative thresholds, passing level 1 in both chains is enough for level 2 of the
        // first, unless bit 15 is set.
        if (alternative && bits.HasAll(ClassBit7 | ClassBit8 | ClassBit11) && !bits.HasAny(ClassBit15)) {
            bits.Assign(ClassBit9);
        }
        // Outside legacy mode no classifiable object leaves with an empty word; bit 0 marks it as
        // tested without a class.
        if (!legacy && static_cast<std::uint32_t>(bits) == 0) {
            bits = ClassBit0;
        }
    }
}

void RegisterGeneralImageObjectClassifiers() {
    // Bit 0 of the mode selects the horizontal direction and a second bit the alternative
    // thresholds; both creators decode the mode alike and differ only in the class they make.
    CSimpleImageObjectClassifier::RegisterCreator(
            SOCK_General, [](int resolution, int mode) -> CImageObjectClassifierBase* {
                return new CImageObjectClassifier(resolution, (mode & 1) != 0,
                                                  (mode & ClassifierAlternativeThresholdsBit) != 0);
            });
    CSimpleImageObjectClassifier::RegisterCreator(
            SOCK_GeneralForLA8, [](int resolution, int mode) -> CImageObjectClassifierBase* {
                return new CImageObjectClassifierForLA8(resolution, (mode & 1) != 0,
                                                        (mode & ClassifierAlternativeThresholdsBit) != 0);
            });
}

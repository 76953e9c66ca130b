// The merge and delete rules of the recognition lines extractor and its final
// fitting steps (body, outer band, drop capitals, rectangles).
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Stages/RecognitionLines/RecLinesExtractor.h"
#include "OxObj/Exception.h"
#include "Core/Session/LAStartup.h"
#include "Core/Objects/SimpleImageObject.h"

#include "Stages/RecognitionLines/RecLineObjects.h"

namespace {

using namespace RecLines;

const char* const sourceName = "RecLinesExtractor";

void Fail(int line) { OX_INTERNAL_ERROR_AT(sourceName, line); }

// Class bits that veto a diacritic merge outright in DiacriticAbove and DiacriticBelow, however
// few runs the object has.
constexpr std::uint32_t solidShapeClasses = 0x400 | 0x2000;
// Percent of the smaller line that the shared runs of two lines must reach to be connected.
constexpr int connectedSharePercent = 40;


// An object's run count scaled to its rows inside [from, to), rounded.
int RunsIn(const CImageObject& object, int from, int to) {
    // The runs are taken as spread evenly over the object's height. An object of 10 rows and 25
    // runs with 5 rows inside gives (2 * 25 * 5 + 10) / 20 = 13, that is 12.5 rounded up.
    const int rows = std::min<int>(object.bottom, to) - std::max<int>(object.top, from);
    if (rows <= 0 || object.Height() <= 0) {
        return 0;
    }
    return (2 * RunCount(object) * rows + object.Height()) / (2 * object.Height());
}

// An empty list gives the default rectangle, which callers must be ready for.
OxObj::CRect UnionOfObjects(const OxObj::CArray<CImageObject*>& objects) {
    OxObj::CRect result;
    for (const CImageObject* object : objects) {
        result.Union(result, object->ToRect());
    }
    return result;
}

// The percents of the body height that shape a line's outer band.
struct COuterBandPercents {
    // ComputeOuterBounds fills these by position from P[0] to P[5], so the field order must follow
    // that of the thresholds.
    int top;
    int topCapped;
    int topLowest;
    int bottom;
    int bottomRaised;
    int bottomLowest;
};

} // namespace

// Merges a line with the one below it, unless a row boundary lies between their centres: with
// centres 50 and 90 a boundary at 70 refuses, one at 95 does not. On success the lower hypothesis
// is freed, so a caller's reference to it is dead. Unlike Delete, this leaves the line indices in
// dropCaps as they were.
bool CRecLinesExtractor::MergeWithNext(int index, bool fixed) {
    if (index < 0 || index >= lines.Size() - 1) {
        Fail(2751);
        return false;
    }
    CRecLineHypothesis& upper = *lines[index];
    const CRecLineHypothesis& lower = *lines[index + 1];
    const int upperCentre = (upper.top + upper.bottom) / 2;
    const int lowerCentre = (lower.top + lower.bottom) / 2;
    // The first boundary past the upper centre decides, which relies on the boundaries being in
    // ascending order.
    for (int y : rowBoundaries) {
        if (y > upperCentre) {
            if (y <= lowerCentre) {
                return false;
            }
            break;
        }
    }
    Merge(upper, lower, fixed);
    delete lines[index + 1];
    lines.DeleteAt(index + 1);
    return true;
}

// Unites both bodies and outer bands, keeps the stronger peak (the upper one on a tie), then
// refits the body around that peak. A fixed line skips the refit, and fixedness is passed on from
// either part.
void CRecLinesExtractor::Merge(CRecLineHypothesis& upper, const CRecLineHypothesis& lower, bool fixed) {
    upper.top = std::min(upper.top, lower.top);
    upper.bottom = std::max(upper.bottom, lower.bottom);
    upper.outerTop = std::min(upper.outerTop, lower.outerTop);
    upper.outerBottom = std::max(upper.outerBottom, lower.outerBottom);
    if (lower.peakHeight > upper.peakHeight) {
        upper.peakHeight = lower.peakHeight;
        upper.peakRow = lower.peakRow;
    }
    upper.fixed = fixed || upper.fixed || lower.fixed;
    if (!upper.fixed) {
        // Both edges are searched in the united body before either is stored, so the second search
        // does not see a shortened range.
        const int bottom = FindBottom(upper.top, upper.bottom, upper.peakRow);
        const int top = FindTop(upper.top, upper.bottom, upper.peakRow);
        // A refit that keeps a fifth of the united body only would lose the line.
        if (5 * (bottom - top) < upper.bottom - upper.top && upper.peakHeight > 9) {
            // With a united body of 100 rows, a refit to 18 rows is dropped if the peak is above
            // 9, and the line becomes fixed to keep later merges from shrinking it. A weaker peak
            // takes the refit.
            upper.fixed = true;
        } else {
            upper.bottom = bottom;
            upper.top = top;
        }
    }
    // The old objects no longer match the new body. Until the caller runs AssignObjects, object
    // tests on this line see an empty list, which is why the merge passes end with that call.
    upper.objects.Empty();
}

// Removes a line and keeps dropCaps in step: caps of that line go, and caps of later lines move
// down by one so that they still point at the same line.
void CRecLinesExtractor::Delete(int index) {
    if (index < 0 || index >= lines.Size()) {
        Fail(2842);
        return;
    }
    delete lines[index];
    lines.DeleteAt(index);
    // Runs backwards because DeleteAt shifts the entries behind the removed one.
    for (int i = dropCaps.Size() - 1; i >= 0; i--) {
        if (dropCaps[i].lineIndex == index) {
            dropCaps.DeleteAt(i);
        } else if (dropCaps[i].lineIndex > index) {
            dropCaps[i].lineIndex--;
        }
    }
}

// Joins lines whose bodies meet without a gap when the run profile does not drop far enough
// between their peaks. After a merge the same index is tried again, so a chain of touching
// fragments collapses in one pass.
bool CRecLinesExtractor::MergeTouching() {
    bool merged = false;
    for (int i = 0; i < lines.Size() - 1;) {
        const CRecLineHypothesis& a = *lines[i];
        const CRecLineHypothesis& b = *lines[i + 1];
        if (a.bottom > b.top) {
            Fail(1484);
        }
        const int from = std::min(a.peakRow, b.peakRow);
        const int to = std::max(a.peakRow, b.peakRow);
        // With a smaller peak of 20 and P[6] = 80, the lowest row between the peaks must still
        // hold 16 runs. Text type 8 passes whatever the valley.
        const bool highValley =
                Min(runProfile, from, to) * 100 >= std::min(a.peakHeight, b.peakHeight) * typeParams.P[6] || IsType(8);
        if (a.bottom >= b.top && highValley && MergeWithNext(i, false)) {
            merged = true;
            continue;
        }
        i++;
    }
    if (merged) {
        AssignObjects();
    }
    return merged;
}

// Tries four merge rules in order on each pair and applies the first that holds. The index moves
// on even after a merge, so of three lines A, B, C a joined A+B is not compared with C in this
// pass.
bool CRecLinesExtractor::MergeClose() {
    bool merged = false;
    for (int i = 0; i < lines.Size() - 1; i++) {
        const CRecLineHypothesis& a = *lines[i];
        const CRecLineHypothesis& b = *lines[i + 1];
        bool fixed = false;
        if (GapFilled(a, b, 0) && CloseShape(a, b, fixed)) {
            // The call stands first in the expression on purpose: with merged in front,
            // short-circuiting would skip each merge after the first.
            merged = MergeWithNext(i, fixed) || merged;
        } else if (DiacriticAbove(a, b)) {
            // Merged unfixed, so the refit in Merge may draw the body back around the stronger
            // peak instead of keeping the mark's rows in it.
            merged = MergeWithNext(i, false) || merged;
        } else if (fixedSet && DiacriticBelow(a, b)) {
            merged = MergeWithNext(i, false) || merged;
        } else if (Cmc7Split(a, b)) {
            // Merged as fixed, so the body stays the full union of both halves and is not refitted
            // to one of them.
            merged = MergeWithNext(i, true) || merged;
        }
    }
    if (merged) {
        AssignObjects();
    }
    return merged;
}

// Joins lines that share objects, such as letters running from one body into the other, once the
// looser valley test of GapFilled passes.
bool CRecLinesExtractor::MergeConnected() {
    bool merged = false;
    for (int i = 0; i < lines.Size() - 1; i++) {
        if (GapFilled(*lines[i], *lines[i + 1], 1) && Connected(*lines[i], *lines[i + 1])) {
            merged = MergeWithNext(i, false) || merged;
        }
    }
    if (merged) {
        AssignObjects();
    }
    return merged;
}

// Tells whether the space between two lines is too full to be a real gap. Mode 1 looks at the run
// valley alone; mode 0 uses the text type's valley percent and also asks for enough ink in the
// gap. The lines must be in order and must not overlap.
bool CRecLinesExtractor::GapFilled(const CRecLineHypothesis& a, const CRecLineHypothesis& b, int mode) const {
    if (b.top < a.bottom) {
        Fail(1433);
        return false;
    }
    const int valley = Min(runProfile, std::min(a.peakRow, b.peakRow), std::max(a.peakRow, b.peakRow));
    const int smallerPeak = std::min(a.peakHeight, b.peakHeight);
    if (mode == 1) {
        // For a smaller peak of 20 the valley must reach 6 for text type 8 and 8 for other types.
        return IsType(8) ? valley >= smallerPeak / 3 : valley >= 2 * smallerPeak / 5;
    }
    if (valley * 100 < smallerPeak * typeParams.P[6]) {
        return false;
    }
    // With ink maxima of 120 and 80 the level is 60, and the emptiest row of the gap must exceed
    // it. The range ends at b.top + 1 so that it is not empty when the lines touch.
    const int inkLevel = 3 * std::min(Max(inkProfile, a.top, a.bottom), Max(inkProfile, b.top, b.bottom)) / 4;
    return inkLevel < Min(inkProfile, a.bottom, b.top + 1);
}

// Accepts a gap that is small against the larger line: heights 34 and 28 with P[9] = 10 allow 34 /
// 10 = 3 rows. The output flag is set just for the narrow type 4 case below, where the union must
// survive without a refit.
bool CRecLinesExtractor::CloseShape(const CRecLineHypothesis& a, const CRecLineHypothesis& b, bool& fixed) const {
    fixed = false;
    const int gap = b.top - a.bottom;
    if (std::max(a.Height(), b.Height()) / typeParams.P[9] >= gap) {
        return true;
    }
    if (IsType(4)) {
        // From here on the pair must look like one narrow upright shape: at most two runs per row
        // at the peaks, a gap under res / 50 and a width below the height.
        if (a.peakHeight > 2 || b.peakHeight > 2) {
            return false;
        }
        OxObj::CRect both = UnionOfObjects(a.objects);
        const OxObj::CRect lower = UnionOfObjects(b.objects);
        // An empty side is left out, so its coordinates cannot stretch the union.
        both = both.IsEmpty()    ? lower
               : lower.IsEmpty() ? both
                                 : OxObj::CRect(std::min(both.left, lower.left), std::min(both.top, lower.top),
                                                std::max(both.right, lower.right), std::max(both.bottom, lower.bottom));
        if (gap < res / 50 && both.Width() < std::min(both.Height(), b.bottom - a.top)) {
            fixed = true;
            return true;
        }
    }
    return false;
}

// Tells whether line a is a row of marks belonging to line b below it. Profile figures are tested
// first, then a's objects may veto. With the default thresholds and b 40 rows high, the gap may be
// 20 rows, the tops 40 apart, a's peak must be under half of b's and its mass under a fifth.
bool CRecLinesExtractor::DiacriticAbove(const CRecLineHypothesis& a, const CRecLineHypothesis& b) const {
    const int gap = b.top - a.bottom;
    if (gap > Times(b.Height(), typeParams.R[2]) || b.top - a.top > Times(b.Height(), typeParams.R[3]) ||
        typeParams.P[7] * a.peakHeight >= b.peakHeight || typeParams.P[8] * ProfileMass(a) >= ProfileMass(b)) {
        return false;
    }
    for (const CImageObject* object : a.objects) {
        if (IsSuppliedWord(*object)) {
            return false;
        }
        const int centre = (object->top + object->bottom) / 2;
        // An object centred outside the body, or lower than half of it, says too little about the
        // line and has no vote.
        if (centre < a.top || centre > a.bottom || 2 * object->Height() < a.Height()) {
            continue;
        }
        const std::uint32_t bits = ClassBitsOf(*object);
        // A wider gap makes the veto easier. For a letter of 10 rows, 26 runs are enough when the
        // gap exceeds a tenth of b's height; otherwise it takes 46.
        const int factor = gap > b.Height() / 10 ? 5 : 9;
        const bool manyRuns = factor * object->Height() < 2 * RunCount(*object);
        if ((bits & solidShapeClasses) != 0 || ((bits & letterClasses) != 0 && manyRuns && !fixedSet)) {
            return false;
        }
    }
    return true;
}

// The counterpart for marks under line a, with the roles of the lines swapped. Its limits are
// constants equal to the values that CTextTypeParams::Fill forces for marks above: 5/6, 5/4, 1 and
// 2. For a 24 rows high that allows a gap of 20 and bottoms 30 apart.
bool CRecLinesExtractor::DiacriticBelow(const CRecLineHypothesis& a, const CRecLineHypothesis& b) const {
    const int gap = b.top - a.bottom;
    if (gap > 5 * a.Height() / 6 || b.bottom - a.bottom > 5 * a.Height() / 4 || b.peakHeight >= a.peakHeight ||
        2 * ProfileMass(b) >= ProfileMass(a)) {
        return false;
    }
    for (const CImageObject* object : b.objects) {
        if (IsSuppliedWord(*object)) {
            return false;
        }
        const int centre = (object->top + object->bottom) / 2;
        if (centre < b.top || centre > b.bottom || 2 * object->Height() < b.Height()) {
            continue;
        }
        const std::uint32_t bits = ClassBitsOf(*object);
        const int factor = gap > a.Height() / 10 ? 5 : 9;
        const bool manyRuns = factor * object->Height() < 2 * RunCount(*object);
        const bool smallMark = 2 * object->Height() < a.Height() && object->Height() >= 2 * (object->top - a.bottom);
        if ((bits & solidShapeClasses) != 0 || ((bits & letterClasses) != 0 && manyRuns && !smallMark)) {
            return false;
        }
    }
    return true;
}

// Holds when the lower part's profile mass is under 1.4 times the upper's: against 100, a mass of
// 139 passes and 140 does not. There is no limit on how much heavier the upper part may be.
bool CRecLinesExtractor::Cmc7Split(const CRecLineHypothesis& a, const CRecLineHypothesis& b) const {
    return IsType(8) && b.top - a.bottom <= 1 && 5 * ProfileMass(b) < 7 * ProfileMass(a);
}

// Compares the runs of objects reaching from a into b with the run total of the lighter line.
// Totals of 50 and 30 with 12 shared runs give 1200 / 30 = 40 percent, which is just enough.
bool CRecLinesExtractor::Connected(const CRecLineHypothesis& a, const CRecLineHypothesis& b) const {
    auto counts = [&](const CImageObject& object) {
        // For text type 0 the totals leave out objects without a text class; for other types all
        // objects count, which raises the bar. The shared runs come from text objects in either
        // case.
        return IsType(0) ? (IsSuppliedWord(object) || HasTextClass(object)) : true;
    };
    int shared = 0;
    for (const CImageObject* object : a.objects) {
        if ((IsSuppliedWord(*object) || HasTextClass(*object)) && object->bottom > b.top) {
            // An object adds the smaller of its two parts, so a letter that barely dips into the
            // lower body adds little.
            shared += std::min(RunsIn(*object, a.top, a.bottom), RunsIn(*object, b.top, b.bottom));
        }
    }
    int upper = 0;
    int lower = 0;
    for (const CImageObject* object : a.objects) {
        upper += counts(*object) ? RunsIn(*object, a.top, a.bottom) : 0;
    }
    for (const CImageObject* object : b.objects) {
        lower += counts(*object) ? RunsIn(*object, b.top, b.bottom) : 0;
    }
    // The lower limit of 1 prevents a division by zero when a line has no counted runs; a single
    // shared run then connects the lines.
    return 100 * shared / std::max(1, std::min(upper, lower)) >= connectedSharePercent;
}

// Tells whether a and b together make one line as high as the neighbour. A rough test on the plain
// union comes first: for a neighbour of 30 rows the union must have 10 to 50 rows. A null
// neighbour confirms nothing.
bool CRecLinesExtractor::HalfOf(const CRecLineHypothesis& a, const CRecLineHypothesis& b,
                                const CRecLineHypothesis* neighbour) const {
    if (neighbour == nullptr) {
        return false;
    }
    const int unionTop = std::min(a.top, b.top);
    const int unionBottom = std::max(a.bottom, b.bottom);
    const int height = neighbour->Height();
    if (2 * height < 3 * std::abs((unionBottom - unionTop) - height)) {
        return false;
    }
    const int peakRow = a.peakHeight < b.peakHeight ? b.peakRow : a.peakRow;
    const int bottom = FindBottom(unionTop, unionBottom, peakRow);
    // The top is searched above the bottom just found, so the peak row is pulled inside that
    // shorter range.
    const int top = FindTop(unionTop, bottom, std::min(peakRow, bottom - 1));
    // The refitted body must still reach into both halves; otherwise it has settled on one of them
    // and the pair is not a split line.
    if (top >= a.bottom || b.top >= bottom) {
        return false;
    }
    // The final fit must differ from the neighbour by less than a sixth: 26 to 34 rows for a
    // neighbour of 30.
    return 6 * std::abs((bottom - top) - height) < height;
}

// Joins two halves of a line when a neighbouring line shows the expected height. The line below is
// asked first, then the one above. A block of just two lines has no neighbour to ask and stays as
// it is.
bool CRecLinesExtractor::MergeHalves() {
    bool merged = false;
    bool lastConfirmed = false;
    for (int i = 0; i < lines.Size() - 1; i++) {
        const CRecLineHypothesis& a = *lines[i];
        const CRecLineHypothesis& b = *lines[i + 1];
        bool fixed = false;
        if (!CloseShape(a, b, fixed) || !GapFilled(a, b, 1)) {
            continue;
        }
        const CRecLineHypothesis* before = i > 0 ? lines[i - 1] : nullptr;
        bool confirmed = false;
        if (i + 2 >= lines.Size()) {
            confirmed = HalfOf(a, b, before);
        } else {
            confirmed = HalfOf(a, b, lines[i + 2]);
            // After a confirmed pair the line above is usually the one just joined, so it is not
            // used as a measure while there is a line below to ask. A pair skipped by the gap
            // tests leaves lastConfirmed unchanged.
            if (!confirmed && !lastConfirmed) {
                confirmed = HalfOf(a, b, before);
            }
        }
        lastConfirmed = confirmed;
        if (confirmed) {
            merged = MergeWithNext(i, fixed) || merged;
        }
    }
    if (merged) {
        AssignObjects();
    }
    return merged;
}

// Joins low lines of stacked marks to the line below, for languages of the start-up set. It needs
// at least three lines, since it judges each pair against the block's average height and gap,
// which are taken once before the first merge.
bool CRecLinesExtractor::MergeScriptDiacritics() {
    // The set is made at the module's start-up, outside any call's private memory.
    if (lines.Size() <= 2 || !HasLanguageFromFixedSet(*params, GetStackedDiacriticLanguages())) {
        return false;
    }
    int heights = 0;
    int gaps = 0;
    for (int i = 0; i < lines.Size(); i++) {
        heights += lines[i]->Height();
        if (i > 0) {
            gaps += lines[i]->top - lines[i - 1]->bottom;
        }
    }
    const int averageHeight = (2 * heights + lines.Size()) / (2 * lines.Size());
    const int averageGap = gaps / (lines.Size() - 1);
    if (averageGap < 0) {
        Fail(1996);
        return false;
    }
    bool merged = false;
    for (int i = 0; i < lines.Size() - 1; i++) {
        const CRecLineHypothesis& a = *lines[i];
        const CRecLineHypothesis& b = *lines[i + 1];
        const int gap = b.top - a.bottom;
        // With heights 10, 30, 10, 30 the average is 20, so the upper line may have up to 15 rows
        // and the lower up to 30. This keeps two full text lines from being joined.
        if (gap > std::max(a.Height(), b.Height()) || gap > averageGap || a.Height() > (3 * averageHeight + 2) / 4 ||
            b.Height() > (3 * averageHeight + 1) / 2) {
            continue;
        }
        // Ink divided by profile mass serves as a stroke measure; a line with no mass gets 0
        // instead of a division by zero.
        const int meanRunA = ProfileMass(a) == 0 ? 0 : Sum(inkProfile, a.top, a.bottom) / ProfileMass(a);
        const int meanRunB = ProfileMass(b) == 0 ? 0 : Sum(inkProfile, b.top, b.bottom) / ProfileMass(b);
        // Two of three signs must agree: less than two thirds of the height, less than a third of
        // the peak, and less than two thirds of the stroke measure.
        const int votes = (3 * a.Height() < 2 * b.Height() ? 1 : 0) + (3 * a.peakHeight < b.peakHeight ? 1 : 0) +
                          (3 * meanRunA < 2 * meanRunB ? 1 : 0);
        if (votes >= 2) {
            merged = MergeWithNext(i, false) || merged;
        }
    }
    if (merged) {
        AssignObjects();
    }
    return merged;
}

// Judges a line by how its ink is shared among object classes. A line without objects gives no
// evidence and is kept.
bool CRecLinesExtractor::IsNonText(int index) const {
    const CRecLineHypothesis& line = *lines[index];
    if (line.objects.IsEmpty()) {
        return false;
    }
    const int height = line.Height();
    // letters sums the wider set of text classes and bigLetters the narrower set of letter
    // classes. text adds class bit 0x80 to the wider set, and later part of the noise.
    std::int64_t total = 0, letters = 0, bigLetters = 0, text = 0, noise = 0;
    bool bar = false;
    for (const CImageObject* object : line.objects) {
        bool insideDropCap = false;
        for (const CRecDropCap& cap : dropCaps) {
            const OxObj::CRect bounds = object->ToRect();
            // Drop capitals belong to several lines at once, so their ink must not sway the
            // verdict on one of them.
            if (bounds.IsEmpty() || (bounds.left >= cap.outer.left && bounds.right <= cap.outer.right &&
                                     bounds.top >= cap.outer.top && bounds.bottom <= cap.outer.bottom)) {
                insideDropCap = true;
            }
        }
        if (insideDropCap) {
            continue;
        }
        const bool supplied = IsSuppliedWord(*object);
        const int runs = std::max(1, RunCount(*object));
        if (!supplied && 2 * object->Height() > height && InkCount(*object) / runs > 2 * height) {
            bar = true;
            continue;
        }
        // A tall object adds just the share of its ink that falls on the line's rows. The product
        // is taken in 64 bits so that large objects cannot overflow it.
        const int rows = std::min<int>(object->bottom, line.bottom) - std::max<int>(object->top, line.top);
        const std::int64_t ink =
                rows <= 0 || object->Height() <= 0 ? 0 : std::int64_t(InkCount(*object)) * rows / object->Height();
        const std::uint32_t bits = ClassBitsOf(*object);
        total += ink;
        if (supplied || HasTextClass(*object)) {
            letters += ink;
        }
        if (supplied || HasLetterClass(*object)) {
            bigLetters += ink;
        }
        if (supplied || HasTextClass(*object) || (bits & 0x80) != 0) {
            text += ink;
        } else if ((bits & noiseClass) != 0) {
            noise += ink;
        }
    }
    text += 7 * noise / 10;
    // Nothing was left to weigh: the line goes if a bar was seen or if its profile is nearly
    // empty.
    if (total == 0) {
        return bar || line.peakHeight < 2;
    }
    auto similar = [&](int other) {
        return other >= 0 && other < lines.Size() && 5 * std::abs(lines[other]->Height() - height) < height;
    };
    // A neighbour within a fifth of this height suggests regular text, so the verdict then needs
    // text at 80 percent or less. With a total of 100, letters 30, bigLetters 10 and text 90, the
    // line is dropped alone but kept beside a similar one.
    const bool hasSimilar = similar(index - 1) || similar(index + 1);
    return 5 * letters < 2 * total && (5 * bigLetters < total || 5 * text <= 4 * total) &&
           (!hasSimilar || 5 * text <= 4 * total);
}

// Forced lines are exempt here; DeleteBadDashes judges them. After a deletion the index stays,
// because the next line has moved into its place.
void CRecLinesExtractor::DeleteNonText() {
    for (int i = 0; i < lines.Size();) {
        if (!lines[i]->forced && IsNonText(i)) {
            Delete(i);
        } else {
            i++;
        }
    }
}

void CRecLinesExtractor::DeleteSmall() {
    // At a resolution of 300 the default 1/20 asks for 15 rows. Text type 0 also keeps a line of 7
    // rows if its peak reaches 10.
    const int minimum = Times(res, typeParams.R[0]);
    for (int i = lines.Size() - 1; i >= 0; i--) {
        const CRecLineHypothesis& line = *lines[i];
        const int height = line.Height();
        const bool keep = height >= minimum || (IsType(0) && line.peakHeight >= 10 && height >= res / 40) ||
                          (lines.Size() == 1 && IsType(4) && height >= minimum / 2);
        if (!keep) {
            Delete(i);
        }
    }
}

// Puts a placeholder line into each band between adjacent row boundaries that no line reaches. New
// lines have no objects, so AssignObjects must run before DeleteBadDashes, which would otherwise
// remove them all.
bool CRecLinesExtractor::InsertForcedLines() {
    bool inserted = false;
    for (int j = 1; j < rowBoundaries.Size(); j++) {
        const int upper = rowBoundaries[j - 1];
        const int lower = rowBoundaries[j];
        int position = 0;
        while (position < lines.Size() && lines[position]->top < lower) {
            position++;
        }
        // A line already reaches into the band between the boundaries.
        bool covered = false;
        for (int i = 0; i < position; i++) {
            covered = covered || lines[i]->bottom > upper;
        }
        if (covered) {
            continue;
        }
        // The line takes the middle half of the band: boundaries 100 and 140 give rows 110 to 130
        // with the peak at 120. A band too thin for this gives top == bottom and is skipped.
        const int top = (lower + 3 * upper) / 4;
        const int bottom = (upper + 3 * lower) / 4;
        if (top >= bottom || top < rect.top || bottom > rect.bottom) {
            continue;
        }
        auto* line = new CRecLineHypothesis;
        line->top = line->outerTop = top;
        line->bottom = line->outerBottom = bottom;
        line->peakHeight = 1;
        line->peakRow = (upper + lower) / 2;
        line->forced = true;
        lines.InsertAt(position, line);
        inserted = true;
    }
    return inserted;
}

// Keeps a forced line only if its inkiest object is a plausible mark: at a resolution of 300, over
// 6 pixels in its larger dimension and centred more than 4 pixels from the block's sides. The
// other objects are dropped from the line.
void CRecLinesExtractor::DeleteBadDashes() {
    const int minimumMark = res / 50;
    const int sideMargin = res / 70;
    for (int i = lines.Size() - 1; i >= 0; i--) {
        CRecLineHypothesis& line = *lines[i];
        if (!line.forced) {
            continue;
        }
        CImageObject* best = nullptr;
        for (CImageObject* object : line.objects) {
            if (best == nullptr || InkCount(*object) > InkCount(*best)) {
                best = object;
            }
        }
        line.objects.Empty();
        if (best != nullptr) {
            line.objects.Add(best);
        }
        const int centre = best == nullptr ? 0 : (best->left + best->right) / 2;
        const bool goodMark = best != nullptr && std::max(best->Height(), best->Width()) > minimumMark &&
                              centre - rect.left > sideMargin && rect.right - centre > sideMargin;
        if (!goodMark) {
            Delete(i);
        }
    }
}

// Joins all lines except across row boundaries. The index advances only when a merge is refused,
// so each group between boundaries ends as one line.
void CRecLinesExtractor::MergeIntoOneLine() {
    for (int i = 0; i < lines.Size() - 1;) {
        if (!MergeWithNext(i, false)) {
            i++;
        }
    }
    AssignObjects();
}

// Fits each body to its objects and sets the outer band from the body height. Lines are handled
// from the top, so the previous bottom is already the fitted one while the next top is still the
// old one.
void CRecLinesExtractor::ComputeOuterBounds() {
    for (int i = 0; i < lines.Size(); i++) {
        CRecLineHypothesis& line = *lines[i];
        const int previousBottom = i == 0 ? rect.top : lines[i - 1]->bottom;
        const int nextTop = i + 1 == lines.Size() ? rect.bottom : lines[i + 1]->top;
        int spanTop = line.top;
        int spanBottom = line.bottom;
        if (!line.objects.IsEmpty()) {
            const OxObj::CRect span = UnionOfObjects(line.objects);
            // Objects lying wholly outside the outer band say nothing about this line, so the
            // body's own rows stand in for them.
            if (span.bottom > line.outerTop && span.top < line.outerBottom) {
                spanTop = span.top;
                spanBottom = span.bottom;
            }
        }
        int bandTop = std::max(spanTop, previousBottom);
        int bandBottom = std::min(spanBottom, nextTop);
        // Text types 3 and 4, and lines whose object span leaves no rows between the neighbours,
        // use the whole space between the neighbours.
        if (IsType(3) || IsType(4) || bandTop >= bandBottom) {
            bandTop = previousBottom;
            bandBottom = nextTop;
        }
        const int h0 = line.Height();
        if (line.forced) {
            // A forced line may grow well past its mark: at a resolution of 300 with a band of 20
            // rows, half is max(12, 30) = 30. Neighbours and the old outer band then cut it back.
            const int half = std::max(res / 24, 3 * (bandBottom - bandTop) / 2);
            const int centre = std::clamp((bandTop + bandBottom) / 2, previousBottom, nextTop);
            line.bottom = std::min({centre + half, nextTop, line.outerBottom});
            line.top = std::max({centre - half, previousBottom, line.outerTop});
            line.peakRow = std::clamp(line.peakRow, line.outerTop, line.outerBottom - 1);
        } else {
            const int fitTop = std::max(bandTop, line.outerTop);
            const int fitBottom = std::min(bandBottom, line.outerBottom);
            // If the band and the old outer bounds do not meet, the body and peak row stay
            // unchanged.
            if (fitTop < fitBottom) {
                line.peakRow = std::clamp(line.peakRow, fitTop, fitBottom - 1);
                if (line.fixed) {
                    // A fixed body is only clipped, never searched again, and keeps at least one
                    // row.
                    line.top = std::clamp(line.top, fitTop, fitBottom - 1);
                    line.bottom = std::clamp(line.bottom, line.top + 1, fitBottom);
                } else {
                    line.bottom = FindBottom(fitTop, fitBottom, line.peakRow);
                    line.top = FindTop(fitTop, fitBottom, line.peakRow);
                }
            }
        }
        const int h = line.top < line.bottom ? line.Height() : h0;
        const COuterBandPercents p{typeParams.P[0], typeParams.P[1], typeParams.P[2],
                                   typeParams.P[3], typeParams.P[4], typeParams.P[5]};
        // With h = 40, top 200 and the default percents, the result lies between 160 and 164,
        // following the objects' top. The previous bottom may push it lower, but not below 184, so
        // the band can reach into the line above; the block's top limits it last.
        line.outerTop = std::min(
                std::max<int>(rect.top, line.top - Percent(p.topLowest * h)),
                std::max(previousBottom, std::max(line.top - Percent(p.top * h),
                                                  std::min(line.top - Percent(p.topCapped * h), spanTop - 1))));
        // The same downwards: with h = 40, bottom 240 and the default percents the edge lies
        // between 264 and 268. A near next line may pull it up, but not above 252 unless the block
        // ends sooner.
        line.outerBottom = std::max(
                std::min(nextTop, std::min(line.bottom + Percent(p.bottom * h),
                                           std::max(line.bottom + Percent(p.bottomRaised * h), spanBottom + 1))),
                std::min<int>(rect.bottom, line.bottom + Percent(p.bottomLowest * h)));
    }
}

// Moves outer edges so that objects cut by them fit in, with one row to spare. It works on the
// band that ComputeOuterBounds sets and reads all block objects, whichever line they were assigned
// to.
void CRecLinesExtractor::AdjustBoundsByObjects() {
    if (lines.IsEmpty() || IsType(3) || IsType(4)) {
        return;
    }
    for (const CImageObject* object : blockObjects) {
        const std::uint32_t bits = ClassBitsOf(*object);
        // Pure noise must not stretch a line; noise that also has a text class still counts.
        if (!IsSuppliedWord(*object) && (bits & noiseClass) != 0 && (bits & textClasses) == 0) {
            continue;
        }
        int i = 0;
        // Finds the first line whose body ends below the object's top. An object under all bodies
        // can stretch just the last line, and only if it starts inside that line's outer band.
        while (i < lines.Size() && lines[i]->bottom <= object->top) {
            i++;
        }
        if (i == lines.Size()) {
            CRecLineHypothesis& last = *lines.Last();
            if (object->top < last.outerBottom && object->bottom >= last.outerBottom) {
                last.outerBottom = std::min<int>(rect.bottom, object->bottom + 1);
            }
            continue;
        }
        CRecLineHypothesis& line = *lines[i];
        const int limit = i + 1 < lines.Size() ? lines[i + 1]->top : rect.bottom;
        // An object running into the next body belongs to more than one line and would pull the
        // band over its neighbour.
        if (object->bottom > limit) {
            continue;
        }
        if (object->bottom >= line.outerBottom) {
            line.outerBottom = std::min<int>(limit, object->bottom + 1);
        }
        if (i == 0) {
            if (line.outerTop >= object->top && line.outerTop < object->bottom) {
                line.outerTop = std::max<int>(rect.top, object->top - 1);
            }
        } else {
            const CRecLineHypothesis& previous = *lines[i - 1];
            // Below the first line, the object must also reach this body; otherwise a mark hanging
            // in the gap could pull the band up.
            if (line.top < object->bottom && line.outerTop >= object->top) {
                line.outerTop = std::max<int>(previous.bottom, object->top - 1);
            }
        }
    }
}

// Looks for a large initial at the left of a line that reaches down into the next one. It needs
// text type 0 and no row boundaries, and the last line is not tried because there is nothing below
// it to reach into.
void CRecLinesExtractor::FindDropCaps() {
    if (!IsType(0) || !rowBoundaries.IsEmpty()) {
        return;
    }
    for (int i = 0; i + 1 < lines.Size(); i++) {
        const CRecLineHypothesis& line = *lines[i];
        const int h = line.Height();
        const CImageObject* candidate = nullptr;
        OxObj::CRect clipped;
        for (const CImageObject* object : line.objects) {
            OxObj::CRect bounds = object->ToRect();
            bounds.Intersect(bounds, rect);
            // Sorts out small shapes first: for h = 30 an object needs 90 ink and a width above 7.
            // The leftmost one left becomes the candidate.
            if (bounds.IsEmpty() || InkCount(*object) < h * h / 10 || bounds.bottom <= line.top ||
                bounds.top >= line.bottom || 4 * bounds.Width() <= h) {
                continue;
            }
            if (candidate == nullptr || bounds.left < clipped.left) {
                candidate = object;
                clipped = bounds;
            }
        }
        // The candidate alone must pass the strict test, 900 ink for h = 30 and a height of at
        // least half its width. If it fails, no other object of the line is tried.
        if (candidate == nullptr || InkCount(*candidate) < h * h || 2 * clipped.Height() < clipped.Width()) {
            continue;
        }
        bool lettersBeside = false;
        int nearestLetter = INT_MAX;
        for (const CImageObject* object : line.objects) {
            if (object != candidate && IsLetterLike(*object) && object->left >= clipped.right) {
                lettersBeside = true;
                nearestLetter = std::min<int>(nearestLetter, object->left);
            }
        }
        const CRecLineHypothesis& next = *lines[i + 1];
        // If the next line's band covers the shape's bottom, the shape must start in the upper
        // half of this body; otherwise it may start anywhere above the body's bottom.
        const int limit = next.outerBottom >= clipped.bottom ? line.bottom - h / 2 : line.bottom;
        const bool previousClear = i == 0 || lines[i - 1]->bottom <= clipped.top;
        // The shape must reach past the middle of the next line: with that line's top at 100 and
        // height 30, its bottom must be beyond 115. A line with no letters to the right has no
        // drop capital.
        if (!lettersBeside || clipped.top >= limit || next.top + next.Height() / 2 >= clipped.bottom ||
            !previousClear) {
            continue;
        }
        CRecDropCap cap;
        cap.outer = clipped;
        if (nearestLetter != INT_MAX && nearestLetter - clipped.left > clipped.Width() / 2) {
            cap.outer.right = std::min(cap.outer.right, nearestLetter);
        }
        if (cap.outer.IsEmpty() || cap.outer.Width() < std::max(2, h / 3)) {
            continue;
        }
        cap.inner = cap.outer;
        // An index, not a pointer: it stays valid through Delete, which renumbers it.
        cap.lineIndex = i;
        cap.suppliedWord = IsSuppliedWord(*candidate);
        cap.flagged = (candidate->Flags() & 0x1) != 0;
        dropCaps.Add(cap);
    }
}

// Builds each line's rectangle from its letters and supplied words, using the body and outer band,
// which must be final by then. A line without such objects gets an empty rectangle.
void CRecLinesExtractor::ComputeLineRectangles() {
    for (CRecLineHypothesis* line : lines) {
        OxObj::CArray<CImageObject*> letters;
        for (CImageObject* object : line->objects) {
            if (IsLetterLike(*object)) {
                letters.Add(object);
            }
        }
        OxObj::CRect bounds = UnionOfObjects(letters);
        if (bounds.IsEmpty()) {
            line->rect = OxObj::CRect();
            continue;
        }
        const int h = line->Height();
        const int margin = h / 5;
        // Small differences are evened out. With h = 40 and top 100 the margin is 8: letters
        // starting at 95 or 105 both give 92, limited by the outer top, while letters starting at
        // 85 keep 85.
        if (line->top - bounds.top <= margin) {
            bounds.top = std::max(line->outerTop, line->top - margin);
        }
        if (bounds.bottom - line->bottom <= margin) {
            bounds.bottom = std::min(line->outerBottom, line->bottom + margin);
        }
        // The sides gain half a line height each and are not clipped to the block here.
        bounds.left -= h / 2;
        bounds.right += h / 2;
        line->rect = bounds;
    }
}

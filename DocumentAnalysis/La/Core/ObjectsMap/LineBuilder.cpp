/*
 * Grows text lines by starting with one line per word and letting lines absorb each other until no
 * rule allows more. Build sorts the list, sets the mode and runs the base class loop four times;
 * the loop's hooks lead through TryMerge and CanJoin to geometric tests that depend on the mode.
 * These tests work in line terms, where left to right runs along the line and top to bottom across
 * it, whatever the direction. The map of end words is shared by all passes and must be updated
 * with every merge.
 */
#include "Core/ObjectsMap/LineBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/ObjectsMap/PunctuationLinePositioner.h"
#include "Core/Objects/SimpleImageObject.h"
#include "UnSup/Quality.h"

namespace {

using OxObj::rational;

// Flag bit 0: the object comes from an inverted (light-on-dark) zone.
const std::uint32_t invertedFlag = 0x1;
// Two lines merge only when both bits agree, so inverted text is not joined to normal text, nor a
// vertical line to a horizontal one.
const std::uint32_t lineDirectionFlags = invertedFlag | ImageObjectVerticalFlag;

// Text quality a single word needs to seed a line, and with weak text.
const int seedTextQuality = 512;
const int weakSeedTextQuality = 341;
// Text quality a word needs to join a line in the first and last passes.
const int joiningTextQuality = 256;
// Mark quality of punctuation and diacritics.
const int markQuality = 512;
// Text quality of a word that represents the height of its line.
const int representativeTextQuality = 307;
// Every accepted join is at least this likely.
const int joinQuality = 512;
// Punctuation is attached above this combined quality.
const int punctuationQuality = 68;

// An object that is no word gets the minimum, so it fails the quality thresholds instead of
// needing a check in each caller.
CQuality TextQualityOf(const CImageObject* object) {
    const CWordImageObject* word = AsWordObject(object);
    return word != nullptr ? word->GetLetterQuality() : CQuality(CQuality::Minimum);
}

CQuality MarkQualityOf(const CImageObject* object) {
    const CWordImageObject* word = AsWordObject(object);
    return word != nullptr ? word->GetBit15Quality() : CQuality(CQuality::Minimum);
}

CQuality Times(CQuality a, CQuality b) { return CQuality::Product(a, b); }

// numerator / (denominator x factor) as a fraction; nullopt-like huge value when the
// divisor is 0 (a zero factor allows only no distance at all).
rational RatioOver(int numerator, int denominator, const rational& factor) {
    // Widened to 64 bits before multiplying, so large boxes and factors do not overflow an int. A
    // gap of 30 over height 20 and factor 2 gives 30/40, that is 3/4.
    const std::int64_t divisor = static_cast<std::int64_t>(denominator) * factor.numerator;
    if (divisor == 0) {
        // The huge value lies beyond every falling range used here, so a positive distance with
        // nothing allowed is refused.
        return numerator <= 0 ? rational(0) : rational(1000000);
    }
    return SafeMakeRational(static_cast<std::int64_t>(numerator) * factor.denominator, divisor);
}

CQuality Falling(const rational& low, const rational& high, const rational& x) {
    return CQualityRange<rational>(low, high).FallingQuality(x);
}

CQuality Rising(const rational& low, const rational& high, const rational& x) {
    return CQualityRange<rational>(low, high).RisingQuality(x);
}

int CentreAlong(const CRectangularArea& rect) { return (rect.left + rect.right) / 2; }
int MiddleAcross(const CRectangularArea& rect) { return (rect.top + rect.bottom) / 2; }

} // namespace

// The word array is kept by reference and read only in Build, so it must outlive the builder and
// stay unchanged until then.
CLineBuilder::CLineBuilder(int /*resolution*/, CImageObjectList& list, const OxObj::CArray<CImageObject*>& words,
                           const OxObj::CArray<CImageObject*>& anchors, bool horizontal)
    : CAbstractObjectBuilder<CImageObject>(list), words(words), horizontal(horizontal) {
    CRectangularArea bounds;
    for (CImageObject* anchor : anchors) {
        bounds = CRectangularArea::UnionOf(bounds, *anchor);
    }
    // The map stays null here, which AnchorSeparates takes as nothing standing between lines.
    if (anchors.IsEmpty() || bounds.IsEmpty()) {
        return;
    }
    anchorsMap = new CObjectsMap<CImageObject>();
    for (CImageObject* anchor : anchors) {
        anchorsMap->AddObject(anchor);
    }
    anchorsMap->Build(bounds.ToRect());
}

CLineBuilder::~CLineBuilder() { delete anchorsMap; }

void CLineBuilder::SetGapFactor(const rational& factor) {
    if (factor < 0) {
        OX_INTERNAL_ERROR_AT("LineBuilder.h", 235);
    }
    gapFactor = factor;
}

void CLineBuilder::SetShiftFactor(const rational& factor) {
    if (factor < 0) {
        OX_INTERNAL_ERROR_AT("LineBuilder.h", 246);
    }
    shiftFactor = factor;
}

void CLineBuilder::SetAnchorFactor(const rational& factor) {
    if (factor < 0) {
        OX_INTERNAL_ERROR_AT("LineBuilder.h", 257);
    }
    anchorFactor = factor;
}

void CLineBuilder::SetMaxGap(int pixels) {
    if (pixels < 0) {
        OX_INTERNAL_ERROR_AT("LineBuilder.h", 278);
    }
    // The limit itself is already refused: with 10, a gap of 9 may pass and a gap of 10 may not.
    gapLimitOn = true;
    gapLimit = pixels;
}

// Swapping the axes twice restores the rectangle, so the same call also turns line terms back into
// page coordinates, as AnchorSeparates does.
CRectangularArea CLineBuilder::InLineTerms(const CRectangularArea& rect) const {
    return TransposeIfVertical(horizontal, rect);
}

void CLineBuilder::Build() {
    for (CImageObject* word : words) {
        List().AddLast(CLineImageObject::Create(word));
    }
    // Needs the one-word lines in the list; each starts with its only word as both first and last.
    ComputeEndWords();
    // Marks come after the first line pass so that they are measured against grown lines. The
    // second line pass can then join lines whose boxes the marks have changed.
    const int passes[] = {Mode_Lines, Mode_Punctuation, Mode_Diacritics, Mode_Lines};
    for (int pass : passes) {
        // Merges change the boxes, and the range tests rely on the order across the line, so each
        // pass starts from a fresh sort.
        SortList();
        mode = pass;
        CAbstractObjectBuilder<CImageObject>::Build();
    }
    MergeContainedLines();
    // The keys are plain pointers to lines that the list may delete later, so none are kept.
    endWords.clear();
}

// The order is top then left for horizontal text and left then top for vertical, which in line
// terms is the same: across first, then along.
void CLineBuilder::SortList() {
    const bool byRows = horizontal;
    OxObj::SortListByComparator(List(), [byRows](const CImageObject* a, const CImageObject* b) {
        if (byRows) {
            return a->top != b->top ? a->top < b->top : a->left < b->left;
        }
        return a->left != b->left ? a->left < b->left : a->top < b->top;
    });
}

void CLineBuilder::ComputeEndWords() {
    for (CImageObject* object = List().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Kind() != IOK_Line) {
            continue;
        }
        const CLineImageObject* line = static_cast<const CLineImageObject*>(object);
        CEndWords ends;
        for (CImageObject* word : line->Words) {
            const CRectangularArea rect = InLineTerms(*word);
            // Strict comparison keeps the earlier word on a tie. A line without words ends up with
            // two null ends.
            if (ends.first == nullptr || rect.left < InLineTerms(*ends.first).left) {
                ends.first = word;
            }
            if (ends.last == nullptr || rect.right > InLineTerms(*ends.last).right) {
                ends.last = word;
            }
        }
        endWords[object] = ends;
    }
}

// Keeps a text word as the end when a mark lies further out: a comma after the last word does not
// replace it, since later overlap tests need a word of normal height. A mark replaces only another
// mark. The stored end is therefore not always the outermost word.
CImageObject* CLineBuilder::ChooseEndWord(CImageObject* current, CImageObject* candidate) {
    if (TextQualityOf(candidate) > joiningTextQuality && MarkQualityOf(candidate) <= markQuality) {
        return candidate;
    }
    if (MarkQualityOf(candidate) > markQuality && MarkQualityOf(current) > markQuality) {
        return candidate;
    }
    return current;
}

// Reads the entry of the line about to be absorbed, so it must run before that entry is erased. If
// either side has no ends, the known ones are kept.
void CLineBuilder::UpdateEndWords(CImageObject* line, CImageObject* other) {
    CEndWords& ends = endWords[line];
    const CEndWords absorbed = endWords[other];
    if (ends.first == nullptr || absorbed.first == nullptr) {
        if (ends.first == nullptr) {
            ends = absorbed;
        }
        return;
    }
    if (InLineTerms(*absorbed.first).left < InLineTerms(*ends.first).left) {
        ends.first = ChooseEndWord(ends.first, absorbed.first);
    }
    if (InLineTerms(*absorbed.last).right > InLineTerms(*ends.last).right) {
        ends.last = ChooseEndWord(ends.last, absorbed.last);
    }
}

CImageObject* CLineBuilder::FacingEndWord(const CImageObject* line, const CRectangularArea& other) const {
    const auto found = endWords.find(line);
    if (found == endWords.end()) {
        return nullptr;
    }
    // With equal centres the first word is chosen.
    return CentreAlong(InLineTerms(*line)) < CentreAlong(InLineTerms(other)) ? found->second.last : found->second.first;
}

// The order matters: the end words are read first, then the entry is dropped so that no key points
// to a deleted line, and the other line is given up last.
void CLineBuilder::Absorb(CImageObject* line, CImageObject* other) {
    UpdateEndWords(line, other);
    endWords.erase(other);
    line->AbsorbAndDelete(other);
}

// A line of several words has already passed a join and needs no further proof. A lone word of
// quality 400 seeds only with weak text, as 400 lies between 341 and 512.
bool CLineBuilder::IsSeed(const CImageObject* object) const {
    if (object->Kind() != IOK_Line || object->IsVertical() == horizontal) {
        return false;
    }
    const CLineImageObject* line = static_cast<const CLineImageObject*>(object);
    if (line->Words.Size() > 1) {
        return true;
    }
    return line->Words.Size() == 1 &&
           TextQualityOf(line->Words[0]) >= (weakText ? weakSeedTextQuality : seedTextQuality);
}

bool CLineBuilder::IsInForwardRange(const CImageObject* current, const CImageObject* next) const {
    // A diacritic may lie wholly outside the band of its line, so that pass looks a quarter of the
    // height further: 10 pixels for a height of 40. The other passes need overlapping bands.
    const int margin = mode == Mode_Diacritics ? current->Height() / 4 : 0;
    return InLineTerms(*next).top < InLineTerms(*current).bottom + margin;
}

bool CLineBuilder::IsInBackwardRange(const CImageObject* current, const CImageObject* previous) const {
    const int margin = mode == Mode_Diacritics ? current->Height() / 4 : 0;
    return InLineTerms(*previous).bottom + margin > InLineTerms(*current).top;
}

bool CLineBuilder::TryMerge(CImageObject*& current, CImageObject* other) {
    if (other->Kind() != IOK_Line || current->Kind() != IOK_Line ||
        (other->Flags() & lineDirectionFlags) != (current->Flags() & lineDirectionFlags)) {
        return false;
    }
    const CLineImageObject* line = static_cast<const CLineImageObject*>(current);
    if (!CanJoin(line, static_cast<const CLineImageObject*>(other))) {
        return false;
    }
    // The merged line will start where the higher one did, so the current line first takes the
    // other's place in the list to keep it sorted. This must precede the absorption, while the
    // other still marks the position.
    if (InLineTerms(*other).top < InLineTerms(*current).top) {
        current->Detach();
        List().InsertBefore(other, current);
    }
    Absorb(current, other);
    return true;
}

// A single word is judged by the rules of the current pass. A longer line must join as a line in
// whichever pass it is met, except that the diacritic variant treats it as a row of marks. An
// anchor in between overrules either result.
bool CLineBuilder::CanJoin(const CLineImageObject* line, const CLineImageObject* other) const {
    if (other->Words.Size() == 1) {
        const CWordImageObject* word = AsWordObject(other->Words[0]);
        return word != nullptr && WordMayJoin(line, word) && !AnchorSeparates(line, other);
    }
    if (mode == Mode_Diacritics && diacriticVariant && !noDiacritics) {
        // One word that is no diacritic of the line refuses the whole candidate.
        for (const CImageObject* word : other->Words) {
            if (!IsLineDiacritic(line, word)) {
                return false;
            }
        }
    } else if (!LinesJoin(line, other)) {
        return false;
    }
    return !AnchorSeparates(line, other);
}

bool CLineBuilder::WordMayJoin(const CLineImageObject* line, const CWordImageObject* word) const {
    // A word already lying inside the line joins in any pass and at any quality. It may stick out
    // along the page's x axis by a quarter of its shorter side, 5 pixels for a word of 40 by 20,
    // but not at top or bottom.
    const int margin = word->MinSide() / 4;
    if (line->left <= word->left + margin && word->right - margin <= line->right && line->top <= word->top &&
        word->bottom <= line->bottom) {
        return true;
    }
    switch (mode) {
    case Mode_Lines:
        if (!weakText && word->GetLetterQuality() <= joiningTextQuality) {
            return false;
        }
        return WordJoinsLine(line, word);
    case Mode_Diacritics:
        if (noDiacritics) {
            return false;
        }
        // The variant drops the demand on mark quality and relies on position and size alone.
        if (!diacriticVariant && word->GetBit15Quality() <= markQuality) {
            return false;
        }
        return IsLineDiacritic(line, word);
    case Mode_Punctuation:
        if (noPunctuation || word->GetBit15Quality() <= markQuality) {
            return false;
        }
        return IsPunctuationOf(line, word);
    default:
        OX_INTERNAL_ERROR_AT("LineBuilder.cpp", 527);
        return false;
    }
}

// Returns either the minimum or at least the joining quality, never a value between, so callers
// can test the result against the same threshold. Both boxes must be in line terms.
CQuality CLineBuilder::SameLineQuality(const CRectangularArea& a, const CRectangularArea& b) const {
    if (!(a.top < b.bottom && b.top < a.bottom)) {
        return CQuality::Minimum;
    }
    if (gapLimitOn && (a.left - gapLimit >= b.right || b.left >= a.right + gapLimit)) {
        return CQuality::Minimum;
    }
    const int height = std::max(a.Height(), b.Height());
    const int width = std::max(a.Width(), b.Width());
    // Negative when the boxes overlap along the line.
    const int gap = std::max(a.left, b.left) - std::min(a.right, b.right);
    // Past the allowed gap (a ratio above 1) the first factor below is 0. Most pairs a
    // seed meets along its band end here, before any fraction is built.
    const std::int64_t allowed = static_cast<std::int64_t>(height) * gapFactor.numerator;
    // Cross-multiplying avoids a division: height 20 and factor 2 allow 40 pixels, so a gap of 41
    // ends here. When nothing is allowed, any positive gap does.
    if (gap > 0 &&
        (allowed == 0 || (allowed > 0 && static_cast<std::int64_t>(gap) * gapFactor.denominator > allowed))) {
        return CQuality::Minimum;
    }
    // The gap in units of the allowed gap: full quality up to half of it, half at the
    // whole of it; an overlap of more than a quarter lowers the quality.
    const rational w = RatioOver(gap, height, gapFactor);
    // For height 20 and factor 2, an overlap of 10 gives -1/4 and costs nothing, while one of 20
    // gives -1/2, the bottom of the rising range.
    CQuality q = Times(Times(Falling(rational(1), rational(1), w), Falling(rational(1, 2), rational(3, 2), w)),
                       Rising(rational(-1, 2), rational(-1, 4), w));
    if (squareCharacters) {
        q = Times(q, Falling(rational(1, 2), rational(3, 2), RatioOver(gap, width, gapFactor)));
    }
    if (q < joinQuality) {
        return CQuality::Minimum;
    }
    const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // The bands overlap, so 0 is possible only for a box without height, such as rows 5 to 5
    // within rows 0 to 10. It would be the divisor below.
    if (overlap == 0) {
        OX_INTERNAL_ERROR_AT("LineBuilder.cpp", 731);
    }
    // Tops and bottoms may shift by a share of the overlap.
    const rational t1 = RatioOver(std::abs(a.top - b.top), overlap, shiftFactor);
    const rational t2 = RatioOver(std::abs(a.bottom - b.bottom), overlap, shiftFactor);
    // Each shift meets a hard stop at 1 and a slope from 1/2. With an overlap of 20 and factor 1,
    // tops 10 apart cost nothing and tops 21 apart end the join.
    q = Times(q, Falling(rational(1), rational(1), t1));
    q = Times(q, Falling(rational(1, 2), rational(4, 3), t1));
    q = Times(q, Falling(rational(1), rational(1), t2));
    q = Times(q, Falling(rational(1, 2), rational(4, 3), t2));
    if (q < joinQuality) {
        return CQuality::Minimum;
    }
    if (squareCharacters && width > 4 * height) {
        // Beside a very wide box, a narrower one is marked down for being taller, not for being
        // lower. At height 40 an excess of 5 is free and one of 20 leaves nothing.
        const bool aIsNarrower = !(a.Width() > b.Width());
        const int heightDifference = aIsNarrower ? a.Height() - b.Height() : b.Height() - a.Height();
        q = Times(q, CQuality::DecreasingInRange(heightDifference, CQualityRange<int>(height / 8, height / 2)));
        if (q < joinQuality) {
            return CQuality::Minimum;
        }
    }
    return q;
}

CQuality CLineBuilder::AcrossOverlapQuality(const CRectangularArea& a, const CRectangularArea& b) const {
    if (!(a.top < b.bottom && b.top < a.bottom)) {
        return CQuality::Minimum;
    }
    const int overlap = std::max(std::min(a.bottom, b.bottom) - std::max(a.top, b.top), 0);
    const int height = std::max(a.Height(), b.Height());
    // Measured against the taller box: at height 20 an overlap of 12 gives full quality and one of
    // 4 or less gives none. Two boxes without height cannot pass the band test, so the divisor is
    // not 0.
    const CQuality q = Rising(rational(1, 5), rational(3, 5), rational(overlap, height));
    return q < joinQuality ? CQuality(CQuality::Minimum) : q;
}

// The box of a long or slanting line can be much taller than its words, so the other object must
// also share the band of the nearest end word. Without a known end word the join is refused.
CQuality CLineBuilder::TimesEndWordOverlap(CQuality q, const CImageObject* line, const CRectangularArea& other) const {
    const CImageObject* end = FacingEndWord(line, other);
    return end != nullptr ? Times(q, AcrossOverlapQuality(InLineTerms(*end), InLineTerms(other)))
                          : CQuality(CQuality::Minimum);
}

bool CLineBuilder::WordJoinsLine(const CLineImageObject* line, const CWordImageObject* word) const {
    const CQuality q = SameLineQuality(InLineTerms(*line), InLineTerms(*word));
    if (q < joinQuality) {
        return false;
    }
    // A one-word line is its own end word, so the box test has already covered it.
    return line->Words.Size() == 1 || TimesEndWordOverlap(q, line, *word) >= joinQuality;
}

// The end word test runs from both sides, and its factors multiply into one quality, so two
// middling overlaps can fail together.
bool CLineBuilder::LinesJoin(const CLineImageObject* first, const CLineImageObject* second) const {
    CQuality q = SameLineQuality(InLineTerms(*first), InLineTerms(*second));
    if (q < joinQuality) {
        return false;
    }
    if (first->Words.Size() > 1) {
        q = TimesEndWordOverlap(q, first, *second);
        if (q < joinQuality) {
            return false;
        }
    }
    return second->Words.Size() <= 1 || TimesEndWordOverlap(q, second, *first) >= joinQuality;
}

// For a line from 100 to 140 and a mark 10 high, the mark's bottom must lie above 120 and below 95
// on the page, so it may float at most a little over the line. The variant moves 95 to 93.
bool CLineBuilder::IsMarkAbove(const CRectangularArea& line, const CRectangularArea& mark) const {
    const int tolerance = diacriticVariant ? 3 * mark.Height() / 4 : mark.Height() / 2;
    return mark.bottom < MiddleAcross(line) && mark.bottom > line.top - tolerance;
}

// With the same line and mark, the mark's top must lie between 120 and 145, or 146 in the variant.
bool CLineBuilder::IsMarkBelow(const CRectangularArea& line, const CRectangularArea& mark) const {
    const int tolerance = diacriticVariant ? 2 * mark.Height() / 3 : mark.Height() / 2;
    return mark.top > MiddleAcross(line) && mark.top < line.bottom + tolerance;
}

bool CLineBuilder::IsDiacriticOf(const CRectangularArea& line, const CRectangularArea& mark) const {
    const int size = mark.Height();
    // Along the line a mark may start up to twice its height before the line and end up to twice
    // its height after it.
    if (!(line.left - 2 * size <= mark.left && mark.right - 2 * size <= line.right)) {
        return false;
    }
    // At a line height of 40 a mark may be 19 high, or 26 in the variant.
    const bool small = diacriticVariant ? 3 * size < 2 * line.Height() : 2 * size < line.Height();
    return small && (IsMarkAbove(line, mark) || IsMarkBelow(line, mark));
}

// Picks words that fill enough of the line's band to stand for its height. In a line from 100 to
// 140, a word from 112 to 132 qualifies if its quality does: it is 12 below the top, under 30, and
// 8 above the bottom, under 20.
bool CLineBuilder::IsRepresentativeWord(const CRectangularArea& line, const CWordImageObject* word) const {
    const CRectangularArea rect = InLineTerms(*word);
    const int size = rect.Height();
    return word->GetLetterQuality() > representativeTextQuality && 2 * (rect.top - line.top) < 3 * size &&
           line.bottom - rect.bottom < size;
}

bool CLineBuilder::IsLineDiacritic(const CLineImageObject* line, const CImageObject* mark) const {
    const CRectangularArea lineRect = InLineTerms(*line);
    const CRectangularArea markRect = InLineTerms(*mark);
    if (!IsDiacriticOf(lineRect, markRect)) {
        return false;
    }
    // Marks taken in earlier stretch the line's box, so the mark must also fit, in size, zone and
    // distance, at least one word that represents the line.
    for (const CImageObject* object : line->Words) {
        const CWordImageObject* word = AsWordObject(object);
        if (word != nullptr && IsRepresentativeWord(lineRect, word) && IsDiacriticOf(InLineTerms(*word), markRect)) {
            return true;
        }
    }
    return false;
}

bool CLineBuilder::IsPunctuationOf(const CLineImageObject* line, const CWordImageObject* mark) const {
    const CRectangularArea lineRect = InLineTerms(*line);
    const CRectangularArea markRect = InLineTerms(*mark);
    const int height = lineRect.Height();
    if (markRect.Height() * 16 < height) {
        return false;
    }
    const CPunctuationPosition position =
            PositionPunctuationMark(lineRect.top, lineRect.bottom, *mark, horizontal, squareCharacters);
    // A dash may stand further from its line than other marks.
    const bool isDash = position.kind == PK_Dash && position.zone == PZ_Middle;
    // At height 40 a dash keeps full quality up to a gap of 40 and loses it all at 80; other marks
    // do so at 20 and 40.
    const CQualityRange<int> gapRange =
            isDash ? CQualityRange<int>(height, 2 * height) : CQualityRange<int>(height / 2, height);
    // Works for a mark on either side of the line; an overlap along it counts as gap 0.
    const int gap = std::max(std::max(markRect.left - lineRect.right, lineRect.left - markRect.right), 0);
    return Times(position.quality, CQuality::DecreasingInRange(gap, gapRange)) > punctuationQuality;
}

bool CLineBuilder::AnchorSeparates(const CImageObject* line, const CImageObject* other) const {
    if (anchorsMap == nullptr) {
        return false;
    }
    const CRectangularArea a = InLineTerms(*line);
    const CRectangularArea b = InLineTerms(*other);
    const int gapStart = std::min(a.right, b.right);
    const int gapEnd = std::max(a.left, b.left);
    // Lines that touch or overlap along their direction leave no room for an anchor between them.
    if (gapStart >= gapEnd) {
        return false;
    }
    const CRectangularArea gapInLineTerms(gapStart, std::min(a.top, b.top), gapEnd, std::max(a.bottom, b.bottom));
    // The map was built in page coordinates, so the region is turned back before the search.
    const CRectangularArea gapRegion = InLineTerms(gapInLineTerms);
    OxObj::CArray<CImageObject*> found;
    anchorsMap->FindObjects(gapRegion.ToRect(), found);
    // With a band 30 high and factor 4 an anchor must be more than 120 across. Its whole extent
    // counts, not just the part inside the gap.
    const int threshold = static_cast<int>(RationalTimesInt(anchorFactor, gapInLineTerms.Height()));
    // The middle of the shared rows: bands 0 to 30 and 10 to 40 share 10 to 30, so it is 20.
    const int middle = (std::max(a.top, b.top) + std::min(a.bottom, b.bottom)) / 2;
    for (const CImageObject* anchor : found) {
        const CRectangularArea across = InLineTerms(*anchor);
        if (across.Height() <= threshold || !anchor->Intersects(gapRegion)) {
            continue;
        }
        if (!anchorsThroughLines || (across.top <= middle && middle < across.bottom)) {
            return true;
        }
    }
    return false;
}

void CLineBuilder::MergeContainedLines() {
    SortList();
    for (CImageObject* line = List().First(); line != nullptr; line = CImageObjectList::Next(line)) {
        // Taking in a line that sticks out enlarges the box, and a single call keeps the box it
        // measured at its start, so the call is repeated until it merges nothing. Each successful
        // round removes a line, so this ends.
        while (MergeContained(line)) {
        }
    }
}

// Looks only at later lines, so the list must be sorted across the line.
bool CLineBuilder::MergeContained(CImageObject* line) {
    if (!IsSeed(line)) {
        return false;
    }
    const CRectangularArea rect = InLineTerms(*line);
    const int start = rect.top;
    const int end = rect.bottom;
    const int size = end - start;
    // For a size of 40 the tolerance is 30, which gives a low of 10 and a high of 70. The low
    // value also serves as the margin by which a similar line may stick out.
    const int tolerance = DivideRounded(3 * size, 4);
    const int low = size - tolerance;
    const int high = size + tolerance;
    bool merged = false;
    CImageObject* other = CImageObjectList::Next(line);
    while (other != nullptr) {
        // Fetched now because absorbing the other line removes it from the list.
        CImageObject* following = CImageObjectList::Next(other);
        const CRectangularArea candidate = InLineTerms(*other);
        // Tops only increase from here, so no later line can fit either.
        if (candidate.top > end + low) {
            break;
        }
        const bool comparable = other->Kind() == IOK_Line && candidate.bottom >= start - low &&
                                (other->Flags() & lineDirectionFlags) == (line->Flags() & lineDirectionFlags);
        if (comparable) {
            const int otherSize = candidate.Height();
            // A line fully inside is taken at any size; one that sticks out a little must be of
            // similar size, from 11 to 69 for a size of 40.
            const bool inside = line->ContainsWithTolerance(*other, 0, 0) ||
                                (low < otherSize && otherSize < high && line->ContainsWithTolerance(*other, low, low));
            if (inside) {
                Absorb(line, other);
                merged = true;
            }
        }
        other = following;
    }
    return merged;
}

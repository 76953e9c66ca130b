// The word filters of the dotted separator extractor: the words of the page are built
// from the components that are no dots, and every separator is weighed against them.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Stages/Separators/DottedSeparatorExtractor.h"
#include "Stages/Separators/WordBuilder.h"
#include "UnSup/Quality.h"

namespace {

// Sure words have a text quality from this level on.
constexpr int sureTextLevel = 512;
// Class bit 15: the classifier marks the object as something other than a letter.
constexpr std::uint32_t markedClassBit = 0x8000;

// The cast is unchecked, so the lists handed to the extractor's methods must hold dotted
// separators and nothing else.
const CDottedSeparatorImageObject& AsDotted(const CImageObject* object) {
    return *static_cast<const CDottedSeparatorImageObject*>(object);
}

CQualifiedImageObject& AsQualified(CImageObject* object) { return *static_cast<CQualifiedImageObject*>(object); }

// The filters never set a verdict of their own: they multiply their factors into the stored
// quality, so the penalties of several passes add up until a deletion pass reads the result.
void MultiplyQuality(CImageObject* object, CQuality factor) {
    CQualifiedImageObject& separator = AsQualified(object);
    separator.SetQuality(CQuality::Product(separator.Quality(), factor));
}

// The text and marked qualities of a word; without a classifier the builder's letter
// mark stands for the text quality.
struct CWordQualities {
    CQuality text;
    CQuality marked;
};

// rated must tell whether the classifier has run over the word's list, since it decides which
// source the qualities are read from.
CWordQualities QualitiesOf(const CImageObject* word, bool rated) {
    const CSimpleImageObject* simple = static_cast<const CSimpleImageObject*>(word);
    if (!rated) {
        const bool letters = (simple->Statistics().flags & WordBuilderLetterMark) != 0;
        // An unrated word gets the lowest marked quality, so it can't be dropped as marked and its
        // fate rests on the letter mark alone.
        return {letters ? CQuality(CQuality::Maximum) : CQuality(CQuality::Minimum), CQuality(CQuality::Minimum)};
    }
    return {simple->GetLetterQuality(), simple->GetBit15Quality()};
}

// The mean thickness of a separator's dots in its frame, rounded up.
int MeanDotThickness(const CDottedSeparatorImageObject& separator, bool horizontal) {
    int sum = 0, count = 0;
    for (const CConnectedComponentList::CNode* node = separator.Dots().First(); node != nullptr; node = node->next) {
        sum += TransposeIfVertical(horizontal, node->payload->Rect()).Height();
        count++;
    }
    // Heights of 2, 3 and 3 sum to 8 and give (8 + 2) / 3 = 3. A separator without dots yields 0
    // instead of a division by zero.
    return count > 0 ? (sum + count - 1) / count : 0;
}

int DotCount(const CDottedSeparatorImageObject& separator) {
    int count = 0;
    for (const CConnectedComponentList::CNode* node = separator.Dots().First(); node != nullptr; node = node->next) {
        count++;
    }
    return count;
}

// The ranges exclude their ends: 10..20 and 15..30 share 5, while ranges that merely touch or lie
// apart share 0.
int OverlapLength(int start1, int end1, int start2, int end2) {
    return std::max(0, std::min(end1, end2) - std::max(start1, start2));
}

// The first separator speaks for the whole list, so a list must not mix directions. An empty list
// gives false, which is why the filters return before asking.
bool IsHorizontalList(const CImageObjectList& list) { return list.First() != nullptr && !list.First()->IsVertical(); }

// The letters of a word in the frame of a separator, with the word's letter record:
// the mean start and end of the letters across the word and their mean length along it.
struct CFramedWord {
    CRectangularArea rect;
    // The band's range along the separator.
    int bandStart;
    int bandEnd;
    int meanLetterLength;
};

// Describes a word in the separator's frame, where the separator runs from left to right. The band
// is averaged over the letters, so that one wide or shifted letter moves it less than it moves the
// word's rectangle.
CFramedWord FrameWord(const CImageObject* word, bool separatorHorizontal) {
    const CSimpleImageObject* simple = static_cast<const CSimpleImageObject*>(word);
    // The word runs across the separator: across the word is along the separator.
    int startSum = 0, endSum = 0, lengthSum = 0;
    int count = 0;
    for (const CConnectedComponentList::CNode* node = simple->Components().First(); node != nullptr;
         node = node->next) {
        const CRectangularArea letter = TransposeIfVertical(separatorHorizontal, node->payload->Rect());
        startSum += letter.left;
        endSum += letter.right;
        lengthSum += letter.Height();
        count++;
    }
    CFramedWord framed;
    framed.rect = TransposeIfVertical(separatorHorizontal, word->Rect());
    // Without letters there is nothing to average, and the division below would be by zero: the
    // word's rectangle serves as band and letter length.
    if (count == 0) {
        framed.bandStart = framed.rect.left;
        framed.bandEnd = framed.rect.right;
        framed.meanLetterLength = framed.rect.Height();
        return framed;
    }
    framed.bandStart = DivideRoundedAwayFromZero(startSum, count);
    framed.bandEnd = DivideRoundedAwayFromZero(endSum, count);
    framed.meanLetterLength = DivideRoundedAwayFromZero(lengthSum, count);
    return framed;
}

// The dots of a separator in its frame, sorted along.
std::vector<CRectangularArea> FramedDots(const CDottedSeparatorImageObject& separator, bool horizontal) {
    std::vector<CRectangularArea> dots;
    for (const CConnectedComponentList::CNode* node = separator.Dots().First(); node != nullptr; node = node->next) {
        dots.push_back(TransposeIfVertical(horizontal, node->payload->Rect()));
    }
    // CAlignment::Add stops at the first dot past a band, which is right only for dots in order of
    // their left side.
    std::stable_sort(dots.begin(), dots.end(),
                     [](const CRectangularArea& a, const CRectangularArea& b) { return a.left < b.left; });
    return dots;
}

// How the dots of a separator line up with the letter bands of the words they meet.
struct CAlignment {
    int top = 0, bottom = 0, middle = 0;
    std::int64_t topSum = 0, bottomSum = 0, middleSum = 0;

    // Gathers the evidence of one word. A dot can count in more than one class and again for
    // another word, so the counts are hits, not distinct dots, and may exceed the number of dots.
    void Add(const std::vector<CRectangularArea>& dots, const CFramedWord& word, int thickness) {
        const int b0 = word.bandStart, b1 = word.bandEnd;
        const int e = b1 - b0;
        const int halfBand = DivideRounded(e, 2);
        const int thirdBand = DivideRounded(e, 3);
        for (const CRectangularArea& dot : dots) {
            const int s = dot.left, f = dot.right;
            // The dots are sorted by their left side, so the rest also start past the band.
            if (s >= b1) {
                break;
            }
            if (f <= b0) {
                continue;
            }
            // The gap between word and dot across the separator, 0 where they overlap in that
            // direction. It weighs each deviation below, so a dot level with the word adds nothing
            // to the sums whatever its offset.
            const int distance = std::max({word.rect.top - dot.bottom, dot.top - word.rect.bottom, 0});
            if (distance >= 5 * thickness) {
                continue;
            }
            // For a band 100..120 and a dot 97..103 the tolerance is min(10, 6) = 6. The starts
            // differ by 3, so the dot counts for top; the ends differ by 17, so it doesn't count
            // for bottom.
            const int tolerance = std::min(halfBand, f - s);
            if (std::abs(s - b0) < tolerance) {
                top++;
                topSum += std::int64_t(std::abs(s - b0)) * distance;
            }
            if (std::abs(f - b1) < tolerance) {
                bottom++;
                bottomSum += std::int64_t(std::abs(f - b1)) * distance;
            }
            // Twice the distances from the dot's two ends to the band's centre; doubling keeps a
            // centre between two pixels exact. For a band 100..120 and a dot 106..114 both are 8,
            // below 2 x 7, so the dot is a middle one. A dot that doesn't contain the centre makes
            // one of them negative and fails.
            const int fromStart = b0 + b1 - 2 * s, toEnd = 2 * f - b0 - b1;
            if (fromStart >= 0 && fromStart < 2 * thirdBand && toEnd >= 0 && toEnd < 2 * thirdBand) {
                middle++;
                // 2 x (f - s) is fromStart + toEnd, so the middle class is weighed by the dot's
                // whole doubled length and not by its offset from the centre.
                middleSum += std::int64_t(2) * (f - s) * distance;
            }
        }
    }

    // The misalignment of a class of dots relative to the separator's thickness.
    static int Value(std::int64_t sum, int count, int dots, int thickness) {
        // The mean weighted deviation of a hit, times the number of dots, in units of thickness: a
        // sum of 60 over 6 hits with 8 dots of thickness 4 gives 480 / 24 = 20. The count must not
        // be 0; Factor ensures it by asking first whether the class holds most of the dots. The
        // product is taken in 64 bits.
        return static_cast<int>(sum * dots / (std::int64_t(thickness) * count));
    }

    // Turns the gathered hits into one factor that rises with the misalignment: dots that follow
    // the letter bands closely look like parts of text and lower the separator's quality. Classes
    // with too few hits have no say.
    CQuality Factor(int dots, int thickness) const {
        const CQualityRange<int> close(50, 150);
        const CQualityRange<int> far(100, 300);
        // More than three quarters of the dots.
        const auto most = [dots](int count) { return 4 * count > 3 * dots; };
        // Value divides by the thickness, so a flat separator is left unjudged.
        if (thickness <= 0) {
            return CQuality::Maximum;
        }
        // Dots that match both ends of the bands are judged by this value alone, and the middle
        // class is not consulted.
        if (most(top) && most(bottom)) {
            return close.RisingQuality(Value(topSum + bottomSum, top + bottom, dots, thickness));
        }
        CQuality factor = CQuality::Maximum;
        if (most(top)) {
            factor = CQuality::Product(factor, far.RisingQuality(Value(topSum, top, dots, thickness)));
        } else if (most(bottom)) {
            factor = CQuality::Product(factor, far.RisingQuality(Value(bottomSum, bottom, dots, thickness)));
        }
        if (most(middle)) {
            factor = CQuality::Product(factor, far.RisingQuality(Value(middleSum, middle, dots, thickness)));
        } else if (most(top + bottom)) {
            // Catches dots split between the two ends: of 8 dots, 4 at the top and 3 at the bottom
            // are too few apart, but together 4 x 7 = 28 exceeds 3 x 8 = 24. It can also apply on
            // top of a factor for one end taken above.
            factor = CQuality::Product(factor,
                                       close.RisingQuality(Value(topSum + bottomSum, top + bottom, dots, thickness)));
        }
        return factor;
    }
};

} // namespace

// Fills the two word lists the filters compare the separators with. Both directions are built from
// the same components, so a component may serve in a horizontal and in a vertical word; what stays
// in the lists is unmarked and of sure text quality.
void CDottedSeparatorExtractor::BuildWords(const CConnectedComponentList& components,
                                           const CImageObjectList& horizontal, const CImageObjectList& vertical,
                                           CImageObjectList& horizontalWords, CImageObjectList& verticalWords) const {
    // Dots are recognised by address, so the separators must refer to the very component objects
    // that the components list holds.
    std::unordered_set<const CConnectedComponent*> dots;
    for (const CImageObjectList* list : {&horizontal, &vertical}) {
        for (const CImageObject* s = list->First(); s != nullptr; s = CImageObjectList::Next(s)) {
            for (const CConnectedComponentList::CNode* node = AsDotted(s).Dots().First(); node != nullptr;
                 node = node->next) {
                dots.insert(node->payload);
            }
        }
    }
    CConnectedComponentList chain;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        if (dots.count(node->payload) == 0) {
            chain.AddLast(node->payload);
        }
    }
    const TSimpleObjectClassifierKind kind = cjkMode ? SOCK_CJKForLA8 : SOCK_GeneralForLA8;
    // Without a creator for this kind no classification takes place, and the steps below fall back
    // on the builder's letter mark.
    const bool rated = CSimpleImageObjectClassifier::Creator(kind) != nullptr;
    for (CImageObjectList* words : {&horizontalWords, &verticalWords}) {
        const bool wordsHorizontal = words == &horizontalWords;
        CWordBuilder builder(resolution, *words, chain, false, wordsHorizontal);
        const OxObj::rational gap = builder.SecondFactor();
        // The builder's own second factor is enlarged, not replaced: 3/2 becomes 6/2 normally and
        // 15/2 in legacy mode.
        builder.SetSecondFactor(OxObj::rational(gap.numerator * (legacyMode ? 5 : 2), gap.denominator));
        // These settings steer the builder, so they have to be in place before Build runs.
        if (cjkMode) {
            builder.lettersFirst = true;
            builder.cjkLetterPass = true;
            builder.cjkRating = true;
            builder.SetFirstFactor(OxObj::rational(2));
        }
        builder.Build();
        if (rated) {
            CSimpleImageObjectClassifier classifier(resolution, wordsHorizontal ? 1 : 0, cjkMode, false);
            // The classifier wants a second list; nothing here uses its contents, so they are
            // deleted at once.
            CImageObjectList scratch;
            classifier.Classify(*words, scratch);
            scratch.DeleteAll();
        }
        // Marked words taller than half the sure words' size are letters after all.
        int sureSize = 0;
        int sureCount = 0;
        for (const CImageObject* word = words->First(); word != nullptr; word = CImageObjectList::Next(word)) {
            const CWordQualities q = QualitiesOf(word, rated);
            // The sure words set the scale for the page in this direction: their mean height
            // across the line is what marked words are measured against.
            if (q.marked == CQuality::Minimum && q.text >= sureTextLevel) {
                sureSize += TransposeIfVertical(wordsHorizontal, word->Rect()).Height();
                sureCount++;
            }
        }
        if (sureCount > 0) {
            // Half the mean height: sure words of 20, 22 and 24 give 66 / 6 = 11, so a marked word
            // must be at least 12 high to lose its mark. Without sure words there is no scale and
            // the marks stay.
            const int m = DivideRoundedAwayFromZero(sureSize, 2 * sureCount);
            for (CImageObject* word = words->First(); word != nullptr; word = CImageObjectList::Next(word)) {
                const CWordQualities q = QualitiesOf(word, rated);
                if (q.marked > 0 && q.text > 0 && TransposeIfVertical(wordsHorizontal, word->Rect()).Height() > m) {
                    // This has to come before the deletion below, which reads the qualities
                    // afresh. Losing the mark is not enough to stay: the text quality must still
                    // reach the sure level.
                    static_cast<CSimpleImageObject*>(word)->ClassBitsForUpdate().Remove(markedClassBit);
                }
            }
        }
        CImageObject* word = words->First();
        while (word != nullptr) {
            // The successor is fetched first, because the word may be gone by the end of the step.
            CImageObject* next = CImageObjectList::Next(word);
            const CWordQualities q = QualitiesOf(word, rated);
            if (q.marked > 0 || q.text < sureTextLevel) {
                delete word;
            }
            word = next;
        }
    }
}

// Runs three tests from the spacing of the dots to their alignment with letters, deleting weak
// separators after each, so that the later and costlier tests see fewer of them. Word size and
// crossings are judged against words of the other direction, letters against words of the same
// direction. The crossing test reorders the lists.
void CDottedSeparatorExtractor::FilterByWords(CImageObjectList& horizontal, CImageObjectList& vertical,
                                              const CImageObjectList& horizontalWords,
                                              const CImageObjectList& verticalWords) const {
    FilterByWordSize(horizontal, verticalWords);
    FilterByWordSize(vertical, horizontalWords);
    DeleteWeakDottedSeparators(horizontal);
    DeleteWeakDottedSeparators(vertical);
    FilterByLetters(horizontal, horizontalWords);
    FilterByLetters(vertical, verticalWords);
    DeleteWeakDottedSeparators(horizontal);
    DeleteWeakDottedSeparators(vertical);
    FilterByCrossingWords(horizontal, verticalWords);
    FilterByCrossingWords(vertical, horizontalWords);
    DeleteWeakDottedSeparators(horizontal);
    DeleteWeakDottedSeparators(vertical);
}

// Lowers the quality of sparse rows whose gaps are wide compared with the words of the other
// direction. With no such words there is no measure and the qualities stay as they are.
void CDottedSeparatorExtractor::FilterByWordSize(CImageObjectList& list, const CImageObjectList& otherWords) const {
    if (list.First() == nullptr) {
        return;
    }
    const bool horizontal = IsHorizontalList(list);
    int sum = 0, count = 0;
    for (const CImageObject* word = otherWords.First(); word != nullptr; word = CImageObjectList::Next(word)) {
        // In the separator's frame the width of a word that runs across it is the thickness of its
        // line of text.
        sum += TransposeIfVertical(horizontal, word->Rect()).Width();
        count++;
    }
    if (count == 0) {
        return;
    }
    const int b = (sum + count - 1) / count;
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const int pitch = GetAverageDotPitch(AsDotted(object));
        const int length = GetAverageDotLength(AsDotted(object));
        // Dense rows are exempt: with dots 5 long, a pitch of 19 is passed over and a pitch of 20
        // is judged.
        if (pitch < 4 * length) {
            continue;
        }
        const int space = pitch - length;
        // Full quality up to two line widths of space, the lowest from eight on and a straight
        // fall between: with b = 10, a space of 50 gives (80 - 50) / 60, one half.
        const CQuality factor = space <= 2 * b   ? CQuality(CQuality::Maximum)
                                : space >= 8 * b ? CQuality(CQuality::Minimum)
                                                 : CQuality::FromRatio(8 * b - space, 6 * b);
        MultiplyQuality(object, factor);
    }
}

// Lowers the quality of separators that run through or close along the letters of words of their
// own direction, as a row of dots picked out of a text line would.
void CDottedSeparatorExtractor::FilterByLetters(CImageObjectList& list, const CImageObjectList& sameWords) const {
    if (list.First() == nullptr) {
        return;
    }
    const bool horizontal = IsHorizontalList(list);
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CDottedSeparatorImageObject& separator = AsDotted(object);
        const int n = DotCount(separator);
        // n divides below, in the band's growth and in the shares of letters.
        if (n == 0) {
            continue;
        }
        const CRectangularArea s = TransposeIfVertical(horizontal, separator.Rect());
        const int t = MeanDotThickness(separator, horizontal);
        // The band grows less around long rows: by t x 12 / n, between t / 2 and t.
        const OxObj::rational c = std::clamp(OxObj::rational(12, n), OxObj::rational(1, 2), OxObj::rational(1));
        // With t = 6 and 16 dots, c is 3/4 and the band grows by 4.5, rounded up to 5, on both
        // sides. Up to 12 dots it grows by the full t, from 24 on by half of it.
        const int g = static_cast<int>(DivideCeiling(std::int64_t(t) * c.numerator, std::int64_t(c.denominator)));
        CRectangularArea band = s;
        band.top = static_cast<std::int16_t>(band.top - g);
        band.bottom = static_cast<std::int16_t>(band.bottom + g);
        int on = 0, near = 0, covered = 0;
        for (const CImageObject* word = sameWords.First(); word != nullptr; word = CImageObjectList::Next(word)) {
            const CRectangularArea w = TransposeIfVertical(horizontal, word->Rect());
            // Stopping here relies on the words coming in order of their top in this frame; in
            // another order words that meet the band would be missed.
            if (w.top >= band.bottom) {
                break;
            }
            if (!w.Intersects(band)) {
                continue;
            }
            const CSimpleImageObject* simple = static_cast<const CSimpleImageObject*>(word);
            for (const CConnectedComponentList::CNode* node = simple->Components().First(); node != nullptr;
                 node = node->next) {
                // A word's rectangle may meet the band where none of its letters do, so the
                // letters are tested one by one. One that meets the separator's own rectangle
                // counts as on, one that meets just the margin as near.
                const CRectangularArea letter = TransposeIfVertical(horizontal, node->payload->Rect());
                if (!letter.Intersects(band)) {
                    continue;
                }
                (letter.Intersects(s) ? on : near)++;
                // Letters on and near the separator both add their overlap, and letters above each
                // other add it twice, so the sum can exceed the separator's length.
                covered += OverlapLength(letter.left, letter.right, s.left, s.right);
            }
        }
        const int length = std::max(1, static_cast<int>(s.Width()));
        const CQualityRange<OxObj::rational> nearRange(OxObj::rational(1, 2), OxObj::rational(4));
        const CQualityRange<OxObj::rational> onRange(OxObj::rational(1, 5), OxObj::rational(1));
        const CQualityRange<OxObj::rational> coverRange(OxObj::rational(1, 4), OxObj::rational(n, 4));
        // The three shares work independently, and each can lower the quality by itself. With 20
        // dots, 12 letters on the separator give 12/20 = 3/5, midway through onRange, while 10
        // near ones give 1/2, just the start of nearRange.
        const CQuality factor = CQuality::Product(CQuality::Product(nearRange.FallingQuality(OxObj::rational(near, n)),
                                                                    onRange.FallingQuality(OxObj::rational(on, n))),
                                                  coverRange.FallingQuality(OxObj::rational(covered, length)));
        MultiplyQuality(object, factor);
    }
}

// Lowers the quality of separators that words of the other direction cut through, or whose dots
// line up with the letters of such words.
void CDottedSeparatorExtractor::FilterByCrossingWords(CImageObjectList& list,
                                                      const CImageObjectList& otherWords) const {
    if (list.First() == nullptr) {
        return;
    }
    const bool horizontal = IsHorizontalList(list);
    // The words are framed once, since the averages over their letters serve all separators of the
    // list.
    std::vector<CFramedWord> words;
    for (const CImageObject* word = otherWords.First(); word != nullptr; word = CImageObjectList::Next(word)) {
        words.push_back(FrameWord(word, horizontal));
    }
    const auto frame = [horizontal](const CImageObject* o) { return TransposeIfVertical(horizontal, o->Rect()); };
    // Reorders the caller's list in place: the cursor below can move forward only if the
    // separators come by their left side.
    OxObj::SortList(list, [&](const CImageObject* a, const CImageObject* b) {
        const CRectangularArea ra = frame(a), rb = frame(b);
        return ra.left != rb.left ? ra.left < rb.left : ra.top < rb.top;
    });
    std::size_t cursor = 0;
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CDottedSeparatorImageObject& separator = AsDotted(object);
        const CRectangularArea s = frame(object);
        // A word that ends before this separator starts also ends before the later ones, so it is
        // skipped for good. This and the end of the loop below rely on the words coming in order
        // of their left side.
        while (cursor < words.size() && words[cursor].rect.right <= s.left) {
            cursor++;
        }
        const std::vector<CRectangularArea> dots = FramedDots(separator, horizontal);
        const int n = static_cast<int>(dots.size());
        if (n == 0) {
            continue;
        }
        // This is the height of the whole separator, so a slanting or uneven row counts as thicker
        // than its dots are.
        const int thickness = s.Height();
        int crossings = 0, crossedLength = 0;
        CAlignment alignment;
        for (std::size_t i = cursor; i < words.size() && words[i].rect.left < s.right; i++) {
            const CFramedWord& word = words[i];
            // A crossing word lies within the separator's length and sticks out by at least its
            // thickness on both sides: for a separator at 40..44 the word must start at 36 or
            // above and end at 48 or below.
            if (word.rect.left >= s.left && word.rect.right <= s.right && word.rect.top + thickness <= s.top &&
                word.rect.bottom - thickness >= s.bottom) {
                crossings++;
                crossedLength += word.rect.Width();
            }
            // Alignment also counts for words that stop short of the separator: up to three mean
            // letter lengths away, the row may be the continuation of their letters.
            CRectangularArea reach = word.rect;
            reach.top = static_cast<std::int16_t>(reach.top - 3 * word.meanLetterLength);
            reach.bottom = static_cast<std::int16_t>(reach.bottom + 3 * word.meanLetterLength);
            if (s.Intersects(reach)) {
                alignment.Add(dots, word, thickness);
            }
        }
        const int length = std::max(1, static_cast<int>(s.Width()));
        const CQualityRange<OxObj::rational> lengthRange(OxObj::rational(1, 4), OxObj::rational(n, 4));
        // Crossings weigh heavily: with 24 dots, 3 crossing words make 3/24 = 1/8 and already
        // reach the far end of the range.
        const CQualityRange<OxObj::rational> crossingRange(OxObj::rational(0), OxObj::rational(1, 8));
        const CQuality factor =
                CQuality::Product(CQuality::Product(lengthRange.FallingQuality(OxObj::rational(crossedLength, length)),
                                                    crossingRange.FallingQuality(OxObj::rational(crossings, n))),
                                  alignment.Factor(n, thickness));
        MultiplyQuality(object, factor);
    }
}

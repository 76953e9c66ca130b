/*
 * Finds the horizontal and vertical rules of a page with the line extractor, weighs each against
 * its surroundings, and can take separators out of an image again. Doubts are multiplied into a
 * separator's quality: those that fall below one limit are deleted, those below a higher one stay
 * as doubtful. Extraction runs first, then inverted zones, words, letter shapes and parallel
 * neighbours lower qualities, and last the doubtful ones must prove that both ends are held. That
 * last step needs both directions finished, because separators of one direction hold the ends of
 * the other. Removal from an image is a separate step that treats sure and doubtful separators
 * differently.
 */
#include "Stages/Separators/BlackSeparatorManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Stages/Separators/BlackSeparatorExtractor.h"
#include "Stages/Separators/SeparatorGeometry.h"
#include "Stages/Separators/WordBuilder.h"
#include "UnSup/Quality.h"

namespace {

using RLELine::CRun;

// Separators below this are deleted; it is also the least letter quality with which a classified
// word passes for text.
const CQuality keptQuality = 512;
// From here on a separator is sure; from keptQuality up to this it is doubtful. Doubtful ones need
// both ends held to survive FilterByEnds, and only whole runs are removed for them in
// ApplySeparatorRegions.
const CQuality sureQuality = 768;
// The four end bits as FilterByEnds sets them: 0x1 left, 0x2 top, 0x4 right, 0x8 bottom.
const std::uint16_t endFlagsMask = 0x1 | 0x2 | 0x4 | 0x8;
// Set in the component statistics, not in the separator's end flags, so it does not collide with
// endFlagsMask.
const std::uint16_t handedOutPartFlag = 0x10;
// A letter whose strokes may be taken for rules is at most this many half
// inches either way: the largest letters of display type.
const int largestLetterInchesTimesTwo = 3;
// A stroke's letter reaches across it at least this many times its thickness,
// and at least a third of its length.
const int strokeAcrossPerThickness = 3;
const int strokeLengthPerAcross = 3;
// A bar of display type, light or heavy, is at least this fraction (1/n) of
// its letters' height; the rows of a photograph's screen or the edges of a
// chart are far thinner against the shape they lie in.
const int typeHeightPerBar = 12;
// A letter stands on the base line of the words beside it within this
// fraction of its height.
const int baseTolerancePerHeight = 10;

// The cast is unchecked, so it may be used only on lists that hold nothing but black separators,
// such as those the extractor fills.
CBlackSeparatorImageObject* AsSeparator(CImageObject* object) {
    return static_cast<CBlackSeparatorImageObject*>(object);
}

// The successor is fetched before the delete, because the link cannot be read from a deleted
// object.
void DropWeak(CImageObjectList& list) {
    CImageObject* object = list.First();
    while (object != nullptr) {
        CImageObject* next = CImageObjectList::Next(object);
        if (AsSeparator(object)->Quality() < keptQuality) {
            delete object;
        }
        object = next;
    }
}

// Factors accumulate as a product, so several mild doubts can together push a separator below a
// limit that none of them would reach alone.
void MultiplyQuality(CBlackSeparatorImageObject* separator, CQuality factor) {
    separator->SetQuality(CQuality::Product(separator->Quality(), factor));
}

// The width-weighted mean height (byHeight false: the height-weighted mean width) of
// the words that meet the window and whose height lies strictly in (3f/4, 3f/2).
// Whether the separator's rectangle lies within the shape's, a pixel of the
// scan's blur either way allowed (both in one orientation).
bool LiesWithin(const CRectangularArea& separator, const CRectangularArea& shape) {
    return shape.left <= separator.left + 1 && shape.right >= separator.right - 1 && shape.top <= separator.top + 1 &&
           shape.bottom >= separator.bottom - 1;
}

// The shapes that hold a sure separator of either list: only a stroke of one
// of them can be lowered as a letter's.
std::vector<CRectangularArea> ShapesHoldingSureSeparators(const std::vector<CRectangularArea>& shapes,
                                                          const CImageObjectList& horizontal,
                                                          const CImageObjectList& vertical) {
    // Qualities are read as they stand at the call, so this has to run before the word and stroke
    // filters lower them. An empty list simply contributes no separators, which lets a caller ask
    // about one direction only.
    std::vector<CRectangularArea> holding;
    for (const CRectangularArea& shape : shapes) {
        bool holds = false;
        for (const CImageObjectList* list : {&horizontal, &vertical}) {
            for (const CImageObject* object = list->First(); object != nullptr && !holds;
                 object = CImageObjectList::Next(object)) {
                holds = static_cast<const CBlackSeparatorImageObject*>(object)->Quality() >= sureQuality &&
                        LiesWithin(object->Rect(), shape);
            }
        }
        if (holds) {
            holding.push_back(shape);
        }
    }
    return holding;
}

// Sums the words' areas and divides by their widths for a mean height, or by their heights for a
// mean width. Heights 20 and 24 with widths 100 and 50 give 3200 / 150, rounded to 21. Without a
// matching word the result is 0.
int MeanWordSize(const CImageObjectList& words, const CRectangularArea& window, int f, bool meanHeight) {
    std::int64_t sum = 0;
    std::int64_t weights = 0;
    for (const CImageObject* word = words.First(); word != nullptr; word = CImageObjectList::Next(word)) {
        const int h = word->Height();
        // The limits on the height are strict and hold for both kinds of mean: for f = 20, heights
        // 16 to 29 count, while 15 and 30 do not.
        if (!word->Intersects(window) || 4 * h <= 3 * f || 2 * h >= 3 * f) {
            continue;
        }
        sum += static_cast<std::int64_t>(h) * word->Width();
        weights += meanHeight ? word->Width() : h;
    }
    return weights == 0 ? 0 : static_cast<int>((sum + weights / 2) / weights);
}

// Whether an end of a separator meets the element: the element's edge within the
// tolerance of the separator's edge and their ranges across the end overlapping.
bool LeftEndMeets(const CRectangularArea& s, const CRectangularArea& x, int e) {
    // The gap may go either way: with s.left = 100 and e = 3, an element whose right edge lies
    // from 97 to 103 meets the end. Across the end the separator's range is widened by e on both
    // sides.
    return x.right >= s.left - e && x.right <= s.left + e && x.top < s.bottom + e && x.bottom > s.top - e;
}
bool RightEndMeets(const CRectangularArea& s, const CRectangularArea& x, int e) {
    return x.left >= s.right - e && x.left <= s.right + e && x.top < s.bottom + e && x.bottom > s.top - e;
}
bool TopEndMeets(const CRectangularArea& s, const CRectangularArea& x, int e) {
    return x.bottom >= s.top - e && x.bottom <= s.top + e && x.left < s.right + e && x.right > s.left - e;
}
bool BottomEndMeets(const CRectangularArea& s, const CRectangularArea& x, int e) {
    return x.top >= s.bottom - e && x.top <= s.bottom + e && x.left < s.right + e && x.right > s.left - e;
}

template <class TMeets>
bool AnyMeets(const CRectangularArea& s, const std::vector<CImageObject*>& elements, int e, TMeets meets) {
    // Null entries are skipped because the pruning in FilterByEnds leaves them where it deleted a
    // separator.
    for (const CImageObject* element : elements) {
        if (element != nullptr && meets(s, element->Rect(), e)) {
            return true;
        }
    }
    return false;
}

// One row without the separators: runs wholly inside one doubtful run are dropped,
// then the sure runs are cut out.
void RebuildRow(const CRun* row, const CRun* doubtful, const CRun* sure, std::vector<CRun>& out) {
    // All three rows must be sorted by start and end with a terminator. The cursors d and s only
    // move forward, so a row is handled in one pass.
    out.clear();
    const CRun* d = doubtful;
    const CRun* s = sure;
    for (const CRun* run = row; !run->IsTerminator(); run++) {
        while (!d->IsTerminator() && d->End() <= run->start) {
            d++;
        }
        // A run that sticks out of the doubtful run on either side is kept whole, since it may
        // belong to a letter touching the line. Against a doubtful run 10 to 20, the run 12 to 18
        // goes and the run 8 to 18 stays.
        if (!d->IsTerminator() && d->start <= run->start && run->End() <= d->End()) {
            continue;
        }
        int start = run->start;
        const int end = run->End();
        while (!s->IsTerminator() && s->End() <= start) {
            s++;
        }
        // A second pointer looks ahead while s stays put, because a sure run that reaches past
        // this run may also cut the next one.
        for (const CRun* cut = s; !cut->IsTerminator() && cut->start < end; cut++) {
            // For a run 10 to 50 with cuts 20 to 25 and 40 to 60, the pieces 10 to 20 and 25 to 40
            // are written; start then becomes 60 and no rest remains.
            if (cut->start > start) {
                out.push_back({static_cast<std::int16_t>(start), cut->start});
            }
            start = std::max(start, cut->End());
        }
        if (start < end) {
            out.push_back({static_cast<std::int16_t>(start), static_cast<std::int16_t>(end)});
        }
    }
    // Even a row left without runs gets its terminator, which marks the end of the row for
    // AppendRow.
    out.push_back(RLELine::Terminator);
}

// The image without the given separators of one direction (regions in the image's
// own coordinates).
OxObj::CPtr<CRLEImageBody> WithoutSeparators(const CRLEImageBody& image, Rgn::CRegion& sure, Rgn::CRegion& doubtful) {
    const Rgn::CRegion page(OxObj::CRect(0, 0, image.Width(), image.Height()));
    // The clipping happens in the caller's own regions, so they are changed after the call.
    sure.Combine(page, Rgn::IntersectRuns);
    doubtful.Combine(page, Rgn::IntersectRuns);
    OxObj::CPtr<CRLEImageBody> result(new CRLEImageBody(image.Width(), image.Height()));
    // Stands in for a region row without runs, so that RebuildRow needs no special case for it.
    const CRun emptyRow[] = {RLELine::Terminator};
    std::vector<CRun> sureRow, doubtfulRow, out;
    const auto rowOf = [&emptyRow](Rgn::CRegion& region, int y, std::vector<CRun>& copy) -> const CRun* {
        if (region.IsEmpty()) {
            return emptyRow;
        }
        region.SelectRow(y);
        if (region.SelectedRowSize() == 0) {
            return emptyRow;
        }
        // The pointer returned stays good only until the same vector is filled again, which is why
        // sure and doubtful rows have a vector each. RebuildRow stops at a terminator, so the
        // selected row's size has to include it.
        copy.assign(region.SelectedRow(), region.SelectedRow() + region.SelectedRowSize());
        return copy.data();
    };
    for (int y = 0; y < image.Height(); y++) {
        const CRun* sureRuns = rowOf(sure, y, sureRow);
        const CRun* doubtfulRuns = rowOf(doubtful, y, doubtfulRow);
        RebuildRow(image.RowStart(y), doubtfulRuns, sureRuns, out);
        result->AppendRow(out.data());
    }
    return result;
}

} // namespace

CBlackSeparatorManager::CBlackSeparatorManager(int resolution) : resolution(resolution) {}

void CBlackSeparatorManager::ExtractSeparators(const OxObj::CPtr<CRLEImageBody>& image, const Rgn::CRegion& region,
                                               const CImageObjectList& invertedZones, CImageObjectList& output) const {
    // Emptied before the checks, so a null or empty image yields an empty list and not the
    // caller's old content.
    output.DeleteAll();
    if (image.IsNull() || image->Width() <= 0 || image->Height() <= 0) {
        return;
    }
    const CRectangularArea page(0, 0, image->Width(), image->Height());
    // The zones' shapes are added as black, so a line is also followed where it runs into or
    // through an inverted zone. Separators that lie largely in zones are lowered again further
    // down.
    Rgn::CRegion black = region;
    for (const CImageObject* zone = invertedZones.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        Rgn::CRegion shape;
        zone->GetRegion(shape);
        black.Combine(shape, Rgn::UniteRuns);
    }
    black.Combine(Rgn::CRegion(page.ToRect()), Rgn::IntersectRuns);

    const CBlackSeparatorExtractor extractor(resolution, false);
    CImageObjectList horizontal;
    CImageObjectList vertical;
    // Both directions read the image and its transpose: it is transposed once.
    OxObj::CPtr<CRLEImageBody> transposed = image;
    TransposeBody(transposed);
    extractor.Extract(image, transposed, black, true, horizontal);
    extractor.Extract(image, transposed, black, false, vertical);

    // The page's words rate the separators found; a page without separators
    // (most pages of a scan without rules) never needs them.
    CImageObjectList horizontalWords;
    CImageObjectList verticalWords;
    std::vector<CRectangularArea> letterShapes;
    std::vector<CRectangularArea> typeShapes;
    bool wordsBuilt = false;

    CImageObjectList* const lists[] = {&horizontal, &vertical};
    // The more of a separator's rectangle the zones cover, the lower its factor, with the range
    // ending at one half. A rectangle of 400 pixels with 100 of them in zones has the ratio 1/4,
    // the middle of the range.
    const CQualityRange<OxObj::rational> zoneRange(OxObj::rational(0), OxObj::rational(1, 2));
    for (CImageObjectList* list : lists) {
        DropWeak(*list);
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            std::int64_t inZones = 0;
            for (const CImageObject* zone = invertedZones.First(); zone != nullptr;
                 zone = CImageObjectList::Next(zone)) {
                inZones += zone->GetIntersectionArea(*object);
            }
            // At least 1, because the area becomes the denominator of the ratio.
            const std::int64_t area = std::max(1, object->Rect().Area());
            MultiplyQuality(AsSeparator(object), zoneRange.FallingQuality(OxObj::rational(inZones, area)));
        }
    }
    // With the filters skipped, only the extractor's rating, the zone factor and the final
    // dropping decide.
    if (!skipFilters) {
        for (CImageObjectList* list : lists) {
            // Drops what the zone factor has just lowered, so that a list left empty does not
            // cause the words to be built.
            DropWeak(*list);
            if (!list->IsEmpty() && !wordsBuilt) {
                std::vector<CRectangularArea> rejectedShapes;
                BuildWords(image, horizontalWords, verticalWords, rejectedShapes);
                // Of the page's many shapes (a photograph's pieces, specks) only those
                // round a sure separator are tested against the words.
                letterShapes = LetterShapes(ShapesHoldingSureSeparators(rejectedShapes, horizontal, vertical),
                                            horizontalWords);
                // The accepted words join the rejected shapes only now, after letterShapes was
                // taken from the rejected ones alone. Bars are looked for in both, since display
                // type may have passed as text or not.
                for (const CImageObject* word = horizontalWords.First(); word != nullptr;
                     word = CImageObjectList::Next(word)) {
                    rejectedShapes.push_back(word->Rect());
                }
                // The empty second list leaves out the vertical separators, as FilterBarsOfType
                // runs on horizontal ones only.
                typeShapes = ShapesHoldingSureSeparators(rejectedShapes, horizontal, CImageObjectList());
                wordsBuilt = true;
            }
            // The word factors come first; the two shape filters after them look only at
            // separators that are still sure.
            FilterByWords(*list, list == &horizontal, horizontalWords, verticalWords);
            FilterStrokesOfShapes(*list, list == &horizontal, letterShapes);
            if (list == &horizontal) {
                FilterBarsOfType(*list, typeShapes, *image);
            }
            // Weak separators must be gone before FilterParallel, or they would still count as
            // parallel neighbours and lower the others.
            DropWeak(*list);
            FilterParallel(*list, list == &horizontal);
        }
        // Runs after the loop because it needs the final qualities of both directions: a sure
        // separator of one holds the ends of doubtful ones of the other.
        FilterByEnds(horizontal, vertical, invertedZones, page);
    }
    DropWeak(horizontal);
    DropWeak(vertical);
    output.AddListLast(horizontal);
    output.AddListLast(vertical);
    for (CImageObject* object = output.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        for (auto* node = AsSeparator(object)->Components().First(); node != nullptr; node = node->next) {
            // The flag is set in a copy of the statistics, so the copy has to be written back.
            CComponentStatistics statistics = node->payload->Statistics();
            statistics.flags |= handedOutPartFlag;
            node->payload->SetStatistics(statistics);
        }
    }
}

void CBlackSeparatorManager::BuildWords(const OxObj::CPtr<CRLEImageBody>& image, CImageObjectList& horizontalWords,
                                        CImageObjectList& verticalWords,
                                        std::vector<CRectangularArea>& rejectedShapes) const {
    CConnectedComponentList chain;
    // The components are extracted once, and both word builders, horizontal and vertical, work
    // from the same chain.
    CRLSAExtractor(image, resolution, false).ExtractComponents(chain);
    CImageObjectList* const lists[] = {&horizontalWords, &verticalWords};
    for (CImageObjectList* words : lists) {
        const bool horizontal = words == &horizontalWords;
        CWordBuilder builder(resolution, *words, chain, false, horizontal);
        builder.SetRequestOptions(legacyOnly, cjk);
        builder.Build();
        // Words the classifier does not take for text are dropped; without a
        // registered classifier the words keep their letter marks as the rating.
        const TSimpleObjectClassifierKind kind = cjk ? SOCK_CJKForLA8 : SOCK_GeneralForLA8;
        const bool rated = CSimpleImageObjectClassifier::Creator(kind) != nullptr;
        if (rated) {
            CSimpleImageObjectClassifier classifier(resolution, horizontal ? 1 : 0, cjk, false);
            CImageObjectList rejected;
            classifier.Classify(*words, rejected);
        }
        CImageObject* word = words->First();
        while (word != nullptr) {
            CImageObject* next = CImageObjectList::Next(word);
            const auto* simple = static_cast<const CSimpleImageObject*>(word);
            const bool text = rated ? simple->GetLetterQuality() >= keptQuality
                                    : (simple->Statistics().flags & WordBuilderLetterMark) != 0;
            if (!text) {
                if (horizontal) {
                    // Only the horizontal pass records its rejected shapes, so a shape is not
                    // entered a second time by the vertical pass. The rectangle is saved before
                    // the word is deleted.
                    rejectedShapes.push_back(word->Rect());
                }
                delete word;
            }
            word = next;
        }
        SortByPosition(*words, true);
    }
}

void CBlackSeparatorManager::FilterByWords(CImageObjectList& separators, bool horizontal,
                                           const CImageObjectList& horizontalWords,
                                           const CImageObjectList& verticalWords) const {
    // Words about as tall as the separator is long suggest that it is a letter's stroke. The first
    // ratio belongs to words running along the separator, the second to words running across it,
    // whose range starts and ends earlier and so lowers more. For a vertical separator 40 long
    // beside horizontal words 50 high the ratio 1.25 is judged on 1/2 to 2; for a horizontal one
    // it is judged on 1 to 4.
    const CQualityRange<OxObj::rational> firstRange(OxObj::rational(1), OxObj::rational(4));
    const CQualityRange<OxObj::rational> secondRange(OxObj::rational(1, 2), OxObj::rational(2));
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // The separator's length serves as the yardstick: it sets the window's margin, the word
        // heights that count and the denominator. A long rule rarely has words of its own size
        // near it, and the mean of 0 then lies below both ranges.
        const int f = std::max(1, object->Rect().MaxSide());
        CRectangularArea window = object->Rect();
        window.Inflate(f, f);
        const int sizeAlongWords = MeanWordSize(horizontalWords, window, f, true);
        const int sizeAcrossWords = MeanWordSize(verticalWords, window, f, false);
        const int first = horizontal ? sizeAlongWords : sizeAcrossWords;
        const int second = horizontal ? sizeAcrossWords : sizeAlongWords;
        CBlackSeparatorImageObject* separator = AsSeparator(object);
        MultiplyQuality(separator, firstRange.FallingQuality(OxObj::rational(first, f)));
        MultiplyQuality(separator, secondRange.FallingQuality(OxObj::rational(second, f)));
    }
}

std::vector<CRectangularArea> CBlackSeparatorManager::LetterShapes(const std::vector<CRectangularArea>& rejected,
                                                                   const CImageObjectList& horizontalWords) const {
    // One and a half inches in pixels: 450 at 300 dots per inch.
    const int largestLetter = resolution * largestLetterInchesTimesTwo / 2;
    std::vector<CRectangularArea> letters;
    for (const CRectangularArea& shape : rejected) {
        const int h = shape.Height();
        if (h <= 0 || h > largestLetter || shape.Width() > largestLetter) {
            continue;
        }
        // A letter of the line: a word taken for text stands on its base line
        // close beside it, at least half as tall (the small letters beside an
        // ascender or a capital).
        const int baseTolerance = std::max(1, h / baseTolerancePerHeight);
        for (const CImageObject* word = horizontalWords.First(); word != nullptr; word = CImageObjectList::Next(word)) {
            const CRectangularArea w = word->Rect();
            // Negative when the two overlap sideways, which passes as well. A shape 40 high needs
            // a word 20 to 40 high, at most 40 away, with the bottoms at most 4 apart.
            const int gap = std::max(w.left - shape.right, shape.left - w.right);
            if (gap <= h && std::abs(w.bottom - shape.bottom) <= baseTolerance && 2 * w.Height() >= h &&
                w.Height() <= h) {
                letters.push_back(shape);
                // One such word is enough, and stopping here enters the shape only once.
                break;
            }
        }
    }
    return letters;
}

void CBlackSeparatorManager::FilterBarsOfType(CImageObjectList& separators, const std::vector<CRectangularArea>& shapes,
                                              const CRLEImageBody& image) const {
    // Made only for its BreakSpacingQuality, which wants rows that run along the line. The
    // untransposed image therefore fits horizontal separators only.
    const CBlackSeparatorExtractor extractor(resolution, false);
    const int largestLetter = resolution * largestLetterInchesTimesTwo / 2;
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        CBlackSeparatorImageObject* separator = AsSeparator(object);
        if (separator->Quality() < sureQuality) {
            continue;
        }
        const CRectangularArea& s = object->Rect();
        const int thickness = std::max(1, s.Height());
        // A bar 10 thick counts as lying in type when a shape around it is 30 to 120 high and no
        // taller than the largest letter.
        const bool inType = std::any_of(shapes.begin(), shapes.end(), [&](const CRectangularArea& shape) {
            const int h = shape.Height();
            return LiesWithin(s, shape) && h >= strokeAcrossPerThickness * thickness &&
                   h <= typeHeightPerBar * thickness && h <= largestLetter;
        });
        if (inType) {
            // Being inside type does not condemn the bar by itself: an unbroken line gets the
            // maximum factor, while one broken into pieces no longer than the base length gets 0.
            MultiplyQuality(separator, extractor.BreakSpacingQuality(image, s, separator->BodyPixelCount()));
        }
    }
}

void CBlackSeparatorManager::FilterStrokesOfShapes(CImageObjectList& separators, bool horizontal,
                                                   const std::vector<CRectangularArea>& letters) const {
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        CBlackSeparatorImageObject* separator = AsSeparator(object);
        if (separator->Quality() < sureQuality) {
            continue;
        }
        // Vertical separators and their letters are both transposed, so length is always the width
        // and the same tests serve both directions.
        const CRectangularArea s = TransposeIfVertical(horizontal, object->Rect());
        const int length = s.Width();
        const int thickness = std::max(1, s.Height());
        for (const CRectangularArea& letter : letters) {
            const CRectangularArea b = TransposeIfVertical(horizontal, letter);
            const bool inside = LiesWithin(s, b);
            // Across the stroke the letter reaches out well beyond its
            // thickness, and it is no narrower across than a third of the
            // stroke's length.
            const int across = b.Height();
            // A stroke 90 long and 6 thick needs a letter reaching at least 18 across for the
            // first test and at least 30 for the second, so 30 decides.
            if (inside && across >= strokeAcrossPerThickness * thickness && strokeLengthPerAcross * across >= length) {
                // One below sure, so the stroke is not deleted here but becomes doubtful; it then
                // survives FilterByEnds only if both its ends are held.
                separator->SetQuality(CQuality(sureQuality - 1));
                break;
            }
        }
    }
}

void CBlackSeparatorManager::FilterParallel(CImageObjectList& separators, bool horizontal) const {
    const int d = FractionOfPointsToPixels(parallelTolerance, resolution);
    // The measure is how many times over the neighbours cover the separator's length. Two
    // full-length neighbours give 2, where the range begins; three give 3, its middle. Pieces of
    // the same line that follow one another share no length and add nothing.
    const CQualityRange<OxObj::rational> range(OxObj::rational(2), OxObj::rational(4));
    std::vector<CImageObject*> all;
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        all.push_back(object);
    }
    // The overlaps are measured on the qualities before this filter: collect first.
    std::vector<CQuality> factors;
    for (const CImageObject* s : all) {
        const CRectangularArea rs = TransposeIfVertical(horizontal, s->Rect());
        std::int64_t overlaps = 0;
        for (const CImageObject* t : all) {
            if (t == s) {
                continue;
            }
            const CRectangularArea rt = TransposeIfVertical(horizontal, t->Rect());
            // Near means that the ranges across the line overlap once widened by d; the part of
            // the length they share is added in full, however many neighbours cover it already.
            if (rt.top < rs.bottom + d && rt.bottom > rs.top - d) {
                overlaps += std::max(0, std::min(rs.right, rt.right) - std::max(rs.left, rt.left));
            }
        }
        factors.push_back(
                range.FallingQuality(OxObj::rational(overlaps, static_cast<std::int64_t>(std::max(1, rs.Width())))));
    }
    for (std::size_t i = 0; i < all.size(); i++) {
        // Factors and separators go by the same index, so both vectors must keep their order.
        MultiplyQuality(AsSeparator(all[i]), factors[i]);
    }
}

void CBlackSeparatorManager::FilterByEnds(CImageObjectList& horizontal, CImageObjectList& vertical,
                                          const CImageObjectList& invertedZones, const CRectangularArea& page) const {
    std::vector<CImageObject*> sureH, doubtfulH, sureV, doubtfulV;
    CImageObjectList* const lists[] = {&horizontal, &vertical};
    for (CImageObjectList* list : lists) {
        DropWeak(*list);
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            CBlackSeparatorImageObject* separator = AsSeparator(object);
            // End bits from earlier steps are cleared on sure separators too, and only the
            // doubtful ones get them set again below.
            separator->SetEndFlags(separator->EndFlags() & ~endFlagsMask);
            const bool sure = separator->Quality() >= sureQuality;
            (list == &horizontal ? (sure ? sureH : doubtfulH) : (sure ? sureV : doubtfulV)).push_back(object);
        }
    }
    if (doubtfulH.empty() && doubtfulV.empty()) {
        return;
    }
    // Anchors: the inverted zones and four strips just outside the page.
    CImageObjectList borders;
    // The strips are one pixel wide and touch the page's edges from outside, so a line running to
    // the edge counts as held there. The anchors vector keeps bare pointers into this list, which
    // therefore has to last until the pruning ends.
    borders.AddLast(new CAnchorImageObject(CRectangularArea(page.left - 1, page.top, page.left, page.bottom)));
    borders.AddLast(new CAnchorImageObject(CRectangularArea(page.left, page.top - 1, page.right, page.top)));
    borders.AddLast(new CAnchorImageObject(CRectangularArea(page.right, page.top, page.right + 1, page.bottom)));
    borders.AddLast(new CAnchorImageObject(CRectangularArea(page.left, page.bottom, page.right, page.bottom + 1)));
    std::vector<CImageObject*> anchors;
    for (CImageObject* zone = invertedZones.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        anchors.push_back(zone);
    }
    for (CImageObject* border = borders.First(); border != nullptr; border = CImageObjectList::Next(border)) {
        anchors.push_back(border);
    }
    const int e = FractionOfPointsToPixels(endTolerance, resolution);
    for (CImageObject* object : doubtfulH) {
        // The flags record support that cannot vanish, from anchors and sure separators. Support
        // from doubtful ones is left out here because they may be deleted, and is tested anew in
        // each pruning round.
        std::uint16_t flags = 0;
        if (AnyMeets(*object, anchors, e, LeftEndMeets) || AnyMeets(*object, sureV, e, LeftEndMeets)) {
            flags |= 0x1;
        }
        if (AnyMeets(*object, anchors, e, RightEndMeets) || AnyMeets(*object, sureV, e, RightEndMeets)) {
            flags |= 0x4;
        }
        AsSeparator(object)->SetEndFlags(AsSeparator(object)->EndFlags() | flags);
    }
    for (CImageObject* object : doubtfulV) {
        std::uint16_t flags = 0;
        if (AnyMeets(*object, anchors, e, TopEndMeets) || AnyMeets(*object, sureH, e, TopEndMeets)) {
            flags |= 0x2;
        }
        if (AnyMeets(*object, anchors, e, BottomEndMeets) || AnyMeets(*object, sureH, e, BottomEndMeets)) {
            flags |= 0x8;
        }
        AsSeparator(object)->SetEndFlags(AsSeparator(object)->EndFlags() | flags);
    }
    // A doubtful separator with a free end goes; that may free an end of another.
    const auto prune = [e](std::vector<CImageObject*>& own, const std::vector<CImageObject*>& others,
                           std::uint16_t firstFlag, std::uint16_t secondFlag, auto firstMeets, auto secondMeets) {
        // Looks at one end of all separators, then at the other. An end is held by its flag or by
        // a doubtful separator of the other direction that still exists.
        bool deleted = false;
        for (int side = 0; side < 2; side++) {
            for (std::size_t i = own.size(); i-- > 0;) {
                CImageObject* object = own[i];
                if (object == nullptr) {
                    continue;
                }
                const std::uint16_t flag = side == 0 ? firstFlag : secondFlag;
                const bool held = (AsSeparator(object)->EndFlags() & flag) != 0 ||
                                  (side == 0 ? AnyMeets(*object, others, e, firstMeets)
                                             : AnyMeets(*object, others, e, secondMeets));
                if (!held) {
                    delete object;
                    // The entry is nulled and not erased, so indices stay valid and later rounds
                    // skip the deleted object.
                    own[i] = nullptr;
                    deleted = true;
                }
            }
        }
        return deleted;
    };
    bool deleted = true;
    // A deletion may free an end elsewhere: if a horizontal line hangs on a vertical one whose
    // bottom is free, the vertical goes in the first round and the horizontal in the second. Every
    // further round needs a deletion, so the loop ends.
    while (deleted) {
        deleted = prune(doubtfulH, doubtfulV, 0x1, 0x4, LeftEndMeets, RightEndMeets);
        // The call stands left of the operator on purpose; the other way round, a deletion among
        // the horizontals would skip the verticals in that round.
        deleted = prune(doubtfulV, doubtfulH, 0x2, 0x8, TopEndMeets, BottomEndMeets) || deleted;
    }
}

void CBlackSeparatorManager::ApplySeparatorRegions(const CImageObjectList& separators,
                                                   OxObj::CPtr<CRLEImageBody>& image) {
    if (image.IsNull()) {
        return;
    }
    // Vertical separators go first, and the horizontal ones are then removed from the result. The
    // caller's pointer is set to a new body whenever a direction has separators.
    for (const bool vertical : {true, false}) {
        Rgn::CRegion sure;
        Rgn::CRegion doubtful;
        bool any = false;
        for (const CImageObject* object = separators.First(); object != nullptr;
             object = CImageObjectList::Next(object)) {
            // The list may hold other kinds of objects, so the kind is checked before the cast
            // below.
            if (object->Kind() != IOK_BlackSeparator || object->IsVertical() != vertical) {
                continue;
            }
            any = true;
            const auto* separator = static_cast<const CBlackSeparatorImageObject*>(object);
            (separator->Quality() >= sureQuality ? sure : doubtful).Combine(separator->Region(), Rgn::UniteRuns);
        }
        if (!any) {
            continue;
        }
        // Sure separators are cut out pixel by pixel, the same along rows or
        // columns: without doubtful ones (whose runs are dropped whole, down
        // the columns for horizontal separators) the image need not be turned.
        if (vertical || doubtful.IsEmpty()) {
            // Rows run across a vertical line, so a row's run lying inside a doubtful region is
            // just the line's thickness and can be dropped whole.
            image = WithoutSeparators(*image, sure, doubtful);
            continue;
        }
        // Horizontal separators are cut from the rows of the transposed image.
        OxObj::CPtr<CRLEImageBody> transposed = image;
        TransposeBody(transposed);
        // The regions have to be turned together with the image, since WithoutSeparators expects
        // both in the same coordinates. Each run then crosses the horizontal line, and a letter's
        // stroke that reaches beyond a doubtful one is kept.
        sure.Transpose();
        doubtful.Transpose();
        transposed = WithoutSeparators(*transposed, sure, doubtful);
        // Turned back, so the caller gets the image in its original orientation.
        TransposeBody(transposed);
        image = transposed;
    }
}

/*
 * Settles which drop capitals the paragraphs keep, weighing those already attached to paragraphs
 * against letters found in left-hand incuts. Correct runs the passes in a fixed order: gather
 * hypotheses, classify them, drop the incuts that accepted capitals touch, undo the rejected
 * capitals, and attach the accepted ones last. Hypotheses point at paragraphs of the caller's
 * list, so paragraphs are deleted only in that last pass, when no two accepted hypotheses share
 * one. The letters of a rejected capital give way to a new incut or go to the noise. The caller's
 * paragraph, incut, drop-cap and noise arrays are changed in place.
 */
#include "Stages/Paragraphs/ParagraphDropCapCorrector.h"

#include <algorithm>
#include <memory>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/DropCapDocumentModelObject.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/Lines/DropCapExpert.h"

namespace {

const char* const sourceName = "ParagraphDropCapCorrector";

// Hypotheses below half the scale are no drop capitals.
const int acceptedLevel = 512;
// The letters of a capital reach at most this many text heights left of the first line.
const int capitalReachHeights = 10;
// The letters must hold at least 7/8 of the incut's objects.
const int lettersShareNumerator = 7;
const int lettersShareDenominator = 8;
// A rejected capital becomes an incut unless the noise beside it outweighs the noise
// in its own rectangle by 3 to 2.
const int capitalNoiseWeight = 3;
const int incutNoiseWeight = 2;

// The incut that incuts made from a rejected capital are given: on the left, read as
// one picture.
const int capitalIncutSide = IS_Left;

// The comparisons are strict, so areas that merely touch (one's bottom equal to the other's top)
// do not overlap.
bool OverlapsVertically(const CRectangularArea& a, const CRectangularArea& b) {
    return a.top < b.bottom && b.top < a.bottom;
}

bool OverlapsHorizontally(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right;
}

// The object meets the line's text: its left-right extent and its band.
bool MeetsLineText(const CRectangularArea& rect, const CLineDocumentModelObject& line) {
    // Vertically the band between the line's bounds counts, not its rectangle, so an object that
    // reaches only the part of the rectangle outside the band does not meet the text.
    return OverlapsHorizontally(rect, line) && rect.top < line.LowerBound() && line.UpperBound() < rect.bottom;
}

// Searches by pointer identity. A paragraph that is not in the list is an internal error, which is
// why Detach can call this purely as a check and ignore the index.
int IndexOf(const CParagraphList& paragraphs, const CParagraphDocumentModelObject* paragraph) {
    for (int i = 0; i < paragraphs.Size(); i++) {
        if (paragraphs[i] == paragraph) {
            return i;
        }
    }
    OX_INTERNAL_ERROR_AT(sourceName, 245);
    return -1;
}

// Here a missing capital is an ordinary answer, -1, and the caller decides: Detach then leaves the
// array alone, while Attach reports an internal error.
int IndexOf(const CDropCapArray& dropCaps, const CDropCapDocumentModelObject* dropCap) {
    for (int i = 0; i < dropCaps.Size(); i++) {
        if (dropCaps[i] == dropCap) {
            return i;
        }
    }
    return -1;
}

long long AreaOf(const OxObj::CArray<CImageObject*>& objects) {
    long long area = 0;
    for (const CImageObject* object : objects) {
        area += object->Area();
    }
    return area;
}

// An object that touches rect counts with its whole area, not just with the part inside.
long long AreaMeeting(const OxObj::CArray<CImageObject*>& objects, const CRectangularArea& rect) {
    long long area = 0;
    for (const CImageObject* object : objects) {
        if (object->Intersects(rect)) {
            area += object->Area();
        }
    }
    return area;
}

} // namespace

CParagraphDropCapCorrector::CParagraphDropCapCorrector(const Rgn::CRegion& region, CExtractedImageObjects& objects,
                                                       bool noIncuts, bool finishFlag)
    : objects(objects), noIncuts(noIncuts), finishFlag(finishFlag) {
    const OxObj::CRect bounds = region.GetBoundingRect();
    // Only the bounding rectangle of the region is kept. ToIncut takes its left edge from it, and
    // its top and bottom wherever no paragraph sets a nearer limit.
    area = CRectangularArea(bounds.left, bounds.top, bounds.right, bounds.bottom);
}

void CParagraphDropCapCorrector::Correct(CParagraphList& paragraphs, CTextColumnIncutArray& incuts,
                                         CDropCapArray& dropCaps, OxObj::CArray<CImageObject*>& noise) {
    // Keeps the hypotheses alive until the end of the call; the list below refers to the same
    // objects and is the one the passes work on.
    OxObj::CPointerArray<CHypothesis> owned;
    CHypotheses hypotheses;
    // The capitals the paragraph builder attached.
    for (CParagraphDocumentModelObject* paragraph : paragraphs) {
        if (const CDropCapDocumentModelObject* dropCap = paragraph->DropCap()) {
            CHypothesis* hypothesis = new CHypothesis;
            owned.Add(hypothesis);
            hypothesis->rect = dropCap->Rect();
            for (CImageObject* letter : dropCap->Letters()) {
                hypothesis->letters.Add(letter);
            }
            hypothesis->paragraphs.Add(paragraph);
            hypotheses.Add(hypothesis);
        }
    }
    // The capitals standing in incuts beside the paragraphs.
    int cursor = 0;
    // The cursor carries over from one incut to the next, so the search for paragraphs moves only
    // downwards and expects paragraphs and incuts to run from top to bottom.
    for (const CTextColumnIncut& incut : incuts) {
        std::unique_ptr<CHypothesis> hypothesis(new CHypothesis);
        // Only an accepted candidate is handed over to owned; a refused one is freed with its
        // unique_ptr at the end of the turn.
        if (FromIncut(incut, paragraphs, cursor, *hypothesis)) {
            hypotheses.Add(hypothesis.get());
            owned.Add(hypothesis.release());
        }
    }
    Classify(hypotheses);

    // Runs backwards so that a deletion does not shift the indexes still to be visited. The break
    // is needed because incuts[i] is no longer the same incut after DeleteAt.
    for (int i = incuts.Size() - 1; i >= 0; i--) {
        for (const CHypothesis* hypothesis : hypotheses) {
            if (!hypothesis->rejected && incuts[i].rect.Intersects(hypothesis->rect)) {
                incuts.DeleteAt(i);
                break;
            }
        }
    }
    // New incuts wait here until the loop ends, so ToIncut compares each rejected capital with the
    // incuts that were left above and not with those made in this loop.
    CTextColumnIncutArray collected;
    for (const CHypothesis* hypothesis : hypotheses) {
        if (!hypothesis->rejected) {
            continue;
        }
        // Has to precede every Attach: a rejected hypothesis may share paragraphs with an accepted
        // one, and Attach deletes the paragraphs it merges.
        Detach(*hypothesis, paragraphs, dropCaps);
        CRectangularArea rect;
        if (!noIncuts && ToIncut(hypothesis->rect, paragraphs, incuts, noise, rect)) {
            CTextColumnIncut incut(rect, 0, capitalIncutSide, 0);
            incut.reserved = IncutOnePictureFlag;
            collected.Add(incut);
        } else {
            for (CImageObject* letter : hypothesis->letters) {
                noise.Add(letter);
            }
        }
    }
    for (const CTextColumnIncut& incut : collected) {
        incuts.Add(incut);
    }
    for (const CHypothesis* hypothesis : hypotheses) {
        if (!hypothesis->rejected) {
            Attach(*hypothesis, paragraphs, dropCaps);
        }
    }
}

bool CParagraphDropCapCorrector::FromIncut(const CTextColumnIncut& incut, const CParagraphList& paragraphs, int& cursor,
                                           CHypothesis& hypothesis) const {
    if (incut.side != capitalIncutSide || cursor >= paragraphs.Size()) {
        return false;
    }
    int i = cursor;
    // Stops at the last paragraph whose first line begins above the incut's bottom. With first
    // lines beginning at 50, 200 and 340 and an incut bottom of 300, i moves from 0 to 1.
    while (i + 1 < paragraphs.Size() && paragraphs[i + 1]->Lines()[0]->UpperBound() < incut.rect.bottom) {
        i++;
    }
    const CParagraphDocumentModelObject& paragraph = *paragraphs[i];
    // The paragraph at the cursor was taken without a test, and the chosen one may also end above
    // the incut, so the overlap must be checked here.
    if (!OverlapsVertically(paragraph, incut.rect)) {
        return false;
    }
    OxObj::CArray<CImageObject*> candidates;
    long long objectsArea = 0;
    if (!CollectLetters(incut, paragraph, candidates, objectsArea)) {
        return false;
    }
    // The rightmost candidate starts the capital; going left, the candidates that
    // overlap it join it until one lies wholly left of it.
    OxObj::QuickSort(candidates.Ptr(), candidates.Size(),
                     [](const CImageObject* a, const CImageObject* b) { return a->right > b->right; });
    CRectangularArea capital = candidates[0]->Rect();
    OxObj::CArray<CImageObject*> letters;
    letters.Add(candidates[0]);
    for (int k = 1; k < candidates.Size(); k++) {
        // The order by right edge makes this final: every later candidate ends at least as far
        // left. A candidate that reaches past capital.left but lies above or below the capital is
        // skipped without ending the search.
        if (candidates[k]->right <= capital.left) {
            break;
        }
        if (candidates[k]->Intersects(capital)) {
            capital.Union(capital, *candidates[k]);
            letters.Add(candidates[k]);
        }
    }
    // The letters lie within the paragraph's rows by their choice.
    if (!OverlapsVertically(paragraph, capital)) {
        OX_INTERNAL_ERROR_AT(sourceName, 426);
        return false;
    }
    // The first paragraph beside the capital: the one after the last that ends above it.
    int first = 0;
    for (int k = i - 1; k >= 0; k--) {
        const CParagraphDocumentModelObject& above = *paragraphs[k];
        if (above.Lines()[above.Lines().Size() - 1]->LowerBound() <= capital.top) {
            first = k + 1;
            break;
        }
        // The last line of this paragraph reaches below the capital's top but its first line ends
        // above it, so the capital would begin in the middle of the paragraph. With a top of 100
        // and lower bounds of 90 and 130 for the first and last line, the incut is refused. If no
        // paragraph ends the loop, first stays 0.
        if (above.Lines()[0]->LowerBound() <= capital.top) {
            return false;
        }
    }
    if (first < 0 || first > i) {
        OX_INTERNAL_ERROR_AT(sourceName, 434);
        return false;
    }
    // Any candidate left out of the capital refuses the incut, and so does too much other content.
    // With 1000 units of object area in the incut, letters of 880 pass (7040 against 7000) and
    // letters of 870 fail (6960).
    if (letters.Size() != candidates.Size() ||
        lettersShareDenominator * AreaOf(letters) < lettersShareNumerator * objectsArea) {
        return false;
    }
    hypothesis.rect = capital;
    hypothesis.letters = letters;
    for (int k = first; k <= i; k++) {
        hypothesis.paragraphs.Add(paragraphs[k]);
    }
    // Moves only on success, so after a refusal the next incut starts its search at the same
    // paragraph.
    cursor = i + 1;
    return true;
}

bool CParagraphDropCapCorrector::CollectLetters(const CTextColumnIncut& incut,
                                                const CParagraphDocumentModelObject& paragraph,
                                                OxObj::CArray<CImageObject*>& candidates,
                                                long long& objectsArea) const {
    const CLineDocumentModelObject& firstLine = *paragraph.Lines()[0];
    const int x0 = firstLine.left;
    const int upper = firstLine.UpperBound();
    const int lower = firstLine.LowerBound();
    // The longer side of a letter must span at least two line steps: with a step of 40, an object
    // whose longer side is 79 is too small.
    const int minimumSize = 2 * paragraph.LineStep();
    CDropCapPage page;
    page.objectsId = objects.UniqueId();
    page.resolution = objects.ExtractionResolution();
    const CDropCapExpert shapes(page, false);
    bool stopped = false;
    for (CImageObject* object = objects.Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (!incut.rect.ContainsWithTolerance(*object, 0, 0)) {
            continue;
        }
        objectsArea += object->Area();
        // From the first object that begins at or below the paragraph's bottom, nothing further in
        // the list can become a candidate, but the areas are still summed because FromIncut needs
        // the total for the whole incut.
        if (stopped || object->top >= paragraph.bottom) {
            stopped = true;
            continue;
        }
        // The object must reach into the first line's band, end above the paragraph's bottom and
        // stand left of the first line. With x0 at 500 and a band from 100 to 130, its right edge
        // must lie from 201 to 500.
        const bool placed = object->bottom > upper && object->bottom < paragraph.bottom && object->top < lower &&
                            object->right > x0 - capitalReachHeights * (lower - upper) && object->right <= x0;
        if (!placed || object->MaxSide() < minimumSize || shapes.RateLetter(*object) < CQuality::Level(acceptedLevel)) {
            continue;
        }
        // The placement test knows only the left edge of the first line; other lines may begin
        // further left, so each line is checked against the object.
        const bool meetsText =
                std::any_of(paragraph.Lines().begin(), paragraph.Lines().end(),
                            [object](const CLineDocumentModelObject* line) { return MeetsLineText(*object, *line); });
        if (!meetsText) {
            candidates.Add(object);
        }
    }
    return !candidates.IsEmpty();
}

void CParagraphDropCapCorrector::Classify(CHypotheses& hypotheses) const {
    const auto rejectBelowHalf = [&hypotheses] {
        for (CHypothesis* hypothesis : hypotheses) {
            if (!hypothesis->rejected && hypothesis->quality < CQuality::Level(acceptedLevel)) {
                hypothesis->rejected = true;
            }
        }
    };
    for (CHypothesis* hypothesis : hypotheses) {
        hypothesis->quality = CQuality::Maximum;
    }
    // A coarse filter before the reading: capitals whose height is far from the mean are rejected
    // first and so do not distort the mean of the second, narrower rating.
    RateHeights(hypotheses, true);
    rejectBelowHalf();

    CDropCapPage page;
    page.objectsId = objects.UniqueId();
    page.resolution = objects.ExtractionResolution();
    page.image = objects.BlackComponentsImage().Get();
    page.invertedImage = objects.WhiteComponentsImage().Get();
    const CDropCapExpert reader(page, true);
    for (CHypothesis* hypothesis : hypotheses) {
        if (!hypothesis->rejected) {
            // Replaces the height rating of the first pass, which served only to reject.
            hypothesis->quality = reader.RateDropCapCandidate(hypothesis->letters);
        }
    }
    rejectBelowHalf();
    // No rejection by level follows, so this rating affects only the ranking below.
    RateHeights(hypotheses, false);

    // The best capital of a paragraph keeps it.
    CHypotheses ranked;
    for (CHypothesis* hypothesis : hypotheses) {
        if (!hypothesis->rejected) {
            ranked.Add(hypothesis);
        }
    }
    // Stable, so among equals the order of collection decides and a capital the paragraph builder
    // attached goes before one from an incut.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const CHypothesis* a, const CHypothesis* b) { return a->quality > b->quality; });
    for (int later = 1; later < ranked.Size(); later++) {
        for (int earlier = 0; earlier < later && !ranked[later]->rejected; earlier++) {
            // A capital that has itself lost blocks nobody: if A beats B, and C shares a paragraph
            // only with B, C stays.
            if (ranked[earlier]->rejected) {
                continue;
            }
            for (const CParagraphDocumentModelObject* paragraph : ranked[later]->paragraphs) {
                if (std::find(ranked[earlier]->paragraphs.begin(), ranked[earlier]->paragraphs.end(), paragraph) !=
                    ranked[earlier]->paragraphs.end()) {
                    ranked[later]->rejected = true;
                    break;
                }
            }
        }
    }
}

// Multiplies each quality by how well the height fits the mean of the hypotheses not yet rejected.
// For a mean of 100 the trapezoid's corners are 0, 50, 150 and 200 when wide, and 50, 75, 125 and
// 150 otherwise. A lone capital is its own mean.
void CParagraphDropCapCorrector::RateHeights(CHypotheses& hypotheses, bool wide) {
    long long sum = 0;
    int count = 0;
    for (const CHypothesis* hypothesis : hypotheses) {
        if (!hypothesis->rejected) {
            sum += hypothesis->rect.Height();
            count++;
        }
    }
    if (count == 0) {
        return;
    }
    const int mean = DivideRoundedAwayFromZero(static_cast<int>(sum), count);
    const int band = wide ? mean : mean / 2;
    const CQualityTrapezoid<int> heights(mean - band, mean - band / 2, mean + band / 2, mean + band);
    for (CHypothesis* hypothesis : hypotheses) {
        if (!hypothesis->rejected) {
            hypothesis->quality = CQuality::Product(hypothesis->quality, heights.GetQuality(hypothesis->rect.Height()));
        }
    }
}

void CParagraphDropCapCorrector::Detach(const CHypothesis& hypothesis, CParagraphList& paragraphs,
                                        CDropCapArray& dropCaps) const {
    for (CParagraphDocumentModelObject* paragraph : hypothesis.paragraphs) {
        IndexOf(paragraphs, paragraph);
        CDropCapDocumentModelObject* dropCap = paragraph->DropCap();
        if (dropCap == nullptr) {
            continue;
        }
        // The paragraph lets go of the capital and is finished without it before the capital is
        // taken out of the array.
        paragraph->SetDropCap(nullptr);
        paragraph->Finish(finishFlag);
        const int index = IndexOf(dropCaps, dropCap);
        if (index >= 0) {
            dropCaps.DeleteAt(index);
        }
    }
}

void CParagraphDropCapCorrector::Attach(const CHypothesis& hypothesis, CParagraphList& paragraphs,
                                        CDropCapArray& dropCaps) const {
    CParagraphDocumentModelObject* carrier = nullptr;
    int carriers = 0;
    for (CParagraphDocumentModelObject* paragraph : hypothesis.paragraphs) {
        if (paragraph->DropCap() != nullptr) {
            carrier = paragraph;
            carriers++;
        }
    }
    CDropCapDocumentModelObject* dropCap = nullptr;
    // The existing capital is reused only if it is the sole one among these paragraphs and covers
    // exactly the hypothesis rectangle; otherwise all attached capitals are detached and a new one
    // is created from the letters.
    if (carriers == 1 && carrier->DropCap()->Rect() == hypothesis.rect) {
        // The builder's capital stays; it leaves the array to be appended again.
        dropCap = carrier->DropCap();
        const int index = IndexOf(dropCaps, dropCap);
        if (index < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 790);
            return;
        }
        // The cast selects the plain array's DeleteAt, which removes the entry but leaves the
        // capital alive for use below.
        static_cast<OxObj::CArray<CDropCapDocumentModelObject*>&>(dropCaps).DeleteAt(index);
        // The carrier may be one of the paragraphs deleted below, so it must not keep the capital;
        // the merged paragraph receives it afterwards.
        carrier->SetDropCap(nullptr);
    } else {
        Detach(hypothesis, paragraphs, dropCaps);
        dropCap = CDropCapDocumentModelObject::Create(hypothesis.letters);
        dropCap->SetQuality(hypothesis.quality);
    }
    // The paragraphs beside the capital become its last one.
    CParagraphDocumentModelObject* merged = hypothesis.paragraphs[hypothesis.paragraphs.Size() - 1];
    OxObj::CArray<int> removed;
    for (int k = 0; k + 1 < hypothesis.paragraphs.Size(); k++) {
        merged->AddLines(hypothesis.paragraphs[k]->Lines());
        removed.Add(IndexOf(paragraphs, hypothesis.paragraphs[k]));
    }
    // Deleting from the highest index down keeps the remaining indexes valid: for 3 and 4,
    // removing 4 first leaves 3 in place.
    OxObj::QuickSort(removed.Ptr(), removed.Size(), [](int a, int b) { return a > b; });
    for (int index : removed) {
        if (index >= 0) {
            paragraphs.DeleteAt(index);
        }
    }
    merged->SetDropCap(dropCap);
    merged->Finish(finishFlag);
    dropCaps.Add(dropCap);
}

bool CParagraphDropCapCorrector::ToIncut(const CRectangularArea& capital, const CParagraphList& paragraphs,
                                         const CTextColumnIncutArray& incuts, const OxObj::CArray<CImageObject*>& noise,
                                         CRectangularArea& incut) const {
    const int centre = (capital.left + capital.right) / 2;
    bool textLeft = false;
    bool textRight = false;
    // The limits start at the area's edges and close in on the nearest paragraphs that share
    // columns with the capital. For a capital from 300 to 400, paragraphs ending at 120 and 250
    // and one beginning at 460 give an incut from 250 to 460.
    int top = area.top;
    int bottom = area.bottom;
    bool hasAbove = false;
    bool hasBelow = false;
    for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
        for (const CLineDocumentModelObject* line : paragraph->Lines()) {
            // Text running through the capital keeps it out of an incut.
            if (paragraph->Intersects(capital) && line->Intersects(capital)) {
                return false;
            }
            if (OverlapsVertically(*paragraph, capital) && OverlapsVertically(*line, capital)) {
                const int lineCentre = (line->left + line->right) / 2;
                // Both tests include equality, so a line centred exactly on the capital counts as
                // text on both sides and rules out the incut.
                textLeft = textLeft || lineCentre <= centre;
                textRight = textRight || lineCentre >= centre;
            }
        }
        if (!OverlapsHorizontally(*paragraph, capital)) {
            continue;
        }
        if (paragraph->bottom <= capital.top) {
            // The first paragraph found replaces the area's edge outright; only later ones are
            // compared with the limit so far.
            top = hasAbove ? std::max(top, static_cast<int>(paragraph->bottom)) : paragraph->bottom;
            hasAbove = true;
        } else if (paragraph->top >= capital.bottom) {
            bottom = hasBelow ? std::min(bottom, static_cast<int>(paragraph->top)) : paragraph->top;
            hasBelow = true;
        }
    }
    // A capital between text is no incut.
    if (textLeft && textRight) {
        return false;
    }
    // Reaches from the area's left edge to the capital's right edge, even where the capital itself
    // begins further right.
    const CRectangularArea candidate(area.left, top, capital.right, bottom);
    for (const CTextColumnIncut& existing : incuts) {
        if (existing.rect.Intersects(candidate)) {
            return false;
        }
    }
    // With 100 units of noise meeting the capital, 150 meeting the whole candidate still pass (300
    // against 300), while 151 refuse it. Noise at the capital counts on both sides, since the
    // candidate normally covers it.
    if (capitalNoiseWeight * AreaMeeting(noise, capital) < incutNoiseWeight * AreaMeeting(noise, candidate)) {
        return false;
    }
    incut = candidate;
    return true;
}

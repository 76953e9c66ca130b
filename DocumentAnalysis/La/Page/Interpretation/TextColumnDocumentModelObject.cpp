/*
 * Gathers the objects of one text column in reading order, removes stray lines, and derives the
 * column's edges, centre, text height, gaps, alignment and quality. AddObjects fills and orders
 * the list, Clean may thin it out, and Finish computes the results; the first two leave the column
 * unfinished, so Finish comes last. The statistics must exist before any rating, because
 * paragraphs are judged against the column's own edges and text height. The functions at the end
 * split an object into rectangles, so that a neighbour can be tested against each of them.
 */
#include "Page/Interpretation/TextColumnDocumentModelObject.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Page/Interpretation/TableDocumentModelObject.h"
#include "Page/Interpretation/TableOfContentsDocumentModelObject.h"
#include "OxObj/Exception.h"
#include "Page/Interpretation/WordQualities.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {

const char* const sourceName = "TextColumnDocumentModelObject";

thread_local CUniqueIdGenerator columnIds;

// A footer-like paragraph closing a column costs its fit this much.
const int closingFooterLevel = 341;
// The fit of a paragraph never falls below this level.
const int fitFloorLevel = 128;
// Serves both as the least rating for the gap around a footer-like paragraph and as the limit
// above which a word counts as a mark in IsTextLine.
const int halfLevel = 512;
const int differentCategoriesLevel = 768;
// Text quality, position and the final product in IsTextLine must each reach this level.
const int textLineLevel = 307;
const int textQualityForMarksLevel = 409;
// A stray paragraph further than this many text heights from the rest is dropped.
const int strayDistanceInTextHeights = 10;
const int minTextLinePoints = 5;

// Pending means that the decision waits until Clean knows the area of the kept paragraphs.
enum TVerdict { V_Drop, V_Keep, V_Pending };

const CParagraphDocumentModelObject* AsParagraph(const CDocumentModelObject* object) {
    return object->Kind() == DMOK_Paragraph ? static_cast<const CParagraphDocumentModelObject*>(object) : nullptr;
}

CQuality Times(CQuality q, CQuality factor) { return CQuality::Product(q, factor); }

// Works as a floor: the combination lifts a poor quality to about the level and leaves the highest
// one at the top.
CQuality CombineWithLevel(CQuality q, int level) { return CQuality::CombineIndependent(CQuality::Level(level), q); }

// The weighted mean sum / weight, or the fallback for weight 0.
struct CMean {
    // Add expects the value already multiplied by its weight. Three lines of height 20 and one of
    // height 30 give 90 / 4 = 22, rounded down.
    long long sum = 0;
    int weight = 0;
    void Add(long long value, int w) {
        sum += value;
        weight += w;
    }
    int Value(int fallback) const { return weight == 0 ? fallback : static_cast<int>(sum / weight); }
};


// A finished paragraph beside the object whose first line lies mostly in the object's rows.
bool BeginsBeside(const CDocumentModelObject& before, const CDocumentModelObject& object) {
    // Compares the middle of the first line with the object's top, so a line from 98 to 118 still
    // begins beside an object whose top is 105, as 108 lies below it.
    const CParagraphDocumentModelObject* paragraph = AsParagraph(&before);
    if (paragraph == nullptr || !paragraph->IsFinished() || paragraph->Lines().IsEmpty()) {
        return false;
    }
    const CLineDocumentModelObject& first = *paragraph->Lines()[0];
    return first.top + first.Height() / 2 >= object.top && first.top < object.bottom &&
           LiesBesideObject(*paragraph, object);
}

} // namespace

CTextColumnDocumentModelObject::CTextColumnDocumentModelObject()
    : CDocumentModelObject(DMOK_TextColumn, columnIds.GetNextId()) {}

CTextColumnDocumentModelObject* CTextColumnDocumentModelObject::Create() {
    return new CTextColumnDocumentModelObject();
}

void CTextColumnDocumentModelObject::AddObjects(const OxObj::CArray<CDocumentModelObject*>& newObjects) {
    if (newObjects.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 176);
    }
    // Appends to the objects already there and then orders the whole list again, so AddObjects may
    // be called repeatedly.
    for (CDocumentModelObject* object : newObjects) {
        objects.Add(object);
    }
    OxObj::QuickSort(objects.Ptr(), objects.Size(), [](const CDocumentModelObject* a, const CDocumentModelObject* b) {
        return CompareByTopEdge(a, b);
    });
    // A picture, table or table of contents that text flows around comes before the
    // paragraphs that begin beside it: whether the first line beside it starts a pixel
    // above or below the object's top must not change the reading order.
    for (int i = 1; i < objects.Size(); i++) {
        CDocumentModelObject* object = objects[i];
        if (object->Kind() == DMOK_Paragraph) {
            continue;
        }
        // Moves the object up past the paragraphs directly before it that begin beside it. They
        // shift down by one place and keep their order among themselves.
        int j = i;
        for (; j > 0 && BeginsBeside(*objects[j - 1], *object); j--) {
            objects[j] = objects[j - 1];
        }
        objects[j] = object;
    }
    // The measures no longer match the list until Finish runs again.
    isFinished = false;
}

// Clears each measure first, so an empty column ends up finished with the minimum quality,
// alignment 0 and -1 for the rest. The order of the steps matters: the statistics fall back on the
// rectangle, and the quality reads both the statistics and the alignment.
void CTextColumnDocumentModelObject::Finish() {
    alignment = 0;
    isFinished = false;
    quality = CQuality::Minimum;
    leftEdge = rightEdge = centre = textHeight = lineGap = wordGap = paragraphCount = lineCount = -1;
    SetRect(UnionOfRects(objects));
    if (!IsEmpty()) {
        CalculateStatistics();
        alignment = GetPrevailingAlignment(objects);
        quality = CalculateQuality();
    }
    isFinished = true;
}

void CTextColumnDocumentModelObject::CalculateStatistics() {
    paragraphCount = 0;
    lineCount = 0;
    CMean heights;
    CMean gaps;
    CMean lefts;
    CMean rights;
    CMean centres;
    OxObj::CArray<int> wordGaps;
    for (const CDocumentModelObject* object : objects) {
        if (object->Kind() == DMOK_TableOfContents) {
            // A table of contents counts its entries and free lines as lines.
            const CTableOfContentsDocumentModelObject& contents =
                    static_cast<const CTableOfContentsDocumentModelObject&>(*object);
            // These lines weigh only in the height and gap means. lineCount stays as it is, in
            // step with the word gaps collected below.
            const int e = contents.Entries().Size() + contents.FreeLines().Size();
            heights.Add(static_cast<long long>(e) * contents.TextHeight(), e);
            // A block of e lines has e - 1 gaps, so a single line adds weight 0 and leaves the
            // mean alone.
            gaps.Add(static_cast<long long>(e - 1) * contents.LineGap(), e - 1);
            continue;
        }
        const CParagraphDocumentModelObject* paragraph = AsParagraph(object);
        if (paragraph == nullptr) {
            continue;
        }
        const int n = paragraph->Lines().Size();
        const int a = paragraph->Alignment();
        // Category 0 is the body text, and it alone sets the counts, the gaps and the edges.
        if (paragraph->Category() == 0) {
            paragraphCount++;
            lineCount += n;
            for (const CLineDocumentModelObject* line : paragraph->Lines()) {
                wordGaps.Add(line->WordGap());
            }
            heights.Add(static_cast<long long>(n) * paragraph->TextHeight(), n);
            gaps.Add(static_cast<long long>(n - 1) * paragraph->LineGap(), n - 1);
            if (a == 1 || a == 3) {
                lefts.Add(static_cast<long long>(n) * paragraph->LeftEdge(), n);
            }
            // A single line may end anywhere, so a right edge counts only from two lines on.
            // RateFit and RatePair keep the same rule.
            if ((a == 2 || a == 3) && n > 1) {
                rights.Add(static_cast<long long>(n) * paragraph->RightEdge(), n);
            }
        }
        // Stands outside the category test: paragraphs of alignment 4 shift the centre whatever
        // their category.
        if (a == 4) {
            centres.Add(static_cast<long long>(n) * paragraph->Centre(), n);
        }
    }
    // Without a suitable paragraph the column's own rectangle supplies the edge or the centre.
    leftEdge = lefts.Value(left);
    rightEdge = rights.Value(right);
    centre = centres.Value((left + right) / 2);
    // The two means can come from different paragraphs and so may cross. Both edges are then
    // replaced together, because a mix could cross again.
    if (leftEdge >= rightEdge) {
        leftEdge = left;
        rightEdge = right;
        if (leftEdge >= rightEdge) {
            OX_INTERNAL_ERROR_AT(sourceName, 435);
        }
    }
    // The centre may come from paragraphs that the edges ignore, so one outside the edges gives
    // way to their midpoint.
    if (centre < leftEdge || centre > rightEdge) {
        centre = (leftEdge + rightEdge) / 2;
        if (centre < leftEdge || centre > rightEdge) {
            OX_INTERNAL_ERROR_AT(sourceName, 439);
        }
    }
    textHeight = heights.Value(-1);
    lineGap = gaps.Value(-1);
    // Both numbers grow from the same lines, so a difference means that the two counts above have
    // come apart.
    if (wordGaps.Size() != lineCount) {
        OX_INTERNAL_ERROR_AT(sourceName, 451);
    }
    if (lineCount > 0) {
        OxObj::QuickSort(wordGaps.Ptr(), wordGaps.Size());
        // Takes the value a quarter of the way up the sorted gaps, so a few wide gaps do not raise
        // it: 8 gaps give the third smallest.
        wordGap = wordGaps[wordGaps.Size() / 4];
    }
}

CQuality CTextColumnDocumentModelObject::CalculateQuality() const {
    // Multiplied, so paragraphs must fit the column and also match their neighbours.
    const CQuality paragraphs = Times(RateParagraphFit(), RateParagraphPairs());
    // The run heights of each kind and the kinds' own qualities.
    int paragraphRuns = 0;
    int tableRuns = 0;
    int contentsRuns = 0;
    OxObj::CArray<CWeightedQuality> contents;
    int pictureRuns = 0;
    OxObj::CArray<CWeightedQuality> tables;
    OxObj::CArray<CWeightedQuality> pictures;
    int runStart = 0;
    // A run is a stretch of neighbouring objects of one kind. Its height goes from the first top
    // to the last bottom and so includes the white space between them.
    for (int i = 0; i < objects.Size(); i++) {
        const int kind = objects[i]->Kind();
        if (i == 0 || objects[i - 1]->Kind() != kind) {
            runStart = i;
        }
        if (i == objects.Size() - 1 || objects[i + 1]->Kind() != kind) {
            const int runHeight = objects[i]->bottom - objects[runStart]->top;
            // An object of another kind adds to no total.
            int* runTotal = kind == DMOK_Paragraph         ? &paragraphRuns
                            : kind == DMOK_Table           ? &tableRuns
                            : kind == DMOK_TableOfContents ? &contentsRuns
                            : kind == DMOK_Picture         ? &pictureRuns
                                                           : nullptr;
            if (runTotal != nullptr) {
                *runTotal += runHeight;
            }
        }
        if (kind == DMOK_TableOfContents) {
            AddWeightedQuality(contents, static_cast<const CTableOfContentsDocumentModelObject*>(objects[i])->Quality(),
                               objects[i]->Height());
        } else if (kind == DMOK_Table) {
            AddWeightedQuality(tables, static_cast<const CTableDocumentModelObject*>(objects[i])->Quality(),
                               objects[i]->Height());
        } else if (kind == DMOK_Picture) {
            AddWeightedQuality(pictures, static_cast<const CPictureDocumentModelObject*>(objects[i])->Quality(),
                               objects[i]->Height());
        }
    }
    auto meanOf = [](const OxObj::CArray<CWeightedQuality>& pairs) {
        // A kind that does not occur gets the highest quality, but its run height is 0, so it has
        // no weight in the final mean.
        return pairs.IsEmpty() ? CQuality(CQuality::Maximum) : CQuality::WeightedGeometricMean(pairs);
    };
    // Each kind counts by the height of its runs: 600 of paragraphs and 200 of tables weigh 3 to
    // 1.
    OxObj::CArray<CWeightedQuality> parts;
    AddWeightedQuality(parts, paragraphs, paragraphRuns);
    AddWeightedQuality(parts, meanOf(contents), contentsRuns);
    AddWeightedQuality(parts, meanOf(tables), tableRuns);
    AddWeightedQuality(parts, meanOf(pictures), pictureRuns);
    return CQuality::WeightedMean(parts);
}

CQuality CTextColumnDocumentModelObject::RateParagraphFit() const {
    OxObj::CArray<CWeightedQuality> pairs;
    for (int i = 0; i < objects.Size(); i++) {
        const CParagraphDocumentModelObject* paragraph = AsParagraph(objects[i]);
        if (paragraph == nullptr) {
            continue;
        }
        // Category 2 is lowered only as the last object of the column; elsewhere RatePair judges
        // the white space around it.
        const bool closingFooter = i == objects.Size() - 1 && paragraph->Category() == 2;
        const CQuality closing = closingFooter ? CQuality::Level(closingFooterLevel) : CQuality(CQuality::Maximum);
        // Quality, fit and closing factor are multiplied, so one poor factor is enough to pull a
        // paragraph down. The tall paragraphs weigh more in the mean.
        AddWeightedQuality(pairs, Times(Times(paragraph->Quality(), RateFit(*paragraph)), closing),
                           paragraph->Height());
    }
    return pairs.IsEmpty() ? CQuality(CQuality::Maximum) : CQuality::WeightedGeometricMean(pairs);
}

// Tests a paragraph only against the edges that the column's alignment relies on: the left edge
// for codes 1 and 3, the right edge for 2 and 3. The centre is tested for paragraphs of code 4,
// unless the column has code 1 or 2.
CQuality CTextColumnDocumentModelObject::RateFit(const CParagraphDocumentModelObject& p) const {
    const int columnWidth = rightEdge - leftEdge;
    if (columnWidth < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 562);
    }
    const int t = p.TextHeight();
    const int w = p.Width();
    const int n = p.Lines().Size();
    const bool body = p.Category() == 0;
    CQuality q = CQuality::Maximum;
    if (alignment == 1 || alignment == 3) {
        if (body && (p.Alignment() == 1 || p.Alignment() == 3)) {
            // One line may be an indented start or a short heading, so its tolerance follows the
            // column width. With left edge 100, width 400 and text height 20, s is 100: the top
            // rating holds from 50 to 200 and ends at 0 and 300.
            if (n == 1) {
                const int s = std::max(columnWidth / 4, 4 * t);
                q = Times(q, CQualityTrapezoid<int>(leftEdge - s, leftEdge - s / 2, leftEdge + s, leftEdge + 2 * s)
                                     .GetQuality(p.LeftEdge()));
            } else {
                // With several lines the limits follow the text height and allow far more to the
                // right than to the left. Left edge 100 and text height 20 give the top rating
                // from 60 to 140, ending at 40 and 420.
                q = Times(q, CQualityTrapezoid<int>(leftEdge - 3 * t, leftEdge - 2 * t, leftEdge + 2 * t,
                                                    leftEdge + 16 * t)
                                     .GetQuality(p.LeftEdge()));
            }
        } else {
            // Other paragraphs are judged only by how far they stick out to the left. With a
            // column 400 wide and a paragraph 200 wide, 100 pixels cost nothing and 300 pixels
            // reach the bottom of the range. An indent costs nothing here.
            const int lo = leftEdge - 3 * std::max(columnWidth, w) / 4;
            const int hi = leftEdge - std::min(columnWidth, w) / 2;
            q = Times(q, CQualityRange<int>(lo, hi).RisingQuality(p.left));
        }
    }
    if (alignment == 2 || alignment == 3) {
        // The mirror image of the left side, with the wide tolerance towards the inside of the
        // column. Single lines go to the overhang test instead.
        if (body && n > 1 && (p.Alignment() == 2 || p.Alignment() == 3)) {
            q = Times(q, CQualityTrapezoid<int>(rightEdge - 16 * t, rightEdge - 2 * t, rightEdge + 2 * t,
                                                rightEdge + 3 * t)
                                 .GetQuality(p.RightEdge()));
        } else {
            const int lo = rightEdge + std::min(columnWidth, w) / 2;
            const int hi = rightEdge + 3 * std::max(columnWidth, w) / 4;
            q = Times(q, CQualityRange<int>(lo, hi).FallingQuality(p.right));
        }
    }
    if (p.Alignment() == 4 && alignment != 1 && alignment != 2) {
        q = Times(q, CQualityTrapezoid<int>(centre - 5 * t, centre - 2 * t, centre + 2 * t, centre + 5 * t)
                             .GetQuality(p.Centre()));
    }
    // The floor keeps one misplaced paragraph from wiping out the rating of the whole column.
    return CombineWithLevel(q, fitFloorLevel);
}

CQuality CTextColumnDocumentModelObject::RateParagraphPairs() const {
    OxObj::CArray<CWeightedQuality> pairs;
    for (int i = 1; i < objects.Size(); i++) {
        const CParagraphDocumentModelObject* previous = AsParagraph(objects[i - 1]);
        const CParagraphDocumentModelObject* next = AsParagraph(objects[i]);
        // Only direct neighbours are compared, so a table, a picture or a table of contents
        // between two paragraphs separates them.
        if (previous != nullptr && next != nullptr) {
            AddWeightedQuality(pairs, RatePair(*previous, *next), next->bottom - previous->top);
        }
    }
    // A column without such a pair has nothing to contradict it and keeps the highest rating.
    return pairs.IsEmpty() ? CQuality(CQuality::Maximum) : CQuality::WeightedMean(pairs);
}

CQuality CTextColumnDocumentModelObject::RatePair(const CParagraphDocumentModelObject& previous,
                                                  const CParagraphDocumentModelObject& next) const {
    // The first branch takes pairs where exactly one side has category 2, the second takes equal
    // categories, and the rest is for mixed pairs without category 2.
    const int previousCategory = previous.Category();
    const int nextCategory = next.Category();
    if ((previousCategory == 2) != (nextCategory == 2)) {
        // A footer-like paragraph next to another: the white space between them.
        if (previous.Lines().IsEmpty() || next.Lines().IsEmpty()) {
            return CQuality::Minimum;
        }
        // Measured between the facing lines by their bounds, not between the paragraph rectangles.
        const int gap = next.Lines()[0]->UpperBound() - previous.Lines().Last()->LowerBound();
        const int c = std::max(previous.TextHeight(), next.TextHeight());
        const int t = next.TextHeight();
        // The gap may be smaller after a category 2 paragraph than before one. With both text
        // heights 20, the rating starts to rise at 10 or 15, is full from 30 to 40 and runs out at
        // 100.
        const int start = previousCategory == 2 ? t / 2 : 3 * t / 4;
        const CQuality r = CQualityTrapezoid<int>(start, 3 * t / 2, 2 * c, 5 * c).GetQuality(gap);
        return CombineWithLevel(r, halfLevel);
    }
    if (previousCategory == nextCategory) {
        const int tMax = std::max(previous.TextHeight(), next.TextHeight());
        const int tMin = std::min(previous.TextHeight(), next.TextHeight());
        const int m = std::min(previous.Width(), next.Width());
        CQuality q = CQuality::Maximum;
        const int a = previous.Alignment();
        const int b = next.Alignment();
        if (a == 4 && b == 4) {
            // The tolerance for the centres ranges from twice the smaller text height to an eighth
            // of the narrower width, capped at eight times the larger text height. Heights of 20
            // and a width of 800 give 40 to 100. The inner maximum keeps the upper limit from
            // dropping below the lower one.
            q = Times(q, CQuality::DecreasingInRange(
                                 std::abs(previous.Centre() - next.Centre()),
                                 CQualityRange<int>(2 * tMin, std::min(8 * tMax, std::max(2 * tMin, m / 8)))));
        }
        // Edges are held to half the width share of centres: the same 20 and 800 give 40 to 50.
        const CQualityRange<int> edgeRange(2 * tMin, std::min(8 * tMax, std::max(2 * tMin, m / 16)));
        if ((a == 1 || a == 3) && (b == 1 || b == 3)) {
            q = Times(q, CQuality::DecreasingInRange(std::abs(previous.LeftEdge() - next.LeftEdge()), edgeRange));
        }
        if ((a == 2 || a == 3) && (b == 2 || b == 3) && previous.Lines().Size() > 1 && next.Lines().Size() > 1) {
            q = Times(q, CQuality::DecreasingInRange(std::abs(previous.RightEdge() - next.RightEdge()), edgeRange));
        }
        return q;
    }
    // Different categories, neither a header. An indented run and the left-over lines of
    // one cluster (categories 1 and 3) may stand side by side: neither is body text, so
    // they rate at the base level like any other such pair.
    const CQuality base = CQuality::Level(differentCategoriesLevel);
    if (previousCategory != 0 && nextCategory != 0) {
        return base;
    }
    // Exactly one of the two is body text here, and its alignment decides which edges can be
    // compared. Codes 0 and 4 offer no edge, so the base level stands.
    const int g = previousCategory == 0 ? previous.Alignment() : next.Alignment();
    if (g == 0 || g == 4) {
        return base;
    }
    // Category 1 next to body text is expected to be indented, so its edges are not compared.
    if (previousCategory == 1 || nextCategory == 1) {
        return CQuality::Maximum;
    }
    const int columnWidth = rightEdge - leftEdge;
    // Only a shift of more than a quarter of the column counts: with a width of 400 the rating
    // falls between 100 and 400.
    const CQualityRange<int> range(columnWidth / 4, columnWidth);
    CQuality b = CQuality::Maximum;
    if (g == 1 || g == 3) {
        b = Times(b, CQuality::DecreasingInRange(std::abs(previous.LeftEdge() - next.LeftEdge()), range));
    }
    if (g == 2 || g == 3) {
        b = Times(b, CQuality::DecreasingInRange(std::abs(previous.RightEdge() - next.RightEdge()), range));
    }
    // Matching edges lift the pair above the base level, and poor ones cannot push it below.
    return CQuality::CombineIndependent(base, b);
}

bool CTextColumnDocumentModelObject::IsTextLine(const CLineDocumentModelObject& line, bool allowOverlaps,
                                                int resolution) {
    // The cheap answers come first: a line with a fixed quality or with a word of kind IOK_XText
    // is accepted without being measured.
    if (line.HasFixedQuality()) {
        return true;
    }
    for (const CImageObject* word : line.Words()) {
        if (word->Kind() == IOK_XText) {
            return true;
        }
    }
    // The limit is given in points and converted with the resolution, so it means the same size on
    // each scan.
    if (line.Height() < PointsToPixels(minTextLinePoints, resolution)) {
        return false;
    }
    const CQuality half = CQuality::Level(halfLevel);
    const CQuality markText = CQuality::Level(textQualityForMarksLevel);
    const CQuality textLine = CQuality::Level(textLineLevel);
    long long textArea = 0;
    long long nonTextArea = 0;
    OxObj::CArray<CWeightedQuality> textPairs;
    OxObj::CArray<CWeightedQuality> positionPairs;
    OxObj::CArray<const CImageObject*> letters;
    const CQualityTrapezoid<OxObj::rational> unitTop(OxObj::rational(-1), OxObj::rational(-1, 2), OxObj::rational(3, 2),
                                                     OxObj::rational(2));
    const CQualityTrapezoid<OxObj::rational> unitBottom(OxObj::rational(-2), OxObj::rational(-3, 2),
                                                        OxObj::rational(1, 2), OxObj::rational(1));
    // Placed on the line at its first letter, once for all of them.
    std::optional<CLineDocumentModelObject::CWordPositionBand> band;
    for (const CImageObject* word : line.Words()) {
        const int area = word->Area();
        // Such a word counts as a mark: with a good text quality it adds four fifths of its area
        // to the text and one fifth to the rest, otherwise all of it to the rest. Marks stay out
        // of the quality, position and overlap ratings.
        if (GetBit15Quality(*word) > half) {
            if (GetTextQuality(*word) > markText) {
                textArea += 4 * area / 5;
                nonTextArea += area / 5;
            } else {
                nonTextArea += area;
            }
            continue;
        }
        textArea += area;
        AddWeightedQuality(textPairs, GetTextQuality(*word), area);
        if (!band) {
            band = line.WordPositionBand(unitTop, unitBottom);
        }
        AddWeightedQuality(positionPairs, band->Rate(*word), area);
        letters.Add(word);
    }
    // Needs at least one word that is not a mark, and other matter below a fifth of the text: with
    // a text area of 1000, 200 is already too much. This also ensures that the means below have
    // something to average.
    if (textPairs.IsEmpty() || nonTextArea >= textArea / 5) {
        return false;
    }
    const CQuality textQuality = CQuality::WeightedMean(textPairs);
    if (textQuality < textLine) {
        return false;
    }
    const CQuality position = CQuality::WeightedMean(positionPairs);
    if (position < textLine) {
        return false;
    }
    // A line as wide as it is high, or narrower, rates lowest; three times as wide rates highest.
    const CQuality shape = CQualityRange<OxObj::rational>(OxObj::rational(1), OxObj::rational(3))
                                   .RisingQuality(OxObj::rational(line.Width(), std::max(line.Height(), 1)));
    CQuality result = Times(Times(position, textQuality), shape);
    if (!allowOverlaps) {
        // Words of a line stand side by side.
        long long overlap = 0;
        // Sums the overlap over all pairs of words, so a stack of several words adds up quickly.
        for (int i = 0; i < letters.Size(); i++) {
            for (int j = i + 1; j < letters.Size(); j++) {
                overlap += letters[i]->GetHorizontalOverlap(*letters[j], 0);
            }
        }
        const int tolerance = line.Width() / 10 <= 1 ? 1 : line.Width() / 10;
        result = Times(result, CQualityRange<int>(0, tolerance).FallingQuality(static_cast<int>(overlap)));
    }
    // Each factor may pass its own test while the product still fails here.
    return result >= textLine;
}

int CTextColumnDocumentModelObject::Verdict(const CParagraphDocumentModelObject& p,
                                            CExtractedImageObjects& extractedObjects, bool allowOverlaps,
                                            bool dropSmall) const {
    // Only single-line paragraphs of category 3 are in doubt. The others are kept without a look
    // at their content, though an empty one is an internal error.
    if (p.Category() != 3 || p.Lines().Size() != 1) {
        if (p.Lines().IsEmpty()) {
            OX_INTERNAL_ERROR_AT(sourceName, 1019);
        }
        return V_Keep;
    }
    if (IsTextLine(*p.Lines()[0], allowOverlaps, extractedObjects.ExtractionResolution())) {
        return V_Keep;
    }
    const int t = textHeight;
    // Not a text line and clearly lower than the column's text: with a text height of 21 this
    // means below 14. Such a paragraph is dropped, or left pending when both flags are set, it is
    // wide enough and it meets no extracted object.
    if (t != -1 && p.TextHeight() < 2 * t / 3) {
        bool overlapsObject = false;
        // Looks through the black and the white objects alike and stops at the first one that
        // meets the paragraph.
        for (CImageObjectList* list : {static_cast<CImageObjectList*>(&extractedObjects.Objects()),
                                       static_cast<CImageObjectList*>(&extractedObjects.WhiteObjects())}) {
            for (const CImageObject* object = list->First(); object != nullptr && !overlapsObject;
                 object = list->Next(object)) {
                overlapsObject = object->Intersects(p.Rect());
            }
        }
        const bool pending = allowOverlaps && dropSmall && p.Width() >= 2 * t / 3 && !overlapsObject;
        return pending ? V_Pending : V_Drop;
    }
    // Shares no horizontal stretch with the column.
    if (p.left >= rightEdge || p.right <= leftEdge) {
        return V_Drop;
    }
    // Only a paragraph on the column's top or bottom edge can be a stray; one that touches neither
    // is kept.
    if (p.top != top && p.bottom != bottom) {
        return V_Keep;
    }
    // At the column's edge it may stick out sideways by two text heights at most, and without a
    // text height there is no measure to keep it by.
    if (t == -1 || p.right > rightEdge + 2 * t || p.left < leftEdge - 2 * t) {
        return V_Drop;
    }
    // Finds the white space to the nearest other object above or below. An object that shares rows
    // with the paragraph makes the distance 0.
    int distance = INT_MAX;
    bool above = false;
    bool below = false;
    for (const CDocumentModelObject* other : objects) {
        if (other == &p) {
            continue;
        }
        if (other->top >= p.bottom) {
            below = true;
            distance = std::min(distance, other->top - static_cast<int>(p.bottom));
        } else if (other->bottom <= p.top) {
            above = true;
            distance = std::min(distance, static_cast<int>(p.top) - other->bottom);
        } else {
            distance = 0;
        }
    }
    // The paragraph lies on the column's top or bottom edge, so it cannot have objects on both
    // sides.
    if (above && below) {
        OX_INTERNAL_ERROR_AT(sourceName, 123);
    }
    // No other object is left to be far from.
    if (distance == INT_MAX) {
        return V_Keep;
    }
    // With a text height of 20, a distance of more than 200 pixels drops it.
    return distance > strayDistanceInTextHeights * t ? V_Drop : V_Keep;
}

void CTextColumnDocumentModelObject::Clean(CExtractedImageObjects& extractedObjects, bool allowOverlaps,
                                           bool dropSmall) {
    // A lone object has no neighbours to be judged by and stays.
    if (objects.Size() < 2) {
        return;
    }
    // Verdict reads the rectangle, the edges and the text height, so they are brought up to date
    // first. They are not refreshed while objects are removed, so the paragraphs are judged
    // against the same column.
    SetRect(UnionOfRects(objects));
    CalculateStatistics();
    CRectangularArea keep;
    OxObj::CArray<const CDocumentModelObject*> pending;
    // Runs backwards, so that removing an object does not shift those still to be visited.
    for (int i = objects.Size() - 1; i >= 0; i--) {
        const CParagraphDocumentModelObject* paragraph = AsParagraph(objects[i]);
        if (paragraph == nullptr) {
            continue;
        }
        switch (Verdict(*paragraph, extractedObjects, allowOverlaps, dropSmall)) {
        case V_Drop:
            objects.DeleteAt(i);
            break;
        case V_Keep:
            keep.Union(keep, *paragraph);
            break;
        default:
            pending.Add(paragraph);
            break;
        }
    }
    // Widens the kept area by one line pitch above and below, so a pending paragraph on the very
    // next line still counts as inside: text height 20 and gap 8 give 28 pixels. The maxima keep
    // the rectangle from turning inside out.
    if (textHeight != -1 && lineGap != -1) {
        const int stretch = textHeight + lineGap;
        keep = CRectangularArea(keep.left, keep.top - stretch, std::max(keep.left, keep.right),
                                std::max(keep.top - stretch, keep.bottom + stretch));
    }
    for (const CDocumentModelObject* candidate : pending) {
        const bool inside = candidate->left >= keep.left && candidate->right <= keep.right &&
                            candidate->top >= keep.top && candidate->bottom <= keep.bottom;
        if (!inside) {
            // Searches by pointer, because the removals above have shifted the positions.
            for (int i = 0; i < objects.Size(); i++) {
                if (objects[i] == candidate) {
                    objects.DeleteAt(i);
                    break;
                }
            }
        }
    }
    // The statistics above still include the removed objects, so Finish must run again before the
    // measures are used.
    isFinished = false;
}

int GetPrevailingAlignment(const OxObj::CArray<CDocumentModelObject*>& objects) {
    // The index is the alignment code, and each object votes with its number of lines.
    int lines[5] = {0, 0, 0, 0, 0};
    for (const CDocumentModelObject* object : objects) {
        if (const CParagraphDocumentModelObject* paragraph = AsParagraph(object)) {
            const int a = paragraph->Alignment();
            if (paragraph->Category() == 0 && a >= 0 && a <= 4) {
                lines[a] += paragraph->Lines().Size();
            }
        } else if (object->Kind() == DMOK_TableOfContents) {
            const CTableOfContentsDocumentModelObject& contents =
                    static_cast<const CTableOfContentsDocumentModelObject&>(*object);
            lines[contents.Alignment()] += contents.Entries().Size();
        } else if (object->Kind() == DMOK_Table) {
            // A table votes for code 3. The extra one gives it a vote even with a size count of 0.
            lines[3] += static_cast<const CTableDocumentModelObject*>(object)->Structure()->GetSizeCount() + 1;
        }
    }
    // The strict comparison lets the lower code win a tie: 5 lines each for codes 1 and 3 give 1.
    // Without votes the result is 0.
    int best = 0;
    for (int code = 1; code <= 4; code++) {
        if (lines[code] > lines[best]) {
            best = code;
        }
    }
    return best;
}

// The object without its surroundings: a table or picture without captions, a table of contents
// without header and footer lines. For the other kinds it is the whole rectangle.
CRectangularArea BodyOf(const CDocumentModelObject& object) {
    switch (object.Kind()) {
    case DMOK_TableOfContents:
        return static_cast<const CTableOfContentsDocumentModelObject&>(object).EntriesRect();
    case DMOK_Table:
        return static_cast<const CTableDocumentModelObject&>(object).TableRect();
    case DMOK_Picture:
        return static_cast<const CPictureDocumentModelObject&>(object).PictureRect();
    default:
        return object;
    }
}

OxObj::CArray<CRectangularArea> PartsOf(const CDocumentModelObject& object) {
    OxObj::CArray<CRectangularArea> parts;
    // A table of contents goes in as one rectangle, header and footer lines included; only tables
    // and pictures are split.
    if (object.Kind() != DMOK_Table && object.Kind() != DMOK_Picture) {
        parts.Add(object);
        return parts;
    }
    parts.Add(BodyOf(object));
    // The cast relies on the test above, which lets only tables and pictures through.
    const CCaptionParagraphs& captions = static_cast<const CCaptionedDocumentModelObject&>(object).Captions();
    for (const CParagraphArray* list :
         {&captions.HeaderParagraphs, &captions.FooterParagraphs, &captions.LeftCaptions, &captions.RightCaptions}) {
        for (const CParagraphDocumentModelObject* caption : *list) {
            parts.Add(*caption);
        }
    }
    return parts;
}

bool LiesBesideParts(const CRectangularArea& rect, int tolerance, const CDocumentModelObject& object) {
    // Only parts that share rows with the rectangle can object. Text beside a narrow picture
    // therefore passes even when a wide caption further down makes the picture's whole rectangle
    // reach over it.
    for (const CRectangularArea& part : PartsOf(object)) {
        if (SharesRowsBeyond(rect, part, tolerance) && !LiesBesideBeyond(rect, part, tolerance)) {
            return false;
        }
    }
    return true;
}

bool LiesBesideParts(const CParagraphDocumentModelObject& paragraph, const CDocumentModelObject& object) {
    // The tolerance comes from the paragraph, not from the object it is compared with.
    return LiesBesideParts(paragraph, ObjectTolerance(paragraph), object);
}

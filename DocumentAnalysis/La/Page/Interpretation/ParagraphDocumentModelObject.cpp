/*
 * Gathers text lines into a paragraph, keeps them sorted by lower bound, and on Finish derives the
 * rectangle, the line measures and the quality from them. The order inside Finish matters: the
 * edges read the rectangle and the text height, and the quality reads the text height, the line
 * gap and the text-bounds majority. A text height or line gap of -1 means there were too few
 * lines, and its quality term is then skipped. Adding lines clears the finished flag, so Finish
 * must run again before the measures are read. The free functions at the end compare a finished
 * paragraph with another rectangle, within a tolerance taken from its line step.
 */
#include "Page/Interpretation/ParagraphDocumentModelObject.h"

#include <algorithm>

#include "Page/Interpretation/ModelObjectRatings.h"
#include "OxObj/Exception.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {

const char* const sourceName = "ParagraphDocumentModelObject";

thread_local CUniqueIdGenerator paragraphIds;

// Levels below which the terms of the quality cannot pull a paragraph.
const int linesTermLevel = 341;
// Higher than both strict levels below, so a poor height or gap term costs a relaxed paragraph
// less.
const int relaxedTermLevel = 768;
const int strictHeightTermLevel = 256;
const int strictGapTermLevel = 512;
const int alignmentTermLevel = 682;

// The element at index count / 2 of the sorted values (the upper median).
int UpperMedian(OxObj::CArray<int>& values) {
    if (values.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 31);
        return -1;
    }
    // Sorts the caller's array in place, so its original order is lost. Values 10, 12, 14 and 20
    // give index 2, which is 14.
    OxObj::QuickSort(values.Ptr(), values.Size());
    return values[values.Size() / 2];
}

// c becomes c times the independent combination of q with the level.
CQuality CombineTerm(CQuality c, CQuality q, int level) {
    return CQuality::Product(c, CQuality::CombineIndependent(CQuality::Level(level), q));
}

// The corners scale with the height: 20 gives 10, 15, 25 and 40, so heights from 15 to 25 count as
// equal to it.
CQualityTrapezoid<int> HeightTrapezoid(int height) {
    return CQualityTrapezoid<int>(height / 2, 3 * height / 4, 5 * height / 4, 2 * height);
}

} // namespace

CParagraphDocumentModelObject::CParagraphDocumentModelObject(int alignment, int category)
    : CDocumentModelObject(DMOK_Paragraph, paragraphIds.GetNextId()), alignment(alignment), category(category) {}

CParagraphDocumentModelObject* CParagraphDocumentModelObject::Create(int alignment, int category) {
    return new CParagraphDocumentModelObject(alignment, category);
}

void CParagraphDocumentModelObject::AddLine(CLineDocumentModelObject* line) {
    if (line == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 40);
        return;
    }
    // Relies on the array being sorted already, which both ways of adding lines maintain.
    InsertInOrder(lines, line, CLineDocumentModelObject::CompareByLowerBound);
    isFinished = false;
}

void CParagraphDocumentModelObject::AddLines(const OxObj::CArray<CLineDocumentModelObject*>& newLines) {
    if (newLines.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 51);
        return;
    }
    for (CLineDocumentModelObject* line : newLines) {
        if (line == nullptr) {
            OX_INTERNAL_ERROR_AT(sourceName, 53);
            return;
        }
        lines.Add(line);
    }
    // The gap, edge and offset calculations take neighbours in this array for consecutive lines,
    // so the order must be restored before any of them runs.
    OxObj::QuickSort(lines.Ptr(), lines.Size(), CLineDocumentModelObject::CompareByLowerBound);
    isFinished = false;
}

void CParagraphDocumentModelObject::SetDropCap(CDropCapDocumentModelObject* newDropCap) {
    if (newDropCap != nullptr && newDropCap->Letters().IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 64);
        return;
    }
    dropCap = newDropCap;
}

void CParagraphDocumentModelObject::Finish(bool relaxed) {
    CalculateRect();
    CalculateTextHeight();
    CalculateLineGap();
    CalculateAverageWordGap();
    CalculateEdges();
    // The steps above accept an empty list and have by now reset the measures to -1 and the indent
    // to 0.
    if (lines.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 251);
    }
    quality = CalculateQuality(relaxed);
    isFinished = true;
}

void CParagraphDocumentModelObject::SetIndentAndEdges(int indent, int leftBound, int middle, int rightBound) {
    // The test also keeps out the -1 that marks missing edges. The quality is not recalculated
    // here, and a later Finish computes the edges anew from the lines.
    if (!(0 <= leftBound && leftBound <= middle && middle <= rightBound)) {
        OX_INTERNAL_ERROR_AT(sourceName, 244);
        return;
    }
    firstLineIndent = indent;
    leftEdge = leftBound;
    centre = middle;
    rightEdge = rightBound;
}

void CParagraphDocumentModelObject::CalculateRect() {
    CRectangularArea rect;
    for (const CLineDocumentModelObject* line : lines) {
        if (line->IsEmpty()) {
            OX_INTERNAL_ERROR_AT(sourceName, 172);
        }
        rect.Union(rect, *line);
    }
    if (dropCap != nullptr) {
        if (dropCap->IsEmpty()) {
            OX_INTERNAL_ERROR_AT(sourceName, 178);
        }
        // The drop cap widens the rectangle only; the text height, gaps and medians read the lines
        // alone. It does reach the edges when CalculateEdges falls back to the rectangle.
        rect.Union(rect, *dropCap);
    }
    SetRect(rect);
}

void CParagraphDocumentModelObject::CalculateTextHeight() {
    textHeight = -1;
    mostlyTextBounds = false;
    if (lines.IsEmpty()) {
        return;
    }
    // The two kinds of line are kept apart so that the median never mixes them. Heights 20, 21 and
    // 30 with text bounds against 40 and 42 without give 21. RateHeights and RateGaps later select
    // lines by the same majority flag.
    OxObj::CArray<int> withTextBounds;
    OxObj::CArray<int> withoutTextBounds;
    for (const CLineDocumentModelObject* line : lines) {
        const int height = line->BandHeight();
        if (height < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 199);
        }
        (line->HasTextBounds() ? withTextBounds : withoutTextBounds).Add(height);
    }
    // The heights of the majority; a tie takes the lines without text bounds.
    mostlyTextBounds = withTextBounds.Size() > withoutTextBounds.Size();
    textHeight = UpperMedian(mostlyTextBounds ? withTextBounds : withoutTextBounds);
}

void CParagraphDocumentModelObject::CalculateLineGap() {
    lineGap = -1;
    if (lines.Size() < 2) {
        return;
    }
    // Taking the median keeps one wide gap from stretching the result: spans 8, 10, 9 and 30 sort
    // to 8, 9, 10 and 30, and index 2 gives 10.
    OxObj::CArray<int> spans;
    for (int i = 1; i < lines.Size(); i++) {
        const int span = CLineDocumentModelObject::GetLineSpan(lines[i - 1], lines[i]);
        if (span < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 241);
        }
        spans.Add(span);
    }
    lineGap = UpperMedian(spans);
}

void CParagraphDocumentModelObject::CalculateAverageWordGap() {
    averageWordGap = -1;
    if (lines.IsEmpty()) {
        return;
    }
    int sum = 0;
    for (const CLineDocumentModelObject* line : lines) {
        sum += line->WordGap();
    }
    // Integer division drops the fraction: gaps 7, 8 and 10 give 25 / 3 = 8. The early return
    // above keeps the divisor from being zero.
    averageWordGap = sum / lines.Size();
}

void CParagraphDocumentModelObject::CalculateEdges() {
    if (lines.IsEmpty()) {
        firstLineIndent = 0;
        leftEdge = rightEdge = centre = -1;
        return;
    }
    // A single line is handled apart because the lists of left and right edges below would both
    // stay empty, which UpperMedian reports as an error.
    if (lines.Size() == 1) {
        firstLineIndent = 0;
        leftEdge = lines[0]->left;
        rightEdge = lines[0]->right;
        centre = (leftEdge + rightEdge) / 2;
        return;
    }
    // The first line may be indented and the last one short: left edges without the
    // first line, right edges without the last.
    OxObj::CArray<int> lefts;
    OxObj::CArray<int> rights;
    OxObj::CArray<int> centres;
    // Lines spanning 140 to 500, 100 to 500 and 100 to 300 give lefts 100 and 100, rights 500 and
    // 500, and centres 320, 300 and 200. The medians are then 100, 500 and 300.
    for (int i = 0; i < lines.Size(); i++) {
        if (i > 0) {
            lefts.Add(lines[i]->left);
        }
        if (i < lines.Size() - 1) {
            rights.Add(lines[i]->right);
        }
        centres.Add((lines[i]->left + lines[i]->right) / 2);
    }
    leftEdge = UpperMedian(lefts);
    rightEdge = UpperMedian(rights);
    centre = UpperMedian(centres);
    if (alignment == 1 || alignment == 3) {
        const int indent = lines[0]->left - leftEdge;
        // A shift must exceed the text height to be recorded. With a left edge of 100 and a height
        // of 20, a first line at 140 gives 40; a hanging one at 60 gives -40.
        if (std::abs(indent) > textHeight) {
            firstLineIndent = indent;
        }
    }
    // The medians come from different lines and can contradict each other. Lines spanning 100 to
    // 200 and then 300 to 400 give a left edge of 300 and a right edge of 200, so the rectangle's
    // 100, 250 and 400 are used instead.
    if (!(leftEdge < centre && centre < rightEdge)) {
        leftEdge = left;
        rightEdge = right;
        centre = (left + right) / 2;
        firstLineIndent = 0;
    }
}

CQuality CParagraphDocumentModelObject::CalculateQuality(bool relaxed) const {
    // Starting from the maximum lets each term only multiply in its own penalty; a term that is
    // not set is left out rather than counted as bad.
    CQuality result = CQuality::Maximum;
    const CQuality linesTerm = RateLines();
    if (linesTerm.IsSet()) {
        result = CombineTerm(result, linesTerm, linesTermLevel);
    }
    if (textHeight != -1) {
        const CQuality heightTerm = RateHeights();
        if (heightTerm.IsSet()) {
            result = CombineTerm(result, heightTerm, relaxed ? relaxedTermLevel : strictHeightTermLevel);
        }
    }
    if (lineGap != -1) {
        const CQuality gapTerm = RateGaps();
        if (gapTerm.IsSet()) {
            result = CombineTerm(result, gapTerm, relaxed ? relaxedTermLevel : strictGapTermLevel);
        }
    }
    // The installed ratings are fetched only for an aligned paragraph of two or more lines, the
    // fewest that RateAlignment rates.
    if (alignment != 0 && lines.Size() > 1) {
        const CQuality alignmentTerm = CModelObjectRatings::Get().RateAlignment(lines, alignment);
        if (alignmentTerm.IsSet()) {
            result = CombineTerm(result, alignmentTerm, alignmentTermLevel);
        }
    }
    return result;
}

CQuality CParagraphDocumentModelObject::RateLines() const {
    OxObj::CArray<CWeightedQuality> pairs;
    for (const CLineDocumentModelObject* line : lines) {
        // Weighting by width lets a long line count for more: widths 400 and 100 weigh four to
        // one.
        AddWeightedQuality(pairs, line->Quality(), line->Width());
    }
    CQuality term = CQuality::WeightedMean(pairs);
    if (alignment == 4) {
        // Centred text: every line but the last should be wide.
        const int width = Width();
        // Starting from the full width means that a single centred line, for which the loop does
        // not run, is not penalised as narrow.
        int narrowest = width;
        for (int i = 0; i + 1 < lines.Size(); i++) {
            narrowest = std::min(narrowest, lines[i]->Width());
        }
        // The range starts below zero to keep the penalty mild: for a width of 600 it runs from
        // -300 to 200, so even a very narrow line sits well above its lower end.
        term = CQuality::Product(term, CQualityRange<int>(-width / 2, width / 3).RisingQuality(narrowest));
    }
    // How far consecutive lines miss each other horizontally.
    int offsets = 0;
    for (int i = 1; i < lines.Size(); i++) {
        const CLineDocumentModelObject& previous = *lines[i - 1];
        const CLineDocumentModelObject& next = *lines[i];
        // Lines that overlap horizontally add nothing, and at most one of the two differences can
        // be positive. A line spanning 100 to 300 followed by one spanning 350 to 500 adds 50.
        offsets += std::max(next.left - previous.right, 0) + std::max(previous.left - next.right, 0);
    }
    const int t = textHeight;
    // The offsets are summed over the whole paragraph, not judged pair by pair. With a text height
    // of 20 the quality falls as the sum goes from 20 to 320.
    return CQuality::Product(term, CQualityRange<int>(t, 16 * t).FallingQuality(offsets));
}

CQuality CParagraphDocumentModelObject::RateHeights() const {
    if (lines.IsEmpty()) {
        return CQuality();
    }
    const CQualityTrapezoid<int> majority = HeightTrapezoid(textHeight);
    CQuality term = CQuality::Maximum;
    OxObj::CArray<int> otherHeights;
    for (const CLineDocumentModelObject* line : lines) {
        if (line->HasTextBounds() == mostlyTextBounds) {
            // Multiplying rather than averaging means that one line of an odd height lowers the
            // whole term.
            term = CQuality::Product(term, majority.GetQuality(line->BandHeight()));
        } else {
            otherHeights.Add(line->BandHeight());
        }
    }
    // The other lines are rated against their own middle height.
    if (otherHeights.Size() >= 2) {
        const CQualityTrapezoid<int> minority = HeightTrapezoid(otherHeights[otherHeights.Size() / 2]);
        for (int height : otherHeights) {
            term = CQuality::Product(term, minority.GetQuality(height));
        }
    }
    return term;
}

CQuality CParagraphDocumentModelObject::RateGaps() const {
    if (lines.Size() < 2) {
        return CQuality();
    }
    const int s = lineGap;
    // A median gap of 12 gives the corners 0, 8, 16 and 24.
    const CQualityTrapezoid<int> trapezoid(0, 2 * s / 3, 4 * s / 3, 2 * s);
    CQuality term = CQuality::Maximum;
    for (int i = 1; i < lines.Size(); i++) {
        // Pairs with a line of the minority kind are skipped, although lineGap was taken over all
        // pairs. If no pair qualifies, the term stays at the maximum.
        if (lines[i - 1]->HasTextBounds() == mostlyTextBounds && lines[i]->HasTextBounds() == mostlyTextBounds) {
            term = CQuality::Product(
                    term, trapezoid.GetQuality(CLineDocumentModelObject::GetLineSpan(lines[i - 1], lines[i])));
        }
    }
    return term;
}

// The paragraph must be finished and have lines, or LineStep reports an error. A text height of 20
// with a gap of 12 gives 32 / 8 = 4; a step below 8 gives no tolerance.
int ObjectTolerance(const CParagraphDocumentModelObject& paragraph) {
    // The eighth of the line step that the column's rows allow too: a serif, an italic
    // overhang or a pixel of the object's rectangle may reach across, a word may not.
    return paragraph.LineStep() / 8;
}

// Object rows 100 to 200 with a tolerance of 4 shrink to 104 to 196, and a rectangle ending
// exactly at 104 does not share them.
bool SharesRowsBeyond(const CRectangularArea& rect, const CRectangularArea& object, int tolerance) {
    return object.top + tolerance < rect.bottom && rect.top < object.bottom - tolerance;
}

// The limits count as beside: for an object from 100 to 300 and a tolerance of 4, a rectangle
// spanning 50 to 104 lies beside it and one spanning 50 to 105 does not.
bool LiesBesideBeyond(const CRectangularArea& rect, const CRectangularArea& object, int tolerance) {
    // Left or right of it: a rectangle narrower than the tolerance inside the object
    // (a word's stroke, a dot) shares little of its columns but lies in it.
    return rect.right <= object.left + tolerance || rect.left >= object.right - tolerance;
}

bool IsParagraphBlockedBy(const CParagraphDocumentModelObject& paragraph, const CRectangularArea& object) {
    return SharesRowsBeyond(paragraph, object, ObjectTolerance(paragraph));
}

// Compares columns only, so a paragraph far above the object can also lie beside it;
// IsParagraphBlockedBy tests the rows.
bool LiesBesideObject(const CParagraphDocumentModelObject& paragraph, const CRectangularArea& object) {
    return LiesBesideBeyond(paragraph, object, ObjectTolerance(paragraph));
}

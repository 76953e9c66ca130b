#include "Stages/ResultCreation/TextBlockFormation.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Extraction/SectionFinder.h"
#include "Core/RegionForming/RegionArea.h"
#include "Core/RegionForming/RegionFormer.h"
#include "Core/Types/SmallTypeApart.h"
#include "Stages/ResultCreation/SeparatorLineRelationFinder.h"

namespace {

const char* const sourceName = "DocumentAnalysisResultCreator";

// Text regions grow by 3/2 points around their objects.
const int textMarginNumerator = 3;
const int textMarginDenominator = 2;
// Paragraphs whose type heights differ by this factor or more and that a
// gap of half the smaller type's height parts are blocks of their own: the
// lines of one paragraph keep one type, and a byline set close under a
// headline's descenders stands less than its own height below them.
const int apartHeightFactor = 2;
const int apartLeastWhiteHalves = 1;

// A caption or a byline is set at least a tenth smaller than the text it
// stands apart from (SmallTypeApart.h).
const int apartTypeTenths = smallTypeMostTenths;
// It holds a few lines; a longer paragraph in smaller type is text of its own.
const int apartMostLines = 3;
// A caption in another face whose letters measure as tall as the text's is set solid:
// the white between its lines is at most this share (in 1/4) of the text's line white.
const int captionCloseWhiteQuarters = 3;
// A byline in about the text's own type is one line over the text, at most
// this share (in 1/2) of the text's width, across white of at least this many
// of the text's line whites (a paragraph's last line follows at one). Its type
// is at most this share (in 1/10) of the text's: a bold face measures taller.
// At the top of a group or under a headline it may run to this share (in 1/3)
// of the text's width ("By" and a name fill more than half a narrow column),
// and to two lines where its type is another size than the text's.
const int bylineWidthHalves = 1;
const int bylineStandingWidthThirds = 2;
const int bylineStandingMostLines = 2;
const int bylineWhiteFactor = 3;
const int bylineMostTypeTenths = 11;
// At the top of a group or under a headline, white of this share of the text's line step is enough (a
// paragraph break in the column keeps its line white and a little more).
const int bylineStepShareNumerator = 3;
const int bylineStepShareDenominator = 4;
// A subhead is set in type at least this share (in 1/10) of the text's next to
// it (15 or 16 points over 9.5 measure about 3/2 of it) and holds a few lines.
// White of at least the text's line white parts it from the text: no more than
// the column's paragraphs keep between each other.
const int subheadLeastTypeTenths = 14;
const int subheadMostLines = 3;
// A pull quote set into the column, in type as clearly larger, interrupts its text: text in
// the column's type stands over and under it. It runs to more lines than a subhead does.
const int pullQuoteMostLines = 8;
// A quote centred between the column's sides, set in from both by at least this many of the text's type
// heights (its indents within one such height of each other), is told from the text by type only this share
// (in 1/10) larger: an italic or a bold face a size or two up measures no more than that, where a paragraph
// or a subhead in a slightly larger face keeps to the column's left side.
const int centredQuoteLeastTypeTenths = 12;
const int centredQuoteLeastIndentTypes = 2;
// A title over a box's or a column's text, at the top of the group, is set in type at least this share (in
// 1/4) of the text's (a bold face two sizes larger measures 5/4 of the text and more; one size larger, a fifth
// more, is within what a line's letters vary) and keeps a line step as much wider when it has several lines;
// it holds a few lines over a text of at least this many.
const int titleLeastTypeQuarters = 5;
const int titleLeastTextLines = 3;
// A title of one line in type only a tenth larger (a bold face whose words have no descender) stands apart by
// its white: of its own height and half again the text's line white (in halves); it is narrower than the text
// (in 1/10 of its width).
const int titleLeastWhiteHalves = 3;
const int titleMostWidthTenths = 9;
// A line over the paragraph a drop cap opens is set in other type than the
// text when its type is at least a tenth taller (in 1/10 of the text's): a sans
// or a bolder face measures taller than the text's roman of the same size.
const int otherTypeLeastTenths = 11;
// Texts side by side on one row, each over columns of its own (two headlines over two
// stories): lines (a headline runs to five or six, seldom to a dozen) parted all down by
// white wider than this share (in 1/10) of their type's height, where the columns below
// (within this many heights under the lines) part at a gutter no wider than that white and
// overlapping it by at least this share (1/d) of the height. A headline over one column has
// the column's text under its word spaces, however wide they are.
const int sideBySideMostLines = 12;
const int sideBySideWhiteNumerator = 10;
const int sideBySideWhiteDenominator = 10;
const int sideBySideGutterDenominator = 3;
const int sideBySideBelowHeights = 4;
const int sideBySideSpeckDenominator = 4;
// Their type is at least this share (in 1/4) of the text's below them (the heights of the
// words against the objects below): a title's lines in a larger face.
const int sideBySideLeastTypeQuarters = 5;

int UpperMedianOf(OxObj::CArray<int>& values) {
    OxObj::QuickSort(values.Ptr(), values.Size());
    return values[values.Size() / 2];
}

void SortByStart(OxObj::CArray<CVerticalInterval>& intervals) {
    OxObj::QuickSort(intervals.Ptr(), intervals.Size(),
                     [](const CVerticalInterval& a, const CVerticalInterval& b) { return a.start < b.start; });
}

CVerticalInterval BandOf(const CLineDocumentModelObject& line) {
    return {static_cast<std::int16_t>(line.UpperBound()), static_cast<std::int16_t>(line.LowerBound())};
}

// Offers the finder every black or dotted separator that belongs to none of the
// lines (nor is in linked, the leaders of contents entries), so that a rule between
// blocks can justify a cut. Dotted separators are tested against the lines only
// when testDotted is set.
void AddUnrelatedSeparators(CSectionFinder& finder, CExtractedImageObjects& objects,
                            OxObj::CArray<CLineDocumentModelObject*>& lines, bool testDotted,
                            const OxObj::CArray<const CImageObject*>& linked) {
    OxObj::QuickSort(lines.Ptr(), lines.Size(), CLineDocumentModelObject::CompareByLowerBound);
    const CSeparatorLineRelationFinder* relation = CSeparatorLineRelationFinder::Get();
    for (CImageObjectList* list : {static_cast<CImageObjectList*>(&objects.BlackSeparators()),
                                   static_cast<CImageObjectList*>(&objects.DottedSeparators())}) {
        const bool test = testDotted || list == &objects.BlackSeparators();
        for (CImageObject* separator = list->First(); separator != nullptr; separator = list->Next(separator)) {
            bool related = std::find(linked.begin(), linked.end(), separator) != linked.end();
            related = related ||
                      (test && relation != nullptr && relation->FindRelatedLine(objects, *separator, lines) >= 0);
            if (!related) {
                finder.AddObject(separator);
            }
        }
    }
}

} // namespace

CGroupMeasures GetMedianSizes(const OxObj::CArray<CVerticalInterval>& intervals) {
    if (intervals.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 47);
    }
    OxObj::CArray<int> heights;
    OxObj::CArray<int> gaps;
    for (int i = 0; i < intervals.Size(); i++) {
        heights.Add(static_cast<std::int16_t>(intervals[i].end - intervals[i].start));
        if (i > 0) {
            const int gap = intervals[i].start - intervals[i - 1].end;
            if (gap >= 0) {
                gaps.Add(gap);
            }
        }
    }
    if (heights.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 66);
    }
    CGroupMeasures measures;
    measures.textHeight = UpperMedianOf(heights);
    measures.spacing = gaps.IsEmpty() ? -1 : UpperMedianOf(gaps);
    return measures;
}

CGroupMeasures MeasureLines(const OxObj::CArray<CLineDocumentModelObject*>& lines) {
    OxObj::CArray<CVerticalInterval> intervals;
    for (const CLineDocumentModelObject* line : lines) {
        intervals.Add(BandOf(*line));
    }
    SortByStart(intervals);
    CGroupMeasures measures = GetMedianSizes(intervals);
    measures.rect = UnionOfRects(lines);
    return measures;
}

CGroupMeasures MeasureParagraphs(const CParagraphArray& paragraphs) {
    if (paragraphs.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 450);
    }
    CGroupMeasures measures;
    measures.rect = UnionOfRects(paragraphs);
    OxObj::CArray<int> heights;
    OxObj::CArray<int> gaps;
    for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
        heights.Add(paragraph->TextHeight());
        if (paragraph->LineGap() != -1) {
            gaps.Add(paragraph->LineGap());
        }
    }
    measures.textHeight = UpperMedianOf(heights);
    measures.spacing = gaps.IsEmpty() ? -1 : UpperMedianOf(gaps);
    return measures;
}

namespace {

// The white between the lines of text: its own line gap, or its type's height
// for a paragraph of one line.
int LineWhiteOf(const CParagraphDocumentModelObject& text) {
    return text.LineGap() != -1 ? text.LineGap() : text.TextHeight();
}

// Whether byline, one short line in about the text's type, heads the text under it across white. Where it
// starts the group or follows a headline (where a byline stands), white of most of the text's line step
// parts it; elsewhere, more than a paragraph break keeps, so it is not a short first line of the column.
bool IsBylineOver(const CParagraphDocumentModelObject& byline, const CParagraphDocumentModelObject& text, int white,
                  bool whereBylineStands) {
    const int own = byline.TextHeight();
    const int other = text.TextHeight();
    if (own <= 0 || other <= 0 || own * 10 > other * bylineMostTypeTenths) {
        return false;
    }
    const int lineWhite = LineWhiteOf(text);
    const bool oneShortLine = byline.Lines().Size() == 1 && 2 * byline.Width() <= bylineWidthHalves * text.Width();
    if (oneShortLine && white >= own && white >= bylineWhiteFactor * lineWhite) {
        return true;
    }
    if (!whereBylineStands || white < own || text.LineGap() == -1 ||
        white * bylineStepShareDenominator < text.LineStep() * bylineStepShareNumerator ||
        3 * byline.Width() > bylineStandingWidthThirds * text.Width()) {
        return false;
    }
    const int lines = byline.Lines().Size();
    const bool otherSize = own * 10 <= other * smallTypeMostTenths;
    return lines == 1 || (lines <= bylineStandingMostLines && otherSize);
}

// Whether subhead, in clearly larger type, stands over or under text across white.
bool IsSubheadBeside(const CParagraphDocumentModelObject& subhead, const CParagraphDocumentModelObject& text,
                     int white) {
    const int own = subhead.TextHeight();
    const int other = text.TextHeight();
    if (own <= 0 || other <= 0 || subhead.Lines().Size() > subheadMostLines ||
        own * 10 < other * subheadLeastTypeTenths) {
        return false;
    }
    const int lineWhite = LineWhiteOf(text);
    return white >= lineWhite;
}

// Whether quote, in clearly larger type than the text over it and the text under it, is set into
// the column between them (a pull quote without rules), parted from each by its line white.
bool IsQuoteSetInto(const CParagraphDocumentModelObject& over, const CParagraphDocumentModelObject& quote,
                    const CParagraphDocumentModelObject& under) {
    const int own = quote.TextHeight();
    if (own <= 0 || quote.Lines().Size() > pullQuoteMostLines) {
        return false;
    }
    const int leftIndent = quote.left - std::min(over.left, under.left);
    const int rightIndent = std::max(over.right, under.right) - quote.right;
    for (const CParagraphDocumentModelObject* text : {&over, &under}) {
        const int other = text->TextHeight();
        const int white = text == &over ? quote.top - over.bottom : under.top - quote.bottom;
        if (other <= 0 || white < LineWhiteOf(*text)) {
            return false;
        }
        const bool centred = std::min(leftIndent, rightIndent) >= centredQuoteLeastIndentTypes * other &&
                             std::abs(leftIndent - rightIndent) <= other;
        const int leastTenths = centred ? centredQuoteLeastTypeTenths : subheadLeastTypeTenths;
        if (own * 10 < other * leastTenths) {
            return false;
        }
    }
    return true;
}

// Whether title, a few lines at the top of the group, heads text (of several lines) under it as a box's or
// a column's title does: type a quarter larger, a line step as much wider where it has more lines than one,
// across white of at least the text's line white; or one shorter line a tenth larger across more white.
bool IsTitleOver(const CParagraphDocumentModelObject& title, const CParagraphDocumentModelObject& text, int white) {
    const int own = title.TextHeight();
    const int other = text.TextHeight();
    if (own <= 0 || other <= 0 || title.Lines().Size() > subheadMostLines ||
        text.Lines().Size() < titleLeastTextLines || text.LineGap() == -1 || white < LineWhiteOf(text)) {
        return false;
    }
    if (title.Lines().Size() == 1 && own * 10 >= other * otherTypeLeastTenths && white >= own &&
        2 * white >= titleLeastWhiteHalves * LineWhiteOf(text) &&
        10 * title.Width() <= titleMostWidthTenths * text.Width()) {
        return true;
    }
    if (own * 4 < other * titleLeastTypeQuarters) {
        return false;
    }
    return title.Lines().Size() == 1 || title.LineStep() * 4 >= text.LineStep() * titleLeastTypeQuarters;
}

// Whether head, a few lines over the paragraph text that a drop cap opens, is set
// in other type than it: a tenth smaller, or a tenth taller. A drop cap starts a
// story's text, so such lines over it are a byline or a head however close they
// sit; a line in the text's own type may still be the story's first.
bool IsOtherTypeOverDropCap(const CParagraphDocumentModelObject& head, const CParagraphDocumentModelObject& text) {
    const int own = head.TextHeight();
    const int other = text.TextHeight();
    if (text.DropCap() == nullptr || own <= 0 || other <= 0 || head.Lines().Size() > apartMostLines ||
        head.bottom > text.top) {
        return false;
    }
    return own * 10 <= other * apartTypeTenths || own * 10 >= other * otherTypeLeastTenths;
}

// The height of a paragraph's ink: the median over its lines of the tallest word
// of each (0 without words).
int InkHeightOf(const CParagraphDocumentModelObject& paragraph) {
    OxObj::CArray<int> heights;
    for (const CLineDocumentModelObject* line : paragraph.Lines()) {
        int tallest = 0;
        for (const CImageObject* word : line->Words()) {
            tallest = std::max<int>(tallest, word->bottom - word->top);
        }
        if (tallest > 0) {
            heights.Add(tallest);
        }
    }
    return heights.IsEmpty() ? 0 : UpperMedianOf(heights);
}

// Whether head is a paragraph's short last line in the text's type whose letters
// have no ascender ("open every."): one line, at most half as wide as the text, that
// measures its x-height alone, while its ink, down to its descenders, is not a tenth
// lower than the text's.
bool IsShortLineOfTheTextsInk(const CParagraphDocumentModelObject& head, const CParagraphDocumentModelObject& text) {
    return head.Lines().Size() == 1 && 2 * head.Width() <= text.Width() &&
           InkHeightOf(head) * 10 > InkHeightOf(text) * apartTypeTenths;
}

// Whether head is set smaller than text: type a tenth smaller (unless it is a short
// line whose letters tell no size), or, for a few lines in about the text's type
// (8-point italic measures nearly as tall as 9.5-point roman), lines a tenth closer
// together.
bool IsSmallerTypeThan(const CParagraphDocumentModelObject& head, const CParagraphDocumentModelObject& text) {
    if (head.TextHeight() * 10 <= text.TextHeight() * apartTypeTenths && !IsShortLineOfTheTextsInk(head, text)) {
        return true;
    }
    return head.Lines().Size() > 1 && text.LineGap() != -1 && head.LineStep() * 10 <= text.LineStep() * apartTypeTenths;
}

// Whether the lines of the paragraphs from first up to end stand closer together
// than the text's lines: every white between them (in a paragraph and from one to
// the next) at most captionCloseWhiteQuarters of the text's line white, and one
// such white at least.
bool AreSetCloserThan(const CParagraphArray& paragraphs, int first, int end,
                      const CParagraphDocumentModelObject& text) {
    if (text.LineGap() == -1) {
        return false;
    }
    const auto close = [&](int white) { return 4 * white <= captionCloseWhiteQuarters * text.LineGap(); };
    bool any = false;
    for (int i = first; i < end; i++) {
        const CParagraphDocumentModelObject& head = *paragraphs[i];
        if (head.LineGap() != -1) {
            any = true;
            if (!close(head.LineGap())) {
                return false;
            }
        }
        if (i > first) {
            any = true;
            if (!close(head.top - paragraphs[i - 1]->bottom)) {
                return false;
            }
        }
    }
    return any;
}

// Where the paragraphs in smaller type that head the run from first end, as a caption
// under a picture heads the column's text below it (0 for none): a few lines, each set
// smaller than the text, or set closer together than the text's lines (a caption in
// another face, set solid, whose letters measure as tall as the text's or taller), over
// more white than the text's own line white and its type. A caption sits as close over
// the text as the text's paragraphs sit to each other.
int CaptionHeadEnd(const CParagraphArray& paragraphs, int first) {
    int lines = 0;
    int own = 0;
    for (int k = first; k < paragraphs.Size(); k++) {
        const CParagraphDocumentModelObject& text = *paragraphs[k];
        if (text.TextHeight() <= 0) {
            return 0;
        }
        bool smaller = k > first;
        for (int i = first; smaller && i < k; i++) {
            smaller = IsSmallerTypeThan(*paragraphs[i], text);
        }
        if (smaller || (k > first && AreSetCloserThan(paragraphs, first, k, text))) {
            const int lineWhite = LineWhiteOf(text);
            const int white = text.top - paragraphs[k - 1]->bottom;
            return white >= own && white > lineWhite ? k : 0;
        }
        own = std::max(own, text.TextHeight());
        lines += text.Lines().Size();
        if (lines > apartMostLines) {
            return 0;
        }
    }
    return 0;
}

} // namespace

bool IsSmallTypeApart(const CParagraphDocumentModelObject& small, const CParagraphDocumentModelObject& text,
                      int white) {
    const int own = small.TextHeight();
    const int other = text.TextHeight();
    if (own <= 0 || other <= 0 || small.Lines().Size() > apartMostLines) {
        return false;
    }
    return IsSmallTypeAcrossWhite(own, other, white, LineWhiteOf(text));
}

void SplitParagraphsIntoRuns(const CParagraphArray& paragraphs, const CGroupMeasures& measures,
                             CExtractedImageObjects& objects, OxObj::CArray<int>& cuts) {
    const int count = paragraphs.Size();
    cuts.Empty();
    cuts.Add(0);
    cuts.Add(count);
    // Light-on-dark and dark-on-light text never share a block.
    for (int i = 1; i < count; i++) {
        if (paragraphs[i]->IsLightOnDark() != paragraphs[i - 1]->IsLightOnDark()) {
            cuts.Add(i);
        }
    }
    // A line in much smaller type across a gap from a headline (a byline
    // under it, a running header over it) is a block of its own: read with
    // the headline, it takes the headline's place in the text and in the
    // document, and the recogniser may lose it.
    for (int i = 1; i < count; i++) {
        const int above = paragraphs[i - 1]->TextHeight();
        const int below = paragraphs[i]->TextHeight();
        const int smaller = std::min(above, below);
        if (smaller > 0 && std::max(above, below) >= apartHeightFactor * smaller &&
            2 * (paragraphs[i]->top - paragraphs[i - 1]->bottom) >= apartLeastWhiteHalves * smaller) {
            cuts.Add(i);
        }
    }
    // A subhead in clearly larger type heads the text under it and ends the text
    // over it: read with either, it is a line of the column's text.
    for (int i = 1; i < count; i++) {
        const int white = paragraphs[i]->top - paragraphs[i - 1]->bottom;
        if (IsSubheadBeside(*paragraphs[i - 1], *paragraphs[i], white) ||
            IsSubheadBeside(*paragraphs[i], *paragraphs[i - 1], white)) {
            cuts.Add(i);
        }
    }
    // So is a pull quote in larger type set into the column's text: read with it, its lines join
    // the paragraph it interrupts.
    for (int i = 1; i + 1 < count; i++) {
        if (IsQuoteSetInto(*paragraphs[i - 1], *paragraphs[i], *paragraphs[i + 1])) {
            cuts.Add(i);
            cuts.Add(i + 1);
        }
    }
    // A caption under (or over) a picture, or a byline over the text, stands apart
    // from the column's text in smaller type: read with it, the caption is the first
    // line of the text under the picture.
    for (int i = 1; i < count; i++) {
        const int white = paragraphs[i]->top - paragraphs[i - 1]->bottom;
        if (IsSmallTypeApart(*paragraphs[i - 1], *paragraphs[i], white) ||
            IsSmallTypeApart(*paragraphs[i], *paragraphs[i - 1], white)) {
            cuts.Add(i);
        }
    }
    // Each run cut so far (under a picture, a headline or a subhead) may start with a caption.
    const int runStarts = cuts.Size();
    for (int c = 0; c < runStarts; c++) {
        const int captionEnd = CaptionHeadEnd(paragraphs, cuts[c]);
        if (captionEnd > 0) {
            cuts.Add(captionEnd);
        }
    }
    // A byline in about the text's type heads the column's text, or the text under
    // the headline it follows in the column: only a run's first paragraph is one
    // (further down, a short line is a paragraph's end).
    const int bylineRuns = cuts.Size();
    for (int c = 0; c < bylineRuns; c++) {
        const int start = cuts[c];
        if (start + 1 >= count) {
            continue;
        }
        const bool whereBylineStands = start == 0 || paragraphs[start - 1]->TextHeight() >=
                                                             apartHeightFactor * paragraphs[start]->TextHeight();
        if (IsBylineOver(*paragraphs[start], *paragraphs[start + 1],
                         paragraphs[start + 1]->top - paragraphs[start]->bottom, whereBylineStands)) {
            cuts.Add(start + 1);
        }
    }
    // A byline or a head in other type over the paragraph a drop cap opens stands
    // apart from the story's text: read with it, it is the drop cap's first line.
    for (int i = 1; i < count; i++) {
        if (IsOtherTypeOverDropCap(*paragraphs[i - 1], *paragraphs[i])) {
            cuts.Add(i);
        }
    }
    const int h = measures.textHeight;
    const int g = measures.spacing;
    CSectionFinder finder(measures.rect, objects.ExtractionResolution());
    OxObj::CArray<CLineDocumentModelObject*> lines;
    for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
        const int ownGap = paragraph->LineGap();
        int plainMargin = 5 * h;
        int separatorMargin = 2 * h;
        if (ownGap != -1) {
            plainMargin = 4 * ownGap;
            // Across a rule, white of two of the column's line whites is enough: a pull quote or a head
            // set with wider leading between rules keeps the text's white to them, not its own.
            separatorMargin = 2 * (g != -1 ? std::min(ownGap, g) : ownGap);
        } else if (g != -1) {
            plainMargin = 4 * g;
            separatorMargin = 2 * g;
        }
        plainMargin = std::max(plainMargin, 2 * h);
        finder.AddInterval(paragraph->top, paragraph->bottom, plainMargin, plainMargin, separatorMargin,
                           separatorMargin);
        for (CLineDocumentModelObject* line : paragraph->Lines()) {
            lines.Add(line);
        }
    }
    AddUnrelatedSeparators(finder, objects, lines, true, {});
    OxObj::CArray<CSectionBand> splits;
    finder.FindSections(splits);
    OxObj::QuickSort(splits.Ptr(), splits.Size(),
                     [](const CSectionBand& a, const CSectionBand& b) { return a.start < b.start; });
    // Each split cuts before the first paragraph below it.
    int position = 0;
    for (const CSectionBand& split : splits) {
        for (int j = position; j < count; j++) {
            if (paragraphs[j]->top >= split.end) {
                cuts.Add(j);
                position = j + 1;
                break;
            }
        }
    }
    // A title at the top of a run (of the group, or under white or a rule: a box, a column, a story), in type
    // a little larger than the text under it, is its own block: read with the text, it is the text's first line.
    const int titleRuns = cuts.Size();
    for (int c = 0; c < titleRuns; c++) {
        const int start = cuts[c];
        if (start + 1 < count && IsTitleOver(*paragraphs[start], *paragraphs[start + 1],
                                             paragraphs[start + 1]->top - paragraphs[start]->bottom)) {
            cuts.Add(start + 1);
        }
    }
    OxObj::QuickSort(cuts.Ptr(), cuts.Size());
    // Each cut once, where more than one reason cuts at a paragraph.
    int kept = 0;
    for (int i = 0; i < cuts.Size(); i++) {
        if (kept == 0 || cuts[i] != cuts[kept - 1]) {
            cuts[kept++] = cuts[i];
        }
    }
    cuts.SetSize(kept);
}

int TextRegionMargin(int resolution) {
    return FractionOfPointsToPixels(textMarginNumerator, textMarginDenominator, resolution);
}

Rgn::CRegion FormTextRegion(const CRectangularArea& rect, const OxObj::CArray<CDocumentModelObject*>& modelObjects,
                            const OxObj::CArray<CImageObject*>& imageObjects,
                            const OxObj::CArray<CRectangularArea>& rects, const Rgn::CRegion& clip, int resolution,
                            int textHeight, const OxObj::CArray<CRectangularArea>& excludeRects) {
    std::vector<std::unique_ptr<CRegionArea>> areas;
    OxObj::CArray<const CRegionArea*> include;
    for (const CDocumentModelObject* object : modelObjects) {
        areas.push_back(std::make_unique<CDocumentModelObjectRegionArea<CDocumentModelObject>>(object));
        include.Add(areas.back().get());
    }
    for (const CImageObject* object : imageObjects) {
        areas.push_back(std::make_unique<CImageObjectRegionArea>(object));
        include.Add(areas.back().get());
    }
    for (const CRectangularArea& area : rects) {
        areas.push_back(std::make_unique<CIndirectRegionArea>(Rgn::CRegion(area.ToRect())));
        include.Add(areas.back().get());
    }
    const int margin = TextRegionMargin(resolution);
    Rgn::CRegion work(rect.ToRect());
    work.Inflate(margin, margin);
    work.Combine(clip, Rgn::IntersectRuns);
    OxObj::CArray<const CRegionArea*> exclude;
    for (const CRectangularArea& area : excludeRects) {
        areas.push_back(std::make_unique<CIndirectRegionArea>(Rgn::CRegion(area.ToRect())));
        exclude.Add(areas.back().get());
    }
    const OxObj::CArray<const CRegionArea*> none;
    CRegionFormerParameters parameters;
    parameters.resolution = resolution;
    parameters.letterHeight = textHeight;
    parameters.baseRegion = &work;
    parameters.includeObjects = &include;
    parameters.excludeObjects = &exclude;
    parameters.optionalExcludeObjects = &none;
    Rgn::CRegion formed;
    CRegionFormer(parameters).FormRegion(formed, margin, true);
    if (formed.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 289);
    }
    return formed;
}

CShortRegion ToShortRegion(const Rgn::CRegion& region) {
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    CShortRegion shortRegion;
    for (const OxObj::CRect& rect : rects) {
        shortRegion.AddRect(CRectangularArea(rect.left, rect.top, rect.right, rect.bottom));
    }
    return shortRegion;
}

void GetBlockChains(const Rgn::CRegion& region, bool splitIntoChains, OxObj::CArray<CShortRegion>& chains) {
    const CShortRegion shortRegion = ToShortRegion(region);
    chains.Empty();
    if (!splitIntoChains || shortRegion.IsConnectedChain()) {
        chains.Add(shortRegion);
    } else {
        shortRegion.SplitIntoChains(chains);
    }
}

void AddTextBlocksForRegion(const Rgn::CRegion& region, int textType, bool inverted, CDocumentAnalysisResult& result) {
    OxObj::CArray<CShortRegion> chains;
    GetBlockChains(region, true, chains);
    for (const CShortRegion& chain : chains) {
        Rgn::CRegion blockRegion;
        chain.ToRegion(blockRegion);
        result.AddBlock(new CFoundTextBlock(blockRegion, textType, inverted, false));
    }
}

namespace {

template <class TObject>
void SortByLeft(OxObj::CArray<TObject*>& objects) {
    OxObj::QuickSort(objects.Ptr(), objects.Size(),
                     [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
}

// Whether the object is a speck beside type of that height: both its sides under this share
// (1/d) of the height (a full stop measures about a fifth of its type, a speck of dust less).
bool IsSpeckBeside(const CImageObject& object, int textHeight) {
    return object.Width() * sideBySideSpeckDenominator < textHeight &&
           object.Height() * sideBySideSpeckDenominator < textHeight;
}

// Whether any of the objects has a pixel in the area.
template <class TObject>
bool AnyMeets(const OxObj::CArray<TObject*>& objects, const Rgn::CRegion& area) {
    for (const TObject* object : objects) {
        if (area.IntersectsRect(object->ToRect())) {
            return true;
        }
    }
    return false;
}

CParagraphArray RunOf(const CParagraphArray& paragraphs, int first, int end) {
    CParagraphArray run;
    for (int i = first; i < end; i++) {
        run.Add(paragraphs[i]);
    }
    return run;
}

} // namespace

CSideBySideSplit SideBySideSplitOf(const CParagraphArray& run, int textHeight, CExtractedImageObjects& objects) {
    CSideBySideSplit split;
    if (textHeight <= 0) {
        return split;
    }
    OxObj::CArray<CImageObject*> words;
    int lineCount = 0;
    CRectangularArea rect;
    for (const CParagraphDocumentModelObject* paragraph : run) {
        if (paragraph->DropCap() != nullptr) {
            return split;
        }
        for (const CLineDocumentModelObject* line : paragraph->Lines()) {
            lineCount++;
            for (CImageObject* word : line->Words()) {
                words.Add(word);
                rect = CRectangularArea::UnionOf(rect, *word);
            }
        }
    }
    if (lineCount == 0 || lineCount > sideBySideMostLines || words.Size() < 2) {
        return split;
    }
    // The widest white across every line of the run: the words sorted by their left
    // edge, the largest step from the right edge reached so far to the next word. A speck
    // of the scan the line took in stands in no white.
    OxObj::CArray<CImageObject*> sorted;
    for (CImageObject* word : words) {
        if (!IsSpeckBeside(*word, textHeight)) {
            sorted.Add(word);
        }
    }
    if (sorted.IsEmpty()) {
        return split;
    }
    SortByLeft(sorted);
    int reached = sorted[0]->right;
    int whiteLeft = 0;
    int whiteRight = 0;
    for (int i = 1; i < sorted.Size(); i++) {
        if (sorted[i]->left - reached > whiteRight - whiteLeft) {
            whiteLeft = reached;
            whiteRight = sorted[i]->left;
        }
        reached = std::max<int>(reached, sorted[i]->right);
    }
    if ((whiteRight - whiteLeft) * sideBySideWhiteDenominator <= textHeight * sideBySideWhiteNumerator) {
        return split;
    }
    // The columns under it: a gutter in the text below (a stretch between two of its
    // objects that none crosses, so with text on both sides) no wider than the white and
    // overlapping it.
    const CRectangularArea below(rect.left, rect.bottom, rect.right, rect.bottom + sideBySideBelowHeights * textHeight);
    OxObj::CArray<const CImageObject*> under;
    for (const CImageObject* object = objects.Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (object->top < below.top || object->top >= below.bottom || object->right <= below.left ||
            object->left >= below.right || object->Height() > 2 * textHeight || IsSpeckBeside(*object, textHeight)) {
            continue;
        }
        under.Add(object);
    }
    if (under.IsEmpty()) {
        return split;
    }
    // Headlines are set larger than the text they head; a table's row over its next
    // rows, in their own type, stays one line.
    OxObj::CArray<int> ownHeights;
    for (const CImageObject* word : words) {
        ownHeights.Add(word->Height());
    }
    OxObj::CArray<int> underHeights;
    for (const CImageObject* object : under) {
        underHeights.Add(object->Height());
    }
    if (4 * UpperMedianOf(ownHeights) < UpperMedianOf(underHeights) * sideBySideLeastTypeQuarters) {
        return split;
    }
    SortByLeft(under);
    int gutterLeft = 0;
    int gutterRight = 0;
    int bestOverlap = 0;
    int from = under[0]->right;
    for (int i = 1; i < under.Size(); i++) {
        const int overlap = std::min<int>(under[i]->left, whiteRight) - std::max(from, whiteLeft);
        if (under[i]->left > from && overlap > bestOverlap) {
            bestOverlap = overlap;
            gutterLeft = from;
            gutterRight = under[i]->left;
        }
        from = std::max<int>(from, under[i]->right);
    }
    if (bestOverlap * sideBySideGutterDenominator < textHeight || gutterRight - gutterLeft > whiteRight - whiteLeft) {
        return split;
    }
    const int middle = (std::max(gutterLeft, whiteLeft) + std::min(gutterRight, whiteRight)) / 2;
    for (CImageObject* word : words) {
        if (IsSpeckBeside(*word, textHeight) && word->left >= whiteLeft && word->right <= whiteRight) {
            continue; // a speck in the white between them is neither's
        }
        (word->right <= middle ? split.left : split.right).Add(word);
    }
    if (split.left.IsEmpty() || split.right.IsEmpty()) {
        split.left.Empty();
        split.right.Empty();
    }
    return split;
}

void AddParagraphTextBlocks(const CParagraphArray& paragraphs, const CGroupMeasures& measures, int textType,
                            const Rgn::CRegion& clip, CExtractedImageObjects& objects, CDocumentAnalysisResult& result,
                            const OxObj::CArray<CRectangularArea>& excludeRects) {
    OxObj::CArray<int> cuts;
    SplitParagraphsIntoRuns(paragraphs, measures, objects, cuts);
    if (cuts.IsEmpty() || cuts[0] != 0 || cuts.Last() != paragraphs.Size()) {
        OX_INTERNAL_ERROR_AT(sourceName, 580);
    }
    for (int c = 1; c < cuts.Size(); c++) {
        if (cuts[c - 1] >= cuts[c]) {
            continue;
        }
        OxObj::CArray<CDocumentModelObject*> runObjects;
        const bool inverted = paragraphs[cuts[c - 1]]->IsLightOnDark();
        for (int i = cuts[c - 1]; i < cuts[c]; i++) {
            const CParagraphDocumentModelObject* paragraph = paragraphs[i];
            if (paragraph->IsLightOnDark() != inverted) {
                OX_INTERNAL_ERROR_AT(sourceName, 423);
            }
            for (CLineDocumentModelObject* line : paragraph->Lines()) {
                runObjects.Add(line);
            }
            if (paragraph->DropCap() != nullptr) {
                runObjects.Add(paragraph->DropCap());
            }
        }
        // An area laid out on its own may hold paragraphs whose lines reach past it: a
        // run, or a side of one, with nothing in the area is none of its blocks.
        if (!AnyMeets(runObjects, clip)) {
            continue;
        }
        const CParagraphArray run = RunOf(paragraphs, cuts[c - 1], cuts[c]);
        const CSideBySideSplit split = SideBySideSplitOf(run, MeasureParagraphs(run).textHeight, objects);
        if (split.IsEmpty()) {
            const Rgn::CRegion region =
                    FormTextRegion(measures.rect, runObjects, {}, {}, clip, objects.ExtractionResolution(),
                                   measures.textHeight, excludeRects);
            AddTextBlocksForRegion(region, textType, inverted, result);
            continue;
        }
        // Each side is a block of its own, formed from its own words.
        for (const OxObj::CArray<CImageObject*>* side : {&split.left, &split.right}) {
            if (!AnyMeets(*side, clip)) {
                continue;
            }
            CRectangularArea rect;
            for (const CImageObject* word : *side) {
                rect = CRectangularArea::UnionOf(rect, *word);
            }
            const Rgn::CRegion region = FormTextRegion(rect, {}, *side, {}, clip, objects.ExtractionResolution(),
                                                       measures.textHeight, excludeRects);
            AddTextBlocksForRegion(region, textType, inverted, result);
        }
    }
}

CGroupMeasures MeasureContentsBody(const CTableOfContentsDocumentModelObject& contents) {
    OxObj::CArray<CVerticalInterval> intervals;
    for (const CTableOfContentsEntry& entry : contents.Entries()) {
        intervals.Add({static_cast<std::int16_t>(CTableOfContentsDocumentModelObject::EntryTop(entry)),
                       static_cast<std::int16_t>(CTableOfContentsDocumentModelObject::EntryBottom(entry))});
    }
    for (const CLineDocumentModelObject* line : contents.FreeLines()) {
        intervals.Add(BandOf(*line));
    }
    SortByStart(intervals);
    return GetMedianSizes(intervals);
}

void FindContentsBands(const CTableOfContentsDocumentModelObject& contents, CExtractedImageObjects& objects,
                       const CGroupMeasures& measures, OxObj::CArray<CVerticalInterval>& bands) {
    const int h = measures.textHeight;
    const int g = measures.spacing;
    const CRectangularArea& rect = contents.EntriesRect();
    CSectionFinder finder(rect, objects.ExtractionResolution());
    const int entryMargin = std::max(g != -1 ? 8 * g : 6 * h, 2 * h);
    const int entrySeparatorMargin = g != -1 ? 2 * g : 2 * h;
    OxObj::CArray<CLineDocumentModelObject*> lines;
    OxObj::CArray<const CImageObject*> leaders;
    for (const CTableOfContentsEntry& entry : contents.Entries()) {
        finder.AddInterval(CTableOfContentsDocumentModelObject::EntryTop(entry),
                           CTableOfContentsDocumentModelObject::EntryBottom(entry), entryMargin, entryMargin,
                           entrySeparatorMargin, entrySeparatorMargin);
        if (entry.Leader != nullptr) {
            leaders.Add(entry.Leader);
        }
    }
    // Free lines want more white space below them than above.
    const int aboveMargin = std::max(g != -1 ? 8 * g : 6 * h, 2 * h);
    const int belowMargin = std::max(g != -1 ? 12 * g : 9 * h, 2 * h);
    const int aboveSeparatorMargin = g != -1 ? 2 * g : 2 * h;
    const int belowSeparatorMargin = g != -1 ? 3 * g : 3 * h;
    for (CLineDocumentModelObject* line : contents.FreeLines()) {
        finder.AddInterval(line->UpperBound(), line->LowerBound(), aboveMargin, belowMargin, aboveSeparatorMargin,
                           belowSeparatorMargin);
        lines.Add(line);
    }
    for (const CTableOfContentsEntry& entry : contents.Entries()) {
        lines.Add(entry.Title);
        lines.Add(entry.Number);
    }
    AddUnrelatedSeparators(finder, objects, lines, false, leaders);
    OxObj::CArray<CSectionBand> splits;
    finder.FindSections(splits);
    OxObj::QuickSort(splits.Ptr(), splits.Size(),
                     [](const CSectionBand& a, const CSectionBand& b) { return a.start < b.start; });
    bands.Empty();
    std::int16_t start = rect.top;
    for (const CSectionBand& split : splits) {
        bands.Add({start, split.start});
        start = split.end;
    }
    bands.Add({start, rect.bottom});
}

namespace {

bool OverlapsBand(int upper, int lower, const CVerticalInterval& band) {
    return band.start < lower && upper < band.end;
}

// One text block of type 6 for the entries and free lines of one band.
void AddContentsBand(const CTableOfContentsDocumentModelObject& contents, const CVerticalInterval& band,
                     const Rgn::CRegion& clip, int resolution, int textHeight, CDocumentAnalysisResult& result) {
    OxObj::CArray<CDocumentModelObject*> modelObjects;
    OxObj::CArray<CImageObject*> imageObjects;
    int titleRight = -1;
    int numberLeft = -1;
    for (const CTableOfContentsEntry& entry : contents.Entries()) {
        if (!OverlapsBand(CTableOfContentsDocumentModelObject::EntryTop(entry),
                          CTableOfContentsDocumentModelObject::EntryBottom(entry), band)) {
            continue;
        }
        modelObjects.Add(entry.Title);
        modelObjects.Add(entry.Number);
        if (entry.Leader != nullptr) {
            imageObjects.Add(entry.Leader);
        }
        titleRight = std::max<int>(titleRight, entry.Title->right);
        numberLeft = numberLeft == -1 ? entry.Number->left : std::min<int>(numberLeft, entry.Number->left);
    }
    for (CLineDocumentModelObject* line : contents.FreeLines()) {
        if (OverlapsBand(line->UpperBound(), line->LowerBound(), band)) {
            modelObjects.Add(line);
        }
    }
    const Rgn::CRegion region =
            FormTextRegion(contents.EntriesRect(), modelObjects, imageObjects, {}, clip, resolution, textHeight);
    OxObj::CArray<CShortRegion> chains;
    GetBlockChains(region, false, chains);
    Rgn::CRegion blockRegion;
    chains[0].ToRegion(blockRegion);
    CFoundTextBlock* block = new CFoundTextBlock(blockRegion, 6, false, false);
    block->SetHorizontalRange(static_cast<std::int16_t>(titleRight), static_cast<std::int16_t>(numberLeft));
    result.AddBlock(block);
}

} // namespace

void AddContentsBody(const CTableOfContentsDocumentModelObject& contents, const Rgn::CRegion& clip,
                     CExtractedImageObjects& objects, CDocumentAnalysisResult& result) {
    const CGroupMeasures measures = MeasureContentsBody(contents);
    if (measures.textHeight == -1) {
        OX_INTERNAL_ERROR_AT(sourceName, 1208);
    }
    OxObj::CArray<CVerticalInterval> bands;
    FindContentsBands(contents, objects, measures, bands);
    for (const CVerticalInterval& band : bands) {
        AddContentsBand(contents, band, clip, objects.ExtractionResolution(), measures.textHeight, result);
    }
}

/*
 * Builds candidate paragraphs around a picture or table and picks those that can serve as its
 * header, footer or side captions. FindCaptions runs line extraction and paragraph building and
 * drops weak or oddly shaped results. The finder's own searches work on a sorted list: the header
 * is taken from the run of paragraphs at its start, the footer from the run at its end, and side
 * captions from what lies neither above nor below. Each search is all or nothing: one unfit
 * paragraph leaves its output empty. The free functions at the end filter and rate such lists.
 */
#include "Stages/Paragraphs/CaptionFinder.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/Paragraphs/ParagraphBuilder.h"

namespace {

const char* const sourceName = "CaptionFinder.cpp";

// Headers hold at most 3 lines, footers 5; side captions stand within 8 line heights.
const int maxHeaderLines = 3;
const int maxFooterLines = 5;
const int sideCaptionReach = 8;
// Headers and footers may reach two line heights beyond the block's sides.
const int sideReach = 2;

// The two numbers are the positions reported for a wrong order of tops and of bottoms. Equal edges
// are accepted.
void CheckSorted(const CParagraphPointers& paragraphs, int topLine, int bottomLine) {
    for (int i = 1; i < paragraphs.Size(); i++) {
        if (paragraphs[i - 1]->top > paragraphs[i]->top) {
            OX_INTERNAL_ERROR_AT(sourceName, topLine);
        }
        if (paragraphs[i - 1]->bottom > paragraphs[i]->bottom) {
            OX_INTERNAL_ERROR_AT(sourceName, bottomLine);
        }
    }
}


int LineCountOf(const CParagraphPointers& paragraphs) {
    int count = 0;
    for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
        count += paragraph->Lines().Size();
    }
    return count;
}

} // namespace

void CCaptionFinder::FindCaptions(CExtractedImageObjects& objects, const Rgn::CRegion& region, int h,
                                  const CCaptionSearchFlags& flags, CLineArray& lines, CParagraphList& paragraphs,
                                  CImageObjectList& imageObjects, const CCaptionQualityLimits& limits) {
    lines.Empty();
    paragraphs.Empty();
    if (region.IsEmpty()) {
        return;
    }
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    const OxObj::CArray<CLineInterval> noIntervals;
    CLineExtractionOptions options;
    options.inverted = flags.inverted;
    options.diacriticVariant = flags.f1;
    options.finishingFlag = flags.f2;
    options.letterPieces = flags.f3;
    options.pieceFlag = flags.f4;
    CLineExtractor extractor(region, objects, noIntervals, options);
    extractor.Extract(lines, dropCaps, failures, noise, imageObjects);
    extractor.RateLines(lines);
    // Walking backwards keeps the indices still to be visited valid when an entry is deleted.
    for (int i = lines.Size() - 1; i >= 0; i--) {
        const CLineDocumentModelObject& line = *lines[i];
        const int textHeight = line.BandHeight();
        // A negative text height skips the text height test. With h = 20 a line needs a rectangle
        // at least 15 high and, if its text height is known, at least 10 of that.
        const bool kept = line.Quality() >= CQuality::Level(limits.line) && 4 * line.Width() >= line.Height() &&
                          (textHeight < 0 || 2 * textHeight >= h) && 4 * line.Height() >= 3 * h;
        if (!kept) {
            lines.DeleteAt(i);
        }
    }
    if (lines.IsEmpty()) {
        return;
    }
    // The builder takes the flags in an order of its own: f2, f3 and f1 arrive as its flag1, flag2
    // and flag3. Swapping them would compile without complaint, as they are all bool.
    CParagraphBuilder builder(lines, dropCaps, noise, failures, objects, flags.f2, flags.f3, flags.f1);
    builder.BuildParagraphs(paragraphs);
    for (int i = paragraphs.Size() - 1; i >= 0; i--) {
        const CParagraphDocumentModelObject& paragraph = *paragraphs[i];
        if (2 * paragraph.Width() < paragraph.Height() || paragraph.Quality() < CQuality::Level(limits.paragraph)) {
            paragraphs.DeleteAt(i);
        }
    }
}

bool CCaptionFinder::IsLineAbove(const CLineDocumentModelObject& line) const {
    // Both tests are needed: a line whose centre is above the block can still have text that
    // reaches down into it.
    return (line.top + line.bottom) / 2 < block.top && line.UpperBound() < block.top;
}

bool CCaptionFinder::IsLineBelow(const CLineDocumentModelObject& line) const {
    return (line.top + line.bottom) / 2 >= block.bottom && line.LowerBound() >= block.bottom;
}

bool CCaptionFinder::IsAbove(const CParagraphDocumentModelObject& paragraph) const {
    // One line that fails decides. A paragraph without lines counts as above, and by the same
    // logic in IsBelow also as below.
    for (const CLineDocumentModelObject* line : paragraph.Lines()) {
        if (!IsLineAbove(*line)) {
            return false;
        }
    }
    return true;
}

bool CCaptionFinder::IsBelow(const CParagraphDocumentModelObject& paragraph) const {
    for (const CLineDocumentModelObject* line : paragraph.Lines()) {
        if (!IsLineBelow(*line)) {
            return false;
        }
    }
    return true;
}

// Looks for a paragraph that starts above the block and goes on into its rows, which shows that
// the text there is running text and no header. It searches the candidates, not the expected
// paragraphs, so a paragraph left out of the expected list can still veto the header.
bool CCaptionFinder::RunsIntoBlockFromAbove() const {
    for (const CParagraphDocumentModelObject* paragraph : candidates) {
        if (!paragraph->IntersectsVertically(block, 0)) {
            continue;
        }
        const OxObj::CArray<CLineDocumentModelObject*>& lines = paragraph->Lines();
        for (int i = 1; i < lines.Size(); i++) {
            // The change from above to not above between two neighbouring lines marks the place
            // where the paragraph enters the block.
            if (IsLineAbove(*lines[i - 1]) && !IsLineAbove(*lines[i])) {
                return true;
            }
        }
    }
    return false;
}

// The mirror of RunsIntoBlockFromAbove, searched from the last line up; it vetoes the footer.
bool CCaptionFinder::RunsOutOfBlockBelow() const {
    for (const CParagraphDocumentModelObject* paragraph : candidates) {
        if (!paragraph->IntersectsVertically(block, 0)) {
            continue;
        }
        const OxObj::CArray<CLineDocumentModelObject*>& lines = paragraph->Lines();
        for (int i = lines.Size() - 1; i > 0; i--) {
            if (IsLineBelow(*lines[i]) && !IsLineBelow(*lines[i - 1])) {
                return true;
            }
        }
    }
    return false;
}

bool CCaptionFinder::IsWithinSideReach(const CParagraphDocumentModelObject& paragraph) const {
    return paragraph.left >= block.left - sideReach * lineHeight &&
           paragraph.right <= block.right + sideReach * lineHeight;
}

void CCaptionFinder::FindHeaderAndFooter(const CParagraphPointers& expected, CParagraphPointers& header,
                                         CParagraphPointers& footer) const {
    header.Empty();
    footer.Empty();
    CheckSorted(expected, 141, 143);
    FindHeader(expected, header);
    FindFooter(expected, footer);
}

void CCaptionFinder::FindHeader(const CParagraphPointers& expected, CParagraphPointers& header) const {
    if (RunsIntoBlockFromAbove()) {
        return;
    }
    int last = -1;
    // The list is sorted from top to bottom, so paragraphs above the block form a run at its
    // start; the last of them is the nearest.
    while (last + 1 < expected.Size() && IsAbove(*expected[last + 1])) {
        last++;
    }
    if (last < 0) {
        return;
    }
    const CParagraphDocumentModelObject& nearest = *expected[last];
    // A header paragraph may stand further off the block than body text.
    const int reach = nearest.Category() == 0 ? 3 : nearest.Category() == 2 ? 5 : 4;
    // Overlapping edges count as a gap of 0. With a line height of 20 a category 0 paragraph may
    // stand up to 60 away, category 2 up to 100, others up to 80.
    const int gap = std::max(0, block.top - nearest.bottom);
    if (lineHeight * reach < gap) {
        return;
    }
    int first = last;
    // The header grows upwards while the text keeps its polarity and the next paragraph is no
    // further away than the nearest one is from the block. If the nearest one touches the block,
    // only touching or overlapping paragraphs join.
    while (first > 0 && expected[first - 1]->IsLightOnDark() == expected[first]->IsLightOnDark() &&
           expected[first]->top - expected[first - 1]->bottom <= gap) {
        first--;
    }
    CParagraphPointers found;
    for (int i = first; i <= last; i++) {
        const CParagraphDocumentModelObject& paragraph = *expected[i];
        // One paragraph that sticks out too far, or whose line step is below half the block's line
        // height, cancels the whole header.
        if (!IsWithinSideReach(paragraph) || 2 * paragraph.LineStep() < lineHeight) {
            return;
        }
        found.Add(expected[i]);
    }
    // The limit counts lines over all paragraphs found, so two paragraphs of two lines each are
    // already too many.
    if (LineCountOf(found) <= maxHeaderLines) {
        header = found;
    }
}

// Works like FindHeader from the other end of the list, with a shorter reach: at a line height of
// 20, category 0 gets 40, category 2 gets 80 and others 60.
void CCaptionFinder::FindFooter(const CParagraphPointers& expected, CParagraphPointers& footer) const {
    if (RunsOutOfBlockBelow()) {
        return;
    }
    int first = expected.Size();
    while (first > 0 && IsBelow(*expected[first - 1])) {
        first--;
    }
    if (first == expected.Size()) {
        return;
    }
    const CParagraphDocumentModelObject& nearest = *expected[first];
    const int reach = nearest.Category() == 0 ? 2 : nearest.Category() == 2 ? 4 : 3;
    const int gap = std::max(0, nearest.top - block.bottom);
    if (lineHeight * reach < gap) {
        return;
    }
    int last = first;
    while (last + 1 < expected.Size() && expected[last + 1]->IsLightOnDark() == expected[last]->IsLightOnDark() &&
           expected[last + 1]->top - expected[last]->bottom <= gap) {
        last++;
    }
    CParagraphPointers found;
    for (int i = first; i <= last; i++) {
        const CParagraphDocumentModelObject& paragraph = *expected[i];
        // Unlike the header, the footer is limited by large text: a line step above 3/2 of the
        // block's line height cancels it.
        if (!IsWithinSideReach(paragraph) || 2 * paragraph.LineStep() > 3 * lineHeight) {
            return;
        }
        found.Add(expected[i]);
    }
    if (LineCountOf(found) <= maxFooterLines) {
        footer = found;
    }
}

void CCaptionFinder::FindSideCaptions(const CParagraphPointers& expected, CParagraphPointers& left,
                                      CParagraphPointers& right) const {
    left.Empty();
    right.Empty();
    CheckSorted(expected, 213, 213);
    FindSide(expected, true, left);
    FindSide(expected, false, right);
}

void CCaptionFinder::FindSide(const CParagraphPointers& expected, bool leftSide, CParagraphPointers& captions) const {
    CParagraphPointers found;
    for (CParagraphDocumentModelObject* paragraph : expected) {
        if (IsAbove(*paragraph) || IsBelow(*paragraph)) {
            continue;
        }
        if (leftSide ? paragraph->right <= block.left : paragraph->left >= block.right) {
            found.Add(paragraph);
        }
    }
    int total = 0;
    int near = 0;
    for (int i = 0; i < found.Size(); i++) {
        // Captions on one side must share their polarity and end lower one after the other. Two
        // paragraphs side by side with the same bottom edge therefore leave the output empty.
        if (i > 0 &&
            (found[i]->IsLightOnDark() != found[i - 1]->IsLightOnDark() || found[i]->bottom <= found[i - 1]->bottom)) {
            return;
        }
        total += found[i]->Height();
        // Measured from the edge that faces the block. A paragraph that reaches into the zone
        // counts with its full height.
        const bool isNear = leftSide ? found[i]->right > block.left - sideCaptionReach * lineHeight
                                     : found[i]->left < block.right + sideCaptionReach * lineHeight;
        near += isNear ? found[i]->Height() : 0;
    }
    // Tall captions must mostly stand close to the block.
    if (2 * total > block.Height() && 2 * near < total) {
        return;
    }
    captions = found;
}

void RemoveCandidatesCrossingBlocks(const OxObj::CArray<CRectangularArea>& blocks, const CParagraphPointers& candidates,
                                    CParagraphPointers& result) {
    result = candidates;
    for (int i = result.Size() - 1; i >= 0; i--) {
        for (const CRectangularArea& block : blocks) {
            if (!(result[i]->bottom <= block.top || result[i]->top >= block.bottom)) {
                result.DeleteAt(i);
                // After the deletion index i no longer names this candidate, so the remaining
                // blocks must not be tested against it.
                break;
            }
        }
    }
}

void RemoveCandidatesOverlappingBlocks(const OxObj::CArray<CRectangularArea>& blocks,
                                       const CParagraphPointers& candidates, CParagraphPointers& result) {
    result = candidates;
    for (int i = result.Size() - 1; i >= 0; i--) {
        for (const CRectangularArea& block : blocks) {
            const CParagraphDocumentModelObject& candidate = *result[i];
            const bool apartVertically = candidate.bottom <= block.top || candidate.top >= block.bottom;
            const bool beside = candidate.right <= block.left || candidate.left >= block.right;
            // A candidate is dropped only when it shares both rows and columns with a block;
            // touching edges do not count as shared.
            if (!apartVertically && !beside) {
                result.DeleteAt(i);
                break;
            }
        }
    }
}

CQuality RateParagraphSet(const OxObj::CArray<CParagraphDocumentModelObject*>& paragraphs) {
    if (paragraphs.Size() < 2) {
        return CQuality::Maximum;
    }
    int smallestStep = paragraphs[0]->LineStep();
    int largestStep = smallestStep;
    int widestGap = 0;
    for (int i = 0; i < paragraphs.Size(); i++) {
        const CParagraphDocumentModelObject& paragraph = *paragraphs[i];
        smallestStep = std::min(smallestStep, paragraph.LineStep());
        largestStep = std::max(largestStep, paragraph.LineStep());
        if (i > 0) {
            const CParagraphDocumentModelObject& previous = *paragraphs[i - 1];
            if (previous.top > paragraph.top) {
                OX_INTERNAL_ERROR_AT(sourceName, 407);
            }
            if (previous.bottom > paragraph.bottom) {
                OX_INTERNAL_ERROR_AT(sourceName, 409);
            }
            // Overlapping paragraphs give a negative distance, which the starting value of 0
            // hides.
            widestGap = std::max(widestGap, paragraph.top - previous.bottom);
        }
    }
    const int g = smallestStep;
    const int f = largestStep;
    CQuality steps = CQuality::Minimum;
    // Steps up to twice the smallest are rated best, and five times or more worst. Steps of 10 and
    // 35 give (50 - 35) / 30, one half.
    if (g >= f - g) {
        steps = CQuality::Maximum;
    } else if (f - g < 4 * g) {
        steps = CQuality::FromRatio(5 * g - f, 3 * g);
    }
    CQuality gaps = CQuality::Minimum;
    // With a largest step of 20, gaps up to 40 are rated best and those from 80 on worst; a gap of
    // 60 gives 20 / 40, one half.
    if (widestGap <= 2 * f) {
        gaps = CQuality::Maximum;
    } else if (widestGap < 4 * f) {
        gaps = CQuality::FromRatio(4 * f - widestGap, 2 * f);
    }
    return CQuality::Product(gaps, steps);
}

void KeepRepeatedEntries(OxObj::CArray<void*>& entries) {
    // Sorting brings equal pointers together so that one walk over the runs finds repeats. The
    // result is ordered by address, not by the input order: a, b, a, c, a leaves a single a.
    std::sort(entries.begin(), entries.end());
    OxObj::CArray<void*> repeated;
    for (int i = 0; i < entries.Size();) {
        int end = i + 1;
        while (end < entries.Size() && entries[end] == entries[i]) {
            end++;
        }
        if (end - i > 1) {
            repeated.Add(entries[i]);
        }
        i = end;
    }
    entries = repeated;
}

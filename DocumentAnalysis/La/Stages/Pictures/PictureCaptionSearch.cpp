#include "Stages/Pictures/PictureCaptionSearch.h"

#include "OxObj/QuickSort.h"
#include "Stages/Paragraphs/CaptionFinder.h"

namespace {

// The finder reads its paragraph lists in order of their tops and of their bottoms at
// once. A column's paragraphs come in reading order, and a paragraph may lie within
// the rows of a taller one (beside it): sorted by top, such a paragraph is left out.
// Lying beside a taller paragraph, it is no header or footer of a picture either.
CParagraphArray InFinderOrder(const CParagraphArray& paragraphs) {
    CParagraphArray sorted = paragraphs;
    OxObj::QuickSort(sorted.Ptr(), sorted.Size(),
                     [](const CParagraphDocumentModelObject* a, const CParagraphDocumentModelObject* b) {
                         return a->top < b->top || (a->top == b->top && a->bottom < b->bottom);
                     });
    CParagraphArray ordered;
    for (CParagraphDocumentModelObject* paragraph : sorted) {
        if (ordered.IsEmpty() || ordered[ordered.Size() - 1]->bottom <= paragraph->bottom) {
            ordered.Add(paragraph);
        }
    }
    return ordered;
}

void FindHeaderAndFooter(const CRectangularArea& picture, const CParagraphArray& paragraphs, int textHeight,
                         int resolution, bool, bool, const CParagraphArray& candidates, CParagraphArray& headers,
                         CParagraphArray& footers) {
    const CCaptionFinder finder(picture, paragraphs, textHeight, resolution);
    finder.FindHeaderAndFooter(InFinderOrder(candidates), headers, footers);
}

void FindSideCaptions(const CRectangularArea& picture, const CParagraphArray& paragraphs, int textHeight,
                      int resolution, bool, bool, const CParagraphArray& candidates, CParagraphArray& left,
                      CParagraphArray& right) {
    const CCaptionFinder finder(picture, paragraphs, textHeight, resolution);
    finder.FindSideCaptions(InFinderOrder(candidates), left, right);
}

// No band search: in a column the lines beside a picture are already the column's
// paragraphs, and read again in the bands they came out a second time, out of their
// order. So the column's pictures get their headers and footers, and no side captions.
const CPictureCaptionSearch captionFinderSearch{nullptr, RemoveCandidatesCrossingBlocks,
                                                RemoveCandidatesOverlappingBlocks, FindHeaderAndFooter,
                                                FindSideCaptions};

} // namespace

const CPictureCaptionSearch& CaptionFinderSearch() { return captionFinderSearch; }

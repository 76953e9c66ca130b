#include "Stages/Pictures/PictureCaptionSearch.h"

#include "OxObj/QuickSort.h"
#include "Stages/Paragraphs/CaptionFinder.h"

namespace {

void FindCaptions(CExtractedImageObjects& objects, const Rgn::CRegion& band, int textHeight, const bool switches[4],
                  CLineArray& lines, COwnedParagraphArray& paragraphs, CImageObjectList& noise) {
    CCaptionSearchFlags flags;
    flags.f1 = switches[0];
    flags.f2 = switches[1];
    flags.f3 = switches[2];
    flags.f4 = switches[3];
    CLineArray bandLines;
    CParagraphList bandParagraphs;
    CImageObjectList bandNoise;
    CCaptionFinder::FindCaptions(objects, band, textHeight, flags, bandLines, bandParagraphs, bandNoise);
    bandLines.MoveTo(lines);
    bandParagraphs.MoveTo(paragraphs);
    noise.AddListLast(bandNoise);
}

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

const CPictureCaptionSearch captionFinderSearch{FindCaptions, RemoveCandidatesCrossingBlocks,
                                                RemoveCandidatesOverlappingBlocks, FindHeaderAndFooter,
                                                FindSideCaptions};

} // namespace

const CPictureCaptionSearch& CaptionFinderSearch() { return captionFinderSearch; }

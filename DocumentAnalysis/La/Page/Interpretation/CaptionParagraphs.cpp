/*
 * Keeps the caption groups sorted by top edge and derives a common rectangle and a quality from
 * them. The sorting in the setters is what lets GetParagraphListHeight read a group's extent from
 * its first and last element. The captioned page object passes its setters on to these groups and
 * drops its finished state each time.
 */
#include "Page/Interpretation/CaptionParagraphs.h"

#include "Page/Interpretation/ModelObjectRatings.h"
#include "Page/Interpretation/ParagraphDocumentModelObject.h"

void CCaptionParagraphs::SetHeaderParagraphs(const CParagraphArray& paragraphs) {
    CopySortedByTopEdge(paragraphs, HeaderParagraphs);
}

void CCaptionParagraphs::SetFooterParagraphs(const CParagraphArray& paragraphs) {
    CopySortedByTopEdge(paragraphs, FooterParagraphs);
}

void CCaptionParagraphs::SetLeftCaptions(const CParagraphArray& paragraphs) {
    CopySortedByTopEdge(paragraphs, LeftCaptions);
}

void CCaptionParagraphs::SetRightCaptions(const CParagraphArray& paragraphs) {
    CopySortedByTopEdge(paragraphs, RightCaptions);
}

CRectangularArea CCaptionParagraphs::UniteWith(const CRectangularArea& rect) const {
    CRectangularArea result = rect;
    for (const CParagraphArray* list : {&HeaderParagraphs, &FooterParagraphs, &LeftCaptions, &RightCaptions}) {
        result.Union(result, UnionOfRects(*list));
    }
    return result;
}

CQuality CCaptionParagraphs::CalculateCaptionQuality() const {
    OxObj::CArray<CWeightedQuality> pairs;
    for (const CParagraphArray* list : {&HeaderParagraphs, &FooterParagraphs, &LeftCaptions, &RightCaptions}) {
        // A height of 0 would add a pair without weight, so empty lists are left out. A header 60
        // high counts three times as much as a footer 20 high.
        const int height = GetParagraphListHeight(*list);
        if (height != 0) {
            AddWeightedQuality(pairs, CModelObjectRatings::Get().RateCaptionSet(*list), height);
        }
    }
    return pairs.IsEmpty() ? CQuality(CQuality::Maximum) : CQuality::WeightedMean(pairs);
}

int GetParagraphListHeight(const CParagraphArray& paragraphs) {
    if (paragraphs.IsEmpty()) {
        return 0;
    }
    // Needs the order by top edge: paragraphs at 10 to 30 and 40 to 55 give 55 - 10 = 45.
    return paragraphs.Last()->bottom - paragraphs[0]->top;
}

void CCaptionedDocumentModelObject::SetHeaderParagraphs(const CParagraphArray& paragraphs) {
    captions.SetHeaderParagraphs(paragraphs);
    // Results computed from the old list no longer hold.
    isFinished = false;
}

void CCaptionedDocumentModelObject::SetFooterParagraphs(const CParagraphArray& paragraphs) {
    captions.SetFooterParagraphs(paragraphs);
    isFinished = false;
}

void CCaptionedDocumentModelObject::SetLeftCaptions(const CParagraphArray& paragraphs) {
    captions.SetLeftCaptions(paragraphs);
    isFinished = false;
}

void CCaptionedDocumentModelObject::SetRightCaptions(const CParagraphArray& paragraphs) {
    captions.SetRightCaptions(paragraphs);
    isFinished = false;
}

// The captions of the tables of a text column and the text beside them: header,
// footer and side captions among the column's paragraphs, the lines and paragraphs of
// the strips left and right of the tables, and captions claimed by two tables dropped.

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/TableFinder/TableObjectExtractor.h"
#include "UnSup/Histogram.h"

namespace {

// Empty rectangles are skipped because a table that touches the column's edge leaves no strip on
// that side.
void AddRect(Rgn::CRegion& region, const CRectangularArea& rect) {
    if (!rect.IsEmpty()) {
        region.Combine(Rgn::CRegion(rect.ToRect()), Rgn::UniteRuns);
    }
}

} // namespace

// Each table's reference height enters the histogram with the table's area as its weight, so one
// large table outweighs several small ones. With no candidates the result is -1, which is no
// usable distance; callers make sure there is at least one.
int CTableObjectExtractor::GetWeightedReferenceHeight() const {
    if (candidates.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 3221);
        return -1;
    }
    OxObj::CArray<CHistogramEntry> entries;
    for (const CTableObjectCandidate* c : candidates) {
        entries.Add(CHistogramEntry{ReferenceHeight(*c), c->Rect().Area()});
    }
    return CHistogram::GetMedian(entries);
}

// True when some q overlaps p on both axes and also sticks out above or below it. For p spanning
// 100 to 120, a q from 110 to 130 crosses it, while one from 105 to 115 does not. Touching edges
// do not count, and p never crosses itself.
bool CTableObjectExtractor::IsCrossedByParagraph(const CParagraphDocumentModelObject& p,
                                                 const CParagraphPointers& paragraphs) {
    for (const CParagraphDocumentModelObject* q : paragraphs) {
        if (p.left < q->right && q->left < p.right && p.top < q->bottom && q->top < p.bottom &&
            (q->top < p.top || q->bottom > p.bottom)) {
            return true;
        }
    }
    return false;
}

// Runs after the candidates are final and before RemoveSharedCaptions, since it fills the four
// caption lists of each candidate without regard to what the other tables claim.
void CTableObjectExtractor::FindCaptionsAndSideText(const CParagraphPointers& paragraphs,
                                                    const CTableCaptionFlags& flags, CLineArray& sideLines,
                                                    CParagraphList& sideParagraphs, CImageObjectList& sideObjects) {
    OxObj::CArray<CRectangularArea> blocks;
    for (const CTableObjectCandidate* c : candidates) {
        blocks.Add(c->Rect());
    }
    CParagraphPointers aboveOrBelow;
    RemoveCandidatesCrossingBlocks(blocks, paragraphs, aboveOrBelow);

    // The strips beside the tables, reaching e above and below each.
    const int e = GetWeightedReferenceHeight();
    // With the region's left edge at 0, a table at left 200, top 300, bottom 500 and e = 12, the
    // left strip is (0, 288, 200, 512).
    Rgn::CRegion leftStrips;
    Rgn::CRegion rightStrips;
    for (const CTableObjectCandidate* c : candidates) {
        const CRectangularArea& t = c->Rect();
        AddRect(leftStrips, CRectangularArea(regionRect.left, t.top - e, t.left, t.bottom + e));
        AddRect(rightStrips, CRectangularArea(t.right, t.top - e, regionRect.right, t.bottom + e));
    }
    // The strips were built from the bounding rectangle and widened by e, so they can reach
    // outside a region that is not a rectangle; the intersection cuts that off.
    leftStrips.Combine(region, Rgn::IntersectRuns);
    rightStrips.Combine(region, Rgn::IntersectRuns);
    CCaptionSearchFlags search;
    search.f1 = flags.a;
    search.f2 = flags.b;
    search.f3 = flags.c;
    search.f4 = flags.d;
    CLineArray lines;
    CParagraphList found;
    CImageObjectList objects;
    for (const Rgn::CRegion* strip : {&leftStrips, &rightStrips}) {
        CLineArray stripLines;
        CParagraphList stripParagraphs;
        CImageObjectList stripObjects;
        CCaptionFinder::FindCaptions(Objects(), *strip, e, search, stripLines, stripParagraphs, stripObjects);
        stripLines.MoveTo(lines);
        stripParagraphs.MoveTo(found);
        objects.AddListLast(stripObjects);
    }
    // The left strip's paragraphs were all added before the right strip's, so the joined list
    // needs sorting by top.
    if (found.Size() > 1) {
        OxObj::QuickSort(found.Ptr(), found.Size(),
                         [](const CParagraphDocumentModelObject* a, const CParagraphDocumentModelObject* b) {
                             return a->top < b->top;
                         });
    }
    // Going backwards keeps the indexes still to be visited valid after a deletion, and the order
    // by top is kept.
    for (int i = found.Size() - 1; i >= 0; i--) {
        if (IsCrossedByParagraph(*found[i], paragraphs)) {
            found.DeleteAt(i);
        }
    }
    CParagraphPointers sideCandidates;
    for (CParagraphDocumentModelObject* p : found) {
        sideCandidates.Add(p);
    }
    CParagraphPointers beside;
    RemoveCandidatesOverlappingBlocks(blocks, sideCandidates, beside);

    const int resolution = Objects().ExtractionResolution();
    for (CTableObjectCandidate* c : candidates) {
        // Each table is searched with its own reference height, unlike the strips, which share e.
        const CCaptionFinder finder(c->Rect(), paragraphs, ReferenceHeight(*c), resolution);
        finder.FindHeaderAndFooter(aboveOrBelow, c->headerCaptions, c->footerCaptions);
        finder.FindSideCaptions(beside, c->leftCaptions, c->rightCaptions);
    }
    // Handed over last, because the side captions just assigned can point to paragraphs held in
    // found.
    lines.MoveTo(sideLines);
    found.MoveTo(sideParagraphs);
    sideObjects.AddListLast(objects);
}

// The entries are bare paragraph pointers without their table, so a paragraph in two lists of the
// same table counts as shared too.
void CTableObjectExtractor::RemoveSharedCaptions() {
    OxObj::CArray<void*> entries;
    for (const CTableObjectCandidate* c : candidates) {
        for (const CParagraphPointers* list :
             {&c->headerCaptions, &c->footerCaptions, &c->leftCaptions, &c->rightCaptions}) {
            for (CParagraphDocumentModelObject* p : *list) {
                entries.Add(p);
            }
        }
    }
    KeepRepeatedEntries(entries);
    for (void* shared : entries) {
        for (CTableObjectCandidate* c : candidates) {
            for (CParagraphPointers* list :
                 {&c->headerCaptions, &c->footerCaptions, &c->leftCaptions, &c->rightCaptions}) {
                for (const CParagraphDocumentModelObject* p : *list) {
                    if (p == shared) {
                        // The whole list goes, not just the shared paragraph: a header of three
                        // paragraphs with one shared loses all three. The break is needed because
                        // the loop was walking the list just emptied.
                        list->Empty();
                        break;
                    }
                }
            }
        }
    }
}

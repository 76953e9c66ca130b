#pragma once

// Finds the text that belongs to a picture or a table: header paragraphs directly
// above it, footer paragraphs directly below it and caption paragraphs at its left
// and right. FindCaptions first builds candidate paragraphs in a region around the
// block; a finder made for the block then picks the header and footer and the side
// captions among them. A few helpers serve the same callers: the rating of a list
// of caption paragraphs, removing candidates that cut through blocks, and keeping
// repeated entries.
//
// Paragraph arrays handed to the finder must be sorted by top and by bottom at the
// same time; checks are internal errors ("CaptionFinder.cpp"). A line lies above the
// block when its vertical centre and its upper text bound are above the block's top,
// below it when its centre and its lower text bound are below the block's bottom; a
// paragraph lies above (below) when all its lines do.

#include "Page/Interpretation/ParagraphDocumentModelObject.h"
#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Lines/LineExtractor.h"
#include "Stages/Paragraphs/ParagraphMaker.h"
#include "UnSup/Quality.h"

using CParagraphPointers = OxObj::CArray<CParagraphDocumentModelObject*>;

// The switches of FindCaptions' line extraction.
struct CCaptionSearchFlags {
    // Extract light-on-dark lines.
    bool inverted = false;
    bool f1 = false;
    bool f2 = false;
    bool f3 = false;
    bool f4 = false;
};

// The qualities (levels of the scale) FindCaptions asks of its candidate lines and
// paragraphs.
struct CCaptionQualityLimits {
    int line = 768;
    int paragraph = 896;
};

class CCaptionFinder {
public:
    // Candidate lines and paragraphs of the region (nothing for an empty region):
    // lines of the limits' line quality (768 unless told) or more, at least a quarter
    // as wide as high, at least 3/4 of the expected line height h high, and paragraphs
    // of the limits' paragraph quality (896) or more at least half as wide as high.
    // The outputs are emptied first.
    static void FindCaptions(CExtractedImageObjects& objects, const Rgn::CRegion& region, int h,
                             const CCaptionSearchFlags& flags, CLineArray& lines, CParagraphList& paragraphs,
                             CImageObjectList& imageObjects, const CCaptionQualityLimits& limits = {});

    // The block, the candidate paragraphs around it (not owned), the block's line
    // height and the resolution.
    CCaptionFinder(const CRectangularArea& block, const CParagraphPointers& candidates, int lineHeight, int resolution)
        : block(block), candidates(candidates), lineHeight(lineHeight), resolution(resolution) {}

    // Header paragraphs directly above the block, footer paragraphs directly below it.
    void FindHeaderAndFooter(const CParagraphPointers& expected, CParagraphPointers& header,
                             CParagraphPointers& footer) const;
    // Caption paragraphs beside the block on its left and on its right.
    void FindSideCaptions(const CParagraphPointers& expected, CParagraphPointers& left,
                          CParagraphPointers& right) const;

    bool IsAbove(const CParagraphDocumentModelObject& paragraph) const;
    bool IsBelow(const CParagraphDocumentModelObject& paragraph) const;

private:
    CRectangularArea block;
    const CParagraphPointers& candidates;
    int lineHeight;
    int resolution;

    bool IsLineAbove(const CLineDocumentModelObject& line) const;
    bool IsLineBelow(const CLineDocumentModelObject& line) const;
    bool RunsIntoBlockFromAbove() const;
    bool RunsOutOfBlockBelow() const;
    bool IsWithinSideReach(const CParagraphDocumentModelObject& paragraph) const;
    void FindHeader(const CParagraphPointers& expected, CParagraphPointers& header) const;
    void FindFooter(const CParagraphPointers& expected, CParagraphPointers& footer) const;
    void FindSide(const CParagraphPointers& expected, bool leftSide, CParagraphPointers& captions) const;
};

// How well an ordered list of paragraphs reads as one caption: similar line steps
// and no gap much wider than the largest line step. The maximum for fewer than two
// paragraphs; internal errors 407, 409 when the list is not sorted by top and bottom.
CQuality RateParagraphSet(const CParagraphPointers& paragraphs);

// Copies the candidates into result without those that lie, for some block, neither
// above nor below it.
void RemoveCandidatesCrossingBlocks(const OxObj::CArray<CRectangularArea>& blocks, const CParagraphPointers& candidates,
                                    CParagraphPointers& result);
// The same, but a candidate wholly beside a block (left of its left edge or right of
// its right edge) stays.
void RemoveCandidatesOverlappingBlocks(const OxObj::CArray<CRectangularArea>& blocks,
                                       const CParagraphPointers& candidates, CParagraphPointers& result);

// Sorts the array and keeps one copy of every value that occurs more than once.
void KeepRepeatedEntries(OxObj::CArray<void*>& entries);

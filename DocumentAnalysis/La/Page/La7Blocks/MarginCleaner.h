#pragma once

// Cleans the page margins of the legacy pipeline's root block once its lines, text
// blocks, tables and pictures are built: stray marks, small pictures in corners,
// short lines beside the text and frame-like outlines go to the generator's loose
// objects, and separators outside the page frame are destroyed. The cleaner first
// finds the page frame (the inner edges of border lines, else the page edges), the
// text area and the content area; guards (the loose objects that are outlines or
// crowded by noise) decide what goes of the rest. A text block whose lines stand row
// by row beside other text is kept however narrow it is.
//
// The root block may be one part of the page only, as under a running title: an edge
// of the analysed rectangle that lies inside the page's analysed area is a cut, not a
// page margin, and a line of letters between such an edge and the text below (or
// above) it is content.
//
// Lengths are pixels of the legacy image source; W and H are the size of its reduced
// image; px, rr and cr are an object's black-pixel, row-run and column-run counts.

#include <cstdint>
#include <unordered_set>

#include "Core/Objects/ImageObjectLegacy.h"
#include "Legacy/La7/LA7RXYCBlock.h"

class CImageSrc;

namespace LA7 {

struct CMarginCleanerParameters {
    // A guard is crowded by more than this many noise objects.
    int countLimit = 5;
    OxObj::rational sizeRatio{3, 1};
    // The page margin: 4 points at the open context's resolution.
    int margin;
    // A picture at least this long both ways (an inch) is never taken for a blot
    // in a corner of the text.
    int pictureSide;

    CMarginCleanerParameters();
};

// A 32-bit rectangle (right and bottom exclusive) for the page frame and content.
struct CMarginRect {
    int left;
    int top;
    int right;
    int bottom;
};

class CMarginCleaner {
public:
    // Removed objects are appended to the rejected list; none is owned.
    CMarginCleaner(const CMarginCleanerParameters& parameters, CImageObjectList& rejectedList,
                   const CImageSrc& imageSource);
    CMarginCleaner(const CMarginCleaner&) = delete;
    CMarginCleaner& operator=(const CMarginCleaner&) = delete;

    // Cleans the root block of the whole page.
    void Run(CRXYCBlock& rootBlock);
    // Cleans the root block of the analysed rectangle, a part of the page's analysed
    // area; both in pixels of the reduced image.
    void Run(CRXYCBlock& rootBlock, const CRectangularArea& analysed, const CRectangularArea& pageArea);

    const CMarginRect& Frame() const { return frame; }
    const CMarginRect& Content() const { return content; }
    int TypicalWidth() const { return typicalWidth; }

    // True when the object lies in the left or right margin of the skewed page.
    bool InMargin(const COldImageObject& object) const;
    bool IsNoise(const COldImageObject& object, const CRectangularArea& area) const;
    static bool IsFrameLike(const COldImageObject& object);
    static bool IsLineLike(std::uint32_t classBits);
    // A text block of three lines or more, at least three quarters of which share
    // their row with a line of another text object of the list beside them.
    static bool HasLinesAlignedWithText(const CImageObjectList& objects, const COldImageObject& block);
    // A picture, or a picture-like object in no line, half an inch or more each way,
    // a quarter inch clear of the page's edges and within the page's top or bottom
    // fifth, with a line of text beside it in its rows no further off than its own
    // width: the emblem of a letterhead or a form beside the name, not a blot in the
    // text's corner.
    bool IsMarkBesideText(const CImageObjectList& objects, const COldImageObject& picture) const;
    // True when the last run kept the object of its root as a mark beside text.
    bool IsMark(const CImageObject* object) const { return marks.contains(object); }

private:
    const CMarginCleanerParameters& params;
    CImageObjectList& rejected;
    const CImageSrc& source;
    CImageObjectList guards;
    // The text blocks of the root whose lines line up with other text: never noise.
    std::unordered_set<const CImageObject*> alignedBlocks;
    // The pictures of the root that are marks beside a line of text: never noise.
    std::unordered_set<const CImageObject*> marks;
    CMarginRect frame{-32768, -32768, 32767, 32767};
    CMarginRect content{-32768, -32768, 32767, 32767};
    int typicalWidth = 0;
    // Whether the analysed rectangle is a band cut off the page over or under
    // its text, and the band's sides.
    bool bandSides = false;
    // Whether the analysed rectangle's top and bottom are the page's, not cuts.
    bool headAtPageEdge = true;
    bool footAtPageEdge = true;
    int bandLeft = 0;
    int bandRight = 0;
    int width;
    int height;

    bool Inside(const CRectangularArea& rect) const;
    // The sides text is measured against: the objects' area, or in a band the
    // band's sides.
    int SideLeft(const CRectangularArea& area) const;
    int SideRight(const CRectangularArea& area) const;
    // The content area an object is measured against; in a band, for a word or a
    // line of letters clear of the page's sides, the content's rows across the
    // band: text in those rows is content, not a margin's marks. (Specks, grain,
    // shade and pictures are measured against the content itself.)
    CMarginRect ContentFor(const COldImageObject& object) const;
    bool MeetsContent(const COldImageObject& object) const;
    void FindTextArea(const CImageObjectList& objects, const CRectangularArea& area);
    void FindFrame(const CRXYCBlock& root);
    void FindContentArea(const CImageObjectList& objects, const CRectangularArea& area);
    void TakeInLinesAtCuts(const CImageObjectList& objects, const CRectangularArea& analysed,
                           const CRectangularArea& pageArea);
    void BuildGuards(const CImageObjectList& objects, const CRectangularArea& area);
    // A line of letters of running-title size on its own over or under the content, within its sides
    // and clear of the sheet's edges (a page number, a running head or foot): text, however short, never
    // a margin's mark.
    bool IsRunningTitleLine(const COldImageObject& object) const;
    bool HasPieceLeftOutInItsRow(const CImageObjectList& objects, const COldImageObject& line,
                                 const CRectangularArea& area) const;
    void RemoveNoise(CImageObjectList& objects, const CRectangularArea& area);
    void RemoveOutsideSeparators(CImageObjectList& separators) const;
};

} // namespace LA7

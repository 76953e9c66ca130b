#pragma once

// One text column of a page interpretation (kind 4): the paragraphs, tables of
// contents, tables and pictures a column extractor collected from a block, sorted by top edge. Finish
// computes the column's typical geometry (edges, centre, text height, line gap,
// word gap) and rates how well its content reads as one column; Clean first removes
// stray one-line paragraphs at its top and bottom. The objects are not owned.
//
// Use: Create, AddObjects, Clean, Finish. Reading a statistic of an unfinished
// column is an internal error ("TextColumnDocumentModelObject").

#include "Page/Interpretation/ParagraphDocumentModelObject.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Regions/RegionN.h"

class CTextColumnDocumentModelObject : public CDocumentModelObject {
public:
    static CTextColumnDocumentModelObject* Create();

    // Appends the objects and sorts all by top edge, a picture, table or table of
    // contents before the paragraphs that begin beside it; internal error 176 for an
    // empty array.
    void AddObjects(const OxObj::CArray<CDocumentModelObject*>& objects);
    // Removes stray one-line paragraphs (a column of fewer than two objects is left
    // alone); leaves the column unfinished.
    void Clean(CExtractedImageObjects& extractedObjects, bool allowOverlaps, bool dropSmall);
    void Finish();

    // Whether a line looks like real text: supplied words or a fixed quality, or
    // words of text quality, in position on the band, not overlapping, in a line
    // at least 5 points high and wider than high.
    static bool IsTextLine(const CLineDocumentModelObject& line, bool allowOverlaps, int resolution);

    bool IsFinished() const { return isFinished; }
    const OxObj::CArray<CDocumentModelObject*>& Objects() const { return objects; }
    Rgn::CRegion& Region() { return region; }
    const Rgn::CRegion& Region() const { return region; }

    CQuality Quality() const { return quality; }
    int Alignment() const { return Finished(alignment); }
    int TextHeight() const { return Finished(textHeight); }
    int LineGap() const { return Finished(lineGap); }
    int WordGap() const { return Finished(wordGap); }
    int LeftEdge() const { return Finished(leftEdge); }
    int RightEdge() const { return Finished(rightEdge); }
    int Centre() const { return Finished(centre); }
    int ParagraphCount() const { return Finished(paragraphCount); }
    int LineCount() const { return Finished(lineCount); }

private:
    CTextColumnDocumentModelObject();

    CQuality quality = CQuality::Minimum;
    OxObj::CArray<CDocumentModelObject*> objects;
    int alignment = 0;
    int textHeight = -1;
    int lineGap = -1;
    int wordGap = -1;
    int leftEdge = -1;
    int rightEdge = -1;
    int centre = -1;
    int paragraphCount = -1;
    int lineCount = -1;
    Rgn::CRegion region;
    bool isFinished = false;

    template <class T>
    T Finished(T value) const {
        OX_ASSERT(isFinished);
        return value;
    }

    void CalculateStatistics();
    CQuality CalculateQuality() const;
    CQuality RateParagraphFit() const;
    CQuality RateFit(const CParagraphDocumentModelObject& paragraph) const;
    CQuality RateParagraphPairs() const;
    CQuality RatePair(const CParagraphDocumentModelObject& previous, const CParagraphDocumentModelObject& next) const;
    // drop, keep or pending for one paragraph of Clean.
    int Verdict(const CParagraphDocumentModelObject& paragraph, CExtractedImageObjects& extractedObjects,
                bool allowOverlaps, bool dropSmall) const;
};

// The alignment code 0..4 that carries the most lines of the objects: body
// paragraphs count their lines under their alignment, tables of contents their
// entries under theirs, tables the size of their structure plus one under 3; the
// lower code wins a tie.
int GetPrevailingAlignment(const OxObj::CArray<CDocumentModelObject*>& objects);

// The object proper: a table of contents' entries, a table's grid, a picture's image;
// any other object its rectangle.
CRectangularArea BodyOf(const CDocumentModelObject& object);
// The rectangles a table or a picture of a column covers: its body and each of its
// caption paragraphs (a caption beside the body widens the object's rectangle over
// the text that flows on beside it); any other object its rectangle.
OxObj::CArray<CRectangularArea> PartsOf(const CDocumentModelObject& object);
// Whether the finished paragraph runs beside every part of the object whose rows it
// shares.
bool LiesBesideParts(const CParagraphDocumentModelObject& paragraph, const CDocumentModelObject& object);
// Whether the rectangle (a paragraph's or one of its words') runs beside every part of
// the object whose rows it shares, either by more than the tolerance.
bool LiesBesideParts(const CRectangularArea& rect, int tolerance, const CDocumentModelObject& object);

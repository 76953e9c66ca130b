#pragma once

// Decides whether a horizontal separator belongs to a text line as its underline, or
// as the rule of a fill-in line (a label followed by a line to write on), so that
// the later stages treat it as part of the text rather than as a layout separator.
// Offered for text lines given by their text bounds and words, and for text lines
// given as image objects.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Extraction/ExtractedImageObjects.h"

// A text line of the document model as the relation reads it: its upper and lower
// text bounds (upper < lower) and its words.
struct CModelTextLine {
    int upperBound;
    int lowerBound;
    const OxObj::CArray<CImageObject*>* words;
};

class CSeparatorLineRelation {
public:
    // Reads the page's black and dotted separators; the vertical-neighbour test is on.
    explicit CSeparatorLineRelation(CExtractedImageObjects& objects);

    // A separator that touches a vertical separator (within twice its own thickness)
    // is never related while the test is on.
    bool verticalNeighbourTest = true;

    bool IsRelated(const CImageObject& separator, const CModelTextLine& line) const;
    // The index of the first line the separator relates to; -1 when none.
    int FindRelatedLine(const CImageObject& separator, const OxObj::CArray<CModelTextLine>& lines) const;

    // The first separator that lies under the image line and spans its words; null when none.
    CImageObject* FindRelatedSeparator(const CLineImageObject& line, const CImageObjectList& separators) const;
    CImageObject* FindRelatedSeparator(const CLineImageObject& line,
                                       const OxObj::CArray<CImageObject*>& separators) const;
    // The same, or a separator that follows or precedes the line's words closely.
    CImageObject* FindRelatedSeparatorOrAdjacent(const CLineImageObject& line,
                                                 const CImageObjectList& separators) const;

private:
    CExtractedImageObjects& objects;

    bool PassesPrefilter(const CImageObject& separator) const;
    bool IsRelatedToImageLine(const CImageObject& separator, const CLineImageObject& line, bool adjacency) const;
};

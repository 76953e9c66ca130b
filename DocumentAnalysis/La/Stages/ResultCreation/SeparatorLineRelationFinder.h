#pragma once

// Which text line a separator object belongs to (an underline, a rule struck through
// a line), as the separator stages answer it. Text-block formation offers the
// separators that belong to no line to its section finder, so that a rule between
// paragraphs justifies a cut through a smaller white space. The separator stages
// install their relation at start-up; without one no separator belongs to a line.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"

class CExtractedImageObjects;
class CLineDocumentModelObject;

class CSeparatorLineRelationFinder {
public:
    virtual ~CSeparatorLineRelationFinder() = default;

    // The index of the line (lines sorted by LowerBound) that the separator belongs
    // to, or -1.
    virtual int FindRelatedLine(const CExtractedImageObjects& objects, const CImageObject& separator,
                                const OxObj::CArray<CLineDocumentModelObject*>& lines) const = 0;

    // Installs the finder (not owned; null uninstalls) and returns the previous one.
    static const CSeparatorLineRelationFinder* Install(const CSeparatorLineRelationFinder* finder);
    // The installed finder, or null.
    static const CSeparatorLineRelationFinder* Get();
};

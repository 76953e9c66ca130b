#pragma once

// The split into columns along confident white separators that stay clear of the
// block's edges and cut its text from top to bottom.

#include "Stages/BlockSplitting/RXYCSplitter.h"

class CRXYCSplitterByWhiteSeparators {
public:
    CRXYCSplitterByWhiteSeparators(CExtractedImageObjects* objects, CRXYCBlock* block)
        : objects(objects), block(block) {}

    bool Split(CRXYCSplitResult& result);
    bool ChooseSplitPoints(OxObj::CArray<OxObj::CPtr<CSplitPoint>>& out);
    // Cuts at points of the direction. Internal errors ("RXYCSplitterByWhiteSeparators"
    // 302, 304) for no points or a point of the other direction.
    bool SplitBySplitPoints(OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points, CRXYCSplitResult& result, bool horizontal);

private:
    bool IsWeak(const CSplitPoint& point) const;

    CExtractedImageObjects* objects;
    CRXYCBlock* block;
};

// Some black separator, dotted separator or inverted zone of the page overlaps the rectangle.
bool SeparatorsOrZonesMeetRect(const CRectangularArea& rect, CExtractedImageObjects& objects);
// Some object of the list overlaps the rectangle.
bool RectMeetsListObject(const CImageObjectList& list, const CRectangularArea& rect);

#pragma once

// Framed text: boxes and frames drawn around text (old objects of class 0x1) whose
// inside is mostly words are emptied into an output list before the X-Y cut and the
// line building of the page, so that the frame's text does not disturb them; the
// pipeline gives the objects back under the cut tree's root later. When a frame
// mostly holds other material, the words inside it are only marked (class 0x80000).
//
// Lengths are pixels of the legacy image at the resolution of the legacy context.

#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

struct CFramedObjectExtractorParams {
    // Fewer objects other than words than this still allow extraction of a word-rich frame.
    int otherObjectLimit = 6;
    // Both sides of a frame must be longer than this (half an inch).
    int minimumFrameSize;
    // A frame is word-rich when its words outnumber max(textRatio x others, 2).
    int textRatio = 5;
    // An extracted object lies inside the frame widened by these (a point each way).
    int horizontalMargin;
    int verticalMargin;

    // The lengths at the resolution of the current legacy context.
    CFramedObjectExtractorParams();
};

class CFramedObjectExtractor {
public:
    // The output list receives the extracted objects; the parameters must outlive the extractor.
    CFramedObjectExtractor(CImageObjectList& output, const CFramedObjectExtractorParams& params);

    // Processes every frame of the list (old objects sorted by top, then left): the
    // framed text moves, in list order, to the end of the output list; words of frames
    // holding mostly other material get class 0x80000.
    void Run(CImageObjectList& objects);

    // Whether the object lies inside the frame: by the rectangles for a frame without
    // parts, else by the frame's pieces (one dense piece running through the object,
    // or pieces on both its sides).
    static bool IsInsideFrame(const COldImageObject& frame, const COldImageObject& object);

private:
    CImageObjectList& output;
    const CFramedObjectExtractorParams& params;

    void ProcessFrame(CImageObjectList& objects, COldImageObject& frame);
    void ExtractText(CImageObjectList& objects, COldImageObject& frame);
};

} // namespace LA7

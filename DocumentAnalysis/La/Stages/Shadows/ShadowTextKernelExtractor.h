#pragma once

// The text kernel of a page region: the rectangle of its regular text lines, away
// from the dark bands of a scan. Lines are built from the region's objects (light and
// dark words apart, and vertical lines on CJK pages), unreliable lines are dropped,
// coverage profiles give the extent of the text along and across the lines, and the
// rectangle grows by the objects that belong to it.

#include <cstdint>
#include <vector>

#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/ImageObject.h"
#include "Export/RectangularArea.h"
#include "UnSup/Quality.h"

class CSeparatorLineRelation;

// A run of profile positions with the ratings of its dark and light text.
struct CKernelInterval {
    int start = 0;
    int end = 0;
    CQuality blackQuality;
    CQuality whiteQuality;
    int blackWeight = 0;
    int whiteWeight = 0;

    int Length() const { return end - start; }
};
using CKernelIntervals = std::vector<CKernelInterval>;

class CShadowTextKernelExtractor {
public:
    // Builds and filters the lines at once. Nothing is owned but the lines.
    CShadowTextKernelExtractor(CExtractedImageObjects& objects, const OxObj::CArray<CImageObject*>& regionObjects,
                               const OxObj::CArray<CImageObject*>& extraObjects,
                               const OxObj::CArray<CImageObject*>& whiteSeparators, const CRectangularArea& regionRect,
                               const CRectangularArea& unshadedRect, bool isCJK);
    CShadowTextKernelExtractor(const CShadowTextKernelExtractor&) = delete;
    CShadowTextKernelExtractor& operator=(const CShadowTextKernelExtractor&) = delete;

    // The kernel rectangle, inside the region rectangle, or (0, 0, 0, 0); fills the
    // kernel objects.
    CRectangularArea Extract();

    const OxObj::CArray<CImageObject*>& KernelObjects() const { return kernelObjects; }
    // The kept horizontal lines of light-on-dark and of dark words; the expert takes them over.
    CImageObjectList& WhiteLines() { return whiteLines; }
    CImageObjectList& BlackLines() { return blackLines; }
    // The length-weighted median thickness of the kept lines; -1 without lines.
    int TypicalThickness() const { return typicalThickness; }

    // The steps along and across the lines, open for the tests.
    // (start, end) along the lines of the text columns, or (-1, -1).
    void GetTextColumns(CImageObjectList& white, CImageObjectList& black, bool horizontal, int& start, int& end);
    // (start, end) across the lines inside the band and its weight, or (-1, -1).
    void GetAcrossExtent(CImageObjectList& white, CImageObjectList& black, const CRectangularArea& band,
                         bool horizontal, int& start, int& end, int& weight);
    // The maximal runs of non-zero values.
    static CKernelIntervals ProfileToIntervals(const std::vector<int>& profile);
    static void RemoveTinyIntervals(CKernelIntervals& intervals);
    static void MergeCloseIntervals(CKernelIntervals& intervals);
    // Drops a first or last column reaching into the margins when it is short.
    static void TrimEdgeIntervals(int start, int end, CKernelIntervals& intervals, int margin);
    // The range of intervals of good quality (black or white), or (-1, -1).
    static void GetRangeByQuality(const CKernelIntervals& intervals, bool black, int& start, int& end);
    static int SumIntervalWeights(const CKernelIntervals& intervals, bool black, int start, int end);
    // The rating of one band: text profile against noise profile.
    void GetBandQuality(const CRectangularArea& subBand, const std::vector<CImageObject*>& bandObjects, int size,
                        CImageObjectList& lines, int kind, bool correlation, bool horizontalProfile,
                        const CSeparatorLineRelation& relation, CQuality& quality, int& weight) const;

private:
    CExtractedImageObjects& objects;
    const OxObj::CArray<CImageObject*>& regionObjects;
    const OxObj::CArray<CImageObject*>& extraObjects;
    const OxObj::CArray<CImageObject*>& whiteSeparators;
    const CRectangularArea& regionRect;
    const CRectangularArea& unshadedRect;
    bool isCJK;
    int typicalThickness = -1;
    CImageObjectList whiteLines;
    CImageObjectList whiteVerticalLines;
    CImageObjectList blackLines;
    CImageObjectList blackVerticalLines;
    OxObj::CArray<CImageObject*> kernelObjects;

    int Points(int points) const;
    void BuildLines();
    void BuildLinesOfKind(const OxObj::CArray<CImageObject*>& words, const OxObj::CArray<CImageObject*>& vertical,
                          const OxObj::CArray<CImageObject*>& anchors, CImageObjectList& horizontalOut,
                          CImageObjectList& verticalOut);
    int GetTypicalThickness() const;
    void FilterLines(CImageObjectList& lines, int thickness, const std::vector<CImageObject*>& pictures, bool skewTest);
    bool IsGoodLine(const CImageObject& line, const std::vector<CImageObject*>& pictures) const;
    CRectangularArea CombineDirections();
    void GetKernelInDirection(CImageObjectList& white, CImageObjectList& black, bool horizontal, CRectangularArea& rect,
                              int& weight);
    CRectangularArea GrowKernel(CRectangularArea kernel);
    void CollectKernelObjects(const CRectangularArea& kernel, OxObj::CArray<CImageObject*>& found) const;
    bool IsTextLikeSimpleObject(const CImageObject& object) const;

    void FilterShortIntervals(CKernelIntervals& intervals, CImageObjectList& white, CImageObjectList& black,
                              bool horizontal);
    void FilterIntervalsByQuality(CKernelIntervals& intervals, CImageObjectList& white, CImageObjectList& black,
                                  bool horizontal);
    void RateAcrossIntervals(const CRectangularArea& band, CKernelIntervals& intervals,
                             const OxObj::CArray<CImageObject*>& bandSource, int size, CImageObjectList& white,
                             CImageObjectList& black, bool horizontal);
    void RateAlongIntervals(CKernelIntervals& intervals, const OxObj::CArray<CImageObject*>& source, int size,
                            CImageObjectList& white, CImageObjectList& black, bool horizontal);
    void RateIntervals(const CRectangularArea& band, CKernelIntervals& intervals,
                       const OxObj::CArray<CImageObject*>& source, int size, CImageObjectList& white,
                       CImageObjectList& black, bool horizontal, bool along);
};

// The rectangle the page skew leaves safe: the page rectangle narrowed by 5 pt and
// the skew's shift. Internal error "ShadowTextKernelExtractor" 217 when it is empty.
CRectangularArea GetSkewSafeRect(const CExtractedImageObjects& objects);

#pragma once

// Straightens the bent text lines of a page image (a photographed or curled page).
// The text angle is measured in the page's good words outside pictures (a wide word in
// two halves), the measurements become a smooth field of text directions over the page
// (a straight line of angles down every column, interpolated across columns that have
// too few measurements), the page is redrawn along that field, and a grey result is
// deshaded when the document's background is not known to be clean. When the words do
// not support a model of the lines, or the caller cancels, the source image comes back.
//
// Call order: construct over the document, then CreateStraightImage once.

#include <vector>

#include "Core/Session/LAProgressMonitor.h"
#include "Core/RunLength/RLEImageBody.h"
#include "Export/RectangularArea.h"
#include "Host/ImageDocument.h"
#include "Stages/CorrectedImages/CorrectedImageGrids.h"

class CDocumentAnalysisResult;
class CImagesAndObjectsStore;
class CImageObjectList;

class CStraightLinesExpert {
public:
    // Over the document's colour image, else its black-and-white image (no document:
    // internal error "StraightLinesExpert" 23; no image: line 25); the monitor covers
    // the range.
    CStraightLinesExpert(Image::IImageDocument* document, const CProgressRange& range);

    // The straightened image made from the analysis of the page (its pictures are left
    // out of the measurement) and its store; the source image itself when no line model
    // can be made or the monitor is cancelled. The store's word list loses the words
    // that are not measured.
    OxObj::CPtr<Image::IImage> CreateStraightImage(const CDocumentAnalysisResult& result,
                                                   CImagesAndObjectsStore& store);

    // The words of the letter candidates: letters side by side on one line (their
    // heights overlapping by half) with a gap of at most a quarter of the smaller
    // letter's height make one word.
    static std::vector<CRectangularArea> GroupLettersIntoWords(std::vector<CRectangularArea> letters);
    // The measuring rectangles of the words: a word at least four times wider than
    // high in two halves, one at least 1.8 times wider than high whole, none else.
    static std::vector<CRectangularArea> SplitWordRects(const std::vector<CRectangularArea>& words);
    // The text angle in radians of the black pixels of a segment image.
    static double EstimateAngle(const CRLEImageBody& segment);

    // The line model over the angle grid: false when too many columns lack the
    // measurements for one.
    static bool BuildLineModel(const std::vector<CLineSegment>& segments, CAngleGrid& grid);
    // Every cell without an angle gets the mean of the angles up to two cells away.
    static void FillAngleHoles(CAngleGrid& grid);
    // A straight line of angles down every column with twenty angles reaching the top
    // and bottom two fifths; the other columns interpolated between their neighbours
    // or extrapolated at the edges. False, with the grid half done, when twice the
    // columns without a line reach the number of columns.
    static bool FitColumnModels(CAngleGrid& grid);
    // Three passes of a 9 x 9 weighted mean over the grid.
    static void SmoothAngleGrid(CAngleGrid& grid);
    // The quarter-pixel steps of every angle cell, spread over reduction x reduction
    // displacement cells.
    static void FillDisplacementGrid(const CAngleGrid& angles, CDisplacementGrid& steps, int reduction);

    // Filled on every measurement, for the curious caller.
    const std::vector<CLineSegment>& Segments() const { return segments; }

private:
    std::vector<CRectangularArea> SelectWords(const CDocumentAnalysisResult& result, CImagesAndObjectsStore& store);
    void MeasureSegments(const std::vector<CRectangularArea>& rects);
    OxObj::CPtr<CRLEImageBody> CreateRectImage(const CRectangularArea& rect) const;
    OxObj::CPtr<Image::IImage> RenderStraightImage(const CDisplacementGrid& grid);
    OxObj::CPtr<Image::IImage> DeshadeImage(Image::IImage* image);

    static void AddSegmentAngles(const std::vector<CLineSegment>& segments, CAngleGrid& grid);
    static void FillModelGaps(CAngleGrid& grid, const std::vector<std::pair<int, int>>& gaps);
    static void ExtrapolateLeft(CAngleGrid& grid, int end, int lastModelled);
    static void ExtrapolateRight(CAngleGrid& grid, int start);

    OxObj::CPtr<Image::IImage> sourceImage;
    int width = 0;
    int height = 0;
    int resolution = 0;
    bool deshade = false;
    OxObj::CPtr<CRLEImageBody> pageImage;
    int reduction = 1;
    CLAProgressMonitor monitor;
    std::vector<CLineSegment> segments;
};

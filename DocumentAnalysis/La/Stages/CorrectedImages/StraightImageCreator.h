#pragma once

// Draws the straightened page along a displacement grid. From a start point in the
// middle of the page it walks across the text lines up and down, and from every point
// of that walk along the line to the left and to the right, copying the source pixels
// it passes into consecutive output pixels: a bent line becomes a straight output row.
// Positions are fixed-point (32768 a pixel) and every step moves a quarter pixel, so an
// output row is drawn about four times and the last drawing stays. The output is 1.3
// times the source's size and is cut to the part drawn. Grey and colour images are
// drawn alike (one byte or three a pixel); rows start black on grey images and white
// on colour ones, and what the walks along a row do not reach keeps that value.

#include <cstdint>
#include <vector>

#include "Host/Image.h"
#include "OxObj/Geometry.h"
#include "Stages/CorrectedImages/CorrectedImageGrids.h"

class CStraightImageCreator {
public:
    // Over a grey or colour image (none: internal error "StraightImageCreator" 152;
    // another kind: line 157; differing resolutions: line 160) and the caller's grid.
    CStraightImageCreator(Image::IImage* source, const CDisplacementGrid& grid);
    ~CStraightImageCreator();
    CStraightImageCreator(const CStraightImageCreator&) = delete;
    CStraightImageCreator& operator=(const CStraightImageCreator&) = delete;

    // The straightened image cut to what was drawn; a source narrower than 2 pixels,
    // where no start column is found, comes back itself.
    OxObj::CPtr<Image::IImage> Create();

    // The source column from which the walks across the lines are straightest; -1 for
    // a source narrower than 2 pixels.
    int FindStartColumn() const;
    // What was drawn: left, top and the last drawn column and row.
    const OxObj::CRect& Bounds() const { return bounds; }

private:
    struct CPosition {
        std::int64_t x;
        std::int64_t y;
        std::int64_t ox;
        std::int64_t oy;
    };
    void Step(int direction, CPosition& p) const;
    bool InsideSource(const CPosition& p) const;
    int TraceVertical(int direction, CPosition p);
    int TraceHorizontal(int direction, CPosition p, BYTE* row);
    void RenderRow(const CPosition& p);
    const BYTE* SourceRow(int y);
    void CollectTracePoints(int x, int y, int direction, std::vector<OxObj::CPoint>& points) const;
    static double GetTraceDeviation(const std::vector<OxObj::CPoint>& points);
    OxObj::CPtr<Image::IImage> CutToBounds();
    void CreateOutputImage();
    BYTE* WriterRow(int y);
    void CommitWriterRow(int y);

    OxObj::CPtr<Image::IImage> sourceImage;
    OxObj::CPtr<Image::IGrayImageReader> grayReader;
    OxObj::CPtr<Image::IRGBImageReader> rgbReader;
    int width = 0;
    int height = 0;
    int resolution = 0;
    const CDisplacementGrid& grid;
    int pixelBytes = 1;
    OxObj::CPtr<Image::IImage> output;
    OxObj::CPtr<Image::IGrayImageWriter> grayWriter;
    OxObj::CPtr<Image::IRGBImageWriter> rgbWriter;
    int outputWidth = 0;
    int outputHeight = 0;
    OxObj::CRect bounds;
    std::vector<const BYTE*> lines;
};

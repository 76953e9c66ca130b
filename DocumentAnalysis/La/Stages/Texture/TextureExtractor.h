#pragma once

// Finds the textured zones of a binarised page: areas filled with a dense pattern of
// tiny specks (many very short runs, many tiny components), usually behind or around
// text. The page is cut into analysis cells of a quarter inch that count small
// components and short runs on the image, on the image dilated and on the image with
// its light-on-dark bands filled; the cells are classed, merged into candidates,
// fitted to the texture, typed and given the limits under which a component is a
// speck of the texture.

#include <memory>
#include <vector>

#include "Core/Connectivity/BlackAreas.h"
#include "Core/RunLength/RLEImageBody.h"
#include "OxObj/Object.h"
#include "Stages/Texture/TextureZone.h"

// True when the session asks for the legacy block model only.
bool IsLegacyBlocksOnlySession();

using TTextureCells = std::vector<std::unique_ptr<CTextureCell>>;

class CTextureExtractor {
public:
    // image: the full-resolution binarised image (of the page, or its negative when
    // inverted is set) at the resolution.
    CTextureExtractor(const OxObj::CPtr<CRLEImageBody>& image, int resolution, bool inverted);
    CTextureExtractor(const CTextureExtractor&) = delete;
    CTextureExtractor& operator=(const CTextureExtractor&) = delete;

    // Appends the zones found, sorted by top, then left; nothing below 5 dpi.
    void Extract(std::vector<CTextureZone>& zones);

    int CellSize() const { return cellSize; }
    int AreaUnit() const { return areaUnit; }
    int ExtentUnit() const { return extentUnit; }

    // The ceilings of the limits of a kind (internal errors "TextureExtractor" 331 and
    // 349 for a kind outside 0..3).
    int MaxAreaCeiling(int kind) const;
    int MaxExtentCeiling(int kind) const;

    // The band driver: the components of the rectangle of image, in bands of a cell
    // (half a cell in legacy mode), handed to the processor; the number of areas.
    int CollectComponents(const CRLEImageBody& image, const CRectangularArea& rect,
                          CConnectedObjectsProcessor& processor, const CConnectedChecker& checker) const;

    // The steps of Extract, open for the tests.
    const TTextureCells& Cells() const { return cells; }
    void BuildCells();
    void DistributeComponents();
    void CountShortRuns(const CRLEImageBody& image, bool expanded);
    void MeasureCoverage(CTextureCell& cell) const;
    void RemoveContainedZones(std::vector<CTextureZone>& zones) const;
    void UseFilledImage(const OxObj::CPtr<CRLEImageBody>& filled) { filledImage = filled; }

private:
    friend class CConnectedObjectDistributor;
    struct CGrid {
        int offset;
        int columns;
        int rows;
        int base;
        const std::vector<int>* map;
    };

    OxObj::CPtr<CRLEImageBody> image;
    int resolution;
    bool inverted;
    CTextureRules rules;
    int cellSize;
    int expansion;
    int areaUnit;
    int extentUnit;
    int shortRun;
    int width;
    int height;
    std::vector<int> cellIndex;
    std::vector<int> shiftedCellIndex;
    std::vector<CGrid> grids;
    TTextureCells cells;
    OxObj::CPtr<CRLEImageBody> filledImage;
    OxObj::CPtr<CRLEImageBody> expandedImage;
    OxObj::CPtr<CRLEImageBody> dilated2;
    OxObj::CPtr<CRLEImageBody> dilated4;

    void BuildIndexMaps();
    OxObj::CPtr<CRLEImageBody> FillInvertedBands() const;
    void FinishCell(CTextureCell& cell) const;
    void CorrectLines(CTextureCell& cell) const;
    void MainPass(std::vector<CTextureZone>& zones);
    void BuildZones();
    void AdjustZoneRects();
    bool MakeZone(const CTextureCell& candidate, CTextureZone& zone) const;
    void CorrectZoneRects(std::vector<CTextureZone>& zones) const;
};

// Dilation of a run-length image by d pixels to the right and downward.
OxObj::CPtr<CRLEImageBody> DilateImage(const OxObj::CPtr<CRLEImageBody>& image, int d);
// The black pixels of the image inside the rectangle.
int CountBlackInRect(const CRLEImageBody& image, const CRectangularArea& rect);
// Keeps of every row only the pixels that the row above or below also has (the first
// and last rows look at their one neighbour); one row stays as it is.
OxObj::CPtr<CRLEImageBody> DropVerticallyIsolatedPixels(const OxObj::CPtr<CRLEImageBody>& image);

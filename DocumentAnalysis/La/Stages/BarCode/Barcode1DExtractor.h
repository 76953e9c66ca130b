// The locator of one-dimensional barcodes: every page object shaped like a
// bar or a group of bars becomes a candidate; the bar-grouping builder joins
// neighbouring candidates into whole barcodes (in a normal and a more
// generous relaxed pass), a shape filter keeps those that look like bars,
// each is trimmed to the rows where its bars are dense, horizontal and
// vertical readings of one area are reduced to one, and the host's recogniser
// reads the rest. Vertical barcodes are found on transposed objects. Patch
// codes go through the same steps with settings of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObject.h"
#include "Export/RectangularArea.h"
#include "OxObj/List.h"
#include "Stages/BarCode/BarcodeObjectExtractor.h"

class CBarcode1DExtractor : public IBarcodeExtractor {
public:
    // A candidate: its rectangle (extraction coordinates, transposed for the
    // vertical direction until the end of the run), shape statistics, the
    // edge-drift measure of its bars and the bars themselves.
    class CBarcode : public OxObj::CListNode<CBarcode>, public CRectangularArea {
    public:
        CComponentStatistics Statistics;
        // Matched bar edges and the sum of their shifts from row to row.
        int DriftCount = 0;
        int DriftSum = 0;
        std::vector<CRectangularArea> Strokes;

        CBarcode* Copy() const;
        // Takes in the other's rectangle, statistics, drift and strokes.
        void Merge(const CBarcode& other);
        // x and y exchanged in the rectangle and the strokes, run counts swapped.
        void Transpose();

        // The median height of the tall thin strokes (the own height for
        // fewer than 4 strokes or a candidate much taller than wide), cached.
        int MedianStrokeHeight() const;
        // The largest gap between neighbouring tall thin strokes, cached.
        int LargestStrokeGap() const;
        int FirstStrokeLeft() const;
        int LastStrokeRight() const;
        void ResetCaches() { medianHeight = largestGap = -1; }

    private:
        mutable int medianHeight = -1;
        mutable int largestGap = -1;

        bool IsTallThin(const CRectangularArea& stroke) const;
    };
    using CBarcodeList = OxObj::CList<CBarcode>;

    // Joins candidates into barcodes; D is the analysis image's resolution.
    class CBarcodeBuilder : public CAbstractObjectBuilder<CBarcode> {
    public:
        CBarcodeBuilder(CBarcodeList& list, bool relaxed, int resolution);
        // Sorts the list by top, then left, and runs the growing loop.
        void Build() override;
        bool IsSeed(const CBarcode*) const override { return true; }
        bool TryMerge(CBarcode*& node, CBarcode* other) override;
        bool IsInForwardRange(const CBarcode* node, const CBarcode* next) const override;
        bool IsInBackwardRange(const CBarcode* node, const CBarcode* previous) const override;

        bool IsNear(const CBarcode& left, const CBarcode& right) const;
        bool PassesMainTest(const CBarcode& left, const CBarcode& right) const;

    private:
        bool relaxed;
        int resolution;
        int reach;
    };

    CBarcode1DExtractor() = default;
    ~CBarcode1DExtractor() override;
    CBarcode1DExtractor(const CBarcode1DExtractor&) = delete;
    CBarcode1DExtractor& operator=(const CBarcode1DExtractor&) = delete;

    void Extract(CImagesAndObjectsStore& store, CImagePreprocessingData* data, IBarcodeParameters* params,
                 CBarcodeCandidateArray& output, int minimumSize) override;

    // The seed tests of a simple object and of a black separator, on its
    // rectangle and statistics.
    static bool IsHorizontalSeed(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                 int minimumStroke);
    static bool IsVerticalSeed(const CRectangularArea& rect, const CComponentStatistics& statistics, int minimumStroke);
    static bool IsHorizontalSeparatorSeed(const CRectangularArea& rect, int minimumStroke);
    static bool IsVerticalSeparatorSeed(const CRectangularArea& rect, int minimumStroke);

    // The shape filter: whether the candidate looks like a barcode, in normal
    // or relaxed mode, with or without the settings of patch codes.
    bool IsBarcodeLike(const CBarcode& candidate, bool relaxed, bool patch) const;

    // Of a horizontal and a vertical candidate covering the same area the one
    // covered most by the other goes.
    static void ResolveConflicts(CBarcodeList& horizontal, CBarcodeList& vertical);
    // The candidate's rows narrowed to the longest band where its seeds are
    // dense; the profile threshold is an eighth of the mean coverage.
    static CRectangularArea TrimToDenseRows(const CRectangularArea& rect, const std::vector<CRectangularArea>& seeds);

    void SetAnalysisResolution(int resolution, int extractionResolution);

private:
    CImagesAndObjectsStore* store = nullptr;
    CImagePreprocessingData* data = nullptr;
    OxObj::CPtr<IBarcodeParameters> params;
    int minimumStroke = 8;
    int extractionResolution = 300;
    int analysisResolution = 300;
    int factor = 1;
    bool patchMode = false;
    OxObj::CPtr<CRLEImageBody> image;
    OxObj::CPtr<CRLEImageBody> transposedImage;
    CBarcodeList horizontal;
    CBarcodeList vertical;
    CBarcodeList horizontalPatch;
    CBarcodeList verticalPatch;
    std::vector<CRectangularArea> horizontalSeeds;
    std::vector<CRectangularArea> verticalSeeds;

    void AddSeeds(const CImageObject& object, bool patchCopies);
    void AddSeed(const CImageObject& object, const CComponentStatistics& statistics, bool isVertical, bool patch);
    void BuildCandidates(CBarcodeList& list, CBarcodeList* patchList);
    void Trim(CBarcodeList& list, const std::vector<CRectangularArea>& seeds);
    void ClipAndLimit(CBarcodeList& list, int minimumSize);
    void Read(CBarcodeList& list, DWORD mask, CBarcodeCandidateArray& output);
};

// The edge-drift measure of a rectangle of a run-length image: the shifts of
// bar edges from one row to the next (within two pixels), counted and summed.
void MeasureEdgeDrift(const CRLEImageBody& image, const CRectangularArea& rect, int& count, int& sum);

// The common engine of the two-dimensional locators: it collects candidates
// from the page's objects, lets the locator join them into symbol-shaped
// groups, turns the groups into hypotheses (rectangles with parameters of
// their own), drops those whose pixels show no module grid, lets the locator
// grow hypotheses through neighbouring objects, and has the host's recogniser
// read every hypothesis, keeping the readings with text.
#pragma once

#include <vector>

#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "Export/RectangularArea.h"
#include "OxObj/List.h"
#include "Stages/BarCode/BarcodeObjectExtractor.h"

class CBarcode2DExtractor : public IBarcodeExtractor {
public:
    // A candidate: rectangle (extraction coordinates), statistics and pixels.
    class CBarcode : public OxObj::CListNode<CBarcode>, public CRectangularArea {
    public:
        CComponentStatistics Statistics;
        Rgn::CRegion Region;

        CBarcode* Copy() const;
        void Merge(const CBarcode& other);
        // Whether the two meet once widened by (dx, dy): their rectangles, each
        // region with the other's rectangle, and the other's dilated region
        // with this one's.
        bool TouchesWithTolerance(const CBarcode& other, int dx, int dy) const;
        int HorizontalGap(const CBarcode& other) const;
        void Transpose();
    };
    using CBarcodeList = OxObj::CList<CBarcode>;

    // A rectangle to read with parameters prepared for it.
    struct CHypothesis {
        CRectangularArea Rect;
        OxObj::CPtr<IBarcodeParameters> Params;
    };

    CBarcode2DExtractor() = default;
    ~CBarcode2DExtractor() override;
    CBarcode2DExtractor(const CBarcode2DExtractor&) = delete;
    CBarcode2DExtractor& operator=(const CBarcode2DExtractor&) = delete;

    // The minimum size is not used by these locators.
    void Extract(CImagesAndObjectsStore& store, CImagePreprocessingData* data, IBarcodeParameters* params,
                 CBarcodeCandidateArray& output, int minimumSize) override;

    // The module image filter: true when the rectangle's pixels show no
    // regular grid of black strokes and white gaps (cached per rectangle).
    bool IsRejectedByImage(const CRectangularArea& rect);

protected:
    virtual void CollectFromObjects(CImageObjectList& list);
    virtual void CollectFromSeparators(CImageObjectList& list);
    virtual void CollectFromDottedSeparators(CImageObjectList& list);
    virtual bool IsCandidate(const CBarcode& candidate) const = 0;
    virtual void Build(CBarcodeList& list) = 0;
    virtual bool UsesEnhancement() const = 0;
    virtual void PrepareEnhancement(const CBarcodeList& list);
    virtual void Enhance(const CRectangularArea& rect, std::vector<CRectangularArea>& output);
    virtual void SetRecognitionParameters(IBarcodeParameters* params, const CBarcode& candidate, bool vertical) = 0;
    virtual bool IsEnabled(IBarcodeParameters* params) const { return false; }

    // A candidate of the object's rectangle, statistics and region (kinds 2,
    // 3 and 6; others are passed over), transposed for the vertical list.
    void AddCandidate(const CImageObject& object, bool isVertical);
    void AddHorizontalCandidate(const CImageObject& object) { AddCandidate(object, false); }
    void AddVerticalCandidate(const CImageObject& object) { AddCandidate(object, true); }
    int MinimumStroke() const;
    int Resolution() const { return resolution; }
    IBarcodeParameters* Parameters() const { return params.Get(); }

    CBarcodeList horizontal;
    CBarcodeList vertical;

private:
    CImagesAndObjectsStore* store = nullptr;
    CImagePreprocessingData* data = nullptr;
    OxObj::CPtr<IBarcodeParameters> params;
    OxObj::CPtr<CRLEImageBody> image;
    std::vector<CRectangularArea> accepted;
    std::vector<CRectangularArea> rejected;
    int minimumStroke = -1;
    int resolution = 0;
    int factor = 1;

    bool MakeHypothesis(const CBarcode& candidate, bool vertical, std::vector<CHypothesis>& target);
    void FilterByImage(std::vector<CHypothesis>& hypotheses, bool largeOnly);
    void CrowdFilter(CBarcodeList& list);
    void Clip(CBarcodeList& list);
    void MakeHypotheses(std::vector<CHypothesis>& hypotheses);
    void Read(const std::vector<CHypothesis>& hypotheses, CBarcodeCandidateArray& output);
};

// The module test on the width histograms of good black strokes and white
// gaps (index = width - 1): their peaks must fall on a regular grid.
bool HasModuleGrid(const std::vector<int>& black, const std::vector<int>& white);
// The peaks of a width histogram, left to right from its highest value.
std::vector<int> FindHistogramPeaks(const std::vector<int>& histogram);
// Whether five of the peak steps of two lists lie close together.
bool HasRegularFive(const std::vector<int>& x, const std::vector<int>& y);

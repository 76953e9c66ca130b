// The locator of matrix codes (QR, Data Matrix, Aztec): roughly square areas
// densely filled with small black and white modules. Its hypotheses pass the
// module filter, and each is grown outwards through neighbouring objects,
// every intermediate rectangle being offered to the reader as well.
#pragma once

#include <memory>
#include <vector>

#include "Stages/BarCode/Barcode2DExtractor.h"

class CSquare2DBarcodeExtractor : public CBarcode2DExtractor {
public:
    class CSquare2DBarcodeBuilder : public CAbstractObjectBuilder<CBarcode> {
    public:
        // Sorts the list by top, then left.
        CSquare2DBarcodeBuilder(CBarcodeList& list, int resolution);
        bool IsSeed(const CBarcode*) const override { return true; }
        bool TryMerge(CBarcode*& node, CBarcode* other) override;
        bool IsInForwardRange(const CBarcode* node, const CBarcode* next) const override;
        bool IsInBackwardRange(const CBarcode* node, const CBarcode* previous) const override;

        // Whether the two lie side by side (alongX) or one above the other
        // close enough to be parts of one symbol.
        bool AreNear(const CBarcode& node, const CBarcode& other, int limit, bool alongX) const;

    private:
        int resolution;
    };

    ~CSquare2DBarcodeExtractor() override;

    bool IsCandidate(const CBarcode& candidate) const override;
    void PrepareEnhancement(const CBarcodeList& list) override;
    // The rectangles r grows into from h, none larger than four times h.
    void Enhance(const CRectangularArea& rect, std::vector<CRectangularArea>& output) override;

protected:
    void CollectFromObjects(CImageObjectList& list) override;
    void CollectFromSeparators(CImageObjectList& list) override;
    void Build(CBarcodeList& list) override;
    bool UsesEnhancement() const override { return true; }
    void SetRecognitionParameters(IBarcodeParameters* params, const CBarcode& candidate, bool vertical) override;
    bool IsEnabled(IBarcodeParameters* params) const override;

private:
    // Copies of the horizontal candidates the growth step walks through.
    std::vector<CRectangularArea> neighbours;
    bool hasNeighbours = false;
};

// The locator of PDF417, a stacked symbology: rows of short bar codes. Bar
// groups are joined side by side within a row and rows stacked on each other;
// no module filter and no growth step.
#pragma once

#include "Stages/BarCode/Barcode2DExtractor.h"

class CBarcodePDF417Extractor : public CBarcode2DExtractor {
public:
    // Joins bar groups side by side and rows on top of each other.
    class CBarcodePDF417Builder : public CAbstractObjectBuilder<CBarcode> {
    public:
        // Sorts the list by top, then left.
        CBarcodePDF417Builder(CBarcodeList& list, int resolution, bool relaxed);
        bool IsSeed(const CBarcode*) const override { return true; }
        bool TryMerge(CBarcode*& node, CBarcode* other) override;
        bool IsInForwardRange(const CBarcode* node, const CBarcode* next) const override;
        bool IsInBackwardRange(const CBarcode* node, const CBarcode* previous) const override;

        bool AreSideBySide(const CBarcode& node, const CBarcode& other) const;
        bool AreStacked(const CBarcode& node, const CBarcode& other) const;

    private:
        int resolution;
        int reach;
        bool relaxed;

        bool AreNear(const CBarcode& node, const CBarcode& other) const;
    };

    bool IsCandidate(const CBarcode& candidate) const override;

protected:
    void CollectFromObjects(CImageObjectList& list) override;
    void Build(CBarcodeList& list) override;
    bool UsesEnhancement() const override { return false; }
    void SetRecognitionParameters(IBarcodeParameters* params, const CBarcode& candidate, bool vertical) override;
    bool IsEnabled(IBarcodeParameters* params) const override;
};

// Joins candidates that touch or lie inside one another into one; the one
// first in (top, left) order takes in the other.
bool MergeIntoFirst(CBarcode2DExtractor::CBarcode*& node, CBarcode2DExtractor::CBarcode* other);
// Whether the other lies inside the node and their pixels meet.
bool LiesInsideAndMeets(const CBarcode2DExtractor::CBarcode& node, const CBarcode2DExtractor::CBarcode& other);

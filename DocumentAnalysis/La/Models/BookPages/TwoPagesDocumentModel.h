#pragma once

// The page model of an open book scanned as one image: the double-page splitter finds
// the gutter, each half is read by a deskewed nested search of its own, and one
// instance joins the best acceptable reading of either half. The instance's result
// carries the gutter position, so that the comparator can count the blocks that would
// straddle it and the frame can store the split on the layout.

#include "Models/Search/DocumentModelGenerator.h"
#include "Models/Search/PagePartitionInstances.h"

class CFoundBlock;

class CTwoPagesSpreadInstance : public CTwoPagesDocumentModelInstance {
public:
    // Internal error ("TwoPagesDocumentModel" 40) for a missing half.
    CTwoPagesSpreadInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store, CDocumentModelInstance* left,
                            CDocumentModelInstance* right, int splitPosition, CQuality splitQuality);

    int GetSplitPosition() const override { return splitPosition; }
    CDocumentModelInstance* GetLeftPage() const override { return left.Get(); }
    CDocumentModelInstance* GetRightPage() const override { return right.Get(); }
    Rgn::CRegion GetRegion() const override;

    // How little the blocks of the two halves that meet at the gutter look like one
    // block cut in two: Max when no pair of them lines up across it.
    CQuality GetGutterQuality();
    // The shape of one page: Max up to 9/5 of its width high, Min from 18/5 on.
    static CQuality GetHalfShapeQuality(const CRectangularArea& rect);
    // The pair ratings of a left and a right block; p is PointsToPixels at the
    // extraction resolution.
    static CQuality GetPairQuality(const CFoundBlock& left, const CFoundBlock& right, int resolution);
    static CQuality GetTextPairQuality(const CRectangularArea& c, const CRectangularArea& e, int resolution);
    static CQuality GetSolidPairQuality(const CRectangularArea& c, const CRectangularArea& e, int resolution);
    // Whether the white at the split is no wider than the white between the
    // text columns standing side by side within either half: then it is one
    // more gap between columns of one page, not the gutter between two pages.
    static bool IsColumnGap(const CDocumentAnalysisResult& left, const CDocumentAnalysisResult& right,
                            int splitPosition, int resolution);

protected:
    CQuality CalculateQuality() override;
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override;

private:
    int splitPosition;
    CQuality splitQuality;
    CDocumentModelInstancePtr left;
    CDocumentModelInstancePtr right;
};

class CTwoPagesDocumentModelGenerator : public CDocumentModelGenerator {
public:
    int GetSplitPosition() const { return splitPosition; }
    CQuality GetSplitQuality() const { return splitQuality; }
    // Only 257/1024 and above is a usable split.
    static bool IsUsableSplit(int position, CQuality quality);

protected:
    void Initialize() override;
    CDocumentModelInstancePtr GenerateNextInstance() override;
    CQuality GetQualityUpperBound() const override;

private:
    int splitPosition = -1;
    CQuality splitQuality;

    void FindSplit();
    // Whether a picture reaches well into both sides of the split position.
    static bool CrossesPicture(CExtractedImageObjects& objects, int position);
    // The first instance of the half's search above Min; null when it runs dry.
    static CDocumentModelInstancePtr TakeHalf(CDocumentModelGenerator& search);
};

// Registers the generator under the two-page bit of the model mask.
void RegisterTwoPagesDocumentModel();

#pragma once

// Images for analysis of a given resolution, size and skew, with only empty rows.

#include "Page/Images/ImageForAnalysis.h"
#include "Tests/RLEPictures.h"

// A page of a given resolution and skew angle (in degrees).
class CBlankPage : public IAnalysisImageDocument {
public:
    CBlankPage(int resolution, int skewDegrees) : resolution(resolution), skewDegrees(skewDegrees) {}

    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }
    int GetHorizontalResolution() const override { return resolution; }
    int GetVerticalResolution() const override { return resolution; }
    void GetSkewAngle(int& numerator, int& denominator) const override {
        numerator = skewDegrees;
        denominator = 1;
    }
    int GetTransformation(int& numerator, int& denominator) const override {
        numerator = 0;
        denominator = 1;
        return 0;
    }

private:
    int resolution;
    int skewDegrees;
};

// An image for analysis whose binarised image has the size and only empty rows.
inline OxObj::CPtr<CImageForAnalysis> ViewOf(int resolution, int width, int height, int skewDegrees = 0) {
    OxObj::CPtr<CImageForAnalysis> view(new CImageForAnalysis(new CBlankPage(resolution, skewDegrees)));
    OxObj::CPtr<CRLEImageData> image = CRLEImageData::Create(height);
    image->SetWidth(width);
    image->SetHeight(height);
    for (int y = 0; y < height; y++) {
        image->Rows()[y] = RLELine::Terminator;
    }
    view->SetBinarisedImage(image);
    return view;
}

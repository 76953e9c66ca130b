#pragma once

// What the analysis image view needs of the host's page image document: its size,
// its resolution in both directions, its skew angle and the kind and angle of the
// transformation it was made with. The host's image document is bound to it.

#include "OxObj/Object.h"

namespace Image {
class IImageDocument;
}

class IAnalysisImageDocument : public virtual OxObj::IObject {
public:
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetHorizontalResolution() const = 0;
    virtual int GetVerticalResolution() const = 0;
    // The skew angle as the fraction numerator / denominator degrees.
    virtual void GetSkewAngle(int& numerator, int& denominator) const = 0;
    // The transformation kind (1: skew rotation) and its angle as a fraction of degrees.
    virtual int GetTransformation(int& numerator, int& denominator) const = 0;
    // The host's image document behind this one; null when there is none.
    virtual Image::IImageDocument* GetHostDocument() const { return nullptr; }
};

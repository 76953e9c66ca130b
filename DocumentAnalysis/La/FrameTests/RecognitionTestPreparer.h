// A preparer of the recognition tests: the analysed image is the page's own
// black-and-white layer; every connected component inside the area becomes a
// letter-class simple object at the image's resolution (reduction factor 1).
#pragma once

#include "Stages/Recognition/TextRecognizer.h"

class CRecognitionTestPreparer : public IRecognitionStorePreparer {
public:
    explicit CRecognitionTestPreparer(Image::IImageDocument* document) : document(document) {}
    void Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams* params, CImagesAndObjectsStore& store) override;

private:
    Image::IImageDocument* document;
};

// Lends the test preparer to the recognisers for its lifetime.
class CRecognitionTestPreparerScope {
public:
    CRecognitionTestPreparerScope();
    ~CRecognitionTestPreparerScope();
};

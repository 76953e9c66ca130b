#pragma once

// The store preparer the text recogniser uses in the library: each area is
// prepared by the library's images-and-objects preparer over the recognised
// document, turned, inverted and extracted as its block parameters ask, with
// preprocessing data of its own (the data stored on the page describes the
// page image, not the document a recognition may run on).

#include "Stages/Recognition/TextRecognizer.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"

class CLibraryStorePreparer : public IRecognitionStorePreparer {
public:
    explicit CLibraryStorePreparer(Image::IImageDocument* document);
    void Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams* params, CImagesAndObjectsStore& store) override;
    void SetCJKText(bool on) override;

private:
    CImagesAndObjectsPreparer preparer;
    OxObj::CPtr<CImagePreprocessingData> data;
};

// Makes the text recognisers prepare their areas with CLibraryStorePreparer.
void UseLibraryStorePreparer();

#pragma once

// The store preparer the text recogniser uses in the library: each area is
// prepared by the library's images-and-objects preparer over the recognised
// document, turned, inverted and extracted as its block parameters ask, with
// preprocessing data of its own (the data stored on the page describes the
// page image, not the document a recognition may run on). Given the page's
// store (SetPageStore), an area on the page's own image copies its objects
// from it, so that the page's objects are extracted once for all its blocks;
// CJK areas, whose vertical lists a copy leaves out, and turned or inverted
// areas are extracted on their own.

#include <memory>

#include "Stages/Recognition/TextRecognizer.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"

class CLibraryStorePreparer : public IRecognitionStorePreparer {
public:
    explicit CLibraryStorePreparer(Image::IImageDocument* document);
    void Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams* params, CImagesAndObjectsStore& store) override;
    void SetCJKText(bool on) override;
    void SetPageStore(CImagesAndObjectsStore& store) override;

private:
    CImagesAndObjectsPreparer preparer;
    // The preparer made from the page's store, when there is one.
    std::unique_ptr<CImagesAndObjectsPreparer> fromPage;
    bool cjkText = false;
    OxObj::CPtr<CImagePreprocessingData> data;

    // The lists a recognition area needs: letters and words, the white
    // objects of inverted zones, solid and dotted rules.
    static void AskForRecognitionLists(CImagesAndObjectsPreparer& target);
};

// Makes the text recognisers prepare their areas with CLibraryStorePreparer.
void UseLibraryStorePreparer();

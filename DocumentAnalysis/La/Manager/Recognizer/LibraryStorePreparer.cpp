/*
 * Sends area preparation to one page-wide preparer that is asked for objects and keeps the same
 * preprocessing data across areas. The factory function has to run before a recogniser adds its
 * first area.
 */
#include "Manager/Recognizer/LibraryStorePreparer.h"

CLibraryStorePreparer::CLibraryStorePreparer(Image::IImageDocument* document)
    : preparer(document), data(new CImagePreprocessingData()) {
    preparer.NeedObjects = true;
    preparer.SetPreprocessingData(data.Get());
}

void CLibraryStorePreparer::Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams* params,
                                    CImagesAndObjectsStore& store) {
    preparer.Prepare(region, params, OxObj::CPtr<CImagesAndObjectsStore>(&store));
}

void UseLibraryStorePreparer() {
    SetRecognitionStorePreparerFactory([](Image::IImageDocument* document) {
        return std::unique_ptr<IRecognitionStorePreparer>(new CLibraryStorePreparer(document));
    });
}

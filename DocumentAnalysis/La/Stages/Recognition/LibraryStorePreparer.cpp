#include "Stages/Recognition/LibraryStorePreparer.h"

CLibraryStorePreparer::CLibraryStorePreparer(Image::IImageDocument* document)
    : preparer(document), data(new CImagePreprocessingData()) {
    // Letters and words, the white objects of inverted zones, solid and dotted
    // rules: what the lines extractor, the separators of a block and the
    // tables' grid lines read.
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = true;
    preparer.NeedBlackSeparators = true;
    preparer.NeedDottedSeparators = true;
    preparer.SetPreprocessingData(data.Get());
}

void CLibraryStorePreparer::Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams* params,
                                    CImagesAndObjectsStore& store) {
    preparer.Prepare(region, params, OxObj::CPtr<CImagesAndObjectsStore>(&store));
}

void CLibraryStorePreparer::SetCJKText(bool on) {
    // CJK letters are read as letters and words of both directions.
    preparer.CJKText = on;
    preparer.NeedVertical = on;
}

void UseLibraryStorePreparer() {
    SetRecognitionStorePreparerFactory([](Image::IImageDocument* document) {
        return std::unique_ptr<IRecognitionStorePreparer>(new CLibraryStorePreparer(document));
    });
}

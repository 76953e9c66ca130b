/*
 * Prepares the object store of each recognition area, choosing on every call between two
 * preparers: one built over the whole document, and one built from a page's store once
 * SetPageStore has supplied it. Both are asked for the same basic lists and share one
 * preprocessing data object.
 */
#include "Stages/Recognition/LibraryStorePreparer.h"

CLibraryStorePreparer::CLibraryStorePreparer(Image::IImageDocument* document)
    : preparer(document), data(new CImagePreprocessingData()) {
    AskForRecognitionLists(preparer);
    preparer.SetPreprocessingData(data.Get());
}

void CLibraryStorePreparer::AskForRecognitionLists(CImagesAndObjectsPreparer& target) {
    // What the lines extractor, the separators of a block and the tables'
    // grid lines read.
    target.NeedObjects = true;
    target.NeedWhiteObjects = true;
    target.NeedBlackSeparators = true;
    target.NeedDottedSeparators = true;
}

void CLibraryStorePreparer::Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams* params,
                                    CImagesAndObjectsStore& store) {
    // The page-store preparer is never given the CJK settings, so CJK areas go through the
    // document's preparer even when a page store is present.
    CImagesAndObjectsPreparer& used = fromPage && !cjkText ? *fromPage : preparer;
    used.Prepare(region, params, OxObj::CPtr<CImagesAndObjectsStore>(&store));
}

void CLibraryStorePreparer::SetCJKText(bool on) {
    // CJK letters are read as letters and words of both directions.
    cjkText = on;
    preparer.CJKText = on;
    preparer.NeedVertical = on;
}

void CLibraryStorePreparer::SetPageStore(CImagesAndObjectsStore& store) {
    // A later call replaces the earlier preparer, so the lists and the data have to be set again
    // on the new one.
    fromPage = std::make_unique<CImagesAndObjectsPreparer>(store);
    AskForRecognitionLists(*fromPage);
    fromPage->SetPreprocessingData(data.Get());
}

void UseLibraryStorePreparer() {
    SetRecognitionStorePreparerFactory([](Image::IImageDocument* document) {
        return std::unique_ptr<IRecognitionStorePreparer>(new CLibraryStorePreparer(document));
    });
}

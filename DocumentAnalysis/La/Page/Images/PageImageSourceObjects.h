#pragma once

// The registry of page image sources (one per thread, as a call runs on one): for every block-tree page and its
// images-and-objects store, one record with the page's image source (the store's
// analysis image, reduced for the legacy pipeline). The block-tree page registers
// itself when it is built and unregisters when it is destroyed; the legacy pipeline
// looks its image source up by (page, store).
//
// The registry is touched only from the analysing thread of a call, and one call
// session runs at a time in the process, so it has no lock. Misuse (null arguments,
// a pair registered twice, an unregistered pair) is an internal error
// ("PageImageSourceObjects").

#include <memory>

#include "Page/Images/ImageSourceObjects.h"
#include "Page/Images/ImageSrc.h"

class CRXYCPage;
class CImagesAndObjectsStore;

// One registered page: the page and its store (neither counted) and the image
// source of the store's analysis image, built with the reduction mode.
class CPageImageSource {
public:
    // Internal error "ImageForAnalysis" when the store's image has no run-length body,
    // "Object.h" 245 when the store has no analysis image.
    CPageImageSource(const CRXYCPage* page, const CImagesAndObjectsStore* store);
    CPageImageSource(const CPageImageSource&) = delete;
    CPageImageSource& operator=(const CPageImageSource&) = delete;

    const CRXYCPage* const Page;
    const CImagesAndObjectsStore* const Store;
    CImageSrc ImageSource;
    // The page's old objects; null until first asked for.
    std::unique_ptr<CImageSourceObjects> Objects;
};

// Creates the record of the pair and appends it to the registry.
void RegisterPageImageSource(const CRXYCPage* page, const CImagesAndObjectsStore* store);
// Destroys the record of the pair and closes the gap in the registry.
void UnregisterPageImageSource(const CRXYCPage* page, const CImagesAndObjectsStore* store);
// The index of the pair's record; -1 when it is not registered.
int FindPageImageSource(const CRXYCPage* page, const CImagesAndObjectsStore* store);
// The image source of a registered pair.
CImageSrc& GetPageImageSource(const CRXYCPage* page, const CImagesAndObjectsStore* store);
// The old objects of a registered pair, converted from the store's extracted objects
// on the first call. The flag must be 0.
CImageSourceObjects& GetPageImageSourceObjects(const CRXYCPage* page, const CImagesAndObjectsStore* store, int flag);

#include "Page/Images/PageImageSourceObjects.h"

#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "Page/Images/ImagesAndObjectsStore.h"

namespace {

// The legacy pipeline works on the image reduced below 240 dots per inch.
constexpr int reduceForLegacyPipeline = 2;

// The records in registration order, one registry per thread (a call's pages
// are its own). The array's buffer comes from the base library's default
// allocation, not from a call's private heap, so that it outlives the calls;
// it is freed when the thread ends.
OxObj::CArray<CPageImageSource*>& Registry() {
    thread_local OxObj::CArray<CPageImageSource*> registry;
    return registry;
}

void CheckArguments(const CRXYCPage* page, const CImagesAndObjectsStore* store) {
    if (page == nullptr || store == nullptr) {
        OX_INTERNAL_ERROR();
    }
}

int IndexOfRegistered(const CRXYCPage* page, const CImagesAndObjectsStore* store) {
    CheckArguments(page, store);
    const int index = FindPageImageSource(page, store);
    if (index < 0) {
        OX_INTERNAL_ERROR();
    }
    return index;
}

} // namespace

CPageImageSource::CPageImageSource(const CRXYCPage* page, const CImagesAndObjectsStore* store)
    : Page(page), Store(store), ImageSource(store->GetImageView(), reduceForLegacyPipeline) {}

void RegisterPageImageSource(const CRXYCPage* page, const CImagesAndObjectsStore* store) {
    CheckArguments(page, store);
    if (FindPageImageSource(page, store) >= 0) {
        OX_INTERNAL_ERROR();
    }
    CPageImageSource* record = new CPageImageSource(page, store);
    OxObj::CMemoryManagerSwitcher defaultAllocation(nullptr);
    Registry().Add(record);
}

void UnregisterPageImageSource(const CRXYCPage* page, const CImagesAndObjectsStore* store) {
    const int index = IndexOfRegistered(page, store);
    OxObj::CArray<CPageImageSource*>& registry = Registry();
    delete registry[index];
    OxObj::CMemoryManagerSwitcher defaultAllocation(nullptr);
    for (int i = index + 1; i < registry.GetSize(); i++) {
        registry[i - 1] = registry[i];
    }
    registry.SetSize(registry.GetSize() - 1);
}

int FindPageImageSource(const CRXYCPage* page, const CImagesAndObjectsStore* store) {
    const OxObj::CArray<CPageImageSource*>& registry = Registry();
    for (int i = 0; i < registry.GetSize(); i++) {
        if (registry[i] == nullptr) {
            OX_INTERNAL_ERROR();
        }
        if (registry[i]->Page == page && registry[i]->Store == store) {
            return i;
        }
    }
    return -1;
}

CImageSrc& GetPageImageSource(const CRXYCPage* page, const CImagesAndObjectsStore* store) {
    return Registry()[IndexOfRegistered(page, store)]->ImageSource;
}

CImageSourceObjects& GetPageImageSourceObjects(const CRXYCPage* page, const CImagesAndObjectsStore* store, int flag) {
    CPageImageSource& record = *Registry()[IndexOfRegistered(page, store)];
    if (flag != 0) {
        OX_INTERNAL_ERROR();
    }
    if (!record.Objects) {
        record.Objects = std::make_unique<CImageSourceObjects>(record.ImageSource);
        FillImageSourceObjects(store->GetExtractedObjects(), *record.Objects, nullptr);
    }
    return *record.Objects;
}

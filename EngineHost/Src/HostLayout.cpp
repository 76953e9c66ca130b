#include "HostLayout.h"

#include "EngineHost/PageObjectsImpl.h"
#include "ImageDocumentImpl.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"

namespace EngineHost {

namespace {

void CheckIndex(int index, int count) {
    if (index < 0 || index >= count) {
        OX_INTERNAL_ERROR();
    }
}

} // namespace

OxObj::IObject* CObjectCollection::GetItem(int index) {
    CheckIndex(index, GetCount());
    return items[index].Get();
}

void CObjectCollection::Add(OxObj::IObject* item) {
    if (item == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    items.emplace_back(item);
}

bool CPageObjectSource::IsEmpty() const {
    for (const auto& list : lists) {
        if (list->GetCount() > 0) {
            return false;
        }
    }
    return true;
}

ILABlock* CLABlockList::GetItem(int index) {
    CheckIndex(index, GetCount());
    return blocks[index].Get();
}

void CLABlockList::InsertAt(int index, ILABlock* block) {
    if (block == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    if (index < 0 || index > GetCount()) {
        OX_INTERNAL_ERROR();
    }
    blocks.insert(blocks.begin() + index, OxObj::CPtr<ILABlock>(block));
}

void CLABlockList::RemoveAt(int index) {
    CheckIndex(index, GetCount());
    blocks.erase(blocks.begin() + index);
}

int CLABlockList::IndexOf(const ILABlock* block) const {
    for (int i = 0; i < GetCount(); i++) {
        if (blocks[i].Get() == block) {
            return i;
        }
    }
    return -1;
}

void CLayoutSeparator::SetOrientation(int value) {
    if (value != 0 && value != 1) {
        OX_INTERNAL_ERROR();
    }
    horizontal = value;
}

void CLayoutSeparator::SetDotted(int value) {
    if (value != 0 && value != 1) {
        OX_INTERNAL_ERROR();
    }
    dotted = value;
}

void CLayoutSeparator::SetThickness(int pixels) {
    if (pixels < 1) {
        OX_INTERNAL_ERROR();
    }
    thickness = pixels;
}

ILayoutSeparator* CSeparatorCollection::GetItem(int index) {
    CheckIndex(index, GetCount());
    return separators[index].Get();
}

int CSeparatorCollection::Add() {
    separators.emplace_back(new CLayoutSeparator);
    return GetCount() - 1;
}

void CSeparatorCollection::RemoveAt(int index) {
    CheckIndex(index, GetCount());
    separators.erase(separators.begin() + index);
}

void CPageLayout::SetSize(int width, int height) {
    if (width < 0 || height < 0) {
        OX_INTERNAL_ERROR();
    }
    size = OxObj::CSize(width, height);
}

bool CPageLayout::GetPageLevels(int& black, int& white) const {
    black = blackLevel;
    white = whiteLevel;
    return hasLevels;
}

void CPageLayout::SetPageLevels(int black, int white) {
    if (black < 0 || white > 255 || black > white) {
        OX_INTERNAL_ERROR();
    }
    blackLevel = black;
    whiteLevel = white;
    hasLevels = true;
}

namespace {

// Calls work for each raster of the page's own objects with the raster of the
// same place in the other objects; nothing when either has none or their
// rasters differ in number.
template <class F>
void ForEachRasterPair(IPageObjectSource* own, IPageObjectSource* other, F work) {
    if (own == nullptr || other == nullptr || own->GetRasters()->GetCount() != other->GetRasters()->GetCount()) {
        return;
    }
    for (int i = 0; i < own->GetRasters()->GetCount(); i++) {
        auto* mine = dynamic_cast<CPageImageObject*>(own->GetRasters()->GetItem(i));
        auto* theirs = dynamic_cast<CPageImageObject*>(other->GetRasters()->GetItem(i));
        if (mine != nullptr && theirs != nullptr) {
            work(*mine, *theirs);
        }
    }
}

} // namespace

Image::IImageDocument* CAnalysisPage::GetImageDocument() {
    std::lock_guard<std::mutex> guard(imageLock);
    if (document.IsNull() && source) {
        // The source raises its own errors (a file that no longer renders);
        // the page stays released then, and a later call tries again. The
        // image outlives the call that asks for it (the layout library's
        // calls have memory of their own): it is made in the default memory.
        OxObj::CMemoryManagerSwitcher defaultMemory(nullptr);
        OxObj::CPtr<IAnalysisPage> made = source();
        if (made.IsNull() || made->GetImageDocument() == nullptr) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
        }
        document = made->GetImageDocument();
        ForEachRasterPair(ownObjects.Get(), made->GetOwnObjects(),
                          [](CPageImageObject& own, CPageImageObject& remade) { own.image = remade.image; });
        source = nullptr;
    }
    return document.Get();
}

void CAnalysisPage::SetImageDocument(Image::IImageDocument* value) {
    std::lock_guard<std::mutex> guard(imageLock);
    Adopt(value);
}

void CAnalysisPage::Adopt(Image::IImageDocument* value) {
    if (value == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    document = value;
    source = nullptr;
    layout->SetSize(value->GetWidth(), value->GetHeight());
    // The colour image when there is one: the black-and-white image would be
    // made only to read its resolution.
    Image::IImage* image = value->GetColorImage() ? value->GetColorImage() : value->GetImage();
    layout->SetResolution(image->GetInfo()->GetHorizontalResolution());
}

void CAnalysisPage::ReplaceImage(Image::IImage* image, int rotationCode, DWORD mode) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    if (rotationCode < 0 || rotationCode > 3) {
        OX_INTERNAL_ERROR();
    }
    // The page image changes: its own objects no longer match it.
    ownObjects.Release();
    layout->SetPageObjects(nullptr);
    this->rotationCode = rotationCode;
    imageMode = mode;
    replacements++;
    const OxObj::CSize before = layout->GetSize();
    OxObj::CPtr<Image::IImageDocument> replaced(new CImageDocument(image));
    std::lock_guard<std::mutex> guard(imageLock);
    Adopt(replaced.Get());
    // What the user marked redacted stays covered on the turned image.
    if (rotationCode != 0) {
        CoverTurnedRedactions(layout->GetMarkedAreas(), before, rotationCode);
    }
}

void CAnalysisPage::ReleaseImage(TImageSource value) {
    if (!value) {
        OX_INTERNAL_ERROR();
    }
    std::lock_guard<std::mutex> guard(imageLock);
    if (document.IsNull()) {
        return; // released already
    }
    document.Release();
    ForEachRasterPair(ownObjects.Get(), ownObjects.Get(),
                      [](CPageImageObject& own, CPageImageObject&) { own.image.Release(); });
    source = std::move(value);
}

bool CAnalysisPage::IsImageReleased() const {
    std::lock_guard<std::mutex> guard(imageLock);
    return document.IsNull();
}

} // namespace EngineHost

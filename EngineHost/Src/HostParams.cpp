/*
 * Checks, copies and archives the parameter objects. Setters with a limited range test the value
 * before storing it, and the code after a failed test relies on OX_INTERNAL_ERROR not returning.
 * Page processing parameters are copied deeply: the general CopyFrom casts and forwards to the
 * typed one, which builds four new sub-objects through CopyParams. The texture description uses
 * one routine for both storing and loading, so the two directions share one field order.
 */
#include "HostParams.h"

#include "HostRegion.h"
#include "OxObj/Archive.h"

namespace EngineHost {

// Valid indices run from 0 to GetCount() - 1. The list keeps ownership of the returned entry.
ILanguageParams* CLanguageList::GetItem(int index) {
    if (index < 0 || index >= GetCount()) {
        OX_INTERNAL_ERROR();
    }
    return items[index].Get();
}

// Appends without looking for the same language id, so adding an id twice gives two entries.
void CLanguageList::Add(WORD languageId, int mode, const OxObj::CUnicodeSet& alphabet) {
    items.emplace_back(new CLanguageParams(languageId, mode, alphabet));
}

CPageProcessingParams::CPageProcessingParams()
    : pageFlags(new CPageFlagsParams), tableParams(new CTableParams), recognizerParams(new CRecognizerParams),
      barcodeParameters(new CBarcodeParameters) {}

// The indices follow the order of the constructor. The object itself is kept rather than a copy,
// so a later change to it shows here too.
void CPageProcessingParams::SetSubObject(int index, OxObj::IObject* object) {
    switch (index) {
    case 0:
        pageFlags = OxObj::CastObject<IPageFlagsParams>(object);
        break;
    case 1:
        tableParams = OxObj::CastObject<ITableParams>(object);
        break;
    case 2:
        recognizerParams = OxObj::CastObject<IRecognizerParams>(object);
        break;
    case 3:
        barcodeParameters = OxObj::CastObject<IBarcodeParameters>(object);
        break;
    default:
        OX_INTERNAL_ERROR();
    }
}

namespace {

// A new object of the same class as source with its values.
template <class T, class Concrete>
OxObj::CPtr<T> CopyParams(T* source) {
    OxObj::CPtr<T> copy(new Concrete);
    // T does not offer CopyFrom itself, so the cast goes across to IParamsCopy, which Concrete
    // also implements. That CopyFrom accepts only a source of class Concrete.
    dynamic_cast<IParamsCopy*>(copy.Get())->CopyFrom(source);
    return copy;
}

} // namespace

void CPageProcessingParams::CopyFrom(const IPageProcessingParams* other) {
    if (other == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // The sub-object getters are not const, so the cast is needed to call them; the source is only
    // read.
    auto* source = const_cast<IPageProcessingParams*>(other);
    pageFlags = CopyParams<IPageFlagsParams, CPageFlagsParams>(source->GetPageFlags());
    tableParams = CopyParams<ITableParams, CTableParams>(source->GetTableParams());
    recognizerParams = CopyParams<IRecognizerParams, CRecognizerParams>(source->GetRecognizerParams());
    barcodeParameters = CopyParams<IBarcodeParameters, CBarcodeParameters>(source->GetBarcodeParameters());
}

// A null pointer and an object of another class both make the cast give null and end in the error.
void CPageProcessingParams::CopyFrom(const OxObj::IObject* other) {
    auto* source = dynamic_cast<const IPageProcessingParams*>(other);
    if (source == nullptr) {
        OX_INTERNAL_ERROR();
    }
    // The typed pointer selects the other overload, so this is no recursion.
    CopyFrom(source);
}

// Accepts the codes 0 to 3. A 4 is an error and is not wrapped round to 0.
void CBlockPreprocessingParams::SetRotation(int code) {
    if (code < 0 || code > 3) {
        OX_INTERNAL_ERROR();
    }
    rotation = code;
}

void CBlockPreprocessingParams::SetImageMode(int mode) {
    if (mode < 0 || mode > 2) {
        OX_INTERNAL_ERROR();
    }
    imageMode = mode;
}

void CBlockPreprocessingParams::SetInversion(int kind) {
    if (kind < 0 || kind > 2) {
        OX_INTERNAL_ERROR();
    }
    inversion = kind;
}

void CBlockPreprocessingParams::SetPreparationMode(int mode) {
    if (mode < 0 || mode > 2) {
        OX_INTERNAL_ERROR();
    }
    preparationMode = mode;
}

void CEnhancementParams::SetColorMode(int mode) {
    if (mode < 0 || mode > 2) {
        OX_INTERNAL_ERROR();
    }
    colorMode = mode;
}

// Points into the item vector, so a later AddPaintItem may invalidate the result.
const CEnhancementPaintItem* CEnhancementParams::GetPaintItem(int index) const {
    if (index < 0 || index >= GetPaintItemCount()) {
        OX_INTERNAL_ERROR();
    }
    return &items[index];
}

void CEnhancementParams::AddPaintItem(Image::IRegion* area, BYTE flags, DWORD color) {
    if (area == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // This reference keeps the region alive for as long as the item is listed.
    areas.emplace_back(area);
    items.push_back({area, flags, color});
}

void CTextureRegionDescription::Serialize(OxObj::CArchive& archive) {
    archive.Serialize(attributes);
    for (int& measure : measures) {
        archive.Serialize(measure);
    }
    OxObj::CArray<OxObj::CRect> rects;
    int count = 0;
    if (archive.IsStoring()) {
        if (!region.IsNull()) {
            region->GetRects(rects);
        }
        count = rects.Size();
    }
    archive.Serialize(count);
    if (archive.IsLoading()) {
        // One stored rectangle is four ints, 16 bytes where an int has four. The count is checked
        // before SetSize allocates room for it.
        archive.CheckCount(count, 4 * static_cast<int>(sizeof(int)));
        rects.SetSize(count);
    }
    for (OxObj::CRect& rect : rects) {
        archive.Serialize(rect.left);
        archive.Serialize(rect.top);
        archive.Serialize(rect.right);
        archive.Serialize(rect.bottom);
    }
    if (archive.IsLoading()) {
        // A new region is built instead of changing the old one, which a copy of these parameters
        // may share.
        OxObj::CPtr<CHostRegion> loaded(new CHostRegion());
        loaded->SetRects(rects);
        region = loaded.Get();
    }
}

} // namespace EngineHost

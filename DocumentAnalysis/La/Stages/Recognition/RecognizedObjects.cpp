/*
 * Answers which text lies in a rectangle of a store, keeping the finished answers in a list. A
 * question goes first to FindEntry; a hit gives the stored text, or a trimmed copy when words
 * stick out of the asked rectangle, while a miss makes RecognizeObject run a text recogniser over
 * that one area. Rectangles arrive in extraction coordinates, and both routes turn them into page
 * coordinates with GetPageRect. ConnectRecognizedObjects registers the factory through which
 * stores obtain this cache.
 */
#include "Stages/Recognition/RecognizedObjects.h"

#include "Stages/Recognition/HostParamsCopy.h"
#include "Stages/Recognition/RecognizedTextTools.h"
#include "Stages/Recognition/TextRecognizer.h"
#include "OxObj/Exception.h"
#include "Core/Session/LAHeapManager.h"

namespace {

const char* const sourceName = "RecognizedObjects";

// A private copy of the parameters with the cache's attributes: 0x80 set,
// 0x10000 and 0x10000000 cleared.
OxObj::CPtr<IRecognizerParams> CopyParams(IRecognizerParams* params) {
    OxObj::CPtr<IRecognizerParams> copy = DuplicateHostParams(u"RecognizerParams", params);
    CCallerMemoryScope callerMemory;
    copy->ModifyAttributes(0x10000 | 0x10000000, 0x80);
    return copy;
}

// Shared edges count as contained. An empty inner rectangle does not, so an object without extent
// cannot widen the area FindEntry looks for.
bool Contains(const CRectangularArea& outer, const CRectangularArea& inner) {
    return !inner.IsEmpty() && inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

} // namespace

CRecognizedObjects::CRecognizedObjects(CImagesAndObjectsStore& owner) : store(owner) {}

OxObj::CRect CRecognizedObjects::GetPageRect(const CRectangularArea& rect) const {
    const int extraction = store.ExtractedObjects.IsNull() ? 0 : store.ExtractedObjects->ExtractionResolution();
    const int resolution = store.GetImageView().GetResolution();
    // A store without extracted objects arrives here with 0 and fails as well. The empty rectangle
    // returned makes RecognizeObject add no block.
    if (extraction < 1 || extraction > resolution) {
        OX_INTERNAL_ERROR_AT(sourceName, 119);
        return OxObj::CRect();
    }
    // With an image of 300 and an extraction of 100 the factor is 3, and a rectangle from 10 to 20
    // across becomes 29 to 61. The extra pixel on each side can leave the image, so the result is
    // clipped before it is mapped to the page.
    const int f = resolution / extraction;
    OxObj::CRect page(f * rect.left - 1, f * rect.top - 1, f * rect.right + 1, f * rect.bottom + 1);
    Image::IImageInfo* info = store.GetImageDocument()->GetImage()->GetInfo();
    page.Intersect(page, OxObj::CRect(0, 0, info->GetWidth(), info->GetHeight()));
    store.RectToPage(page);
    return page;
}

// Returns the first entry, in the order stored, that holds the union of the objects lying wholly
// inside rect, or -1. If the asked area runs from 0 to 100 across but its objects only from 10 to
// 90, an entry from 5 to 95 is wide enough.
int CRecognizedObjects::FindEntry(const CRectangularArea& rect) {
    CRectangularArea inside;
    if (!store.ExtractedObjects.IsNull()) {
        if (!store.ExtractedObjects->IsObjectsMapBuilt()) {
            store.ExtractedObjects->BuildObjectsMap();
        }
        OxObj::CArray<CImageObject*> found;
        store.ExtractedObjects->FindObjectsInRect(rect, found);
        for (const CImageObject* object : found) {
            // An object that merely crosses the edge must not enlarge the wanted area, or a
            // fitting entry would be missed.
            if (Contains(rect, object->Rect())) {
                inside = inside.IsEmpty() ? object->Rect() : CRectangularArea::UnionOf(inside, object->Rect());
            }
        }
    }
    // Without objects inside, only an entry that holds the object's own
    // rectangle answers for it: any other entry's text is about another area.
    const CRectangularArea& wanted = inside.IsEmpty() ? rect : inside;
    for (int i = 0; i < entries.Size(); i++) {
        if (Contains(entries[i].rect, wanted)) {
            return i;
        }
    }
    return -1;
}

OxObj::CPtr<IRecognizerText> CRecognizedObjects::GetRecognizedText(const CRectangularArea& rect,
                                                                   IRecognizerParams* givenParams,
                                                                   CImagePreprocessingData* data, bool inverted,
                                                                   int* resultFlags) {
    const int index = FindEntry(rect);
    if (index >= 0) {
        IRecognizerText* text = entries[index].text.Get();
        const OxObj::CRect page = GetPageRect(rect);
        // The stored text also serves later questions, so words are removed from a copy. When
        // nothing sticks out, the caller receives the stored object itself.
        if (IsRecognizedTextOutside(text, page)) {
            OxObj::CPtr<IRecognizerText> copy = CopyRecognizedText(text);
            RemoveRecognizedTextOutside(copy.Get(), page);
            return copy;
        }
        return OxObj::CPtr<IRecognizerText>(text);
    }
    bool stopped = false;
    OxObj::CPtr<IRecognizerText> answer = RecognizeObject(rect, givenParams, data, inverted, stopped);
    if (stopped) {
        // A partial text would answer later questions as if it were complete.
        if (resultFlags != nullptr) {
            *resultFlags |= 0x2;
        }
        return answer;
    }
    // The entry is filed under the asked rectangle in extraction coordinates, because FindEntry
    // compares in those.
    entries.Add(CEntry{rect, answer});
    return answer;
}

OxObj::CPtr<IRecognizerText> CRecognizedObjects::RecognizeObject(const CRectangularArea& rect,
                                                                 IRecognizerParams* givenParams,
                                                                 CImagePreprocessingData* data, bool inverted,
                                                                 bool& stopped) {
    if (params.IsNull()) {
        params = CopyParams(givenParams);
    }
    const OxObj::CRect page = GetPageRect(rect);
    OxObj::CPtr<IBlockPreprocessingParams> blockParams;
    {
        CCallerMemoryScope callerMemory;
        blockParams = OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
        blockParams->SetInversion(inverted ? 1 : 0);
        blockParams->SetPreparationMode(2);
    }
    CTextTree root;
    int flags = 0;
    {
        CTextRecognizer recognizer(store, nullptr, &flags, progress, root, data);
        if (!page.IsEmpty()) {
            recognizer.AddBlockForRegion(params.Get(), blockParams.Get(), Rgn::CRegion(page));
        }
        recognizer.Recognize();
    }
    // The flags started at 0 for this recognition, so the bit tells of this run and not of an
    // earlier one.
    stopped = (flags & 0x2) != 0;
    if (root.GetChildCount() != 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 178);
        return OxObj::CPtr<IRecognizerText>();
    }
    auto* node = static_cast<CTextTree*>(root.First());
    // The kind is tested before the static_cast below, which checks nothing itself.
    if (node->GetKind() != 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 180);
        return OxObj::CPtr<IRecognizerText>();
    }
    return OxObj::CPtr<IRecognizerText>(static_cast<CLATextBlock*>(node)->GetRecognizedText());
}

void ConnectRecognizedObjects() {
    // Each cache keeps a reference to the store it was made for and must not outlive it.
    SetStoreRecognizedObjectsFactory([](CImagesAndObjectsStore& store) {
        return std::unique_ptr<IStoreRecognizedObjects>(new CRecognizedObjects(store));
    });
}

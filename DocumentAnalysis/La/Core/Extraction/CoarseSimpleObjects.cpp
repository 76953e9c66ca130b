#include "Core/Extraction/CoarseSimpleObjects.h"

#include <algorithm>

#include "Core/RunLength/ImageReader.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

const char* const sourceName = "SimpleImageObjectClassifier";
const int missingPageImageLine = 434;
const int stepsOutOfRangeLine = 498;
const int largestSteps = 32;
// The hash size a component set starts with.
const int componentSetSize = 31;

// One taken object while its image is cut out of the page.
struct CCutOut {
    CImageObject* object;
    TComponentSet* components;
    OxObj::CPtr<CRLEImageBody> image;
};

bool IsSimple(const CImageObject& object) {
    return object.Kind() == IOK_Simple || object.Kind() == IOK_NonRectangularSimple;
}

// Writes the runs of one page row that belong to the object's components, cut to its
// columns and moved to its left, as the object's next row.
void CutRow(const CIndexedRLEImage& page, int y, CCutOut& cut) {
    const int left = cut.object->left;
    const int right = cut.object->right;
    int pieces = 0;
    for (const CIndexedRun* entry = page.RowStart(y); !entry->run.IsTerminator(); entry++) {
        pieces++;
    }
    RLELine::CRun* written = cut.image->AllocRow(pieces + 1);
    for (const CIndexedRun* entry = page.RowStart(y); !entry->run.IsTerminator(); entry++) {
        const int start = std::max<int>(entry->run.start, left);
        const int end = std::min(entry->run.End(), right);
        if (start < end && cut.components->Has(entry->component)) {
            *written++ = RLELine::CRun{static_cast<std::int16_t>(start - left), static_cast<std::int16_t>(end - left)};
        }
    }
    *written++ = RLELine::Terminator;
    cut.image->CommitRow(written);
}

// Reads the page once from the first object's top to the last object's bottom: every
// row goes to the objects that span it.
void CutOutObjects(const CIndexedRLEImage& page, OxObj::CArray<CCutOut>& cuts) {
    OxObj::CArray<CCutOut*> byTop;
    for (int i = 0; i < cuts.Size(); i++) {
        if (!cuts[i].image.IsNull()) {
            byTop.Add(&cuts[i]);
        }
    }
    OxObj::QuickSort(byTop.Ptr(), byTop.Size(),
                     [](const CCutOut* a, const CCutOut* b) { return a->object->top < b->object->top; });
    OxObj::CArray<CCutOut*> spanning;
    int next = 0;
    const RLELine::CRun emptyRow[1] = {RLELine::Terminator};
    for (int y = byTop.IsEmpty() ? 0 : byTop[0]->object->top; next < byTop.Size() || !spanning.IsEmpty(); y++) {
        while (next < byTop.Size() && byTop[next]->object->top == y) {
            spanning.Add(byTop[next++]);
        }
        for (int i = spanning.Size() - 1; i >= 0; i--) {
            CCutOut& cut = *spanning[i];
            if (y >= page.Height() || y < 0) {
                // Rows outside the page are white.
                cut.image->AppendRow(emptyRow);
            } else {
                CutRow(page, y, cut);
            }
            if (y + 1 >= cut.object->bottom) {
                spanning.DeleteAt(i);
            }
        }
    }
}

// The coarse object of one cut-out image, or null when it holds no component.
CImageObject* BuildCoarseObject(CCutOut& cut, int steps, int reducedResolution) {
    if (cut.image.IsNull()) {
        return nullptr;
    }
    const int scale = 1 << steps;
    OxObj::CPtr<CRLEImageBody> image = cut.image;
    CRLEImage::AddMargins(image, scale - 1, scale - 1, 0, 0);
    image = CImageReader::Reduce(image, 0, steps);
    CConnectedComponentList components;
    CRLSAExtractor(image, reducedResolution, false).ExtractComponents(components);
    if (components.IsEmpty()) {
        return nullptr;
    }
    const int dx = cut.object->left / scale;
    const int dy = cut.object->top / scale;
    CSimpleImageObject* coarse = new CSimpleImageObject();
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        const CRectangularArea rect = node->payload->Rect();
        node->payload->SetRect(CRectangularArea(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy));
        coarse->AbsorbAndDelete(CSimpleImageObject::CreateFromComponents(*node));
    }
    return coarse;
}

} // namespace

int BuildCoarseSimpleObjects(const CIndexedRLEImage* pageImage, const CImageObjectList& objects,
                             CImageObjectList& output, int a, int k, OxObj::CArray<CCoarseObjectPair>& pairs,
                             const Rgn::CRegion* region) {
    if (pageImage == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, missingPageImageLine);
        return a;
    }
    if (k < 0 || k > largestSteps) {
        OX_INTERNAL_ERROR_AT(sourceName, stepsOutOfRangeLine);
        return a;
    }
    int reducedResolution = a;
    for (int step = 0; step < k; step++) {
        reducedResolution /= 2;
    }

    // The objects taken, each with the numbers of its own components and an empty
    // image of its size.
    OxObj::CArray<CCutOut> cuts;
    OxObj::CPointerArray<TComponentSet> sets;
    for (CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (region != nullptr && !region->IntersectsRect(object->ToRect())) {
            continue;
        }
        TComponentSet* set = new TComponentSet(componentSetSize);
        sets.Add(set);
        if (IsSimple(*object)) {
            const CConnectedComponentList& own = static_cast<const CSimpleImageObject*>(object)->Components();
            for (const CConnectedComponentList::CNode* node = own.First(); node != nullptr; node = node->next) {
                set->Add(node->payload->Number(), true);
            }
        }
        // An empty object has nothing to cut out.
        OxObj::CPtr<CRLEImageBody> image;
        if (!object->IsEmpty()) {
            image = new CRLEImageBody(object->Width(), object->Height());
        }
        cuts.Add(CCutOut{object, set, image});
    }
    CutOutObjects(*pageImage, cuts);
    for (int i = 0; i < cuts.Size(); i++) {
        CImageObject* coarse = BuildCoarseObject(cuts[i], k, reducedResolution);
        if (coarse != nullptr) {
            output.AddLast(coarse);
        }
        pairs.Add(CCoarseObjectPair{cuts[i].object, coarse});
    }
    return reducedResolution;
}

#include "Page/Interpretation/DropCapDocumentModelObject.h"

#include "Core/Session/UniqueIdGenerator.h"

namespace {

thread_local CUniqueIdGenerator dropCapIds;

// A drop cap is set over at most this many lines, and is at most this many objects.
constexpr int dropCapMostLines = 4;
constexpr int dropCapMostObjects = 3;

} // namespace

CDropCapDocumentModelObject::CDropCapDocumentModelObject()
    : CDocumentModelObject(DMOK_DropCap, dropCapIds.GetNextId()) {}

CDropCapDocumentModelObject* CDropCapDocumentModelObject::Create(const OxObj::CArray<CImageObject*>& letters) {
    CDropCapDocumentModelObject* dropCap = new CDropCapDocumentModelObject();
    for (CImageObject* letter : letters) {
        dropCap->letters.Add(letter);
        dropCap->UniteRect(*letter);
    }
    return dropCap;
}

bool CDropCapDocumentModelObject::IsLetterSized(int lineStep) const {
    return letters.Size() <= dropCapMostObjects && Height() <= dropCapMostLines * lineStep;
}

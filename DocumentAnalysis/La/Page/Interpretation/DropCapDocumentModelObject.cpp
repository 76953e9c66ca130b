#include "Page/Interpretation/DropCapDocumentModelObject.h"

#include "Core/Session/UniqueIdGenerator.h"

namespace {

thread_local CUniqueIdGenerator dropCapIds;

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

/*
 * Creates a running title with an id from the thread's own generator; its lines and qualities are
 * filled in later through accessors that leave the rectangle alone.
 */
#include "Page/Interpretation/RunningTitleDocumentModelObject.h"

#include "Core/Session/UniqueIdGenerator.h"

namespace {

thread_local CUniqueIdGenerator runningTitleIds;

} // namespace

CRunningTitleDocumentModelObject::CRunningTitleDocumentModelObject()
    : CDocumentModelObject(DMOK_RunningTitle, runningTitleIds.GetNextId()) {}

CRunningTitleDocumentModelObject* CRunningTitleDocumentModelObject::Create(const CRectangularArea& rect) {
    CRunningTitleDocumentModelObject* title = new CRunningTitleDocumentModelObject();
    title->SetRect(rect);
    return title;
}

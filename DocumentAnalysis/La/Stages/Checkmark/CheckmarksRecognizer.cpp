/*
 * Collects the caller's check marks, lets the host's recogniser read them in one run and then
 * finishes each block. AddBlock wraps every accepted block and stores it in one of two arrays;
 * Recognize passes both arrays to a host session with this object as the callback, through which
 * OnCheckmark reports progress and cancellation during the run.
 */
#include "Stages/Checkmark/CheckmarksRecognizer.h"

#include "OxObj/Exception.h"
#include "OxObj/PtrOwner.h"
#include "Core/Session/LAHeapManager.h"

CCheckmarksRecognizer::CCheckmarksRecognizer(Image::IImageDocument* document, CImagePreprocessingData* data,
                                             const CProgressRange& range)
    : monitor(range), preparer(document) {
    if (data != nullptr) {
        preparer.SetPreprocessingData(data);
    }
}

void CCheckmarksRecognizer::AddBlock(ILABlock* block) {
    // Groups are tested first, so a block that offered both interfaces would be added once, as a
    // group.
    if (auto* group = dynamic_cast<ILAGroupCheckmarkBlock*>(block); group != nullptr) {
        groups.Add(CreateGroupCheckmarkBlock(group, preparer));
        return;
    }
    auto* mark = dynamic_cast<ILACheckmarkBlock*>(block);
    if (mark == nullptr) {
        return;
    }
    OxObj::CRect rect;
    {
        CCallerMemoryScope callerMemory;
        rect = block->GetRegion()->GetBoundingRect();
    }
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(preparer.GetDocument(), rect));
    preparer.Prepare(Rgn::CRegion(rect), mark->GetImage(), store);
    OxObj::CPtrOwner<COMRImage> image(new COMRImage(store));
    // Detach gives up the local owner's hold, so the image passes to the new block and is not
    // freed at the end of this method.
    singles.Add(CreateCheckmarkBlock(mark, image.Detach()));
}

void CCheckmarksRecognizer::Recognize() {
    if (singles.IsEmpty() && groups.IsEmpty()) {
        return;
    }
    // The host takes plain pointers; the member arrays keep the blocks alive during the run, so
    // neither may change until Run returns.
    OxObj::CArray<IGroupCheckmarkBlock*> groupArray;
    for (const OxObj::CPtr<CGroupCheckmarkBlock>& group : groups) {
        groupArray.Add(group.Get());
    }
    OxObj::CArray<ICheckmarkBlock*> singleArray;
    for (const OxObj::CPtr<CCheckmarkBlock>& single : singles) {
        singleArray.Add(single.Get());
    }
    CCallerMemoryScope callerMemory;
    {
        // The host's session is made, run and released under the caller's
        // memory manager, as the barcode bridge does.
        OxObj::CPtr<ICheckmarkRecognizerSession> session =
                OxObj::CreateObject<ICheckmarkRecognizerSession>(u"CheckmarkRecognizerSession");
        if (session.IsNull()) {
            OX_INTERNAL_ERROR_AT("Errors", 128);
            return;
        }
        session->Run(groupArray.Ptr(), groupArray.Size(), singleArray.Ptr(), singleArray.Size(), this);
    }
    // The result of Run is not consulted: whenever it returns, after a cancelled run too, all
    // blocks are finished.
    for (const OxObj::CPtr<CGroupCheckmarkBlock>& group : groups) {
        group->Finish();
    }
    for (const OxObj::CPtr<CCheckmarkBlock>& single : singles) {
        single->Finish();
    }
}

bool CCheckmarksRecognizer::OnCheckmark(int index) {
    const int count = singles.Size() + groups.Size();
    // The index is the host's: one outside the marks handed to it is refused
    // rather than read past the arrays.
    if (index < 0 || index >= count) {
        OX_INTERNAL_ERROR_AT("CheckmarksRecognizer", 90);
        return false;
    }
    // With 3 singles and 1 group, index 0 reports 25 and index 3 reports 100. An empty recogniser
    // cannot divide by zero here, because the range test refuses every index when count is 0.
    monitor.SetProgress((index + 1) * 100 / count);
    return !monitor.IsCancelled();
}

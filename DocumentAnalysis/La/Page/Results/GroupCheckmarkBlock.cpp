/*
 * Wraps a caller's group of check marks for recognition. The factory checks the group, the
 * constructor prepares an image for each member, and finishing passes the results back through the
 * member blocks.
 */
#include "Page/Results/GroupCheckmarkBlock.h"

#include "Page/Results/HostBlockStatus.h"
#include "Core/Session/LAStartup.h"
#include "OxObj/Exception.h"

CGroupCheckmarkBlock::CGroupCheckmarkBlock(ILAGroupCheckmarkBlock* hostGroup, IStorePreparer& preparer)
    : group(hostGroup) {
    // The group is used without a null check here; the factory makes that check before
    // construction.
    const int count = group->GetItemCount();
    for (int i = 0; i < count; i++) {
        ILACheckmarkBlock* mark = group->GetItem(i);
        const OxObj::CRect rect = mark->GetCheckmarkRect();
        OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(preparer.GetDocument(), rect));
        // The store is filled before an image is built over it. Both cover just this member's
        // rectangle.
        preparer.Prepare(Rgn::CRegion(rect), mark->GetImage(), store);
        OxObj::CPtrOwner<COMRImage> image(new COMRImage(store));
        // Detach gives up local ownership, so the owner does not release the image passed to the
        // new block.
        checkmarks.Add(CreateCheckmarkBlock(mark, image.Detach()));
    }
}

int CGroupCheckmarkBlock::GetSelectionMode() const { return group->GetSelectionMode(); }

int CGroupCheckmarkBlock::GetMaximumChecked() const { return group->GetMaximumChecked(); }

void CGroupCheckmarkBlock::Finish() {
    OxObj::CastObject<ILAGroupCheckmarkBlock>(group)->SetStatus(HostBlockStatusDone);
    for (int i = 0; i < checkmarks.Size(); i++) {
        if (checkmarks[i].IsNull()) {
            OX_INTERNAL_ERROR();
            // A null member is reported and skipped, so the remaining ones can still be finished.
            continue;
        }
        checkmarks[i]->Finish();
    }
}

OxObj::CPtr<CGroupCheckmarkBlock> CreateGroupCheckmarkBlock(ILAGroupCheckmarkBlock* group, IStorePreparer& preparer) {
    if (group == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
        return {};
    }
    if (!group->AreParamsValid()) {
        OxObj::GenerateCheck(ErrNotValidGroupCheckmarkBlockParams());
        return {};
    }
    return OxObj::CPtr<CGroupCheckmarkBlock>(new CGroupCheckmarkBlock(group, preparer));
}

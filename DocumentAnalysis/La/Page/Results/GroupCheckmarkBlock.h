// A group of check marks handed in by the caller (for example the boxes of
// one multiple-choice question), as the host's check-mark recogniser meets
// it: one check-mark block per member, each over an image of its own area.
#pragma once

#include "Page/Results/CheckmarkBlock.h"
#include "Host/Blocks.h"
#include "Host/Sessions.h"
#include "OxObj/Array.h"
#include "Page/Images/StorePreparer.h"

class CGroupCheckmarkBlock : public IGroupCheckmarkBlock {
public:
    // One check-mark block per member of the group, in the group's order,
    // each over a store that preparer fills for the member's check-mark
    // rectangle. The group is borrowed: the caller keeps it alive.
    CGroupCheckmarkBlock(ILAGroupCheckmarkBlock* group, IStorePreparer& preparer);

    // The caller's group's own answers.
    int GetSelectionMode() const override;
    int GetMaximumChecked() const override;
    int GetCount() const override { return checkmarks.Size(); }
    // The member at the host's index; null for an index outside the group.
    ICheckmarkBlock* GetItem(int index) override {
        return index >= 0 && index < checkmarks.Size() ? checkmarks[index].Get() : nullptr;
    }

    // The members, so that a recogniser can find one among all groups.
    const OxObj::CArray<OxObj::CPtr<CCheckmarkBlock>>& GetCheckmarks() const { return checkmarks; }

    // Marks the caller's group done and writes back every member's result.
    void Finish();

private:
    ILAGroupCheckmarkBlock* group;
    OxObj::CArray<OxObj::CPtr<CCheckmarkBlock>> checkmarks;
};

// A new group block; a group whose parameters are not valid is the user
// error ERR_LA_NOT_VALID_GROUP_CHECKMARK_BLOCK_PARAMS, raised before anything
// is built.
OxObj::CPtr<CGroupCheckmarkBlock> CreateGroupCheckmarkBlock(ILAGroupCheckmarkBlock* group, IStorePreparer& preparer);

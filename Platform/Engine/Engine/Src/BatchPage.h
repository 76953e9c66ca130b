// A page of a batch: its source, its host page, marks and undo stack.
#pragma once

#include "BatchPageImage.h"
#include "Engine/Batch.h"

namespace Engine {

// Enough for the pointer to the owner; the full class is needed only where its members are called.
class CBatch;

// Most getters just return stored state. Callers can keep a page longer than the batch does, so
// they should ask IsDeleted before relying on its owner or index.
class CBatchPage : public IBatchPage, public IUndoable, public OxObj::CObject {
public:
    CBatchPage(CBatch* owner, OxObj::CPtr<IBatchPageSource> source, OxObj::CPtr<IAnalysisPage> page);
    IBatch* GetOwner() override;
    bool IsDeleted() const override { return owner == nullptr; }
    int GetIndex() const override { return index; }
    // Derived from the index: index 0 is page 1, and -1, for a page without a place, gives 0.
    int GetPageNumber() const override { return index + 1; }
    int GetResolution() const override;
    bool IsWorking() const override { return owner != nullptr; }
    OxObj::CSize GetSize() const override;
    bool HasOwnText() const override;
    ENGINE_RESERVED_BODY(8)
    DWORD GetMarks() const override { return marks; }
    DWORD ModifyMarks(DWORD clear, DWORD set) override;
    ENGINE_RESERVED_BODY(11)
    ENGINE_RESERVED_BODY(12)
    ENGINE_RESERVED_BODY(13)
    ENGINE_RESERVED_BODY(14)
    ENGINE_RESERVED_BODY(15)
    ENGINE_RESERVED_BODY(16)
    IBatchPageSource* GetSource() override { return source.Get(); }
    ENGINE_RESERVED_BODY(18)
    ENGINE_RESERVED_BODY(19)
    ENGINE_RESERVED_BODY(20)
    ENGINE_RESERVED_BODY(21)
    ENGINE_RESERVED_BODY(22)
    ENGINE_RESERVED_BODY(23)
    ENGINE_RESERVED_BODY(24)
    ENGINE_RESERVED_BODY(25)
    ENGINE_RESERVED_BODY(26)
    IBatchPageImage* GetPageImage() override { return image.Get(); }
    IAnalysisPage* GetLayoutPage() override { return page.Get(); }
    IPageObjectSource* GetOwnObjects() override;
    void SetUndoStack(IUndoStack* stack) override;
    // A borrowed pointer; the page keeps its own reference, which SetUndoStack replaces.
    IUndoStack* GetUndoStack() override { return undoStack.Get(); }

    void SetIndex(int value) { index = value; }
    // Drops the link to the batch and the place in it, and nothing else, so a holder can still
    // read the marks and the source.
    void Detach() {
        owner = nullptr;
        index = -1;
    }

private:
    CBatch* owner; // the batch holds its pages; it detaches them when it lets them go
    int index = -1;
    // Flag bits, changed through ModifyMarks, which clears before it sets.
    DWORD marks = 0;
    OxObj::CPtr<IBatchPageSource> source;
    OxObj::CPtr<IAnalysisPage> page;
    OxObj::CPtr<CBatchPageImage> image;
    OxObj::CPtr<IUndoStack> undoStack;
};

} // namespace Engine

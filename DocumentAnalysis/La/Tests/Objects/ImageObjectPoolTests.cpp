/*
 * Checks where the memory of image objects comes from. The first two tests install a counting
 * manager for one class and compare the blocks handed out with those returned. The third creates a
 * CLAHeapManager, whose lifetime stands for one analysis call, and counts the blocks in its pools
 * by size. Order of declaration matters throughout: managers come before the lists that use them,
 * so objects are freed while their memory still exists.
 */
#include <gtest/gtest.h>

#include <new>

#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Session/LAHeapManager.h"
#include "OxObj/Memory.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

// Counts the blocks it hands out and takes back.
class CCountingPool : public OxObj::IMemoryManager {
public:
    void* Alloc(size_t size) override {
        // A running balance: zero means that what was handed out has come back.
        live++;
        return ::operator new(size);
    }
    void Free(void* block) override {
        live--;
        ::operator delete(block);
    }
    int live = 0;
};

} // namespace

TEST(ImageObjectPools, SimpleObjectsComeFromTheirPoolNonRectangularOnesFromTheHeap) {
    CCountingPool pool;
    {
        OxObj::CBlockManagerScope<CSimpleImageObject> scope(&pool);
        // Declared after the scope, the list is destroyed before it, so its blocks are back by the
        // time the count is read outside.
        CImageObjectList list;
        list.AddLast(new CSimpleImageObject());
        list.AddLast(list.First()->Clone(false));
        list.AddLast(new CNonRectangularSimpleImageObject());
        // The list has three objects but the pool only two blocks, those of the simple object and
        // its clone.
        EXPECT_EQ(pool.live, 2);
    }
    EXPECT_EQ(pool.live, 0);
}

TEST(ImageObjectPools, OldObjectsComeFromTheirPool) {
    CCountingPool pool;
    {
        OxObj::CBlockManagerScope<COldImageObject> scope(&pool);
        CImageObjectList list;
        list.AddLast(new COldImageObject(CRectangularArea(0, 0, 5, 5)));
        list.AddLast(list.First()->Clone(false));
        EXPECT_EQ(pool.live, 2);
    }
    EXPECT_EQ(pool.live, 0);
}

namespace {

// Blocks of the call's pool of one size now in use.
int BlocksInUse(TLABlockPool pool) {
    const OxObj::CBlockManager* manager = GetCurrentBlockPool(pool);
    // Converts the pool's bytes in use into a number of blocks.
    return manager->BytesInUse() / manager->BlockSize();
}

CSimpleImageObject* SimpleObjectWithOneComponent() {
    CSimpleImageObject* object = new CSimpleImageObject();
    // The component takes one block and the list node that points to it takes another, from a
    // different pool.
    object->Components().AddLast(new CConnectedComponent());
    return object;
}

} // namespace

TEST(ImageObjectPools, ObjectsMadeDuringACallComeFromItsPoolsAndGoWithIt) {
    {
        CLAHeapManager privateMemory;
        CImageObjectList objects;
        CSimpleImageObject* simple = SimpleObjectWithOneComponent();
        objects.AddLast(simple);
        objects.AddLast(simple->Clone(false));
        objects.AddLast(simple->Clone(true));
        objects.AddLast(new CNonRectangularSimpleImageObject());
        objects.AddLast(new COldImageObject(CRectangularArea(0, 0, 5, 5)));
        objects.AddLast(objects.Last()->Clone(false));
        CBlackSeparatorImageObject* separator = new CBlackSeparatorImageObject();
        separator->Components().AddLast(new CConnectedComponent());
        objects.AddLast(separator);

        // Three simple objects (the non-rectangular one is on the heap); the plain
        // clone shares its record, the transposed one has its own.
        EXPECT_EQ(BlocksInUse(LBP_Simple80), 3);
        // Components: one shared by the first object and its plain clone, one for the transposed
        // clone, one for the separator. The nodes below number four, because each of those four
        // objects has a list of its own.
        EXPECT_EQ(BlocksInUse(LBP_Link36), 3);
        EXPECT_EQ(BlocksInUse(LBP_Entry12), 4);
        EXPECT_EQ(BlocksInUse(LBP_Old96), 2);

        // Emptying the list while the pools still exist shows that each block is returned singly,
        // before the pools themselves go.
        objects.DeleteAll();
        for (const TLABlockPool pool : {LBP_Link36, LBP_Entry12, LBP_Simple80, LBP_Old96}) {
            EXPECT_EQ(BlocksInUse(pool), 0) << pool;
        }

        // Left allocated on purpose: its blocks go with the call's pools.
        SimpleObjectWithOneComponent();
        EXPECT_EQ(BlocksInUse(LBP_Simple80), 1);
    }
    // Between calls the pooled types come from the current memory manager again.
    EXPECT_EQ(OxObj::CBlockAllocated<CSimpleImageObject>::CurrentBlockManager(), nullptr);
    EXPECT_EQ(OxObj::CBlockAllocated<COldImageObject>::CurrentBlockManager(), nullptr);
    EXPECT_EQ(OxObj::CBlockAllocated<CConnectedComponent>::CurrentBlockManager(), nullptr);
    EXPECT_EQ(OxObj::CBlockAllocated<CConnectedComponentList::CNode>::CurrentBlockManager(), nullptr);
    CImageObjectList objects;
    objects.AddLast(SimpleObjectWithOneComponent());
    // The pooled types must still work without a call's pools, and the list node holds the only
    // reference to the component.
    EXPECT_EQ(static_cast<CSimpleImageObject*>(objects.First())->Components().First()->payload->GetReferenceCount(), 1);
}

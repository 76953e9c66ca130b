// The page operations the main program's views and commands call: the undo
// stack for the view, table structure, text copy, reload from the source
// file and area removal.
#include <gtest/gtest.h>

#include "Engine/Engine.h"
#include "Host/Blocks.h"
#include "Pdf/TakeAllPagesCallback.h"
#include "TestPdf.h"

namespace {

using namespace EngineTesting;

// Makes a batch holding every page of the files. The check on AddImages is an EXPECT because an
// ASSERT cannot be used in a function that returns a value; after a failure the batch is still
// returned.
OxObj::CPtr<IBatch> BatchOf(const std::vector<std::string>& files) {
    auto batch = OxObj::CreateObject<IBatch>(Engine::BatchName);
    OxObj::CArray<OxObj::CUnicodeString> paths;
    for (const std::string& file : files) {
        paths.Add(OxObj::CUnicodeString::FromUtf8(file));
    }
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    OxObj::CPtr<CTakeAllPagesCallback> callback(new CTakeAllPagesCallback);
    EXPECT_EQ(batch->AddImages(paths, added, callback), 0u);
    return batch;
}

// Appends an empty block of the given class, so blocks keep the order of the calls and a test can
// find them by index.
void AddBlock(IBatchPage* page, const WCHAR* kind) {
    OxObj::CPtr<ILABlock> block = OxObj::CreateObject<ILABlock>(kind);
    ILABlockList* blocks = page->GetLayoutPage()->GetLayout()->GetBlocks();
    blocks->InsertAt(blocks->GetCount(), block);
}

OxObj::CArray<OxObj::CPtr<IBatchPage>> One(IBatchPage* page) {
    OxObj::CArray<OxObj::CPtr<IBatchPage>> pages;
    pages.Add(OxObj::CPtr<IBatchPage>(page));
    return pages;
}

// Tells whether the call raises the library's internal error. The error is thrown as a pointer, so
// the handler must delete it. Exceptions of other types pass through and fail the test.
template <class F>
bool RaisesInternalError(F call) {
    try {
        call();
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        return true;
    }
    return false;
}

TEST(PageOperations, RemoveAreasEmptiesOnlyTheGivenPages) {
    CScratchFolder folder;
    WritePdf(folder.File("two.pdf"), {{}, {}});
    OxObj::CPtr<IBatch> batch = BatchOf({folder.File("two.pdf")});
    IBatchPage* first = batch->GetPages()->GetAt(0);
    IBatchPage* second = batch->GetPages()->GetAt(1);
    for (IBatchPage* page : {first, second}) {
        AddBlock(page, u"LATextBlock");
        AddBlock(page, u"LATableBlock");
    }
    batch->GetPages()->RemoveAreas(One(first), RAF_All);
    EXPECT_EQ(first->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 0);
    EXPECT_EQ(second->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 2);

    // A second batch of the same file gives a page that looks the same but belongs elsewhere;
    // membership decides, so the first batch refuses it.
    OxObj::CPtr<IBatch> other = BatchOf({folder.File("two.pdf")});
    EXPECT_TRUE(RaisesInternalError([&] { batch->GetPages()->RemoveAreas(One(other->GetPages()->GetAt(0)), 0); }));
    EXPECT_TRUE(RaisesInternalError([&] { batch->GetPages()->RemoveAreas(One(second), 1); }));
    // The refused call took nothing away: both blocks are still there.
    EXPECT_EQ(second->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 2);
}

TEST(PageOperations, TableStructureMarksOnlyTableBlocks) {
    CScratchFolder folder;
    WritePdf(folder.File("one.pdf"), {{}});
    OxObj::CPtr<IBatch> batch = BatchOf({folder.File("one.pdf")});
    IBatchPage* page = batch->GetPages()->GetAt(0);
    AddBlock(page, u"LATextBlock");
    AddBlock(page, u"LATableBlock");
    page->ShowTableStructure(1);
    ILABlockList* blocks = page->GetLayoutPage()->GetLayout()->GetBlocks();
    // Index 1 is the table block, as it was added second.
    EXPECT_TRUE(blocks->GetItem(1)->HasAttributes(BVA_TableStructureShown));
    // Of the values tried, 1 is accepted, while 0, 2 and -1 each raise the internal error.
    EXPECT_TRUE(RaisesInternalError([&] { page->ShowTableStructure(0); }));
    EXPECT_TRUE(RaisesInternalError([&] { page->ShowTableStructure(2); }));
    EXPECT_TRUE(RaisesInternalError([&] { page->ShowTableStructure(-1); }));
}

TEST(PageOperations, TextCopyFindsTheOwnWords) {
    CScratchFolder folder;
    WritePdf(folder.File("text.pdf"), {{200, 72, "Hello world"}});
    OxObj::CPtr<IBatch> batch = BatchOf({folder.File("text.pdf")});
    IBatchPage* page = batch->GetPages()->GetAt(0);
    IPageLayout* layout = page->GetLayoutPage()->GetLayout();
    ASSERT_NE(page->GetOwnObjects(), nullptr);
    // Detaching the words from the layout first makes sure that PrepareTextCopy is what puts them
    // back. The comparison below is of pointers: the layout must get the page's own object.
    layout->SetPageObjects(nullptr);
    page->PrepareTextCopy();
    EXPECT_EQ(layout->GetPageObjects(), page->GetOwnObjects());
}

TEST(PageOperations, ReloadRendersTheChangedSourceAndDropsAreas) {
    CScratchFolder folder;
    const std::string path = folder.File("page.pdf");
    WritePdf(path, {{72, 72}});
    OxObj::CPtr<IBatch> batch = BatchOf({path});
    IBatchPage* page = batch->GetPages()->GetAt(0);
    // 72 points are one inch, which gives 300 pixels at 300 dpi. The page of 144 points written
    // later therefore comes out 600 pixels high.
    EXPECT_EQ(page->GetSize(), OxObj::CSize(300, 300));
    AddBlock(page, u"LATextBlock");
    // The source page turned a quarter turn.
    WritePdf(path, {{72, 144}});
    page->ReloadFromSource();
    EXPECT_EQ(page->GetSize(), OxObj::CSize(300, 600));
    EXPECT_EQ(page->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 0);
    // A source that no longer opens is the reader's check error; the page stays.
    std::remove(path.c_str());
    EXPECT_FALSE(CheckErrorOf([&] { page->ReloadFromSource(); }).empty());
    // The failed reload leaves the size of the last good rendering, not an empty page.
    EXPECT_EQ(page->GetSize(), OxObj::CSize(300, 600));
}

TEST(PageOperations, ViewUndoStackIsTheAttachedOne) {
    CScratchFolder folder;
    WritePdf(folder.File("one.pdf"), {{}});
    OxObj::CPtr<IBatch> batch = BatchOf({folder.File("one.pdf")});
    IBatchPage* page = batch->GetPages()->GetAt(0);
    EXPECT_EQ(page->GetViewUndoStack(), nullptr);
    auto stack = OxObj::CreateObject<IUndoStack>(Engine::UndoStackName);
    // The stack is attached through IUndoable, which is reached from the page by a cast at run
    // time. The view must then get this very object, not another stack.
    dynamic_cast<IUndoable*>(page)->SetUndoStack(stack);
    EXPECT_EQ(page->GetViewUndoStack(), stack.Get());
}

} // namespace

/*
 * Checks how CPageSwitcher moves between the pages of a batch, what it tells its view and
 * listener, and how CPageLock attaches and removes a page's undo stack. The fixture adds a
 * three-page PDF to a new engine and attaches the switcher to its pages. The recording view and
 * listener keep their calls in order, so tests can compare sequences as well as results.
 */
#include "TaskProcessor/Source/PageSwitcher.h"

#include "TaskProcessor/Engine/EngineImpl.h"
#include "OxObj/FileSystem.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/RegisteredNames.h"
#include "TaskProcessor/Tests/TaskProcessorTestSupport.h"
#include "TestPdf.h"

namespace {

using TaskProcessorTest::RaisesInternalError;

class CRecordingView : public IOverViewBase, public OxObj::CObject {
public:
    bool Create(Tesk::CCmdTarget*, HWND, int, DWORD) override { return false; }
    HWND GetWindow() const override { return nullptr; }
    void Reserved2() override {}
    void ShowError(const OxObj::CUnicodeString& text) override {
        calls.push_back(u"error " + std::u16string(text.Ptr()));
        // An error text counts as showing too, until Clear() resets it.
        showing = true;
    }
    void ShowPage(IAnalysisPage* layout, IBatchPageImage* image, IUndoStack* undo) override {
        calls.push_back(u"page");
        showing = layout && image;
        lastUndo = undo;
    }
    void Clear() override {
        calls.push_back(u"clear");
        showing = false;
    }
    bool IsShowing() const override { return showing; }

    std::vector<std::u16string> calls;
    bool showing = false;
    // Not owned. It is compared right after a select, while the page still has its undo stack.
    IUndoStack* lastUndo = nullptr;
};

class CRecordingListener : public IPagesChangesNotificationCallback {
public:
    void PagesAdded() override { calls.push_back("added"); }
    void DocumentReplaced() override { calls.push_back("replaced"); }
    void BeforePageChange() override { calls.push_back("before"); }
    void AfterPageChange() override { calls.push_back("after"); }
    std::vector<std::string> calls;
};

class PageSwitcherTest : public TaskProcessorTest::CWindowTest {
protected:
    void SetUp() override {
        TaskProcessorTest::CWindowTest::SetUp();
        OxObj::TempFile::SetTemporaryDir(OxObj::CUnicodeString::FromUtf8(scratch.Path()));
        engine = OxObj::CreateObject<IEngine>(EngineClassName);
        const std::string pdf = scratch.File("three.pdf");
        // Three pages make 0 to 2 the valid indexes in the tests below.
        EngineTesting::WritePdf(pdf, std::vector<EngineTesting::CTestPage>(3));
        OxObj::CArray<OxObj::CUnicodeString> files;
        files.Add(OxObj::CUnicodeString::FromUtf8(pdf));
        auto context = StartContext(false);
        ASSERT_TRUE(engine->AddImages(files, context.get(), nullptr));
        switcher.Attach(engine->GetPages());
        switcher.SetView(view);
        switcher.SetListener(&listener);
    }
    // The held page is let go first, while the engine and its batch still exist, and only then is
    // the engine released.
    void TearDown() override {
        switcher.ReleaseCurrentPage();
        switcher.Init();
        engine.Release();
        OxObj::TempFile::SetTemporaryDir(OxObj::CUnicodeString());
        TaskProcessorTest::CWindowTest::TearDown();
    }

    EngineTesting::CScratchFolder scratch;
    OxObj::CPtr<IEngine> engine;
    OxObj::CPtr<CRecordingView> view{new CRecordingView};
    CRecordingListener listener;
    // Declared last and so destroyed first, before the listener and the view it was given.
    CPageSwitcher switcher;
};

TEST_F(PageSwitcherTest, SelectingShowsThePageWithItsUndoStack) {
    // Indexes count from 0 and page numbers from 1, so index 1 is page number 2.
    switcher.SelectPageByIndex(1);
    IBatchPage* page = switcher.GetCurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageNumber(), 2);
    EXPECT_EQ(switcher.GetCurrentIndex(), 1);
    // The view edits into the undo stack the lock attached.
    ASSERT_NE(view->lastUndo, nullptr);
    EXPECT_EQ(view->lastUndo, dynamic_cast<IUndoable*>(page)->GetUndoStack());
    // The release before the select announced the change.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"before", "after"}));

    // The page already held: nothing happens.
    listener.calls.clear();
    switcher.SelectPage(page);
    EXPECT_TRUE(listener.calls.empty());

    // Another page: the view is cleared first, the old page's undo stack goes.
    switcher.SelectPage(engine->GetPages()->GetAt(0));
    // The old page is still in the batch, so the plain pointer stays valid and only its undo stack
    // has gone.
    EXPECT_EQ(dynamic_cast<IUndoable*>(page)->GetUndoStack(), nullptr);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(view->calls.back(), u"page");
    EXPECT_EQ(view->calls[view->calls.size() - 2], u"clear");
}

TEST_F(PageSwitcherTest, MissingPageShowsTheErrorAndRemembersTheIndex) {
    // No page has index 7. The switcher holds no page but keeps the wanted index, so a null
    // current page does not imply an index of -1.
    switcher.SelectPageByIndex(7);
    EXPECT_EQ(switcher.GetCurrentPage(), nullptr);
    EXPECT_EQ(switcher.GetCurrentIndex(), 7);
    EXPECT_EQ(view->calls.back(), u"error " + std::u16string(ERR_CV_NO_PAGE_WITH_THIS_NUMBER_FOUND.GetText().Ptr()));
    // A release forgets nothing a failed select remembered...
    switcher.ReleaseCurrentPage();
    EXPECT_EQ(switcher.GetCurrentIndex(), 7);
    // ...but a successful select and release leave no index.
    switcher.SelectPageByIndex(0);
    switcher.ReleaseCurrentPage();
    EXPECT_EQ(switcher.GetCurrentIndex(), -1);
}

TEST_F(PageSwitcherTest, LockTellsTheBatchInOneCall) {
    CPageLock lock;
    IBatchPage* first = engine->GetPages()->GetAt(0);
    IBatchPage* second = engine->GetPages()->GetAt(1);
    lock.Lock(first, false);
    EXPECT_EQ(lock.GetUndoStack(), nullptr);
    // Locks another page without an Unlock() in between, so the lock has to move over by itself.
    // Passing true asks for an undo stack, which the first lock did without.
    lock.Lock(second, true);
    EXPECT_EQ(lock.GetPage(), second);
    EXPECT_NE(lock.GetUndoStack(), nullptr);
    lock.Unlock();
    EXPECT_EQ(lock.GetPage(), nullptr);
    EXPECT_EQ(dynamic_cast<IUndoable*>(second)->GetUndoStack(), nullptr);
}

TEST_F(PageSwitcherTest, DeletedPageIsAUserErrorAndMisuseInternal) {
    // This pointer keeps the page object alive after Remove() takes it out of the batch, so the
    // calls below get a deleted page and not a dangling pointer.
    OxObj::CPtr<IBatchPage> page(engine->GetPages()->GetAt(2));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> removed;
    removed.Add(page);
    engine->GetPages()->Remove(removed);
    CPageLock lock;
    EXPECT_EQ(TaskProcessorTest::CheckErrorName([&] { lock.Lock(page.Get(), true); }), u"ERR_SH_BATCH_PAGE_DELETED");
    // Selecting it shows the error in the view instead.
    switcher.SelectPage(page.Get());
    EXPECT_EQ(switcher.GetCurrentPage(), nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and leaves the message text open.
    EXPECT_EQ(view->calls.back().rfind(u"error ", 0), 0u);
    // A null page is a caller's mistake: it is raised as an internal error, not shown in the view
    // like a deleted page. Using a switcher before Attach() is treated the same way.
    EXPECT_TRUE(RaisesInternalError([&] { switcher.SelectPage(nullptr); }));
    CPageSwitcher unattached;
    EXPECT_TRUE(RaisesInternalError([&] { unattached.GetPageCount(); }));
    EXPECT_TRUE(RaisesInternalError([&] { unattached.Attach(nullptr); }));
}

} // namespace

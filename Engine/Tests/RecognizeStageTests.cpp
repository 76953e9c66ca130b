// The batch's recognise stage: pages through the layout library, then the
// recognition of the blocks it found.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <malloc.h>
#include <mutex>
#include <string>
#include <vector>

#include "BatchPage.h"
#include "Engine/Engine.h"
#include "EngineHost/EngineHost.h"
#include "OxObj/Setup.h"
#include "Pdf/TakeAllPagesCallback.h"
#include "RecognizeStage.h"
#include "TestPdf.h"

namespace EngineTesting {
namespace {

// The pages a test's page watcher sees in work, and the allocator's trims
// (all of them, and those made while a page was in work).
std::atomic<int> pagesInWork{0};
std::atomic<int> trims{0};
std::atomic<int> trimsWhilePagesInWork{0};

} // namespace
} // namespace EngineTesting

// The allocator's trim, counted on its way to the C library's own.
extern "C" int malloc_trim(size_t pad) noexcept {
    using TTrim = int(size_t);
    static TTrim* const library = reinterpret_cast<TTrim*>(::dlsym(RTLD_NEXT, "malloc_trim"));
    EngineTesting::trims++;
    if (EngineTesting::pagesInWork.load() > 0) {
        EngineTesting::trimsWhilePagesInWork++;
    }
    return library != nullptr ? library(pad) : 0;
}

namespace EngineTesting {

namespace {

// Records what the stage tells; stops after stopAfter pages. Its answer to
// a finished page is finishedAnswer (a program without a page view answers false).
class CStageRecorder : public IBatchProcessCallback, public OxObj::CObject {
public:
    void Pump() override {}
    bool Continue() override { return finished < stopAfter; }
    void Reserved() override {}
    void Wake() override {}
    void OnPageCounts(int done, int left) override { counts.emplace_back(done, left); }
    int ShowMessageBox(int, const OxObj::CUnicodeString&, const OxObj::CUnicodeString&, UINT) override { return 1; }
    void OnPageMessage(IBatchPage* page, const OxObj::CUnicodeString& text, int severity, int) override {
        messages.push_back(std::to_string(page->GetPageNumber()) + ": " + text.ToUtf8());
        severities.push_back(severity);
    }
    void OnPageStarted(IBatchPage* page) override {
        started.push_back(page->GetPageNumber());
        current = page->GetPageNumber();
        percents.emplace_back();
    }
    bool OnPageFinished(IBatchPage* page) override {
        ++finished;
        finishedPages.push_back(page->GetPageNumber());
        current = -1;
        return finishedAnswer;
    }
    void OnPageAreaChanged(IBatchPage*, int, int) override {}
    void OnPagePercent(IBatchPage* page, int percent) override {
        lastPercent = percent;
        // A percent belongs to the page between its start and its finish.
        EXPECT_EQ(page->GetPageNumber(), current);
        if (!percents.empty()) {
            percents.back().push_back(percent);
        }
    }
    bool RotateSourcePage(IBatchPage*, const OxObj::CUnicodeString&, const OxObj::CString&, bool) override {
        return false;
    }
    std::vector<std::pair<int, int>> counts;
    std::vector<std::string> messages;
    std::vector<int> severities;
    std::vector<int> started;
    std::vector<int> finishedPages;
    std::vector<std::vector<int>> percents; // of each started page, as reported
    int current = -1;                       // the page started and not finished
    int finished = 0;
    int stopAfter = 1000;
    bool finishedAnswer = true;
    int lastPercent = -1;
};

struct RecognizeStageTest : ::testing::Test {
    void SetUp() override {
        const std::string path = folder.File("two.pdf");
        WritePdf(path, {{144, 72, "Some words", false}, {144, 72, "", false}});
        OxObj::CArray<OxObj::CUnicodeString> paths;
        paths.Add(OxObj::CUnicodeString::FromUtf8(path));
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
        ASSERT_EQ(batch->AddImages(paths, added, adding.Get()), 0u);
        ASSERT_EQ(batch->GetPages()->GetCount(), 2);
        for (int i = 0; i < batch->GetPages()->GetCount(); i++) {
            pages.Add(OxObj::CPtr<IBatchPage>(batch->GetPages()->GetAt(i)));
        }
        SetLanguages({"eng"});
    }
    void SetLanguages(std::initializer_list<const char*> names) {
        OxObj::CArray<OxObj::CUnicodeString> list;
        for (const char* name : names) {
            list.Add(OxObj::CUnicodeString::FromUtf8(name));
        }
        batch->GetOptions()->GetLanguages()->SetLanguages(list);
    }

    CScratchFolder folder;
    OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CArray<OxObj::CPtr<IBatchPage>> pages;
    OxObj::CPtr<CStageRecorder> recorder{new CStageRecorder};
};

TEST_F(RecognizeStageTest, TheWordsOfAPageBecomeABlockAndAnEmptyPageSaysSo) {
    // The layout library finds the words of the first page as a text block;
    // the empty page gets no block, nothing is made up for it, and it says so.
    EXPECT_EQ(batch->Recognize(pages, recorder.Get()), 0u);
    ASSERT_EQ(recorder->counts.size(), 2u);
    EXPECT_EQ(recorder->started, (std::vector<int>{1, 2}));
    EXPECT_EQ(recorder->messages, (std::vector<std::string>{"2: No text was found on the page."}));
    EXPECT_EQ(recorder->severities, (std::vector<int>{0}));
    EXPECT_EQ(recorder->counts.back(), std::make_pair(2, 0));
    EXPECT_EQ(recorder->lastPercent, 100);
    EXPECT_EQ(pages[0]->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 1);
    EXPECT_EQ(pages[1]->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 0);
    // A conversion has to synthesise the page that holds text.
    EXPECT_NE(batch->RecognizeForConversion(pages, 0, recorder.Get()) & BR_Synthesize, 0u);
}

// A blank page is never given to the layout analysis, by one worker or
// many; it is still a page of the run, reported as an empty page.
TEST_F(RecognizeStageTest, PagesWithoutInkAreNotAnalysedButStayPagesOfTheRun) {
    constexpr int blankCount = 200;
    const std::string path = folder.File("blank.pdf");
    WritePdf(path, std::vector<CTestPage>(blankCount, CTestPage{144, 72, "", false}));
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
    ASSERT_EQ(batch->AddImages(paths, added, adding.Get()), 0u);
    ASSERT_EQ(added.Size(), blankCount);
    OxObj::CSetup<int> workers{u"Engine", u"RecognitionWorkers", 0};
    for (const int count : {1, 2}) {
        workers.Set(count);
        OxObj::CPtr<CStageRecorder> blank(new CStageRecorder);
        const long before = Engine::CRecognizeStage::AnalysedPageCount();
        EXPECT_EQ(batch->Recognize(added, blank.Get()), 0u);
        EXPECT_EQ(Engine::CRecognizeStage::AnalysedPageCount(), before) << count << " workers";
        EXPECT_EQ(blank->counts.back(), std::make_pair(blankCount, 0));
        EXPECT_EQ(blank->finishedPages.size(), size_t(blankCount));
        EXPECT_EQ(blank->messages.size(), size_t(blankCount));
        EXPECT_EQ(blank->messages.front(),
                  std::to_string(added[0]->GetPageNumber()) + ": No text was found on the page.");
        // The page with words beside a blank one is analysed.
        OxObj::CPtr<CStageRecorder> mixed(new CStageRecorder);
        EXPECT_EQ(batch->Recognize(pages, mixed.Get()), 0u);
        EXPECT_EQ(Engine::CRecognizeStage::AnalysedPageCount(), before + 1) << count << " workers";
        EXPECT_EQ(pages[0]->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 1);
    }
    workers.SetDefault();
}

// A conversion's recognition lets each page's image go once the page is
// done (the export renders it again), whatever the number of workers, but
// not the image of a page the program holds locked (the page it shows); a
// recognition for the view leaves the page cache to keep the pages.
TEST_F(RecognizeStageTest, AConversionKeepsTheImageOfNoPageItIsDoneWithButTheLockedOne) {
    OxObj::CSetup<int> workers{u"Engine", u"RecognitionWorkers", 0};
    const auto released = [&] { return EngineHost::IsPageImageReleased(pages[0]->GetLayoutPage()); };
    OxObj::CArray<OxObj::CPtr<IBatchPage>> none;
    OxObj::CArray<OxObj::CPtr<IBatchPage>> first;
    first.Add(pages[0]);
    for (const int count : {1, 2}) {
        workers.Set(count);
        EXPECT_EQ(batch->Recognize(pages, recorder.Get()), 0u);
        EXPECT_FALSE(released()) << count << " workers";
        EXPECT_NE(batch->RecognizeForConversion(pages, 0, recorder.Get()) & BR_Synthesize, 0u);
        EXPECT_TRUE(released()) << count << " workers";
        batch->SetLockedPages(first, none);
        pages[0]->GetLayoutPage()->GetImageDocument(); // made again
        EXPECT_NE(batch->RecognizeForConversion(pages, 0, recorder.Get()) & BR_Synthesize, 0u);
        EXPECT_FALSE(released()) << count << " workers";
        batch->SetLockedPages(none, first);
        pages[0]->GetLayoutPage()->GetImageDocument();
    }
}

// Whatever the number of workers, the pages are reported one after another
// in their order, each with percents that only rise and end at 100.
TEST_F(RecognizeStageTest, PagesAreReportedInOrderWithRisingPercentsWhateverTheWorkers) {
    OxObj::CSetup<int> workers{u"Engine", u"RecognitionWorkers", 0};
    const std::string path = folder.File("more.pdf");
    WritePdf(path, {{144, 72, "Third words", false}, {144, 72, "Fourth words", false}, {144, 72, "", false}});
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
    ASSERT_EQ(batch->AddImages(paths, added, adding.Get()), 0u);
    for (const auto& page : added) {
        pages.Add(page);
    }
    const std::vector<int> order = {1, 2, 3, 4, 5};
    for (const int count : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(count) + " workers");
        workers.Set(count);
        OxObj::CPtr<CStageRecorder> seen(new CStageRecorder);
        EXPECT_EQ(batch->Recognize(pages, seen.Get()), 0u);
        EXPECT_EQ(seen->started, order);
        EXPECT_EQ(seen->finishedPages, order);
        ASSERT_EQ(seen->percents.size(), order.size());
        for (const std::vector<int>& percents : seen->percents) {
            ASSERT_FALSE(percents.empty());
            EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
            EXPECT_GE(percents.front(), 0);
            EXPECT_EQ(percents.back(), 100);
        }
        EXPECT_EQ(seen->counts.back(), std::make_pair(5, 0));
    }
}

// A stop after the first page ends the run there, with one worker or with
// workers that have taken the next pages already.
TEST_F(RecognizeStageTest, StopAfterTheFirstPageLeavesTheRunIncomplete) {
    OxObj::CSetup<int> workers{u"Engine", u"RecognitionWorkers", 0};
    for (const int count : {1, 2}) {
        SCOPED_TRACE(std::to_string(count) + " workers");
        workers.Set(count);
        OxObj::CPtr<CStageRecorder> stopping(new CStageRecorder);
        stopping->stopAfter = 1;
        EXPECT_EQ(batch->Recognize(pages, stopping.Get()), DWORD(BR_Incomplete));
        EXPECT_EQ(stopping->started, std::vector<int>{1});
        EXPECT_EQ(stopping->counts.back(), std::make_pair(1, 1));
    }
}

// The pages of two files handed to one stage (as the conversion of several
// files hands them) are worked on by the same workers: a worker takes a
// page of the second file while the first file's last page is still in
// work, so that no worker waits at the end of a file. The watcher holds the
// first file's last page until a page of the second is taken (a stage that
// took the second file's pages only after the first file's never lets it
// go before the bound); the pages are still reported in their order and
// each keeps its own words.
TEST_F(RecognizeStageTest, APageOfTheNextFileStartsBeforeTheLastPageOfAFileEnds) {
    const std::vector<std::string> words = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
    OxObj::CArray<OxObj::CUnicodeString> paths;
    for (const char* name : {"first.pdf", "second.pdf"}) {
        const size_t first = paths.Size() * 3;
        std::vector<CTestPage> filePages;
        for (size_t i = first; i < first + 3; i++) {
            filePages.push_back(CTestPage{144, 72, words[i] + " words", false});
        }
        WritePdf(folder.File(name), filePages);
        paths.Add(OxObj::CUnicodeString::FromUtf8(folder.File(name)));
    }
    OxObj::CSetup<int> workers{u"Engine", u"RecognitionWorkers", 0};
    const auto pageName = [](IBatchPage* page) {
        return std::filesystem::path(page->GetSource()->GetPath().ToUtf8()).stem().string() + " " +
               std::to_string(page->GetSource()->GetIndex() + 1);
    };
    for (const int count : {2, 3}) {
        SCOPED_TRACE(std::to_string(count) + " workers");
        workers.Set(count);
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
        ASSERT_EQ(batch->AddImages(paths, added, adding.Get()), 0u);
        ASSERT_EQ(added.Size(), 6);
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::string> events;
        bool secondTaken = false;
        bool heldTooLong = false;
        Engine::CRecognizeStage::WatchPageWork([&](IBatchPage* page, bool taken) {
            std::unique_lock<std::mutex> guard(lock);
            const std::string name = pageName(page);
            if (taken && name.rfind("second", 0) == 0) {
                secondTaken = true;
                changed.notify_all();
            }
            if (!taken && name == "first 3" &&
                !changed.wait_for(guard, std::chrono::seconds(30), [&] { return secondTaken; })) {
                heldTooLong = true;
            }
            events.push_back((taken ? "take " : "done ") + name);
        });
        OxObj::CPtr<CStageRecorder> seen(new CStageRecorder);
        const DWORD result = batch->RecognizeForConversion(added, 0, seen.Get());
        Engine::CRecognizeStage::WatchPageWork({});
        EXPECT_EQ(result, DWORD(BR_Synthesize));
        EXPECT_FALSE(heldTooLong);
        const auto at = [&](const std::string& event) {
            return std::find(events.begin(), events.end(), event) - events.begin();
        };
        EXPECT_LT(at("take second 1"), at("done first 3")) << ::testing::PrintToString(events);
        EXPECT_EQ(events.size(), 12u);
        std::vector<int> order;
        for (const auto& page : added) {
            order.push_back(page->GetPageNumber());
        }
        EXPECT_EQ(seen->started, order);
        EXPECT_EQ(seen->finishedPages, order);
        for (int i = 0; i < added.Size(); i++) {
            EXPECT_EQ(added[i]->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 1) << words[i];
        }
    }
    workers.SetDefault();
}

// A conversion's callback is told of each page the stage is done with, in
// order and while the workers go on with the later pages, so that a file's
// result can be written before the next file's pages are recognised. The
// watcher holds the next file's last page until the first file's last page
// was handed over (a stage that tells of the pages only at its end never
// lets it go before the bound); no page is handed over while in work, and a
// page the stage stopped before is not handed over at all.
class CConvertedRecorder : public CStageRecorder, public IConvertedPageCallback {
public:
    void OnPageConverted(IBatchPage* page, bool hasBlocks) override {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back("converted " + std::to_string(page->GetPageNumber()) + (hasBlocks ? " blocks" : " empty"));
        changed.notify_all();
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events;
};

// The fixture's two pages and a second file's two pages with words.
OxObj::CArray<OxObj::CPtr<IBatchPage>> FourPages(RecognizeStageTest& test) {
    const std::string path = test.folder.File("second.pdf");
    WritePdf(path, {{144, 72, "Third words", false}, {144, 72, "Fourth words", false}});
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
    EXPECT_EQ(test.batch->AddImages(paths, added, adding.Get()), 0u);
    OxObj::CArray<OxObj::CPtr<IBatchPage>> all = test.pages;
    for (const auto& page : added) {
        all.Add(page);
    }
    return all;
}

// Converts the four pages on two workers, page 4 held in work until page 2
// was handed over (heldTooLong when it waited 30 s for it in vain). seen
// gets "take N" and "done N" of each page, and watch (under seen's lock) is
// told of them too.
DWORD ConvertHoldingPageFour(RecognizeStageTest& test, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& all,
                             CConvertedRecorder& seen, bool& heldTooLong,
                             const Engine::CRecognizeStage::TPageWorkWatcher& watch = {}) {
    OxObj::CSetup<int> workers{u"Engine", u"RecognitionWorkers", 0};
    workers.Set(2);
    Engine::CRecognizeStage::WatchPageWork([&](IBatchPage* page, bool taken) {
        std::unique_lock<std::mutex> guard(seen.lock);
        if (watch) {
            watch(page, taken);
        }
        const std::string number = std::to_string(page->GetPageNumber());
        if (taken && page == all[3].Get() && !seen.changed.wait_for(guard, std::chrono::seconds(30), [&] {
                return std::find(seen.events.begin(), seen.events.end(), "converted 2 empty") != seen.events.end();
            })) {
            heldTooLong = true;
        }
        seen.events.push_back((taken ? "take " : "done ") + number);
    });
    const DWORD result = test.batch->RecognizeForConversion(all, 0, &seen);
    Engine::CRecognizeStage::WatchPageWork({});
    workers.SetDefault();
    return result;
}

TEST_F(RecognizeStageTest, AConvertedPageIsHandedOverInOrderWhileLaterPagesAreInWork) {
    const OxObj::CArray<OxObj::CPtr<IBatchPage>> all = FourPages(*this);
    ASSERT_EQ(all.Size(), 4);
    OxObj::CPtr<CConvertedRecorder> seen(new CConvertedRecorder);
    bool heldTooLong = false;
    const DWORD result = ConvertHoldingPageFour(*this, all, *seen, heldTooLong);
    EXPECT_EQ(result, DWORD(BR_Synthesize));
    EXPECT_FALSE(heldTooLong) << ::testing::PrintToString(seen->events);
    std::vector<std::string> converted;
    const auto at = [&](const std::string& event) {
        return std::find(seen->events.begin(), seen->events.end(), event) - seen->events.begin();
    };
    for (const std::string& event : seen->events) {
        if (event.rfind("converted ", 0) == 0) {
            converted.push_back(event);
            const std::string number = event.substr(10, 1);
            EXPECT_LT(at("done " + number), at(event)) << ::testing::PrintToString(seen->events);
        }
    }
    EXPECT_EQ(converted, (std::vector<std::string>{"converted 1 blocks", "converted 2 empty", "converted 3 blocks",
                                                   "converted 4 blocks"}));
    EXPECT_LT(at("converted 2 empty"), at("done 4")) << ::testing::PrintToString(seen->events);

    // Stopped after the first page: the pages not recognised are not handed over.
    OxObj::CPtr<CConvertedRecorder> stopping(new CConvertedRecorder);
    stopping->stopAfter = 1;
    batch->RecognizeForConversion(all, 0, stopping.Get());
    EXPECT_EQ(stopping->events, std::vector<std::string>{"converted 1 blocks"});
}

// A conversion hands the allocator's free memory back only once no page is
// in work: a trim holds each arena's lock while it walks the arena, so a
// trim between two pages kept every worker allocating there waiting. Page 4
// is held in work until pages 1 and 2 are handed over (as the test above),
// which is when a trim between pages would come.
TEST_F(RecognizeStageTest, AConversionTrimsTheAllocatorOnlyWhenNoPageIsInWork) {
    const OxObj::CArray<OxObj::CPtr<IBatchPage>> all = FourPages(*this);
    ASSERT_EQ(all.Size(), 4);
    OxObj::CPtr<CConvertedRecorder> seen(new CConvertedRecorder);
    bool heldTooLong = false;
    const int trimsBefore = trimsWhilePagesInWork.load();
    const int allTrimsBefore = trims.load();
    const DWORD result = ConvertHoldingPageFour(*this, all, *seen, heldTooLong,
                                                [](IBatchPage*, bool taken) { pagesInWork += taken ? 1 : -1; });
    EXPECT_EQ(result, DWORD(BR_Synthesize));
    EXPECT_FALSE(heldTooLong) << ::testing::PrintToString(seen->events);
    EXPECT_EQ(std::count_if(seen->events.begin(), seen->events.end(),
                            [](const std::string& event) { return event.rfind("converted ", 0) == 0; }),
              4)
            << ::testing::PrintToString(seen->events);
    EXPECT_EQ(pagesInWork.load(), 0);
    EXPECT_EQ(trimsWhilePagesInWork.load() - trimsBefore, 0);
    // Handed back once, when the stage ended.
    EXPECT_EQ(trims.load() - allTrimsBefore, 1);
}

TEST_F(RecognizeStageTest, LanguagesTheRecogniserDoesNotKnowAreANamedError) {
    SetLanguages({"eng", "xyz"});
    EXPECT_EQ(CheckErrorOf([&] { batch->Recognize(pages, recorder.Get()); }), u"ERR_ENGINE_LANGUAGE_UNKNOWN");
    EXPECT_TRUE(recorder->started.empty());
}

TEST_F(RecognizeStageTest, EveryPageWithWordsGetsItsBlockWhateverCameBefore) {
    const std::string path = folder.File("words.pdf");
    WritePdf(path, {{144, 72, "First words", false}, {144, 72, "Second words", false}});
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
    ASSERT_EQ(batch->AddImages(paths, added, adding.Get()), 0u);
    ASSERT_EQ(added.Size(), 2);
    // The answer to a finished page does not stop the stage: only Continue does.
    recorder->finishedAnswer = false;
    EXPECT_EQ(batch->Recognize(added, recorder.Get()), 0u);
    // The batch numbers these pages after the two of the fixture.
    EXPECT_EQ(recorder->started, (std::vector<int>{3, 4}));
    EXPECT_TRUE(recorder->messages.empty());
    for (const auto& page : added) {
        EXPECT_EQ(page->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 1);
    }
}

// The resident bytes the allocator has mapped for blocks of their own while
// a block of the size is held: the block is written, so that it is neither
// left out nor left untouched.
size_t MappedWhileHolding(size_t size) {
    char* block = static_cast<char*>(std::malloc(size));
    std::memset(block, 1, size);
    asm volatile("" : : "r"(block) : "memory");
    const size_t mapped = mallinfo2().hblkhd;
    std::free(block);
    return mapped;
}

// Once the stage has run, a block of a page image's size gets a mapping of
// its own, given back to the system when it is freed, even after a larger
// one was freed (the allocator would otherwise raise its mapping size to
// that one's and keep later page images in its arenas, where memory freed
// stays held). In a fresh process: the free memory other tests left in the
// arenas would serve many such blocks there whatever the mapping size.
TEST_F(RecognizeStageTest, APageSizedBlockIsGivenBackWhenFreedEvenAfterALargerOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
            {
                const bool recognised = batch->Recognize(pages, recorder.Get()) == 0;
                const size_t larger = 30 << 20;
                const size_t pageSized = 6 << 20;
                MappedWhileHolding(larger);
                // Free memory the stage's workers left in the arenas serves
                // page-sized blocks first whatever the mapping size: blocks are
                // taken (not written, so they cost no memory) until one gets a
                // mapping of its own, which only happens below the mapping size.
                const size_t before = mallinfo2().hblkhd;
                std::vector<void*> held;
                bool mapped = false;
                for (int i = 0; i < 40 && !mapped; i++) {
                    held.push_back(std::malloc(pageSized));
                    mapped = mallinfo2().hblkhd >= before + pageSized;
                }
                std::free(held.back()); // the mapped one, when there is one
                held.pop_back();
                const bool givenBack = mallinfo2().hblkhd == before;
                for (void* block : held) {
                    std::free(block);
                }
                std::fprintf(stderr, "recognised %d, mapped %d, given back %d\n", recognised, mapped, givenBack);
                std::_Exit(recognised && mapped && givenBack ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
}

} // namespace

// In the recognise stage a page that cannot be rendered is reported as an
// error of that page and becomes blank, and the page after it is recognised;
// a page reduced for its size says at which resolution it is converted.
TEST(RecognizeStage, APageThatCannotBeRenderedFailsAlone) {
    CScratchFolder folder;
    const std::string path = folder.File("four.pdf");
    // Page 2 draws 20000 x 20000 colour pixels claimed by 64 bytes of data;
    // page 4, with words, is too large for 300 dpi.
    const std::string claimedImage = PdfStream("/Type /XObject /Subtype /Image /Width 20000 /Height 20000 /ColorSpace "
                                               "/DeviceRGB /BitsPerComponent 8",
                                               std::string(64, '\x7F'));
    const std::string words = PdfStream("", "BT /F1 24 Tf 20 40 Td (Some words) Tj ET");
    const std::string resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
                                  "/XObject << /Im 3 0 R >> >>";
    const std::string wordsPage =
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 72] /Resources " + resources + " /Contents 4 0 R >>";
    WritePdfObjects(
            path,
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [6 0 R 7 0 R 8 0 R 9 0 R] /Count 4 >>",
             claimedImage, words, PdfStream("", "q 144 0 0 72 0 0 cm /Im Do Q"), wordsPage,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 72] /Resources " + resources + " /Contents 5 0 R >>",
             wordsPage,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 4800 4800] /Resources " + resources + " /Contents 4 0 R >>"});
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<CTakeAllPagesCallback> adding(new CTakeAllPagesCallback);
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    ASSERT_EQ(batch->AddImages(paths, added, adding.Get()), 0u);
    ASSERT_EQ(added.Size(), 4);
    OxObj::CArray<OxObj::CUnicodeString> languages;
    languages.Add(u"eng");
    batch->GetOptions()->GetLanguages()->SetLanguages(languages);
    OxObj::CPtr<CStageRecorder> stage(new CStageRecorder);
    OxObj::CArray<OxObj::CPtr<IBatchPage>> firstThree;
    for (int i = 0; i < 3; i++) {
        firstThree.Add(added[i]);
    }
    const DWORD result = batch->RecognizeForConversion(firstThree, 0, stage.Get());
    EXPECT_EQ(result, DWORD(BR_Incomplete | BR_Synthesize));
    EXPECT_EQ(stage->started, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(stage->messages, (std::vector<std::string>{"2: Page 2 of the file 'four.pdf' holds images larger than "
                                                         "their data or than a page can hold."}));
    EXPECT_EQ(stage->severities, (std::vector<int>{2}));
    // The pages beside the failed one have their blocks; the failed one is a blank page of its size.
    EXPECT_GT(added[0]->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 0);
    EXPECT_GT(added[2]->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 0);
    Image::IImageDocument* blank = added[1]->GetLayoutPage()->GetImageDocument();
    EXPECT_EQ(blank->GetWidth(), 1200);
    EXPECT_EQ(added[1]->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount(), 0);

    // The page a stage is given is noted when it was reduced for its size.
    OxObj::CPtr<CStageRecorder> reduced(new CStageRecorder);
    OxObj::CArray<OxObj::CPtr<IBatchPage>> fourth;
    fourth.Add(added[3]);
    batch->RecognizeForConversion(fourth, 0, reduced.Get());
    ASSERT_FALSE(reduced->messages.empty());
    EXPECT_EQ(reduced->messages.front(), "4: The page is too large to convert at 300 dpi; it is converted at 94 dpi.");
    EXPECT_EQ(reduced->severities.front(), 0);
}

} // namespace EngineTesting

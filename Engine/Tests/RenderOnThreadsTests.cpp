// Pages of one file rendered on several threads at once: each thread draws
// with a renderer of its own, and every page comes out exactly as it does
// when it is rendered alone; renderers read the file as it was opened.
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poppler/GfxState.h>

#include "PdfFile.h"
#include "PagePixels.h"
#include "TestPdf.h"

namespace EngineTesting {

namespace {

const int testResolution = 100;

// Six pages that differ: their text, a red box on every other one, a turned one.
std::vector<CTestPage> DifferentPages() {
    std::vector<CTestPage> pages;
    for (int i = 0; i < 6; i++) {
        CTestPage page;
        page.width = 300;
        page.height = 200;
        page.text = "page " + std::to_string(i + 1) + " of the file";
        page.redBox = i % 2 == 0;
        page.rotate = i == 3 ? 90 : 0;
        page.content = "0 0 1 rg " + std::to_string(20 + 30 * i) + " 100 25 25 re f";
        pages.push_back(page);
    }
    return pages;
}

std::vector<uint8_t> RenderedPixels(Engine::CPdfFile& file, int index) {
    OxObj::CPtr<IAnalysisPage> page = file.RenderPage(index, testResolution, Engine::CRenderLimits());
    EXPECT_FALSE(page.IsNull()) << "page " << index;
    return page.IsNull() ? std::vector<uint8_t>() : PixelsOf(page->GetImageDocument());
}

} // namespace

TEST(RenderOnThreads, PagesRenderedAtOnceAreThePagesRenderedAlone) {
    CScratchFolder folder;
    const std::string path = folder.File("pages.pdf");
    const std::vector<CTestPage> pages = DifferentPages();
    WritePdf(path, pages);
    const long parsedBefore = Engine::CPdfFile::ParsedDocumentCount();
    std::shared_ptr<Engine::CPdfFile> file = Engine::CPdfFile::Open(path, nullptr, nullptr);
    ASSERT_TRUE(file);
    std::vector<std::vector<uint8_t>> alone;
    for (int i = 0; i < file->GetPageCount(); i++) {
        alone.push_back(RenderedPixels(*file, i));
        ASSERT_FALSE(alone.back().empty());
    }
    ASSERT_NE(alone[0], alone[1]);
    // Four threads, each through every page in its own order, started together.
    const int threadCount = 4;
    std::latch start(threadCount);
    std::vector<std::vector<std::string>> faults(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; t++) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < 3; round++) {
                for (int k = 0; k < file->GetPageCount(); k++) {
                    const int index = (k * (t + 1) + round) % file->GetPageCount();
                    if (RenderedPixels(*file, index) != alone[index]) {
                        faults[t].push_back("round " + std::to_string(round) + ", page " + std::to_string(index));
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < threadCount; t++) {
        EXPECT_TRUE(faults[t].empty()) << "thread " << t << ": " << faults[t].front();
    }
    // Each thread's renderer serves all its renders: no more documents than threads.
    EXPECT_LE(Engine::CPdfFile::ParsedDocumentCount() - parsedBefore, threadCount);
}

// A file is parsed once when it is opened: the pages one thread renders, and
// the quick test of a page that draws nothing, go through that document.
TEST(RenderOnThreads, AFileIsParsedOnceForThePagesOneThreadRenders) {
    CScratchFolder folder;
    const std::string path = folder.File("pages.pdf");
    WritePdf(path, DifferentPages());
    const long before = Engine::CPdfFile::ParsedDocumentCount();
    std::shared_ptr<Engine::CPdfFile> file = Engine::CPdfFile::Open(path, nullptr, nullptr);
    ASSERT_TRUE(file);
    for (int i = 0; i < file->GetPageCount(); i++) {
        EXPECT_FALSE(RenderedPixels(*file, i).empty());
        EXPECT_FALSE(file->DrawsNothing(i, testResolution, Engine::CRenderLimits()));
    }
    EXPECT_EQ(Engine::CPdfFile::ParsedDocumentCount() - before, 1);
}

// A file replaced on disk after it was opened (saved over by another
// program) is still rendered as the batch opened it, by every renderer.
TEST(RenderOnThreads, RenderersReadTheFileAsItWasOpened) {
    CScratchFolder folder;
    const std::string path = folder.File("report.pdf");
    const std::string original = folder.File("original.pdf");
    const std::vector<CTestPage> pages = DifferentPages();
    WritePdf(path, pages);
    WritePdf(original, pages);
    std::shared_ptr<Engine::CPdfFile> file = Engine::CPdfFile::Open(path, nullptr, nullptr);
    ASSERT_TRUE(file);
    // Replaced before any page was rendered, so every renderer starts after it.
    const std::string replacement = folder.File("replacement.pdf");
    CTestPage other;
    other.width = 300;
    other.height = 200;
    other.text = "something else entirely";
    WritePdf(replacement, {other, other, other, other, other, other});
    std::filesystem::rename(replacement, path);

    std::shared_ptr<Engine::CPdfFile> reference = Engine::CPdfFile::Open(original, nullptr, nullptr);
    ASSERT_TRUE(reference);
    std::vector<std::vector<uint8_t>> seen(2);
    std::thread second([&] { seen[1] = RenderedPixels(*file, 2); });
    seen[0] = RenderedPixels(*file, 2);
    second.join();
    const std::vector<uint8_t> expected = RenderedPixels(*reference, 2);
    EXPECT_EQ(seen[0], expected);
    EXPECT_EQ(seen[1], expected);
}

// poppler makes the colour profiles that every graphics state shares when
// the first one is made, without a lock: a file once opened has them made,
// so that workers drawing their first pages at once never make them together.
// In a fresh process, where nothing has been drawn yet.
TEST(RenderOnThreads, AFileOpenedHasTheSharedColourProfilesMadeBeforeAnyPageIsDrawn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CScratchFolder folder;
    const std::string path = folder.File("one.pdf");
    WritePdf(path, {DifferentPages().front()});
    EXPECT_EXIT(
            {
                const bool before = GfxState::sRGBProfile != nullptr;
                const std::shared_ptr<Engine::CPdfFile> file = Engine::CPdfFile::Open(path, nullptr, nullptr);
                const bool after = file && GfxState::sRGBProfile != nullptr;
                std::_Exit(!before && after ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
}

} // namespace EngineTesting

// Helpers of the frame tests: a memory manager that counts what passes
// through it, a scripted progress callback, and the loaded LA module.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/PageObjectsImpl.h"
#include "Host/DocumentAnalyzer.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"

// A manager over malloc that counts its blocks. Once Retire is called it
// must not be used any more: a use is a test failure. Every block records
// its manager and goes back to it when freed, so a manager must outlive the
// blocks made under it: one that goes first fails the test.
class CCountingManager : public OxObj::IMemoryManager {
public:
    CCountingManager() = default;
    ~CCountingManager() override;
    CCountingManager(const CCountingManager&) = delete;
    CCountingManager& operator=(const CCountingManager&) = delete;

    void* Alloc(size_t size) override;
    void Free(void* block) override;
    void Retire() { retired = true; }
    int Allocations() const { return allocations; }
    // Blocks allocated and not freed yet.
    int LiveBlocks() const { return liveBlocks; }

private:
    int allocations = 0;
    int liveBlocks = 0;
    bool retired = false;
};

// Records every call of the host's callback and the manager current at it.
class CRecordingCallback : public IAnalysisProgressCallback {
public:
    bool OnStep(int step, int stepCount) override;
    bool OnProgress(int percent) override;
    void OnMessage(int code, const OxObj::CUnicodeString& text, int value) override;

    std::vector<int> Positions;
    std::vector<int> MessageCodes;
    std::vector<std::string> MessageTexts;
    // Managers current at each call.
    std::vector<OxObj::IMemoryManager*> Managers;
    // Answer false from this progress report on (-1: never).
    int StopAtReport = -1;
    // Called at each progress report (may throw).
    std::function<void()> OnReport;
};

// The extraction stages as a test found them, given back at its end. The stages are
// connected process-wide: a test that connects them keeps one of these for its length,
// so that the tests run after it extract as they would on their own.
class CExtractionStagesKept {
public:
    CExtractionStagesKept() {
        for (int stage = 0; stage < ES_Count; stage++) {
            const TExtractionStage named = static_cast<TExtractionStage>(stage);
            kept[stage] = CImageObjectsExtractor::ConnectStage(named, nullptr);
            CImageObjectsExtractor::ConnectStage(named, kept[stage]);
        }
    }
    ~CExtractionStagesKept() {
        for (int stage = 0; stage < ES_Count; stage++) {
            CImageObjectsExtractor::ConnectStage(static_cast<TExtractionStage>(stage), kept[stage]);
        }
    }
    CExtractionStagesKept(const CExtractionStagesKept&) = delete;
    CExtractionStagesKept& operator=(const CExtractionStagesKept&) = delete;

private:
    TExtractionStageFunction kept[ES_Count] = {};
};

// The user registry root the tests initialise the base library with.
inline constexpr const WCHAR* FrameTestUserRoot = u"Software\\Zentu\\LAFrameTests";

// The path of a file of the program folder (where the modules are).
OxObj::CUnicodeString ProgramFolderFile(const char* name);

// A Qt application on the offscreen platform, made once, for the tests that
// draw their pages with Qt's fonts.
void EnsureDrawingApplication();

// The analyzer of LA.so, loaded by path from the program folder.
OxObj::CPtr<IDocumentAnalyzer> CreateDocumentAnalyzer();

// Page-processing parameters as la-host and a conversion give them: English text and
// the page flags (0x8 tables, 0x10 pictures inside text columns).
OxObj::CPtr<IPageProcessingParams> EnglishPageParams(std::uint32_t pageFlags);

// One block of a page's layout as a test reads it.
struct CLayoutBlockFound {
    int kind = 0;
    OxObj::CRect rect;
    // The rectangles of the block's region.
    std::vector<OxObj::CRect> rects;
    // The text type of a text block (5 a running title, 6 a table of contents); -1 for other blocks.
    int textType = -1;
};

// The page analysed by the analyzer of LA.so with the parameters (expecting no
// failure flags), and the blocks of its layout in order.
std::vector<CLayoutBlockFound> AnalyseLayoutBlocks(IAnalysisPage* page, IPageProcessingParams* params);
// The blocks of a page of the layout samples (Samples/layout, by file name), read from
// its file and analysed with English text and the page flags.
std::vector<CLayoutBlockFound> SampleLayoutBlocks(const char* layoutSample, std::uint32_t pageFlags);
// One line per block: its kind, rectangle and text type.
std::string DescribeLayoutBlocks(const std::vector<CLayoutBlockFound>& blocks);

// A small page image (two text-like bars) as a host page.
OxObj::CPtr<IAnalysisPage> CreateTestPage();
// A host page of a 300 dpi grey document made from 32-bit RGB pixels (as cairo draws
// them: one row every stride bytes), each pixel's green byte as its grey value.
OxObj::CPtr<IAnalysisPage> GrayPageFromRgb32(const unsigned char* data, int stride, int width, int height);

// A new host block of the named class over the rectangle.
template <class TBlock>
OxObj::CPtr<TBlock> BlockAt(const WCHAR* name, const OxObj::CRect& rect) {
    OxObj::CPtr<TBlock> block = OxObj::CreateObject<TBlock>(name);
    block->GetRegion()->SetRect(rect);
    return block;
}

// The share of the union of a and b that both cover (0 when they do not meet).
inline double Overlap(const OxObj::CRect& a, const OxObj::CRect& b) {
    OxObj::CRect both;
    if (!both.Intersect(a, b)) {
        return 0;
    }
    const double common = static_cast<double>(both.Width()) * both.Height();
    return common /
           (static_cast<double>(a.Width()) * a.Height() + static_cast<double>(b.Width()) * b.Height() - common);
}

// The share of inner that outer covers (0 when they do not meet).
inline double Covered(const OxObj::CRect& inner, const OxObj::CRect& outer) {
    OxObj::CRect common;
    if (!common.Intersect(inner, outer)) {
        return 0;
    }
    return static_cast<double>(common.Width()) * common.Height() /
           (static_cast<double>(inner.Width()) * inner.Height());
}

// Appends the block to the page's layout.
inline void AddToLayout(IAnalysisPage* page, ILABlock* block) {
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    blocks->InsertAt(blocks->GetCount(), block);
}

// A run of a born-digital page's own text on one line, as the host hands it over:
// the characters' boxes from left to right (box i from edges[i] to edges[i + 1],
// from top to bottom), the baseline at top + 3/4 of the height, font size = height,
// ascent = 3/4 of the height.
OxObj::CPtr<EngineHost::CPageTextRun> OwnTextRun(const std::u16string& text, const std::vector<int>& edges, int top,
                                                 int bottom, int runId);

// The bytes an object writes to an archive.
std::vector<std::uint8_t> StoredBytes(OxObj::IObject& object);

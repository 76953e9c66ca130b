/*
 * Supports tests that run layout analysis on real or drawn pages. A global test environment brings
 * the base library up before the tests and takes it down after them, and the functions that create
 * objects count on that. Pages and parameters built here go through AnalyseLayoutBlocks, which
 * copies the resulting layout into plain values that tests can compare or print. The counting
 * manager and the recording callback are test doubles: one tracks blocks still in use, the other
 * notes which memory manager is current at each call back.
 */
#include "FrameTests/FrameTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <QGuiApplication>

#include "EngineHost/EngineHost.h"
#include "HostTestSupport.h"
#include "Lingotab/LanguageIds.h"
#include "OxObj/Archive.h"
#include "OxObj/Module.h"
#include "TestSupport/MemoryFile.h"
#include "Win/Registry.h"

namespace {

// After the program's static initialisers: close the static part of the
// program so that errors are thrown, and initialise the base library over a
// registry of the test's own.
class CFrameTestEnvironment : public ::testing::Environment {
public:
    // The order matters: the variable names the folder before the registry is reset and the
    // library initialised, so neither step runs against another registry.
    void SetUp() override {
        ASSERT_TRUE(OxObj::AttachExecutable());
        // The process id keeps test processes that run at the same time apart: process 4711 gets
        // laframe-registry-4711.
        const std::filesystem::path folder =
                std::filesystem::temp_directory_path() / ("laframe-registry-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ::setenv("CALVEX_REGISTRY_DIR", folder.c_str(), 1);
        Win::ResetRegistryForTests();
        ASSERT_TRUE(OxObj::Initialize(FrameTestUserRoot));
    }
    // The library is cleaned up while its registry folder still exists. Removal takes an error
    // code, so a folder that can't be deleted doesn't throw or fail the run.
    void TearDown() override {
        OxObj::Clean();
        std::error_code ignored;
        std::filesystem::remove_all(std::getenv("CALVEX_REGISTRY_DIR"), ignored);
    }
};

// Registered during static initialisation, but SetUp runs only once the tests are started. The
// test framework owns the object, so nothing here deletes it.
const ::testing::Environment* const frameEnvironment = ::testing::AddGlobalTestEnvironment(new CFrameTestEnvironment);

} // namespace

CCountingManager::~CCountingManager() {
    if (liveBlocks != 0) {
        // The failure text is kept to the end of the process: not under this manager.
        OxObj::CMemoryManagerSwitcher process(nullptr);
        ADD_FAILURE() << "a memory manager went while " << liveBlocks << " blocks made under it were in use";
    }
}

// Use after retirement is reported as a failure, yet the block is still handed out, so the test
// runs on to its end.
void* CCountingManager::Alloc(size_t size) {
    if (retired) {
        ADD_FAILURE() << "a retired memory manager was used";
    }
    allocations++;
    liveBlocks++;
    return std::malloc(size);
}

// Retirement isn't checked here: blocks made earlier may still be given back after it.
void CCountingManager::Free(void* block) {
    liveBlocks--;
    std::free(block);
}

bool CRecordingCallback::OnStep(int, int) {
    Managers.push_back(OxObj::CMemoryManagerSwitcher::CurrentManager());
    return true;
}

bool CRecordingCallback::OnProgress(int percent) {
    Managers.push_back(OxObj::CMemoryManagerSwitcher::CurrentManager());
    Positions.push_back(percent);
    if (OnReport) {
        OnReport();
    }
    // The current report is already counted. With StopAtReport at 2, the first two reports return
    // true and the third returns false; 0 stops at the first, and a negative value never stops.
    return StopAtReport < 0 || static_cast<int>(Positions.size()) <= StopAtReport;
}

void CRecordingCallback::OnMessage(int code, const OxObj::CUnicodeString& text, int) {
    Managers.push_back(OxObj::CMemoryManagerSwitcher::CurrentManager());
    MessageCodes.push_back(code);
    MessageTexts.push_back(text.ToUtf8());
}

OxObj::CUnicodeString ProgramFolderFile(const char* name) {
    // The link leads to the running executable, so the result doesn't depend on the working
    // directory.
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return OxObj::CUnicodeString::FromUtf8((folder / name).string());
}

OxObj::CPtr<IDocumentAnalyzer> CreateDocumentAnalyzer() {
    static bool loaded = false;
    if (!loaded) {
        OxObj::LoadModule(ProgramFolderFile("LA.so"));
        // Set only after the load has returned, so a load that throws is tried again on the next
        // call.
        loaded = true;
    }
    return OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
}

void EnsureDrawingApplication() {
    if (QGuiApplication::instance() == nullptr) {
        // Qt keeps references to argc and argv for the life of the application object, so they are
        // static like the object itself.
        static int argc = 1;
        static char name[] = "LAFrameTests";
        static char* argv[] = {name, nullptr};
        // Must come before the application is constructed, which is when Qt picks its platform;
        // offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication application(argc, argv);
    }
}

OxObj::CPtr<IPageProcessingParams> EnglishPageParams(std::uint32_t pageFlags) {
    OxObj::CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    const WORD english = EngineHost::LanguageIdOfRecognitionData("eng");
    params->GetRecognizerParams()->GetLanguages()->Add(english, 0, Languages::GetAlphabet(english));
    params->GetPageFlags()->ModifyAttributes(0, pageFlags);
    return params;
}

std::vector<CLayoutBlockFound> AnalyseLayoutBlocks(IAnalysisPage* page, IPageProcessingParams* params) {
    OxObj::CPtr<IDocumentAnalyzer> analyzer = CreateDocumentAnalyzer();
    CRecordingCallback callback;
    int flags = 0;
    analyzer->AnalyzeLayout(page, params, &flags, &callback);
    // An EXPECT, because the ASSERT macros can't be used in a function that returns a value.
    EXPECT_EQ(flags, 0);
    std::vector<CLayoutBlockFound> found;
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        ILABlock* block = blocks->GetItem(i);
        // textType keeps its default here and is replaced below only for text blocks;
        // DescribeLayoutBlocks leaves out a negative one.
        found.push_back({block->GetKind(), block->GetRegion()->GetBoundingRect(), {}});
        OxObj::CArray<OxObj::CRect> rects;
        block->GetRegion()->GetRects(rects);
        found.back().rects.assign(rects.begin(), rects.end());
        if (auto* text = dynamic_cast<ILATextBlock*>(block)) {
            found.back().textType = text->GetTextType();
        }
    }
    return found;
}

std::vector<CLayoutBlockFound> SampleLayoutBlocks(const char* layoutSample, std::uint32_t pageFlags) {
    OxObj::CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(
            OxObj::CUnicodeString::FromUtf8(std::string(CALVEX_SAMPLES_DIR "/layout/") + layoutSample));
    // The temporary parameters live until the full expression ends, so the raw pointer stays valid
    // throughout the analysis.
    return AnalyseLayoutBlocks(page.Get(), EnglishPageParams(pageFlags).Get());
}

// Gives one line per block, such as "1 [10,20,110,60] type 0", with the edges as left, top, right,
// bottom. The separate region rectangles are not printed, and an empty list gives an empty string.
std::string DescribeLayoutBlocks(const std::vector<CLayoutBlockFound>& blocks) {
    std::string text;
    for (const CLayoutBlockFound& block : blocks) {
        text += std::to_string(block.kind) + " [" + std::to_string(block.rect.left) + "," +
                std::to_string(block.rect.top) + "," + std::to_string(block.rect.right) + "," +
                std::to_string(block.rect.bottom) + "]" +
                (block.textType >= 0 ? " type " + std::to_string(block.textType) : std::string()) + "\n";
    }
    return text;
}

// Neighbouring characters share an edge, so edges needs one entry more than text: "ab" with 10,
// 20, 35 puts a at 10 to 20 and b at 20 to 35. Characters without a right edge are dropped. edges
// must not be empty, as its first and last entries bound the run.
OxObj::CPtr<EngineHost::CPageTextRun> OwnTextRun(const std::u16string& text, const std::vector<int>& edges, int top,
                                                 int bottom, int runId) {
    OxObj::CPtr<EngineHost::CPageTextRun> run(new EngineHost::CPageTextRun);
    const int height = bottom - top;
    // Three quarters of the way down, in whole numbers: top 100 and bottom 140 give height 40 and
    // baseline 130. The metrics below hold the same distance measured from the top, 30.
    const int baseline = top + height * 3 / 4;
    for (size_t i = 0; i < text.size() && i + 1 < edges.size(); i++) {
        run->chars.push_back({0, text[i], 0, edges[i], baseline, edges[i], top, edges[i + 1], bottom});
    }
    run->rect = OxObj::CRect(edges.front(), top, edges.back(), bottom);
    run->description.Values[0] = 1;
    run->description.Values[5] = height;
    run->description.Values[6] = 1;
    run->description.Values[11] = 0;
    run->metrics.Values[6] = height * 3 / 4;
    run->metrics.Values[7] = 1;
    run->runId = runId;
    return run;
}

OxObj::CPtr<IAnalysisPage> CreateTestPage() {
    // Two rows of marks, three groups in each, with blank rows around and between them.
    const EngineHost::TPicture picture = {
            "........................", "..####..#####..###......", "........................",
            "..#####..####..####.....", "........................",
    };
    return EngineHost::CreatePage(EngineHost::DrawDocument(0, picture, 300));
}

// Gray is bits 8 to 15 of each pixel, not a weighted mix: 0x00112233 becomes 0x22. Differences in
// the other bytes are lost.
OxObj::CPtr<IAnalysisPage> GrayPageFromRgb32(const unsigned char* data, int stride, int width, int height) {
    OxObj::CPtr<Image::IImageDocument> document;
    EngineHost::Testing::Services()->CreateGrayDocument(document, width, height, 300);
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* rows = dynamic_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < height; y++) {
        // The stride is in bytes and may exceed width * 4; widening y first keeps the offset from
        // overflowing int.
        const auto* source = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        auto* target = reinterpret_cast<std::uint8_t*>(rows->GetRow(y));
        for (int x = 0; x < width; x++) {
            target[x] = static_cast<std::uint8_t>((source[x] >> 8) & 0xFF);
        }
        rows->CommitRow(y);
        rows->ReleaseRow(y);
    }
    // Lets go of the writer before a page is made from the document. rows points into the same
    // object and must not be used after this.
    writer = OxObj::CPtr<Image::IImageWriter>();
    return EngineHost::CreatePage(document.Get());
}

std::vector<std::uint8_t> StoredBytes(OxObj::IObject& object) {
    CMemoryFile file;
    {
        OxObj::CArchive archive(&file, OxObj::CArchive::Store);
        object.Serialize(archive);
        archive.Close();
    }
    return file.Bytes();
}

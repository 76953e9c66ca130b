// A PDF file added to an engine batch, as a user may pick any file: opened,
// its first pages added, and each added page rendered by the engine's page
// renderer with the limits of every page render, at a low resolution (the
// faults of a page's content do not need a large bitmap to show).
//
// Faults: a crash or sanitizer report; an internal error or the memory
// exception (a damaged file, or a page that ends at a limit, is the engine's
// reported error, not a failure).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poppler/GlobalParams.h>
#include <string>

#include "Engine/Engine.h"
#include "EngineSettings.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "BatchPage.h"
#include "PdfFile.h"

namespace {

// The pages of a file the harness adds and renders: the faults of a page's
// content show on the first two as on any, and each page more costs its time.
const int pagesAdded = 2;
// The resolution of the harness's renders: a letter page is 153 by 198
// pixels, enough for every drawing, clip and glyph path of the renderer, and
// a quarter of the bitmap to clear, convert and look at that 36 dpi gave.
const int fuzzResolution = 18;
// The largest bitmap of a page the harness renders: a page larger at the
// harness's resolution is rendered at a lower one. Mutants claim pages of
// several metres, whose bitmap at 18 dpi takes more time to clear and look
// at than their content takes to draw.
const double maxRenderedPixels = 1 << 20;
// The limits of a page's passes (render and words): a page that ends at a
// limit costs up to the limit at every mutant of it, and the checks of each
// limit are the same at any size. A page of the seeds takes a millisecond or
// two; a mutant of the nested forms runs into the limits, and small ones let
// the fuzzer try many more such mutants in the time. Every form drawn is an
// operation of each pass (scan, render, words), and a form costs about ten
// microseconds under the sanitizers: at 250 operations a page's three passes
// still ran into the time limit on a busy core. 50 end such a mutant at the
// operations, well before the time, and the same on a busy
// machine; the pages of the seeds and saved faults paint fewer (they end as
// they did at 250, and a fixed corpus reaches the same edges).
const std::chrono::milliseconds renderTimeLimit{5};
const long long renderOperationLimit = 50;
const long long renderCollectedBytes = 4LL << 20;
// Decoded image pixels of a page: four million, a few images of the file at
// scanner resolutions (an image is decoded whole at each draw).
const long long renderImagePixels = 1LL << 22;

// Adds the first pages, asks for no password, never stops the stage.
class CFuzzCallback : public IBatchAddImagesCallback, public OxObj::CObject {
public:
    void Pump() override {}
    bool Continue() override { return true; }
    void Reserved() override {}
    void Wake() override {}
    void OnProgress(int, int) override {}
    void OnError(const OxObj::CUnicodeString&, int, const OxObj::CUnicodeString&) override {}
    int RequestPassword(const OxObj::CUnicodeString&, OxObj::CString&) override { return PA_NoAnswer; }
    void ChoosePages(const OxObj::CUnicodeString&, int, int count, OxObj::CDynamicBitSet& pages) override {
        for (int i = 0; i < std::min(count, pagesAdded); i++) {
            pages.Set(i);
        }
    }
};

// The file every input is written to, in the private folder of the run.
const std::string& InputPath() {
    static const std::string path = [] {
        // The program's own thread, past its start-up: errors are thrown.
        OxObj::EndStaticPart();
        // poppler's process-wide settings (its font and encoding tables) are
        // made when the first open file needs them and freed with the last
        // one: held here, they are made once a run, as in a program that
        // keeps a file open, and not again for every input. poppler's
        // messages about a damaged file are dropped, as the engine drops
        // them; kept quiet without a callback, they are not even formatted
        // (a damaged file makes many).
        static GlobalParamsIniter popplerSettings{nullptr};
        globalParams->setErrQuiet(true);
        Engine::SetUserFolderRoot(FuzzFolder() + "/engine");
        return FuzzFolder() + "/input.pdf";
    }();
    return path;
}

// The resolution a page of the file is rendered at by the harness (0: the
// page is too large for any, see CPdfFile::ResolutionWithinLimit).
int FuzzResolutionOf(const Engine::CPdfFile& file, int index) {
    const int resolution = file.ResolutionWithinLimit(index, fuzzResolution);
    if (resolution == 0) {
        return 0;
    }
    const OxObj::CSize size = file.GetPixelSize(index, resolution);
    const double pixels = static_cast<double>(size.cx) * size.cy;
    if (pixels <= maxRenderedPixels) {
        return resolution;
    }
    return std::max(1, static_cast<int>(resolution * std::sqrt(maxRenderedPixels / pixels)));
}

// Renders every added page of the file at the harness's resolution, through
// the file as the batch opened it (a parse of the file is the larger part of
// an input's time); a page that ends with its named error is a result like
// any other.
void RenderAdded(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& added) {
    // A page ends at its limits well before the fuzzer's own time-out, and
    // a page that paints without end ends soon: the limits' checks are the
    // same at any size, and the fuzzer tries more inputs in the time.
    Engine::CRenderLimits limits = Engine::PageRenderLimits();
    limits.timeLimit = std::min<std::chrono::milliseconds>(limits.timeLimit, renderTimeLimit);
    limits.operationsPerPage = std::min(limits.operationsPerPage, renderOperationLimit);
    limits.collectedBytesPerPage = std::min(limits.collectedBytesPerPage, renderCollectedBytes);
    limits.imagePixelsPerPage = std::min(limits.imagePixelsPerPage, renderImagePixels);
    for (const OxObj::CPtr<IBatchPage>& page : added) {
        auto* batchPage = dynamic_cast<Engine::CBatchPage*>(page.Get());
        FUZZ_CHECK(batchPage != nullptr && batchPage->GetFile() != nullptr, "an added page has no file");
        Engine::CPdfFile* file = batchPage->GetFile().get();
        const int index = page->GetSource()->GetIndex();
        const int resolution = FuzzResolutionOf(*file, index);
        if (resolution == 0) {
            continue;
        }
        try {
            file->RenderPage(index, resolution, limits);
        } catch (OxObj::CCheckException* exception) {
            exception->Delete();
        }
    }
}

// The batch every input is added to, made at the first (a new batch loads
// the engine's language database, a tenth of an input's time) and never
// freed. Each input's pages leave it when the input is done, as a user's
// closed files leave the program's batch.
IBatch& FuzzBatch() {
    static OxObj::CPtr<IBatch>* batch = new OxObj::CPtr<IBatch>(OxObj::CreateObject<IBatch>(Engine::BatchName));
    return **batch;
}

// Closes the batch at the end of an input, however the input ends.
struct CBatchCloser {
    ~CBatchCloser() { FuzzBatch().Close(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(InputPath(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        IBatch& batch = FuzzBatch();
        const CBatchCloser closer;
        OxObj::CPtr<CFuzzCallback> callback(new CFuzzCallback);
        OxObj::CArray<OxObj::CUnicodeString> paths;
        paths.Add(OxObj::CUnicodeString::FromUtf8(InputPath()));
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        batch.AddImages(paths, added, callback.Get());
        RenderAdded(added);
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        FUZZ_CHECK(false, "a PDF file raised an internal error");
    } catch (OxObj::CMemoryException* exception) {
        exception->Delete();
        FUZZ_CHECK(false, "a PDF file exhausted memory");
    } catch (OxObj::CException* exception) {
        exception->Delete();
    }
    return 0;
}

// A PDF file added to an engine batch, as a user may pick any file: opened,
// its first page rendered at 300 dpi with its own words and images kept.
//
// Faults: a crash or sanitizer report; an internal error or the memory
// exception (a damaged file is the engine's reported error, not a failure).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Engine/Engine.h"
#include "FuzzCheck.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"

namespace {

// Adds the first page only, asks for no password, never stops the stage.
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
        if (count > 0) {
            pages.Set(0);
        }
    }
};

// The private folder of the run, removed when the program ends.
std::string privateRoot;

// The file every input is written to, in the private folder.
const std::string& InputPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/calvex-fuzz-pdf-XXXXXX";
        std::string root = mkdtemp(pattern);
        privateRoot = root;
        // The program's own thread, past its start-up: errors are thrown.
        OxObj::EndStaticPart();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(privateRoot, ignored);
        });
        Engine::SetUserFolderRoot(root + "/engine");
        return root + "/input.pdf";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(InputPath(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        auto batch = OxObj::CreateObject<IBatch>(Engine::BatchName);
        OxObj::CPtr<CFuzzCallback> callback(new CFuzzCallback);
        OxObj::CArray<OxObj::CUnicodeString> paths;
        paths.Add(OxObj::CUnicodeString::FromUtf8(InputPath()));
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        batch->AddImages(paths, added, callback.Get());
        added.Empty();
        batch->Close();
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

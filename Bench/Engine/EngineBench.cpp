// Adding a 20-page letter-size PDF to a batch: every page rendered at 300
// dpi into a host image document with its own objects. Reports pages per
// second and the process's peak memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "Engine/Engine.h"
#include "OxObj/Module.h"
#include "TestPdfWriter.h"

namespace {

const int pageCount = 20;

// A letter page with 40 lines of text.
std::string PageContent(int page) {
    std::string content = "BT /F1 11 Tf 72 720 Td 14 TL\n";
    for (int line = 0; line < 40; line++) {
        content += "(Page " + std::to_string(page + 1) + " line " + std::to_string(line + 1) +
                   ": the quick brown fox jumps over the lazy dog) '\n";
    }
    return content + "ET\n";
}

std::string WriteBenchPdf() {
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pageCount; i++) {
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    }
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    for (int i = 0; i < pageCount; i++) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents " +
                          std::to_string(5 + 2 * i) + " 0 R >>");
        const std::string content = PageContent(i);
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    char path[] = "/tmp/engine-bench-XXXXXX";
    const int file = mkstemp(path);
    close(file);
    EngineTesting::WritePdfObjects(path, objects);
    return path;
}

class CQuietCallback : public IBatchAddImagesCallback, public OxObj::CObject {
public:
    void Pump() override {}
    bool Continue() override { return true; }
    void Reserved() override {}
    void Wake() override {}
    void OnProgress(int, int) override {}
    void OnError(const OxObj::CUnicodeString&, int, const OxObj::CUnicodeString&) override { errors++; }
    int RequestPassword(const OxObj::CUnicodeString&, OxObj::CString&) override { return PA_NoAnswer; }
    void ChoosePages(const OxObj::CUnicodeString&, int, int count, OxObj::CDynamicBitSet& pages) override {
        for (int i = 0; i < count; i++) {
            pages.Set(i);
        }
    }
    int errors = 0;
};

void AddTwentyPagePdf(benchmark::State& state) {
    // Using a function of Engine.so keeps the library linked, so its names are registered.
    benchmark::DoNotOptimize(Engine::GetUserFolderRoot());
    static const bool attached = OxObj::AttachExecutable();
    if (!attached) {
        state.SkipWithError("the base library refused the program");
        return;
    }
    const std::string path = WriteBenchPdf();
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    OxObj::CPtr<CQuietCallback> callback(new CQuietCallback);
    for (auto _ : state) {
        auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
        OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
        const DWORD result = batch->AddImages(paths, added, callback.Get());
        if (result != 0 || added.Size() != pageCount) {
            state.SkipWithError("the pages were not added");
        }
        benchmark::DoNotOptimize(added.Size());
    }
    std::remove(path.c_str());
    state.counters["pages/s"] =
            benchmark::Counter(static_cast<double>(pageCount) * state.iterations(), benchmark::Counter::kIsRate);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(AddTwentyPagePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

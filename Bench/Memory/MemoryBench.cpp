// Whether the memory of the main program's silent run grows with the page
// count: 10 and 100 scanned pages (the scanned sample's pages repeated) are
// converted to DOCX (`Calvex a.pdf b.pdf`: a 9-page and a 1-page file, then a
// 99-page and a 1-page file; the long file lets every worker have a page),
// and `ocrmypdf --force-ocr -j N` (make bench installs it) makes a searchable
// PDF of the same 10 and 100 pages as one file each.
//
// Each side runs on the same N cores (N = 1, 2, 4 and the cores this process
// may use): the benchmark pins itself to them before it starts a side, and
// the side and everything it starts inherit them; Calvex works on N pages at
// once (its "RecognitionWorkers" setting). Prints for each N the peak
// resident memory of each side's whole process tree at 10 and at 100 pages,
// its 100/10 ratio, and for Calvex the limit of its peak (400 MB with one
// worker, 150 MB more for each further worker) and its peak's ratio to the
// peer's.
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/ProcessTree.h"
#include "Win/ModuleFiles.h"

namespace fs = std::filesystem;

namespace {

using namespace BenchProcess;

constexpr int samplePages = 2;
// The page counts compared: the peak may not depend on them.
constexpr int fewPages = 10;
constexpr int manyPages = 100;
// How far the peak of many pages may be from that of a few (a share of it).
constexpr double allowedGrowth = 0.15;
// The peak's limit: a first worker's, and each further worker's.
constexpr double firstWorkerMegabytes = 400;
constexpr double furtherWorkerMegabytes = 150;

double Megabytes(long kilobytes) { return kilobytes / 1024.0; }

// The silent run's two files of count pages (count - 1 and 1) and the peer's
// one file of the same pages, made from the sample in the folder.
struct CInput {
    fs::path Long;
    fs::path Last;
    fs::path Whole;
};

bool MakeInput(const std::string& sample, int count, const fs::path& folder, CInput& input) {
    const std::string tag = std::to_string(count);
    input.Whole = folder / ("whole" + tag + ".pdf");
    input.Long = folder / ("long" + tag + ".pdf");
    input.Last = folder / ("last" + tag + ".pdf");
    return JoinCopies(sample, samplePages, count, input.Whole.string()) &&
           SplitAfter(input.Whole.string(), count - 1, input.Long, input.Last);
}

// The silent run of the input in its own folder of the run (the results
// are written beside the first file).
CSide RunCalvex(const std::string& program, const CInput& input, const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path first = folder / input.Long.filename();
    const fs::path second = folder / input.Last.filename();
    fs::copy_file(input.Long, first, fs::copy_options::overwrite_existing);
    fs::copy_file(input.Last, second, fs::copy_options::overwrite_existing);
    const fs::path firstDocx = fs::path(first).replace_extension(".docx");
    const fs::path secondDocx = fs::path(second).replace_extension(".docx");
    return Measure(
            {program, first.string(), second.string()}, [&] { return fs::exists(firstDocx) && fs::exists(secondDocx); },
            nullptr);
}

CSide RunPeer(const CInput& input, int cores, const fs::path& result) {
    return Measure(
            {"ocrmypdf", "--force-ocr", "-j", std::to_string(cores), "-l", "eng", "--quiet", input.Whole.string(),
             result.string()},
            [&] { return fs::exists(result); }, nullptr);
}

// One side's peaks at both page counts and their ratio; false when a run failed.
bool PrintPeaks(const char* name, const CSide& few, const CSide& many) {
    if (!few.ok || !many.ok) {
        std::printf("    %-30s failed (%d pages: %s, %d pages: %s)\n", name, fewPages,
                    few.ok ? "ok" : few.ending.c_str(), manyPages, many.ok ? "ok" : many.ending.c_str());
        return false;
    }
    std::printf("    %-30s peak %7.1f MB at %d pages, %7.1f MB at %d pages: ratio 100/10 %.2f\n", name,
                Megabytes(few.peakKilobytes), fewPages, Megabytes(many.peakKilobytes), manyPages,
                static_cast<double>(many.peakKilobytes) / static_cast<double>(few.peakKilobytes));
    return true;
}

} // namespace

int main() {
    const std::string bin = Win::GetProgramFolder();
    const fs::path folder = MakeProgramFolder("calvex-memory-bench");
    const std::string sample = std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf";
    CInput few;
    CInput many;
    if (!MakeInput(sample, fewPages, folder, few) || !MakeInput(sample, manyPages, folder, many)) {
        std::printf("MemoryBench: qpdf could not join the sample pages\n");
        return 1;
    }
    const std::string program = bin + "/Calvex";
    const bool hasPeer = Run({"ocrmypdf", "--version"}) == 0;

    const cpu_set_t all = AllowedCores();
    const std::vector<int> counts = CoreCounts(all, {1, 2, 4});
    std::printf("Silent run to DOCX of %d and %d scanned pages (300 dpi, English; a %d- and a 1-page file, a %d- and "
                "a 1-page file); load average before: %s; %d cores here\n",
                fewPages, manyPages, fewPages - 1, manyPages - 1, LoadAverage().c_str(), CPU_COUNT(&all));
    int failures = 0;
    for (const int n : counts) {
        StartCoreCount(all, n, folder / "registry");
        const std::string tag = std::to_string(n);
        const CSide calvexFew = RunCalvex(program, few, folder / ("calvex" + tag + "-" + std::to_string(fewPages)));
        const CSide calvexMany = RunCalvex(program, many, folder / ("calvex" + tag + "-" + std::to_string(manyPages)));
        if (!PrintPeaks("Calvex silent run to DOCX", calvexFew, calvexMany)) {
            failures++;
        } else {
            const double limit = firstWorkerMegabytes + furtherWorkerMegabytes * (n - 1);
            const double growth = static_cast<double>(calvexMany.peakKilobytes) / calvexFew.peakKilobytes - 1;
            std::printf("    growth from %d to %d pages %+.0f%% (allowed %.0f%%); peak at %d pages over the limit "
                        "%.0f MB: %.2f\n",
                        fewPages, manyPages, 100 * growth, 100 * allowedGrowth, manyPages, limit,
                        Megabytes(calvexMany.peakKilobytes) / limit);
        }
        if (hasPeer) {
            const CSide peerFew = RunPeer(few, n, folder / ("peer" + tag + "-few.pdf"));
            const CSide peerMany = RunPeer(many, n, folder / ("peer" + tag + "-many.pdf"));
            const std::string name = "ocrmypdf --force-ocr -j " + tag;
            if (PrintPeaks(name.c_str(), peerFew, peerMany) && calvexMany.ok) {
                std::printf("    ratio of peak memory Calvex/ocrmypdf: %.2f at %d pages, %.2f at %d pages\n",
                            static_cast<double>(calvexFew.peakKilobytes) / peerFew.peakKilobytes, fewPages,
                            static_cast<double>(calvexMany.peakKilobytes) / peerMany.peakKilobytes, manyPages);
            }
        } else {
            PrintPeerMissing();
        }
        std::fflush(stdout);
    }
    return Finish(all, folder, failures);
}

// The tables of the table page set as the main program's silent run writes
// them into DOCX: once from the born-digital pages (their own words and
// drawings) and once from the same pages scanned at 300 dpi (the page
// image read by the recogniser). For each road it prints the table
// detection precision and recall, the precision, recall and F1 of the
// cells' adjacency relations, and what it missed or found wrongly per page.
// The cells of the page set are the truth. Beside each road, interleaved and
// on the same cores, runs the peer table finder (python3-rows, each of its
// extraction algorithms; on the scans after Tesseract has read their words):
// both F1s, their ratio and both times are printed. With TABLES_BENCH_KEEP
// set the pages and their DOCX files stay in the benchmark's folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "DocxTables.h"
#include "PageScan.h"
#include "PeerTables.h"
#include "Support/ProcessTree.h"
#include "TablePageSet.h"
#include "TableScore.h"
#include "Win/ModuleFiles.h"

namespace fs = std::filesystem;

namespace {

// The resolution of the scans, a scanner's usual one.
constexpr int scanDpi = 300;
// The cores both sides run on (fewer where the machine has fewer): the silent
// run recognises as many pages at once, the peer runs as many processes.
constexpr int cores = 4;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Converts the files with one silent run; false when it failed.
bool SilentRun(const std::string& program, const std::vector<std::string>& files) {
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), files.begin(), files.end());
    return BenchProcess::Run(arguments) == 0;
}

// The peer finds the tables of the files in n processes of one thread each,
// the files dealt out in turn; false when one of them failed.
bool PeerRun(const char* road, const std::vector<std::string>& files, int n) {
    setenv("OMP_THREAD_LIMIT", "1", 1);
    std::vector<pid_t> children;
    for (int part = 0; part < n; part++) {
        std::vector<std::string> arguments = {"/usr/bin/python3", CALVEX_TABLES_PEER_SCRIPT, road};
        for (size_t i = static_cast<size_t>(part); i < files.size(); i += static_cast<size_t>(n)) {
            arguments.push_back(files[i]);
        }
        children.push_back(BenchProcess::Spawn(arguments));
    }
    unsetenv("OMP_THREAD_LIMIT");
    bool ok = true;
    for (pid_t child : children) {
        ok = BenchProcess::Wait(child) == 0 && ok;
    }
    return ok;
}

// The peer's scores per algorithm; the best F1 of them.
double ScorePeer(const char* road, const std::vector<EngineTesting::CTablePage>& pages,
                 const std::vector<std::string>& files) {
    double best = 0;
    for (const std::string& algorithm : TablesBench::PeerAlgorithms()) {
        TablesBench::CTableScore score;
        for (size_t i = 0; i < pages.size(); i++) {
            const std::string tsv = fs::path(files[i]).replace_extension(".peer.tsv").string();
            score.AddPage(pages[i].Name, pages[i].Tables, TablesBench::PeerTables(tsv, algorithm));
        }
        score.Print((std::string(road) + ", peer " + algorithm).c_str(), false);
        best = std::max(best, score.F1());
    }
    return best;
}

} // namespace

int main() {
    const std::string program = Win::GetProgramFolder() + "/Calvex";
    const fs::path folder = BenchProcess::MakeProgramFolder("calvex-tables-bench");
    const cpu_set_t all = BenchProcess::AllowedCores();
    const int n = std::min(cores, CPU_COUNT(&all));
    fs::create_directories(folder / "born");
    fs::create_directories(folder / "scan");
    const std::vector<EngineTesting::CTablePage> pages = EngineTesting::TablePageSet();
    std::vector<std::string> born;
    std::vector<std::string> scans;
    for (const EngineTesting::CTablePage& page : pages) {
        born.push_back((folder / "born" / (page.Name + ".pdf")).string());
        EngineTesting::WritePdf(born.back(), {page.Page});
        scans.push_back((folder / "scan" / (page.Name + ".pdf")).string());
        EngineTesting::CPix grey = EngineTesting::RenderGreyPage(born.back(), scanDpi);
        if (!grey) {
            std::printf("TablesBench: page %s does not render\n", page.Name.c_str());
            return 1;
        }
        EngineTesting::WriteGreyPicturePdf(scans.back(), grey.get(), scanDpi);
    }
    std::printf("Table page set: %zu pages, born-digital and scanned at %d dpi\n", pages.size(), scanDpi);
    BenchProcess::StartCoreCount(all, n, folder / "registry");
    int failures = 0;
    for (const auto& [road, peerRoad, files] :
         {std::tuple{"born-digital", "born", born}, std::tuple{"image", "scan", scans}}) {
        auto start = std::chrono::steady_clock::now();
        if (!SilentRun(program, files)) {
            std::printf("%s: the silent run failed\n", road);
            failures++;
        }
        const double ours = SecondsSince(start);
        TablesBench::CTableScore score;
        for (size_t i = 0; i < pages.size(); i++) {
            const std::string docx = fs::path(files[i]).replace_extension(".docx").string();
            score.AddPage(pages[i].Name, pages[i].Tables, TablesBench::DocxTables(docx));
        }
        score.Print(road);
        start = std::chrono::steady_clock::now();
        if (!PeerRun(peerRoad, files, n)) {
            std::printf("%s: the peer failed (python3-rows and tesseract-ocr are needed)\n", road);
            failures++;
        }
        const double peer = SecondsSince(start);
        const double peerF1 = ScorePeer(road, pages, files);
        std::printf("%s: F1 %.3f, peer's best %.3f (ours/peer %.2f); time %.1f s, peer %.1f s (peer/ours %.2f)\n", road,
                    score.F1(), peerF1, peerF1 > 0 ? score.F1() / peerF1 : 0.0, ours, peer,
                    ours > 0 ? peer / ours : 0.0);
    }
    if (std::getenv("TABLES_BENCH_KEEP") != nullptr) {
        std::printf("files kept in %s\n", folder.c_str());
        sched_setaffinity(0, sizeof(all), &all);
        return failures == 0 ? 0 : 1;
    }
    return BenchProcess::Finish(all, folder, failures);
}

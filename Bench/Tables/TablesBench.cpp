// The tables of the table page set as the main program's silent run writes
// them into DOCX: once from the born-digital pages (their own words and
// drawings) and once from the same pages scanned at 300 dpi (the page
// image read by the recogniser). For each road it prints the table
// detection precision and recall, the precision, recall and F1 of the
// cells' adjacency relations, and what it missed or found wrongly per page.
// The cells of the page set are the truth; no other tool takes part, so no
// ratio to another tool is printed. With TABLES_BENCH_KEEP set the pages and
// their DOCX files stay in the benchmark's folder, to be looked at.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DocxTables.h"
#include "PageScan.h"
#include "Support/ProcessTree.h"
#include "TablePageSet.h"
#include "TableScore.h"
#include "Win/ModuleFiles.h"

namespace fs = std::filesystem;

namespace {

// The resolution of the scans, a scanner's usual one.
constexpr int scanDpi = 300;
// The pages recognised at once by the silent run.
constexpr int workers = 4;

// Converts the files with one silent run; false when it failed.
bool SilentRun(const std::string& program, const std::vector<std::string>& files) {
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), files.begin(), files.end());
    return BenchProcess::Run(arguments) == 0;
}

} // namespace

int main() {
    const std::string program = Win::GetProgramFolder() + "/Calvex";
    const fs::path folder = BenchProcess::MakeProgramFolder("calvex-tables-bench");
    BenchProcess::WriteSilentRunSettings(folder / "registry", workers);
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
    int failures = 0;
    for (const auto& [road, files] : {std::pair{"born-digital", born}, {"image", scans}}) {
        if (!SilentRun(program, files)) {
            std::printf("%s: the silent run failed\n", road);
            failures++;
        }
        TablesBench::CTableScore score;
        for (size_t i = 0; i < pages.size(); i++) {
            const std::string docx = fs::path(files[i]).replace_extension(".docx").string();
            score.AddPage(pages[i].Name, pages[i].Tables, TablesBench::DocxTables(docx));
        }
        score.Print(road);
    }
    if (std::getenv("TABLES_BENCH_KEEP") != nullptr) {
        std::printf("files kept in %s\n", folder.c_str());
        return failures == 0 ? 0 : 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return failures == 0 ? 0 : 1;
}

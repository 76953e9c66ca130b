// Converts pages full of prose into searchable PDF files and DOCX through the
// main program, and into searchable PDF files through its peers, on the same
// cores, and prints each side's pages per minute, their ratios, the peak
// memory of the processes each side started and the character error of each
// side's text against what the pages show.
//
// The page sets (ProseScans.h): clean black-and-white scans and worn office
// scans (turned, blurred, grainy grey JPEGs), 10 pages each (4 with --quick,
// P with --pages P: with few pages each worker reads one page or two and the
// run's time is that of its slowest page; `--draw FOLDER` draws them there,
// with each set's text, and runs nothing).
// The sides:
//   Calvex searchable PDF  "Calvex -Install" registers the program, then
//                          calvex-transform hands the file to its automation
//                          server ("Acrobat"), whose silent run writes it;
//   Calvex DOCX            the silent run of the set in two files
//                          (`Calvex a.pdf b.pdf`, the newer word format);
//   ocrmypdf               its default settings, -j N;
//   ocrmypdf fast          `--output-type pdf --optimize 0`, -j N;
//   tesseract              `tesseract <page image> <out> pdf` for each page
//                          (the scan's own picture, taken out beforehand),
//                          N at once, each on one thread.
// Each side runs on the same N cores (N = 1, 2, 4 and all the cores the
// benchmark may use; 1, 4 and all with --quick):
// the benchmark pins itself to them before it starts a side, and the side and
// everything it starts inherit them; Calvex works on N pages at once (its
// "RecognitionWorkers" setting). The sides take turns, A B C D E A B C D E,
// three rounds (one with --quick, R with --rounds R), and the medians are
// printed. A side's
// memory is the peak resident size of the processes it started (for the
// searchable PDF also the automation server of this benchmark's own settings
// and what that started), sampled while it runs. A side's character error is
// that of the text it recognised and, for a searchable PDF, that of its text
// layer as pdftotext reads it.
//
// A 10-page born-digital PDF (the born-digital sample's page repeated), in
// two halves, goes through the silent run to DOCX beside `pdftotext -layout`
// on the same cores: pages per minute, their ratio, and how far the DOCX's
// words agree with the text pdftotext extracts.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProseScans.h"
#include "Support/DocxText.h"
#include "Support/ProcessTree.h"
#include "Support/TextError.h"
#include "Win/ModuleFiles.h"

namespace fs = std::filesystem;

namespace {

using namespace BenchProcess;

constexpr int samplePages = 2;
constexpr int bornPages = 10;
// How long the benchmark waits for its automation server to end before a
// searchable PDF side, so that every such side starts its own server.
constexpr int serverEndSamples = 600;

// What a run of the benchmark does: the pages of each set, the rounds of the
// sides, and the core counts.
struct CPlan {
    int pages = 10;
    int rounds = 3;
    std::vector<int> cores = {1, 2, 4};
    std::string drawOnly; // --draw FOLDER: the sets drawn there, nothing run
};

// A page set drawn for the benchmark: its pages, the whole set as one PDF
// and in two halves, the scans' own pictures (for tesseract) and the text.
struct CSet {
    std::string name;
    std::vector<ConversionPages::CDrawnPage> pages;
    fs::path whole, first, second, images;
    std::string text;
};

// One measured run of a side: its time, its peak, the text it recognised
// (the DOCX's, ocrmypdf's side-car file, tesseract's text output) and the
// text of its searchable PDF as a reader extracts it (pdftotext; empty for
// the DOCX). A PDF's text layer of skewed lines can read out of order in a
// reader although each word was read right, so both are counted.
struct CRun {
    CSide side;
    std::string text;
    std::string layerText;
};

// A side of the comparison: its name and how it converts the set in a fresh
// folder with n cores.
struct CSideKind {
    std::string name;
    std::function<CRun(const CSet&, const fs::path&, int)> run;
};

std::string Median(std::vector<double> values, const char* format) {
    if (values.empty()) {
        return "-";
    }
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, format, values[values.size() / 2]);
    return text;
}

// The text pdftotext finds in a PDF (empty when it fails).
std::string PdfText(const fs::path& pdf) {
    const fs::path text = fs::path(pdf).replace_extension(".pdftotext.txt");
    return Run({"pdftotext", pdf.string(), text.string()}) == 0 ? ReadWhole(text.string()) : std::string();
}

bool MakeSet(const std::string& name, bool worn, unsigned seed, int pages, const fs::path& folder, CSet& set) {
    set.name = name;
    const fs::path drawn = folder / name;
    fs::create_directories(drawn);
    set.pages = ConversionPages::DrawPages(drawn.string(), pages, worn, seed);
    if (static_cast<int>(set.pages.size()) != pages) {
        return false;
    }
    std::vector<std::pair<std::string, std::string>> scans;
    for (const ConversionPages::CDrawnPage& page : set.pages) {
        scans.emplace_back(page.scan, "1");
        set.text += page.text;
    }
    std::ofstream(drawn / "text.txt") << set.text;
    set.whole = drawn / "whole.pdf";
    set.first = drawn / "first.pdf";
    set.second = drawn / "second.pdf";
    set.images = drawn / "images";
    fs::create_directories(set.images);
    return JoinPages(scans, set.whole.string()) && SplitAfter(set.whole.string(), pages / 2, set.first, set.second) &&
           Run({"pdfimages", "-all", set.whole.string(), (set.images / "page").string()}) == 0;
}

// Whether the process is an automation server of the main program that reads
// this benchmark's settings (other programs' servers are not counted).
bool IsOwnServer(const std::string& program, const fs::path& registry, pid_t pid, const CProcess& process) {
    if (process.commandLine.rfind(program + '\0' + "-Automation", 0) != 0) {
        return false;
    }
    const std::string environment = ReadWhole("/proc/" + std::to_string(pid) + "/environ");
    const std::string wanted = "CALVEX_REGISTRY_DIR=" + registry.string();
    for (size_t at = 0; at < environment.size();) {
        const size_t end = std::min(environment.find('\0', at), environment.size());
        if (environment.compare(at, end - at, wanted) == 0) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

std::vector<CSideKind> Sides(const std::string& bin, const fs::path& registry) {
    const std::string program = bin + "/Calvex";
    const auto isServer = [program, registry](pid_t pid, const CProcess& process) {
        return IsOwnServer(program, registry, pid, process);
    };
    std::vector<CSideKind> sides;
    sides.push_back({"Calvex searchable PDF", [bin, isServer](const CSet& set, const fs::path& folder, int) {
                         for (int i = 0; i < serverEndSamples && TreeKilobytes(isServer) > 0; i++) {
                             std::this_thread::sleep_for(sampleInterval);
                         }
                         const fs::path input = folder / "set.pdf", result = folder / "set(1).pdf";
                         fs::copy_file(set.whole, input);
                         CRun run;
                         run.side = Measure(
                                 {bin + "/calvex-transform", "Acrobat", input.string()},
                                 [&] { return fs::exists(result); }, isServer);
                         run.layerText = run.side.ok ? PdfText(result) : std::string();
                         run.text = run.layerText;
                         return run;
                     }});
    sides.push_back({"Calvex DOCX", [program](const CSet& set, const fs::path& folder, int) {
                         const fs::path first = folder / "first.pdf", second = folder / "second.pdf";
                         fs::copy_file(set.first, first);
                         fs::copy_file(set.second, second);
                         const fs::path firstDocx = folder / "first.docx", secondDocx = folder / "second.docx";
                         CRun run;
                         run.side = Measure(
                                 {program, first.string(), second.string()},
                                 [&] { return fs::exists(firstDocx) && fs::exists(secondDocx); }, nullptr);
                         if (run.side.ok) {
                             run.text = DocxText(firstDocx, folder) + "\n" + DocxText(secondDocx, folder);
                         }
                         return run;
                     }});
    const auto ocrmypdf = [](std::vector<std::string> options) {
        return [options](const CSet& set, const fs::path& folder, int n) {
            const fs::path result = folder / "result.pdf", sidecar = folder / "result.txt";
            std::vector<std::string> arguments = {"ocrmypdf", "-j",      std::to_string(n), "-l",
                                                  "eng",      "--quiet", "--sidecar",       sidecar.string()};
            arguments.insert(arguments.end(), options.begin(), options.end());
            arguments.insert(arguments.end(), {set.whole.string(), result.string()});
            CRun run;
            run.side = Measure(
                    arguments, [&] { return fs::exists(result); }, nullptr);
            if (run.side.ok) {
                run.layerText = PdfText(result);
                run.text = ReadWhole(sidecar.string());
            }
            return run;
        };
    };
    sides.push_back({"ocrmypdf (default)", ocrmypdf({})});
    sides.push_back({"ocrmypdf fast", ocrmypdf({"--output-type", "pdf", "--optimize", "0"})});
    sides.push_back({"tesseract per page", [](const CSet& set, const fs::path& folder, int n) {
                         std::vector<fs::path> images;
                         for (const auto& entry : fs::directory_iterator(set.images)) {
                             images.push_back(folder / entry.path().filename());
                             fs::copy_file(entry.path(), images.back());
                         }
                         std::sort(images.begin(), images.end());
                         // Each page's recogniser on one thread: N pages run at once.
                         const std::string script = "ls \"$0\"/page-* | OMP_THREAD_LIMIT=1 xargs -P \"$1\" -I{} "
                                                    "tesseract {} {} -l eng --dpi 300 pdf txt";
                         CRun run;
                         run.side = Measure(
                                 {"sh", "-c", script, folder.string(), std::to_string(n)},
                                 [&] {
                                     return std::all_of(images.begin(), images.end(), [](const fs::path& image) {
                                         return fs::exists(image.string() + ".pdf");
                                     });
                                 },
                                 nullptr);
                         for (const fs::path& image : images) {
                             if (run.side.ok) {
                                 run.layerText += PdfText(image.string() + ".pdf") + "\n";
                                 run.text += ReadWhole(image.string() + ".txt") + "\n";
                             }
                         }
                         return run;
                     }});
    return sides;
}

// The sides of the set at n cores, in turns; prints each side's medians and
// their ratios. Gives the number of sides of the main program that failed.
int CompareSides(const std::vector<CSideKind>& sides, const CSet& set, int n, const CPlan& plan, const fs::path& folder,
                 bool hasPeer) {
    std::vector<std::vector<double>> minutes(sides.size()), megabytes(sides.size()), errors(sides.size()),
            layerErrors(sides.size());
    std::vector<int> failed(sides.size(), 0);
    for (int round = 0; round < plan.rounds; round++) {
        for (size_t s = 0; s < sides.size(); s++) {
            if (!hasPeer && sides[s].name.rfind("ocrmypdf", 0) == 0) {
                continue;
            }
            const fs::path runFolder = folder / (set.name + "-" + std::to_string(n) + "-" + std::to_string(round) +
                                                 "-" + std::to_string(s));
            fs::create_directories(runFolder);
            const CRun run = sides[s].run(set, runFolder, n);
            if (!run.side.ok) {
                std::printf("    %-24s failed (%s)\n", sides[s].name.c_str(), run.side.ending.c_str());
                failed[s]++;
            } else {
                minutes[s].push_back(static_cast<double>(set.pages.size()) * 60.0 / run.side.seconds);
                megabytes[s].push_back(run.side.peakKilobytes / 1024.0);
                errors[s].push_back(100.0 * DocumentCharacterError(Normalised(set.text), Normalised(run.text)));
                if (!run.layerText.empty()) {
                    layerErrors[s].push_back(100.0 *
                                             DocumentCharacterError(Normalised(set.text), Normalised(run.layerText)));
                }
            }
            std::error_code ignored;
            fs::remove_all(runFolder, ignored);
        }
    }
    std::printf("    %-24s %12s %10s %9s %14s\n", "side", "pages/min", "peak MB", "char err", "PDF text err");
    for (size_t s = 0; s < sides.size(); s++) {
        std::printf("    %-24s %12s %10s %8s%% %13s%%\n", sides[s].name.c_str(), Median(minutes[s], "%.2f").c_str(),
                    Median(megabytes[s], "%.1f").c_str(), Median(errors[s], "%.2f").c_str(),
                    Median(layerErrors[s], "%.2f").c_str());
    }
    const auto median = [&](size_t s) {
        std::vector<double> values = minutes[s];
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    for (size_t own = 0; own < 2; own++) {
        std::string line = "    ratio of pages/min " + sides[own].name + " to";
        for (size_t peer = 2; peer < sides.size(); peer++) {
            char part[96];
            std::snprintf(part, sizeof part, "%s %s %.2f", peer == 2 ? "" : ";", sides[peer].name.c_str(),
                          median(peer) > 0 ? median(own) / median(peer) : 0.0);
            line += part;
        }
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
    return failed[0] + failed[1];
}

// The born-digital file through the silent run to DOCX beside pdftotext
// -layout on the same cores.
int CompareBornDigital(const std::string& program, const std::string& bornTen, int n, const fs::path& folder) {
    const std::string tag = std::to_string(n);
    const fs::path bornFirst = folder / ("born-first" + tag + ".pdf");
    const fs::path bornSecond = folder / ("born-second" + tag + ".pdf");
    SplitAfter(bornTen, bornPages / 2, bornFirst, bornSecond);
    const fs::path bornFirstDocx = folder / ("born-first" + tag + ".docx");
    const fs::path bornSecondDocx = folder / ("born-second" + tag + ".docx");
    const CSide bornSide = Measure(
            {program, bornFirst.string(), bornSecond.string()},
            [&] { return fs::exists(bornFirstDocx) && fs::exists(bornSecondDocx); }, nullptr);
    if (!bornSide.ok) {
        std::printf("    Calvex born-digital to DOCX failed (%s)\n", bornSide.ending.c_str());
        return 1;
    }
    const fs::path bornText = folder / ("born" + tag + ".txt");
    const CSide textPeer = Measure(
            {"pdftotext", "-layout", bornTen, bornText.string()}, [&] { return fs::exists(bornText); }, nullptr);
    const double own = bornPages * 60.0 / bornSide.seconds;
    std::printf("    born-digital: Calvex DOCX %.2f pages/min", own);
    if (textPeer.ok) {
        const std::string words = DocxText(bornFirstDocx, folder) + "\n" + DocxText(bornSecondDocx, folder);
        const double error = DocumentCharacterError(Normalised(ReadWhole(bornText.string())), Normalised(words));
        std::printf(", pdftotext -layout %.2f pages/min, ratio %.3f; character error against pdftotext %.2f%%",
                    bornPages * 60.0 / textPeer.seconds, own / (bornPages * 60.0 / textPeer.seconds), 100 * error);
    }
    std::printf("\n");
    return 0;
}

CPlan PlanOf(int argc, char** argv) {
    CPlan plan;
    int pages = 0; // --pages P, before or after --quick
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            plan.pages = 4;
            plan.rounds = 1;
            plan.cores = {1, 4};
        } else if (std::strcmp(argv[i], "--pages") == 0 && i + 1 < argc) {
            // Two at the least: the DOCX side converts the set in two halves.
            pages = std::max(2, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            plan.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--draw") == 0 && i + 1 < argc) {
            plan.drawOnly = argv[++i];
        } else {
            // An argument the benchmark does not know (--help too) runs nothing:
            // a whole run takes many minutes of every core.
            std::fprintf(stderr, "usage: %s [--quick] [--pages P] [--rounds R] [--draw FOLDER]\n", argv[0]);
            std::exit(2);
        }
    }
    if (pages > 0) {
        plan.pages = pages;
    }
    return plan;
}

} // namespace

int main(int argc, char** argv) {
    const CPlan plan = PlanOf(argc, argv);
    if (!plan.drawOnly.empty()) {
        // The page sets alone, to look at or to profile a side on by hand.
        CSet clean, worn;
        const bool drawn = MakeSet("clean", false, 11, plan.pages, plan.drawOnly, clean) &&
                           MakeSet("worn", true, 23, plan.pages, plan.drawOnly, worn);
        std::printf("ConversionBench: the page sets %s drawn in %s\n", drawn ? "are" : "could not be",
                    plan.drawOnly.c_str());
        return drawn ? 0 : 1;
    }
    const std::string bin = Win::GetProgramFolder();
    const fs::path folder = MakeProgramFolder("calvex-bench");
    const fs::path registry = folder / "registry";
    WriteSilentRunSettings(registry, 0);
    const std::string program = bin + "/Calvex";
    if (Run({program, "-Install"}) != 0) {
        std::printf("ConversionBench: Calvex -Install failed\n");
        return 1;
    }
    std::vector<CSet> sets(2);
    if (!MakeSet("clean", false, 11, plan.pages, folder, sets[0]) ||
        !MakeSet("worn", true, 23, plan.pages, folder, sets[1])) {
        std::printf("ConversionBench: the page sets could not be drawn (poppler, qpdf, pdfimages)\n");
        return 1;
    }
    const std::string bornTen = (folder / "born-ten.pdf").string();
    if (!JoinCopies(std::string(CALVEX_SAMPLES_DIR) + "/born-digital.pdf", 1, bornPages, bornTen)) {
        std::printf("ConversionBench: qpdf could not join the born-digital pages\n");
        return 1;
    }
    const bool hasPeer = Run({"ocrmypdf", "--version"}) == 0;
    const cpu_set_t all = AllowedCores();
    std::vector<int> counts;
    for (const int n : plan.cores) {
        if (n <= CPU_COUNT(&all)) {
            counts.push_back(n);
        }
    }
    // And every core the benchmark may use, when that is more.
    if (counts.empty() || counts.back() < CPU_COUNT(&all)) {
        counts.push_back(CPU_COUNT(&all));
    }
    std::printf("ConversionBench: %d pages of prose a set (300 dpi, English: clean black-and-white scans, worn grey "
                "JPEG scans), %d round%s; load average before: %s; %d cores here\n",
                plan.pages, plan.rounds, plan.rounds == 1 ? "" : "s", LoadAverage().c_str(), CPU_COUNT(&all));
    if (!hasPeer) {
        PrintPeerMissing();
    }
    const std::vector<CSideKind> sides = Sides(bin, registry);
    int failures = 0;
    for (const int n : counts) {
        StartCoreCount(all, n, registry);
        for (const CSet& set : sets) {
            std::printf("   %s scans:\n", set.name.c_str());
            failures += CompareSides(sides, set, n, plan, folder, hasPeer);
        }
        failures += CompareBornDigital(program, bornTen, n, folder);
        std::printf("    load average after: %s\n", LoadAverage().c_str());
    }
    Run({program, "-Deinstall"});
    return Finish(all, folder, failures);
}

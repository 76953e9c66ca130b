// Converts a 10-page scanned PDF (the scanned sample's pages repeated) into a
// searchable PDF through the main program ("Calvex -Install" registers it,
// calvex-transform hands the file to its automation server, "Acrobat", whose
// silent run writes the result) and through `ocrmypdf --force-ocr -j N`
// (make bench installs it), and into word-processor documents through the
// program's silent run (`Calvex a.pdf b.pdf`, the two halves of the file).
//
// A 10-page born-digital PDF (the born-digital sample's page repeated), in
// two halves, goes through the silent run to DOCX beside `pdftotext -layout` on the same cores:
// pages per minute, their ratio, and how far the DOCX's words agree with the
// text pdftotext extracts.
//
// Each side runs on the same N cores (N = 1, 2 and the cores this process may
// use): the benchmark pins itself to them before it starts a side, and the
// side and everything it starts inherit them. Calvex works on N pages at
// once (its "RecognitionWorkers" setting), as ocrmypdf -j N runs N jobs,
// whatever the load of other processes. The sides take turns at each N. Prints pages
// per minute and the peak resident memory of each side's whole process tree,
// and their ratios to the peer.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Support/DocxText.h"
#include "Support/ProcessTree.h"
#include "Win/ModuleFiles.h"

namespace fs = std::filesystem;

namespace {

using namespace BenchProcess;

constexpr int pageCount = 10;
constexpr int samplePages = 2;

double PagesPerMinute(const CSide& side) { return pageCount * 60.0 / side.seconds; }

// The words of a text, in order.
std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word) {
        words.push_back(word);
    }
    return words;
}

// The share of the reference's words that the text holds in the same order
// (their longest common subsequence over the reference's word count).
double WordAgreement(const std::vector<std::string>& text, const std::vector<std::string>& reference) {
    if (reference.empty()) {
        return text.empty() ? 1.0 : 0.0;
    }
    std::vector<int> row(text.size() + 1, 0);
    for (const std::string& word : reference) {
        int diagonal = 0;
        for (size_t j = 1; j <= text.size(); j++) {
            const int above = row[j];
            row[j] = text[j - 1] == word ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return static_cast<double>(row[text.size()]) / static_cast<double>(reference.size());
}

void Print(const char* name, const CSide& side) {
    if (!side.ok) {
        std::printf("    %-34s failed (%s)\n", name, side.ending.c_str());
        return;
    }
    std::printf("    %-34s %7.2f pages/min  %7.1f MB peak (process tree)\n", name, PagesPerMinute(side),
                side.peakKilobytes / 1024.0);
}

} // namespace

int main() {
    const std::string bin = Win::GetProgramFolder();
    const fs::path folder = MakeProgramFolder("calvex-bench");
    WriteSilentRunSettings(folder / "registry", 0);
    const std::string sample = std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf";
    const std::string ten = (folder / "ten.pdf").string();
    if (!JoinCopies(sample, samplePages, pageCount, ten)) {
        std::printf("ConversionBench: qpdf could not join the sample pages\n");
        return 1;
    }
    const std::string program = bin + "/Calvex";
    if (Run({program, "-Install"}) != 0) {
        std::printf("ConversionBench: Calvex -Install failed\n");
        return 1;
    }
    const bool hasPeer = Run({"ocrmypdf", "--version"}) == 0;
    const bool hasTextPeer = Run({"pdftotext", "-v"}) == 0;
    const std::string bornSample = std::string(CALVEX_SAMPLES_DIR) + "/born-digital.pdf";
    const std::string bornTen = (folder / "born-ten.pdf").string();
    if (!JoinCopies(bornSample, 1, pageCount, bornTen)) {
        std::printf("ConversionBench: qpdf could not join the born-digital pages\n");
        return 1;
    }

    const cpu_set_t all = AllowedCores();
    const int cores = CPU_COUNT(&all);
    const std::vector<int> counts = CoreCounts(all, {1, 2});

    std::printf("%d-page scanned file (300 dpi, English) and %d-page born-digital file; load average before: %s; "
                "%d cores here\n",
                pageCount, pageCount, LoadAverage().c_str(), cores);
    const auto isServer = [&](const CProcess& process) {
        return process.commandLine.rfind(program + '\0' + "-Automation", 0) == 0;
    };
    int failures = 0;
    for (const int n : counts) {
        // Calvex works on N pages at once, as ocrmypdf -j N does.
        StartCoreCount(all, n, folder / "registry");
        const std::string tag = std::to_string(n);

        // A server of an earlier N would keep its cores: wait until it has gone.
        for (int i = 0; i < 300 && TreeKilobytes([&](pid_t, const CProcess& p) { return isServer(p); }) > 0; i++) {
            std::this_thread::sleep_for(sampleInterval);
        }
        const fs::path input = folder / ("searchable" + tag + ".pdf");
        fs::copy_file(ten, input);
        const fs::path result = folder / ("searchable" + tag + "(1).pdf");
        const CSide calvex = Measure(
                {bin + "/calvex-transform", "Acrobat", input.string()}, [&] { return fs::exists(result); }, isServer);
        Print("Calvex searchable PDF", calvex);

        const fs::path peerResult = folder / ("peer" + tag + ".pdf");
        CSide peer;
        if (hasPeer) {
            peer = Measure(
                    {"ocrmypdf", "--force-ocr", "-j", tag, "-l", "eng", "--quiet", ten, peerResult.string()},
                    [&] { return fs::exists(peerResult); }, nullptr);
            Print(("ocrmypdf --force-ocr -j " + tag).c_str(), peer);
        } else {
            PrintPeerMissing();
        }

        // The silent run of two files: the halves of the ten pages.
        const fs::path first = folder / ("first" + tag + ".pdf");
        const fs::path second = folder / ("second" + tag + ".pdf");
        SplitAfter(ten, pageCount / 2, first, second);
        const fs::path firstDocx = folder / ("first" + tag + ".docx");
        const fs::path secondDocx = folder / ("second" + tag + ".docx");
        const CSide silent = Measure(
                {program, first.string(), second.string()},
                [&] { return fs::exists(firstDocx) && fs::exists(secondDocx); }, nullptr);
        Print("Calvex silent run to DOCX", silent);

        failures += calvex.ok && silent.ok ? 0 : 1;
        if (calvex.ok && peer.ok) {
            std::printf("    ratio of pages/min Calvex/ocrmypdf: %.2f; of peak memory: %.2f\n",
                        PagesPerMinute(calvex) / PagesPerMinute(peer),
                        static_cast<double>(calvex.peakKilobytes) / static_cast<double>(peer.peakKilobytes));
        }
        if (silent.ok && peer.ok) {
            std::printf("    ratio of pages/min silent DOCX/ocrmypdf: %.2f\n",
                        PagesPerMinute(silent) / PagesPerMinute(peer));
        }

        // The born-digital file: the silent run to DOCX beside pdftotext -layout.
        const fs::path bornFirst = folder / ("born-first" + tag + ".pdf");
        const fs::path bornSecond = folder / ("born-second" + tag + ".pdf");
        SplitAfter(bornTen, pageCount / 2, bornFirst, bornSecond);
        const fs::path bornFirstDocx = folder / ("born-first" + tag + ".docx");
        const fs::path bornSecondDocx = folder / ("born-second" + tag + ".docx");
        const CSide bornSide = Measure(
                {program, bornFirst.string(), bornSecond.string()},
                [&] { return fs::exists(bornFirstDocx) && fs::exists(bornSecondDocx); }, nullptr);
        Print("Calvex born-digital to DOCX", bornSide);
        failures += bornSide.ok ? 0 : 1;
        if (hasTextPeer) {
            const fs::path bornText = folder / ("born" + tag + ".txt");
            const CSide textPeer = Measure(
                    {"pdftotext", "-layout", bornTen, bornText.string()}, [&] { return fs::exists(bornText); },
                    nullptr);
            Print("pdftotext -layout", textPeer);
            if (bornSide.ok && textPeer.ok) {
                std::vector<std::string> words = WordsOf(DocxText(bornFirstDocx, folder));
                const std::vector<std::string> more = WordsOf(DocxText(bornSecondDocx, folder));
                words.insert(words.end(), more.begin(), more.end());
                const double agreement = WordAgreement(words, WordsOf(ReadWhole(bornText.string())));
                std::printf("    ratio of pages/min born-digital DOCX/pdftotext: %.3f; words agreeing with "
                            "pdftotext, in order: %.1f%%\n",
                            PagesPerMinute(bornSide) / PagesPerMinute(textPeer), 100.0 * agreement);
            }
        } else {
            std::printf("    pdftotext is missing (poppler-utils)\n");
        }
        std::fflush(stdout);
    }
    Run({program, "-Deinstall"});
    return Finish(all, folder, failures);
}

// The layout library's module timed on a page image file, as the layout
// benchmarks run it: each round loads the page afresh from the file and
// analyses it with the given page flags.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "EngineHost/EngineHost.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Params.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "Support/ChildRun.h"
#include "Support/TesseractLayout.h"

inline double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// LA.so beside the running program.
inline OxObj::CUnicodeString LayoutLibraryPath() {
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return OxObj::CUnicodeString::FromUtf8((folder / "LA.so").string());
}

// The module's analysis of the page, rounds times: the best time, the block
// count, and the best time of loading the page as preparation; false with a
// message when the analysis fails.
inline bool RunLayoutAnalysis(const std::string& path, DWORD pageFlags, int rounds, CChildReport& report) {
    try {
        OxObj::LoadModule(LayoutLibraryPath());
        OxObj::CPtr<IDocumentAnalyzer> analyzer = OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
        OxObj::CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        if (pageFlags != 0) {
            params->GetPageFlags()->ModifyAttributes(0, pageFlags);
        }
        for (int i = 0; i < rounds; i++) {
            const double loadStart = Now();
            OxObj::CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
            const double start = Now();
            int flags = 0;
            analyzer->AnalyzeLayout(page.Get(), params.Get(), &flags, nullptr);
            const double end = Now();
            report.milliseconds = i == 0 ? end - start : std::min(report.milliseconds, end - start);
            report.preparationMilliseconds =
                    i == 0 ? start - loadStart : std::min(report.preparationMilliseconds, start - loadStart);
            report.count = page->GetLayout()->GetBlocks()->GetCount();
        }
    } catch (OxObj::CException* error) {
        std::fprintf(stderr, "analysis failed: %s\n", error->GetErrorText().ToUtf8().c_str());
        error->Delete();
        return false;
    }
    return true;
}

// Runs the module's analysis (with the page flags) and Tesseract's layout
// analysis on the page file, each in a child process, removes the file, and
// prints both lines with the ratios under the heading; 0, or 1 when a run failed.
inline int CompareWithTesseractLayout(const std::string& path, DWORD pageFlags, int rounds, const char* heading,
                                      const char* label) {
    const CChildRun ours =
            RunInChild([&](CChildReport& report) { return RunLayoutAnalysis(path, pageFlags, rounds, report); });
    const CChildRun peer = RunInChild([&](CChildReport& report) { return RunTesseractLayout(path, rounds, report); });
    std::filesystem::remove(path);
    if (!ours.ok || !peer.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("%s, best of %d rounds:\n", heading, rounds);
    std::printf("  %-31s%8.1f ms/page  %5ld MiB peak  %3d blocks\n", label, ours.report.milliseconds, ours.peakMiB,
                ours.report.count);
    std::printf("  %-31s%8.1f ms/page  %5ld MiB peak  %3d blocks\n", "peer: Tesseract AnalyseLayout",
                peer.report.milliseconds, peer.peakMiB, peer.report.count);
    std::printf("  ratio to peer: time %.2f, peak memory %.2f\n", ours.report.milliseconds / peer.report.milliseconds,
                static_cast<double>(ours.peakMiB) / static_cast<double>(peer.peakMiB));
    std::printf("  loading the page file for the module, not counted: %.1f ms\n", ours.report.preparationMilliseconds);
    return 0;
}

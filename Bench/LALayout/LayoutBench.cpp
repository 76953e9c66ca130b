// The page-layout analysis of a scanned page: the first page of the scanned sample
// rendered at 300 dpi, analysed through the layout library's module as the engine
// calls it. The peer is Tesseract's layout analysis (AnalyseLayout with automatic
// page segmentation, no recognition) on the same image. Each side runs in its own
// child process on one image already in memory: the page file is decoded before
// the clock starts (its time is printed apart), Tesseract is handed the decoded
// image each round. Prints the best milliseconds per page of the rounds, each
// side's peak memory, the blocks each finds and the ratios.

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Support/BestTime.h"
#include "Support/ChildRun.h"
#include "Support/LayoutLibraryRun.h"
#include "Support/TesseractLayout.h"
#include "EngineHost/EngineHost.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Params.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace {

const int rounds = 5;
const double resolution = 300.0;

// Renders the first page of the sample into a PNG file and answers its path.
std::string RenderSamplePage() {
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(CALVEX_SAMPLE_PDF));
    if (!document || document->pages() < 1) {
        std::fprintf(stderr, "cannot read %s\n", CALVEX_SAMPLE_PDF);
        std::exit(1);
    }
    std::unique_ptr<poppler::page> page(document->create_page(0));
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    const poppler::image image = renderer.render_page(page.get(), resolution, resolution);
    const std::string path = (std::filesystem::temp_directory_path() / "calvex-layout-bench.png").string();
    if (!image.save(path, "png", static_cast<int>(resolution))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

} // namespace

int main() {
    if (!OxObj::AttachExecutable()) {
        std::fprintf(stderr, "the program's start-up failed\n");
        return 1;
    }
    const std::string path = RenderSamplePage();
    const CChildRun ours = RunInChild([&](CChildReport& report) { return RunLayoutAnalysis(path, 0, rounds, report); });
    const CChildRun peer = RunInChild([&](CChildReport& report) { return RunTesseractLayout(path, rounds, report); });
    std::filesystem::remove(path);
    if (!ours.ok || !peer.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("page-layout analysis, scanned sample page 1 at 300 dpi (grey), best of %d rounds:\n", rounds);
    std::printf("  AnalyzeLayout (module)         %8.1f ms/page  %5ld MiB peak  %3d blocks\n", ours.report.milliseconds,
                ours.peakMiB, ours.report.count);
    std::printf("  peer: Tesseract AnalyseLayout  %8.1f ms/page  %5ld MiB peak  %3d blocks\n", peer.report.milliseconds,
                peer.peakMiB, peer.report.count);
    std::printf("  ratio to peer: time %.2f, peak memory %.2f\n", ours.report.milliseconds / peer.report.milliseconds,
                static_cast<double>(ours.peakMiB) / static_cast<double>(peer.peakMiB));
    std::printf("  loading the page file for the module, not counted: %.1f ms\n", ours.report.preparationMilliseconds);
    return 0;
}

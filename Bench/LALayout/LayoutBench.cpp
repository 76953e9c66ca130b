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
    return CompareWithTesseractLayout(path, 0, rounds, "page-layout analysis, scanned sample page 1 at 300 dpi (grey)",
                                      "AnalyzeLayout (module)");
}

// The page-layout analysis of a scanned page: the first page of the scanned sample
// rendered at 300 dpi, analysed through the layout library's module as the engine
// calls it. The peer is Tesseract's layout analysis (AnalyseLayout with automatic
// page segmentation, no recognition) on the same image. Prints milliseconds per
// page, the blocks each finds and the ratio.

#include <leptonica/allheaders.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Support/BestTime.h"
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

OxObj::CUnicodeString LayoutLibraryPath() {
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return OxObj::CUnicodeString::FromUtf8((folder / "LA.so").string());
}

} // namespace

int main() {
    if (!OxObj::AttachExecutable()) {
        std::fprintf(stderr, "the program's start-up failed\n");
        return 1;
    }
    const std::string path = RenderSamplePage();
    int blocks = 0;
    double ours = 0;
    try {
        OxObj::LoadModule(LayoutLibraryPath());
        OxObj::CPtr<IDocumentAnalyzer> analyzer = OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
        OxObj::CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        ours = BestMilliseconds(rounds, [&] {
            OxObj::CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
            int flags = 0;
            analyzer->AnalyzeLayout(page.Get(), params.Get(), &flags, nullptr);
            blocks = page->GetLayout()->GetBlocks()->GetCount();
        });
    } catch (OxObj::CException* error) {
        std::fprintf(stderr, "analysis failed: %s\n", error->GetErrorText().ToUtf8().c_str());
        error->Delete();
        return 1;
    }

    PIX* pix = pixRead(path.c_str());
    tesseract::TessBaseAPI tesseract;
    if (pix == nullptr || tesseract.Init(nullptr, "eng") != 0) {
        std::fprintf(stderr, "cannot start Tesseract on %s\n", path.c_str());
        return 1;
    }
    tesseract.SetPageSegMode(tesseract::PSM_AUTO);
    int peerBlocks = 0;
    const double peer = BestMilliseconds(rounds, [&] {
        // The image is set each round so that no analysis is reused.
        tesseract.SetImage(pix);
        std::unique_ptr<tesseract::PageIterator> iterator(tesseract.AnalyseLayout());
        peerBlocks = 0;
        if (iterator) {
            do {
                peerBlocks++;
            } while (iterator->Next(tesseract::RIL_BLOCK));
        }
    });
    pixDestroy(&pix);
    std::filesystem::remove(path);

    std::printf("page-layout analysis, scanned sample page 1 at 300 dpi:\n");
    std::printf("  AnalyzeLayout (module)         %8.1f ms/page  %3d blocks  ratio to peer %.2f\n", ours, blocks,
                ours / peer);
    std::printf("  peer: Tesseract AnalyseLayout  %8.1f ms/page  %3d blocks\n", peer, peerBlocks);
    return 0;
}

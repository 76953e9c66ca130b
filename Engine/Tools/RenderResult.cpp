// render-result <document> <folder> [dpi]: converts a result through
// LibreOffice to PDF and draws its pages as PNG files in the folder, then
// prints the PDF, its page count and the PNG files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ResultRenderer.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: render-result <document> <folder> [dpi]\n");
        return 2;
    }
    const int resolution = argc == 4 ? std::atoi(argv[3]) : 50;
    if (resolution <= 0 || resolution > 600) {
        std::fprintf(stderr, "render-result: the resolution must be 1 to 600 dpi\n");
        return 2;
    }
    const EngineTesting::CRenderedResult result = EngineTesting::CResultRenderer::Render(argv[1], argv[2], resolution);
    if (!result.Error.empty()) {
        std::fprintf(stderr, "render-result: %s\n", result.Error.c_str());
        return 1;
    }
    std::printf("pdf %s\npages %d\n", result.Pdf.c_str(), result.PageCount);
    for (const std::string& png : result.Pngs) {
        std::printf("png %s\n", png.c_str());
    }
    return 0;
}

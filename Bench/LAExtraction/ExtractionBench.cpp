// The components of a synthetic 300 dpi A4 text page (glyph lines, a rule, a picture
// block): extracted and classified by the image-objects extractor, and labelled by
// Leptonica's pixConnCompBB (8-connected, as the extractor's components) on the same
// image. Each side runs in its own child process; prints the best time of the runs,
// the peak memory and the ratios.
#include <leptonica/allheaders.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Page/Images/ImageObjectsExtractor.h"
#include "Support/ChildRun.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "TestSupport/SyntheticPageBody.h"

namespace {

const int pageWidth = 2480;
const int pageHeight = 3508;
const int letterHeight = 30;
const int resolution = 300;
const int runs = 5;

// A level page of the benchmark's resolution.
class CBenchPage : public IAnalysisImageDocument {
public:
    int GetWidth() const override { return pageWidth; }
    int GetHeight() const override { return pageHeight; }
    int GetHorizontalResolution() const override { return resolution; }
    int GetVerticalResolution() const override { return resolution; }
    void GetSkewAngle(int& numerator, int& denominator) const override {
        numerator = 0;
        denominator = 1;
    }
    int GetTransformation(int& numerator, int& denominator) const override {
        numerator = 0;
        denominator = 1;
        return 0;
    }
};

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

PIX* PixOfPage(const CSyntheticPage& page) {
    PIX* pix = pixCreate(page.Width(), page.Height(), 1);
    for (int y = 0; y < page.Height(); y++) {
        for (const auto& run : page.Row(y)) {
            for (int x = run.first; x < run.second; x++) {
                pixSetPixel(pix, x, y, 1);
            }
        }
    }
    return pix;
}

// Extracts and classifies the page runs times; the best time (ms) and the object count.
bool RunExtractor(CChildReport& report) {
    RegisterGeneralImageObjectClassifiers();
    const OxObj::CPtr<CRLEImageBody> body = BodyOfPage(DrawTextPage(pageWidth, pageHeight, letterHeight));
    OxObj::CPtr<CImageForAnalysis> view(new CImageForAnalysis(new CBenchPage()));
    for (int i = 0; i < runs; i++) {
        OxObj::CPtr<CExtractedImageObjects> objects(new CExtractedImageObjects());
        const double begin = Now();
        CImageObjectsExtractor extractor(view.Get());
        extractor.ExtractObjects = true;
        extractor.Extract(body, resolution, *objects);
        const double milliseconds = (Now() - begin) * 1000;
        report.milliseconds = i == 0 ? milliseconds : std::min(report.milliseconds, milliseconds);
        report.count = objects->Objects().NumberOfChildren() + objects->Noise().NumberOfChildren();
    }
    return true;
}

bool RunLeptonica(CChildReport& report) {
    PIX* pix = PixOfPage(DrawTextPage(pageWidth, pageHeight, letterHeight));
    for (int i = 0; i < runs; i++) {
        const double begin = Now();
        BOXA* boxes = pixConnCompBB(pix, 8);
        const double milliseconds = (Now() - begin) * 1000;
        report.milliseconds = i == 0 ? milliseconds : std::min(report.milliseconds, milliseconds);
        report.count = boxaGetCount(boxes);
        boxaDestroy(&boxes);
    }
    pixDestroy(&pix);
    return true;
}

} // namespace

int main() {
    const CChildRun ours = RunInChild(RunExtractor);
    const CChildRun peer = RunInChild(RunLeptonica);
    if (!ours.ok || !peer.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("A4 300 dpi text page: extractor %7.1f ms %5ld MiB %6d objects | pixConnCompBB %7.1f ms %5ld MiB %6d "
                "components | time ratio %.2f, memory ratio %.2f\n",
                ours.report.milliseconds, ours.peakMiB, ours.report.count, peer.report.milliseconds, peer.peakMiB,
                peer.report.count, ours.report.milliseconds / peer.report.milliseconds,
                static_cast<double>(ours.peakMiB) / peer.peakMiB);
    return 0;
}

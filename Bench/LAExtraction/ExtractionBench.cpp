// The components of a synthetic 300 dpi A4 text page (glyph lines, a rule, a picture
// block): extracted and classified by the image-objects extractor, and labelled by
// Leptonica's pixConnCompBB (8-connected, as the extractor's components) on the same
// image. Each side runs in its own child process; prints the best time of the runs,
// the peak memory and the ratios.
#include <leptonica/allheaders.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "Src/Images/ImageObjectsExtractor.h"
#include "Src/Objects/ImageObjectClassifier.h"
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

// Extracts and classifies the page runs times; the best time and the object count.
void RunExtractor(double& best, int& count) {
    RegisterGeneralImageObjectClassifiers();
    const OxObj::CPtr<CRLEImageBody> body = BodyOfPage(DrawTextPage(pageWidth, pageHeight, letterHeight));
    OxObj::CPtr<CImageForAnalysis> view(new CImageForAnalysis(new CBenchPage()));
    for (int i = 0; i < runs; i++) {
        OxObj::CPtr<CExtractedImageObjects> objects(new CExtractedImageObjects());
        const double begin = Now();
        CImageObjectsExtractor extractor(view.Get());
        extractor.ExtractObjects = true;
        extractor.Extract(body, resolution, *objects);
        const double seconds = Now() - begin;
        best = i == 0 ? seconds : std::min(best, seconds);
        count = objects->Objects().NumberOfChildren() + objects->Noise().NumberOfChildren();
    }
}

void RunLeptonica(double& best, int& count) {
    PIX* pix = PixOfPage(DrawTextPage(pageWidth, pageHeight, letterHeight));
    for (int i = 0; i < runs; i++) {
        const double begin = Now();
        BOXA* boxes = pixConnCompBB(pix, 8);
        const double seconds = Now() - begin;
        best = i == 0 ? seconds : std::min(best, seconds);
        count = boxaGetCount(boxes);
        boxaDestroy(&boxes);
    }
    pixDestroy(&pix);
}

struct CResult {
    bool ok = false;
    double seconds = 0;
    int count = 0;
    long peakMiB = 0;
};

// One side in a child process: its best time and count through a pipe, its peak memory.
CResult RunChild(const std::function<void(double&, int&)>& run) {
    CResult result;
    int channel[2];
    if (pipe(channel) != 0) {
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        double seconds = 0;
        int count = 0;
        run(seconds, count);
        const bool written = write(channel[1], &seconds, sizeof(seconds)) == sizeof(seconds) &&
                             write(channel[1], &count, sizeof(count)) == sizeof(count);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    const bool read = child > 0 && ::read(channel[0], &result.seconds, sizeof(result.seconds)) == sizeof(double) &&
                      ::read(channel[0], &result.count, sizeof(result.count)) == sizeof(int);
    close(channel[0]);
    int status = 0;
    struct rusage usage {};
    if (child <= 0 || wait4(child, &status, 0, &usage) != child) {
        return result;
    }
    result.peakMiB = usage.ru_maxrss / 1024;
    result.ok = read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

} // namespace

int main() {
    const CResult ours = RunChild(RunExtractor);
    const CResult peer = RunChild(RunLeptonica);
    if (!ours.ok || !peer.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("A4 300 dpi text page: extractor %7.1f ms %5ld MiB %6d objects | pixConnCompBB %7.1f ms %5ld MiB %6d "
                "components | time ratio %.2f, memory ratio %.2f\n",
                ours.seconds * 1000, ours.peakMiB, ours.count, peer.seconds * 1000, peer.peakMiB, peer.count,
                ours.seconds / peer.seconds, static_cast<double>(ours.peakMiB) / peer.peakMiB);
    return 0;
}

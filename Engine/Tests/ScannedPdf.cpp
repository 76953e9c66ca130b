#include "ScannedPdf.h"

#include <cmath>
#include <random>
#include <vector>

#include "TestPdf.h"

namespace EngineTesting {

std::string ScanProseLine(int seed, size_t length) {
    static const std::vector<std::string> words = {"the",   "harbour", "morning", "letters", "garden", "window",
                                                   "under", "river",   "winter",  "stone",   "bright", "quiet",
                                                   "road",  "evening", "houses",  "summer",  "field",  "market"};
    std::minstd_rand pick(static_cast<unsigned>(seed) + 7);
    std::string line = words[pick() % words.size()];
    while (line.size() < length) {
        line += " " + words[pick() % words.size()];
    }
    return line;
}

CPix Turned(const CPix& pix, double degrees, int quarters) {
    CPix skewed(
            pixRotate(pix.get(), static_cast<float>(degrees * M_PI / 180), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    return CPix(pixRotateOrth(skewed.get(), quarters));
}

void WriteScan(const std::string& textPdf, const std::string& path, int dpi, int quarters, double skew,
               const std::function<void(PIX*)>& mark) {
    CPix grey = RenderGreyPage(textPdf, dpi);
    ASSERT_TRUE(grey) << textPdf;
    if (mark) {
        mark(grey.get());
    }
    CPix turned = Turned(grey, skew, quarters);
    WriteGreyPicturePdf(path, turned.get(), dpi);
}

} // namespace EngineTesting

// The peer of the layout benchmarks: Tesseract's layout analysis (AnalyseLayout with
// automatic page segmentation, no recognition) of an image file, best of the rounds,
// with the number of blocks it finds.
#pragma once

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Support/BestTime.h"
#include "Support/ChildRun.h"

// A page image read by Leptonica, destroyed with its holder.
struct CPixDestroyer {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using CPixHolder = std::unique_ptr<PIX, CPixDestroyer>;

// Reads the image file and starts Tesseract in English on it with the page
// segmentation mode; false when the file cannot be read or Tesseract not started.
inline bool StartTesseractOn(const std::string& path, tesseract::PageSegMode mode, tesseract::TessBaseAPI& tesseract,
                             CPixHolder& pix) {
    pix.reset(pixRead(path.c_str()));
    if (!pix || tesseract.Init(nullptr, "eng") != 0) {
        return false;
    }
    tesseract.SetPageSegMode(mode);
    tesseract.SetImage(pix.get());
    return true;
}

inline bool RunTesseractLayout(const std::string& path, int rounds, CChildReport& report) {
    CPixHolder pix;
    tesseract::TessBaseAPI tesseract;
    if (!StartTesseractOn(path, tesseract::PSM_AUTO, tesseract, pix)) {
        std::fprintf(stderr, "cannot start Tesseract on %s\n", path.c_str());
        return false;
    }
    report.milliseconds = BestMilliseconds(rounds, [&] {
        // The image is set each round so that no analysis is reused.
        tesseract.SetImage(pix.get());
        std::unique_ptr<tesseract::PageIterator> iterator(tesseract.AnalyseLayout());
        report.count = 0;
        if (iterator) {
            do {
                report.count++;
            } while (iterator->Next(tesseract::RIL_BLOCK));
        }
    });
    return true;
}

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

inline bool RunTesseractLayout(const std::string& path, int rounds, CChildReport& report) {
    PIX* pix = pixRead(path.c_str());
    tesseract::TessBaseAPI tesseract;
    if (pix == nullptr || tesseract.Init(nullptr, "eng") != 0) {
        std::fprintf(stderr, "cannot start Tesseract on %s\n", path.c_str());
        pixDestroy(&pix);
        return false;
    }
    tesseract.SetPageSegMode(tesseract::PSM_AUTO);
    report.milliseconds = BestMilliseconds(rounds, [&] {
        // The image is set each round so that no analysis is reused.
        tesseract.SetImage(pix);
        std::unique_ptr<tesseract::PageIterator> iterator(tesseract.AnalyseLayout());
        report.count = 0;
        if (iterator) {
            do {
                report.count++;
            } while (iterator->Next(tesseract::RIL_BLOCK));
        }
    });
    pixDestroy(&pix);
    return true;
}

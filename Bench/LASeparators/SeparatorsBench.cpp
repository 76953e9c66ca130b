// Black separator extraction on an A4 page at 300 dpi with a ruled table (rules 3
// pixels thick, words of box letters in the cells and text above the table): both
// directions of the extractor, and the whole manager with its word and end filters.
// The peer is Leptonica's morphological line extraction on the same 1-bit image: an
// opening with a 1 x 150 brick for the horizontal lines and a 150 x 1 brick for the
// vertical ones. Prints milliseconds per page and the ratio to the peer.

#include <allheaders.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Support/BestTime.h"
#include "Core/Objects/ImageObject.h"
#include "Stages/Separators/BlackSeparatorExtractor.h"
#include "Stages/Separators/BlackSeparatorManager.h"
#include "TestSupport/SyntheticPage.h"
#include "TestSupport/SyntheticPageBody.h"

namespace {

const int dpi = 300;
const int pageWidth = 2480;
const int pageHeight = 3508;
const int brick = 150;

CSyntheticPage DrawRuledTable() {
    CSyntheticPage page(pageWidth, pageHeight);
    const int left = 200, right = 2280, top = 900, bottom = 3300;
    const int rows = 20, columns = 5;
    for (int i = 0; i <= rows; i++) {
        const int y = top + (bottom - top) * i / rows;
        page.FillRect(left, y, right, y + 3);
    }
    for (int j = 0; j <= columns; j++) {
        const int x = left + (right - left) * j / columns;
        page.FillRect(x, top, x + 3, bottom + 3);
    }
    for (int i = 0; i < rows; i++) {
        const int y = top + (bottom - top) * i / rows + 40;
        for (int j = 0; j < columns; j++) {
            const int x = left + (right - left) * j / columns + 30;
            page.TextLine(x, y, x + (right - left) / columns - 60, 30, i * columns + j);
        }
    }
    for (int y = 200; y < 800; y += 80) {
        page.TextLine(200, y, 2280, 36, y);
    }
    return page;
}

PIX* PixOf(const CSyntheticPage& page) {
    PIX* pix = pixCreate(page.Width(), page.Height(), 1);
    for (int y = 0; y < page.Height(); y++) {
        for (const auto& run : page.Row(y)) {
            pixRasterop(pix, run.first, y, run.second - run.first, 1, PIX_SET, nullptr, 0, 0);
        }
    }
    return pix;
}

} // namespace

int main() {
    const CSyntheticPage page = DrawRuledTable();
    const OxObj::CPtr<CRLEImageBody> image = BodyOfPage(page);
    PIX* pix = PixOf(page);
    const int rounds = 5;

    int found = 0;
    const double extractor = BestMilliseconds(rounds, [&] {
        const CBlackSeparatorExtractor separators(dpi, false);
        CImageObjectList horizontal, vertical;
        separators.Extract(image, Rgn::CRegion(), true, horizontal);
        separators.Extract(image, Rgn::CRegion(), false, vertical);
        found = horizontal.NumberOfChildren() + vertical.NumberOfChildren();
    });
    int kept = 0;
    const double manager = BestMilliseconds(rounds, [&] {
        CImageObjectList zones, separators;
        CBlackSeparatorManager(dpi).ExtractSeparators(image, Rgn::CRegion(), zones, separators);
        kept = separators.NumberOfChildren();
    });
    l_int32 peerLines = 0;
    const double peer = BestMilliseconds(rounds, [&] {
        PIX* horizontal = pixOpenBrick(nullptr, pix, brick, 1);
        PIX* vertical = pixOpenBrick(nullptr, pix, 1, brick);
        BOXA* hb = pixConnComp(horizontal, nullptr, 8);
        BOXA* vb = pixConnComp(vertical, nullptr, 8);
        peerLines = boxaGetCount(hb) + boxaGetCount(vb);
        boxaDestroy(&hb);
        boxaDestroy(&vb);
        pixDestroy(&horizontal);
        pixDestroy(&vertical);
    });
    pixDestroy(&pix);
    std::printf("black separators, A4 at 300 dpi with a ruled table of 21 x 6 rules:\n");
    std::printf("  extractor, both directions  %8.2f ms/page  %3d separators  ratio to peer %.2f\n", extractor, found,
                extractor / peer);
    std::printf("  manager with all filters    %8.2f ms/page  %3d separators  ratio to peer %.2f\n", manager, kept,
                manager / peer);
    std::printf("  peer: Leptonica opening     %8.2f ms/page  %3d lines (bricks of %d)\n", peer,
                static_cast<int>(peerLines), brick);
    return 0;
}

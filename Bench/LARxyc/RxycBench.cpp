// The block tree of a dense two-column A4 page at 300 dpi (glyph lines of x-height 24
// every 52 pixels in two columns, a heading across both): the page is built over the
// extracted objects, split, and read as coverages at the strengths 0, 768 and 819.
// The peer is Leptonica's pixGetRegionsBinary (halftone, text-line and text-block
// masks) on the same 1-bit image. Prints milliseconds per page and the ratio.

#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "Support/BestTime.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "TestSupport/SyntheticPageBody.h"
#include "TestSupport/TextPageObjects.h"
#include "Tests/BlankImageViews.h"

namespace {

const int pageWidth = 2480;
const int pageHeight = 3508;
const int resolution = 300;
const int xHeight = 24;
const int rounds = 5;

CSyntheticPage DrawTwoColumnPage() {
    CSyntheticPage page(pageWidth, pageHeight);
    page.TextLine(200, 200, 2280, 48, 1);
    for (int y = 400; y < pageHeight - 200; y += xHeight * 22 / 10) {
        // Lines start a little apart so that their word gaps do not line up.
        page.TextLine(200 + y * 7 % 61, y, 1180, xHeight, y);
        page.TextLine(1300 + y * 11 % 59, y, 2280, xHeight, y + 3);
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
    const CSyntheticPage page = DrawTwoColumnPage();
    const OxObj::CPtr<CRLEImageBody> body = BodyOfPage(page);
    const OxObj::CPtr<CImagesAndObjectsStore> store(
            new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, pageWidth, pageHeight)));
    store->ImageView = ViewOf(resolution, pageWidth, pageHeight);
    store->SetObjects(new CExtractedImageObjects);
    FillTextPageObjects(body, resolution, store->GetExtractedObjects());
    const Rgn::CRegion region(OxObj::CRect(0, 0, pageWidth, pageHeight));

    int leaves = 0;
    int blocks768 = 0;
    const double tree = BestMilliseconds(rounds, [&] {
        const OxObj::CPtr<CRXYCPage> blockTree(new CRXYCPage(region, store.Get(), nullptr));
        const std::unique_ptr<CRXYCCoverage> all(blockTree->GetCoverage(region, 0));
        const std::unique_ptr<CRXYCCoverage> strong(blockTree->GetCoverage(region, 768));
        const std::unique_ptr<CRXYCCoverage> stronger(blockTree->GetCoverage(region, 819));
        leaves = all->GetBlockCount();
        blocks768 = strong->GetBlockCount();
    });
    PIX* pix = PixOf(page);
    int peerBlocks = 0;
    const double peer = BestMilliseconds(rounds, [&] {
        PIX* halftone = nullptr;
        PIX* lines = nullptr;
        PIX* textBlocks = nullptr;
        pixGetRegionsBinary(pix, &halftone, &lines, &textBlocks, nullptr);
        if (textBlocks != nullptr) {
            BOXA* boxes = pixConnComp(textBlocks, nullptr, 4);
            peerBlocks = boxaGetCount(boxes);
            boxaDestroy(&boxes);
        }
        pixDestroy(&halftone);
        pixDestroy(&lines);
        pixDestroy(&textBlocks);
    });
    pixDestroy(&pix);
    std::printf("block tree, dense two-column A4 at 300 dpi (%d objects):\n",
                store->GetExtractedObjects().Objects().NumberOfChildren());
    std::printf("  tree and 3 coverages        %8.2f ms/page  %3d leaves, %3d blocks at 768  ratio to peer %.2f\n",
                tree, leaves, blocks768, tree / peer);
    std::printf("  peer: pixGetRegionsBinary   %8.2f ms/page  %3d text blocks\n", peer, peerBlocks);
    return 0;
}

/*
 * Derives a black and a white level by comparing two smoothed histograms. The paper histogram
 * gives the occupied range, low to high; the text histogram gives the populations whose peaks may
 * set a level when they lie near the ends of that range. BlackFrom and WhiteFrom answer -1 for an
 * unsuitable population, and Compute then falls back to the range itself. Whatever path was taken,
 * the closing checks bring both levels into their permitted ranges.
 */
#include "Stages/ImageEnhancement/DynRangeCalculator.h"

#include <algorithm>

namespace {

// The block size of the paper histogram.
constexpr int meanBlockSize = 4;
// A bin counts towards the histogram's range above 1/3000 of its maximum.
constexpr long long rangePart = 3000;
// The margin the fallback levels keep inside the range.
constexpr int levelMargin = 5;

} // namespace

CDynRangeCalculator::CDynRangeCalculator(Image::IImage* image, Image::IRegion* region)
    : colorKind(image != nullptr ? image->GetColorKind() : 0), histograms(image), pageRegion(region) {
    if (colorKind == Image::CK_BlackWhite) {
        OX_INTERNAL_ERROR_AT("DynRangeCalculator", 32);
    }
}

void CDynRangeCalculator::Compute(CHostRegionArray& blocks, int& white, int& black) {
    CEnhancementHistogram page;
    histograms.CalculateBlockMeanHistogram(pageRegion.Get(), meanBlockSize, page);
    SmoothHistogram(page);
    CEnhancementHistogram text;
    ResetHistogram(text);
    CEnhancementHistogram block;
    // Histograms are summed block by block, so a pixel lying in two blocks counts twice.
    for (OxObj::CPtr<Image::IRegion>& region : blocks) {
        region->Intersect(pageRegion.Get());
        histograms.CalculateLuminanceHistogram(region.Get(), block);
        AddHistogram(block, text);
    }
    SmoothHistogram(text);
    if (blocks.Size() == 0) {
        black = 0;
        white = 255;
        return;
    }

    CHistogramClusterizer paper(page);
    CHistogramClusterArray paperClusters;
    paper.FindClusters(paperClusters);
    if (paperClusters.Size() > 0) {
        int maximum = 0;
        for (int i = 1; i < page.Size(); i++) {
            if (page[i] > page[maximum]) {
                maximum = i;
            }
        }
        const long long peak = page[maximum];
        int low = 0;
        // With a peak of 30000, bins holding 10 or fewer are skipped and one holding 11 ends the
        // scan. The product is formed in 64 bits, so large counts do not overflow.
        while (low < page.Size() - 1 && page[low] * rangePart <= peak) {
            low++;
        }
        int high = page.Size() - 1;
        while (high > low && page[high] * rangePart <= peak) {
            high--;
        }
        const int lastBin = page.Size() - 1;
        const int paperEnd = paperClusters[paperClusters.Size() - 1].End;
        // When the range runs into bin 255, the end of the last paper cluster is taken as the
        // upper end instead.
        if (high == lastBin && paperEnd < high) {
            high = paperEnd;
        }

        int foundBlack = -1;
        int foundWhite = -1;
        CHistogramClusterizer populations(text);
        CHistogramClusterArray textClusters;
        populations.FindClusters(textClusters);
        if (textClusters.Size() > 0) {
            CHistogramClusterArray darkest;
            // The end clusters are split further, so that the level comes from the outermost
            // subpopulation and not from a broad cluster's overall peak.
            populations.FindSubclusters(textClusters[0], darkest);
            foundBlack = BlackFrom(darkest[0], low);
            CHistogramClusterArray lightest;
            populations.FindSubclusters(textClusters[textClusters.Size() - 1], lightest);
            foundWhite = WhiteFrom(lightest[lightest.Size() - 1], high);
        }
        if (foundBlack != -1) {
            black = foundBlack;
        } else {
            // A low of 40 gives 35, while 3 and 75 both give 0.
            black = (low > highestBlack || low - levelMargin < 0) ? 0 : low - levelMargin;
        }
        if (foundWhite != -1) {
            white = foundWhite;
        } else {
            // A high of 230 gives 235, 253 is capped at 255, and 200 also gives 255.
            white = high < lowestWhite ? 255 : std::min(high + levelMargin, 255);
        }
    }
    // A page region without pixels has no paper histogram: levels that were
    // not found fall back to those of a page without blocks, so that no
    // invalid level is stored.
    if (black < 0 || black > 255) {
        black = 0;
    }
    if (white < 0 || white > 255 || white <= black) {
        white = 255;
    }
    // Black ends at 70 or less and white at 210 or more, so at least 140 steps separate them.
    black = std::min(black, highestBlack);
    white = std::max(white, lowestWhite);
}

int CDynRangeCalculator::BlackFrom(const CHistogramCluster& cluster, int low) {
    // The tolerance shrinks as low rises. For low 30 the limit is 30 + 5 + 45 = 80, so a peak at
    // 60 is accepted and the answer is min(60, 30) = 30.
    const int limit = low + levelMargin + (255 - low) / 5;
    if (cluster.PeakPosition > limit) {
        return -1;
    }
    if (colorKind == Image::CK_Color) {
        if (IsColored(cluster)) {
            return -1;
        }
    } else if (colorKind != Image::CK_Gray) {
        OX_INTERNAL_ERROR_AT("DynRangeCalculator", 333);
        return -1;
    }
    return std::min(cluster.PeakPosition, low);
}

int CDynRangeCalculator::WhiteFrom(const CHistogramCluster& cluster, int high) {
    // For high 240 the limit is 240 - 48 - 5 = 187. A peak at 200 then gives 205, and one at 238
    // gives 240, because the margin may not pass high.
    const int limit = high - high / 5 - levelMargin;
    if (cluster.PeakPosition < limit) {
        return -1;
    }
    if (colorKind == Image::CK_Color) {
        if (IsColored(cluster)) {
            return -1;
        }
    } else if (colorKind != Image::CK_Gray) {
        OX_INTERNAL_ERROR_AT("DynRangeCalculator", 421);
        return -1;
    }
    return std::min(cluster.PeakPosition + levelMargin, high);
}

bool CDynRangeCalculator::IsColored(const CHistogramCluster& cluster) {
    CEnhancementHistogram chroma;
    // Chroma is gathered over the whole image for luminances from Start up to but excluding End,
    // not just inside the blocks. Finding no chroma cluster at all also counts as coloured.
    histograms.CalculateChromaHistogram(cluster.Start, cluster.End, chroma);
    SmoothHistogram(chroma);
    CHistogramClusterArray clusters;
    CHistogramClusterizer(chroma).FindClusters(clusters);
    // Grey pixels have chroma near 0: one population starting at bin 0.
    return !(clusters.Size() == 1 && clusters[0].Start == 0);
}

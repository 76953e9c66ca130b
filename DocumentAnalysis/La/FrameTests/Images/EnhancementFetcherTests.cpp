// The enhancement's pixel machinery: the row cache, the dynamic-range and
// texture fetchers, the histograms and their clusters.
#include <gtest/gtest.h>

#include "FrameTests/Images/EnhancementTestImages.h"
#include "FrameTests/FrameTestSupport.h"
#include "Stages/ImageEnhancement/HistogramCalculator.h"
#include "Stages/ImageEnhancement/HistogramClusterizer.h"
#include "Stages/ImageEnhancement/ImageTransformationFunctions.h"
#include "Stages/ImageEnhancement/PixelFetchers.h"

namespace {

using namespace EnhancementTesting;
using OxObj::CPtr;
using OxObj::CRect;

// An image one pixel high whose column x holds values[x], so a test can list its input as plain
// numbers.
CPtr<Image::IImage> Row(const std::vector<int>& values) {
    return MakeGrayImage(static_cast<int>(values.size()), 1, [&](int x, int) { return values[x]; });
}

// The histogram is reset before the listed bins are set, so an empty list gives a flat one. Counts
// are assigned and not added: if a bin is listed twice, the last count stays.
CEnhancementHistogram HistogramOf(const std::vector<std::pair<int, int>>& bins) {
    CEnhancementHistogram histogram;
    ResetHistogram(histogram);
    for (const auto& [bin, count] : bins) {
        histogram[bin] = count;
    }
    return histogram;
}

} // namespace

TEST(EnhancementRowCache, RowHeldTwiceIsReadAndGivenBackOnce) {
    CPtr<CCountingGrayReader> host(new CCountingGrayReader(4, 6));
    CPtr<CGrayRowCache> cache(new CGrayRowCache(host.Get()));
    const Image::CGrayColor* first = cache->GetRow(3);
    // The second request returns the same pointer without reading the host again, but it still
    // counts as a hold of its own.
    EXPECT_EQ(cache->GetRow(3), first);
    EXPECT_EQ(host->Reads[3], 1);
    cache->ReleaseRow(3);
    // One of the two holds remains, so the host must not get its row back yet; only the second
    // release hands it over.
    EXPECT_EQ(host->Releases[3], 0);
    cache->ReleaseRow(3);
    EXPECT_EQ(host->Releases[3], 1);
    // Gone from the cache: the next request reads the host again.
    cache->GetRow(3);
    EXPECT_EQ(host->Reads[3], 2);
    cache->ReleaseRow(3);
    // The last hold was given up just above and the row has left the cache, so one release too
    // many is an internal error and not a second release at the host.
    EXPECT_EQ(InternalErrorSourceOf([&] { cache->ReleaseRow(3); }), "Map");
}

TEST(DynRangeFetcher, StretchesBlackToOneAndWhiteToFull) {
    struct Case {
        int black;
        int white;
        std::vector<int> in;
        std::vector<int> out;
    } cases[] = {
            {10, 210, {0, 9, 10, 11, 110, 209, 210, 255}, {0, 0, 1, 2, 128, 254, 255, 255}},
            {0, 200, {0, 1, 100, 200}, {0, 1, 128, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.black);
        CPtr<Image::IImage> source = Row(c.in);
        CPtr<Image::IRegion> all = RegionOfRect(CRect(0, 0, static_cast<int>(c.in.size()), 1));
        CPtr<Image::IImage> stretched = ImageEnhancement::ApplyDynamicRange(source.Get(), all.Get(), c.black, c.white);
        EXPECT_EQ(LumaOf(stretched.Get())[0], c.out);
    }
}

TEST(DynRangeFetcher, ColourPixelsMoveByTheirLuminanceShiftOutsideTheRegionCopied) {
    // The channels are given in the order blue, green, red, as the checks at the end of the test
    // show.
    CPtr<Image::IImage> source = MakeColorImage(4, 1, [](int x, int) {
        return x < 2 ? Image::CRGBColor{100, 110, 120} : Image::CRGBColor{20, 30, 40};
    });
    CPtr<Image::IRegion> firstTwo = RegionOfRect(CRect(0, 0, 2, 1));
    // On a straight line from 1 at black 10 to 255 at white 210, luminance 111 lands at 1 + 254 *
    // 101 / 200, about 129, which is the shift of +18 checked below. Adding one shift to the three
    // channels keeps their differences.
    CPtr<Image::IImage> stretched = ImageEnhancement::ApplyDynamicRange(source.Get(), firstTwo.Get(), 10, 210);
    CPtr<Image::IImage> copy = stretched;
    OxObj::CPtr<Image::IImageReader> reader = copy->GetReader();
    // The reader has to outlive the row pointer, and the row is released only after the last check
    // has used it.
    const Image::CRGBColor* row = dynamic_cast<Image::IRGBImageReader*>(reader.Get())->GetRow(0);
    // Luminance 111 moves every channel by +18 inside; outside stays.
    EXPECT_EQ(row[0].Blue, 118);
    EXPECT_EQ(row[0].Green, 128);
    EXPECT_EQ(row[0].Red, 138);
    EXPECT_EQ(row[3].Blue, 20);
    EXPECT_EQ(row[3].Red, 40);
    reader->ReleaseRow(0);
}

TEST(DynRangeFetcher, IdentityAndEmptyRangesAreRefused) {
    CPtr<Image::IImage> source = Row({0, 128, 255});
    CPtr<Image::IRegion> all = RegionOfRect(CRect(0, 0, 3, 1));
    // The first pair would change nothing, the second spans no values and the third is reversed. A
    // usable range needs black below white and must not be the full 0 to 255.
    for (auto [black, white] : {std::pair{0, 255}, std::pair{50, 50}, std::pair{80, 40}}) {
        SCOPED_TRACE(black);
        EXPECT_EQ(InternalErrorSourceOf([&] {
                      CPtr<ImageEnhancement::CDynRangeGrayImageFetcher> fetcher(
                              new ImageEnhancement::CDynRangeGrayImageFetcher(source.Get(), all.Get(), black, white));
                  }),
                  "DynRangeGrayImageFetcher");
    }
    // A colour fetcher over a grey image is refused too.
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  // The range 10 to 200 is a valid one, so the refusal can only come from the
                  // colour kind of the source.
                  CPtr<ImageEnhancement::CDynRangeRGBImageFetcher> fetcher(
                          new ImageEnhancement::CDynRangeRGBImageFetcher(source.Get(), all.Get(), 10, 200));
              }),
              "DynRangeRGBImageFetcher");
}

// Only the centre pixel at column 2, row 2 is checked. In the second case its left neighbour is
// black, and it keeps its 255. In the third the neighbour below is black, and it takes the mean of
// the 3 by 3 square around it: six white and three black pixels give 6 * 255 / 9 = 170.
TEST(TextureFetcher, FlatAreasTakeTheMeanEdgesStay) {
    struct Case {
        const char* name;
        TGrayPixels pixels;
        int expectedCentre;
    } cases[] = {
            {"flat grey stays", [](int, int) { return 200; }, 200},
            {"dark column to the left keeps the pixel", [](int x, int) { return x <= 1 ? 0 : 255; }, 255},
            {"dark row below is smoothed into", [](int, int y) { return y <= 2 ? 255 : 0; }, 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<Image::IImage> source = MakeGrayImage(5, 5, c.pixels);
        CPtr<Image::IRegion> all = RegionOfRect(CRect(0, 0, 5, 5));
        CPtr<Image::IImage> filtered = ImageEnhancement::ApplyTextureFilter(source.Get(), all.Get());
        EXPECT_EQ(LumaOf(filtered.Get())[2][2], c.expectedCentre);
    }
    // Outside the region nothing changes.
    CPtr<Image::IImage> source = MakeGrayImage(5, 5, [](int, int y) { return y <= 2 ? 255 : 0; });
    // The region covers row 0 only. The same picture gave 170 at the centre when the region
    // covered the whole image, so 255 here shows that the region limits the filter.
    CPtr<Image::IRegion> elsewhere = RegionOfRect(CRect(0, 0, 5, 1));
    CPtr<Image::IImage> filtered = ImageEnhancement::ApplyTextureFilter(source.Get(), elsewhere.Get());
    EXPECT_EQ(LumaOf(filtered.Get())[2][2], 255);
}

TEST(EnhancementHistograms, BlockMeansEmptyRegionsAndSmoothing) {
    CPtr<Image::IImage> image = MakeGrayImage(4, 4, [](int, int) { return 100; });
    CHistogramCalculator calculator(image.Get());
    CEnhancementHistogram histogram;
    calculator.CalculateBlockMeanHistogram(RegionOfRect(CRect(0, 0, 4, 4)).Get(), 4, histogram);
    // Every prefix of the group adds its count: 4 + 8 + 12 + 16.
    EXPECT_EQ(histogram[100], 40);
    // The histogram still holds the 40 from the step before, so zeros throughout show that an
    // empty region clears it and does not leave it untouched.
    calculator.CalculateLuminanceHistogram(RegionOfRect(CRect(0, 0, 0, 0)).Get(), histogram);
    ASSERT_EQ(histogram.Size(), 256);
    for (int count : histogram) {
        EXPECT_EQ(count, 0);
    }
    // Right and bottom edges are excluded: columns 1 and 2 by rows 1 to 3 make 6 pixels.
    calculator.CalculateLuminanceHistogram(RegionOfRect(CRect(1, 1, 3, 4)).Get(), histogram);
    EXPECT_EQ(histogram[100], 6);

    // The expected values fit a window of three bins to the left, the bin itself and four to the
    // right, cut off at the start of the histogram. Bin 0 averages bins 0 to 4, hence the division
    // by 5, and bin 3 averages bins 0 to 7. The window of bin 4 starts at bin 1 and misses the 80
    // altogether.
    CEnhancementHistogram single = HistogramOf({{0, 80}});
    SmoothHistogram(single);
    EXPECT_EQ(single[0], 80 / 5);
    EXPECT_EQ(single[1], 80 / 6);
    EXPECT_EQ(single[2], 80 / 7);
    EXPECT_EQ(single[3], 80 / 8);
    EXPECT_EQ(single[4], 0);
}

TEST(EnhancementHistograms, ChromaSeparatesGreyFromColouredWindows) {
    for (bool colored : {false, true}) {
        SCOPED_TRACE(colored);
        CPtr<Image::IImage> image = MakeColorImage(60, 60, [&](int x, int y) {
            // A checkerboard of 6 by 6 pixel squares, so ink and paper both occur throughout the
            // image.
            const bool ink = (x / 6 + y / 6) % 2 == 0;
            if (!ink) {
                return Image::CRGBColor{235, 235, 235};
            }
            return colored ? Image::CRGBColor{30, 40, 200} : Image::CRGBColor{60, 60, 60};
        });
        CHistogramCalculator calculator(image.Get());
        CEnhancementHistogram chroma;
        calculator.CalculateChromaHistogram(0, 256, chroma);
        long long lowChroma = 0;
        long long highChroma = 0;
        for (int i = 0; i < chroma.Size(); i++) {
            (i < 10 ? lowChroma : highChroma) += chroma[i];
        }
        EXPECT_GT(lowChroma, 0);
        // Grey ink has three equal channels and must leave the bins from 10 upwards empty, while
        // the blue, green and red of 30, 40 and 200 must put something there.
        EXPECT_EQ(highChroma > 0, colored);
    }
}

TEST(HistogramClusterizer, PeaksBecomeClustersSmallOnesArePruned) {
    // Flat: no peak, no cluster.
    CHistogramClusterArray clusters;
    CHistogramClusterizer(HistogramOf({})).FindClusters(clusters);
    EXPECT_EQ(clusters.Size(), 0);

    // Rising to the last bin: one cluster that ends at the end.
    CEnhancementHistogram rising;
    ResetHistogram(rising);
    for (int i = 0; i < 256; i++) {
        rising[i] = i;
    }
    CHistogramClusterizer(rising).FindClusters(clusters);
    ASSERT_EQ(clusters.Size(), 1);
    // End is one past the last bin of the cluster, so 256 means that the cluster includes bin 255,
    // where the peak lies.
    EXPECT_EQ(clusters[0].End, 256);
    EXPECT_EQ(clusters[0].PeakPosition, 255);

    // Ink and paper: two clusters in start order, each around its peak.
    CEnhancementHistogram twoTones = HistogramOf({{40, 2000}, {41, 3000}, {42, 2000}, {220, 9000}, {221, 12000}});
    // Smoothing spreads the separate bins into two broad humps: the 7000 ink counts become 875 in
    // bins 38 to 43, and the 21000 paper counts become 2625 in bins 217 to 223.
    SmoothHistogram(twoTones);
    // The array is shared by the cases of this test and is emptied so that clusters from the
    // previous case cannot enter the size check.
    clusters.Empty();
    CHistogramClusterizer(twoTones).FindClusters(clusters);
    ASSERT_EQ(clusters.Size(), 2);
    EXPECT_TRUE(clusters[0].Contains(41));
    EXPECT_TRUE(clusters[1].Contains(220));
    // The same as End not being greater than the next Start: the two clusters may touch but not
    // overlap.
    EXPECT_LT(clusters[0].End, clusters[1].Start + 1);

    // A second peak below 1/160 of the main one is dropped.
    CEnhancementHistogram faint = HistogramOf({{40, 50}, {220, 100000}});
    // After smoothing the peaks are 50 / 8 = 6 and 100000 / 8 = 12500. The limit is 12500 / 160,
    // about 78, so the small peak is far below it.
    SmoothHistogram(faint);
    clusters.Empty();
    CHistogramClusterizer(faint).FindClusters(clusters);
    ASSERT_EQ(clusters.Size(), 1);
    EXPECT_TRUE(clusters[0].Contains(220));

    // A cluster without inner peaks is its own only subcluster.
    CHistogramClusterizer single(twoTones);
    CHistogramClusterArray whole;
    single.FindClusters(whole);
    CHistogramClusterArray inner;
    single.FindSubclusters(whole[0], inner);
    ASSERT_EQ(inner.Size(), 1);
    EXPECT_EQ(inner[0].Start, whole[0].Start);
    EXPECT_EQ(inner[0].End, whole[0].End);
}

// Gradient separators on grey and colour pages of the real host's image documents.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "FrameTestSupport.h"
#include "Host/ImageServices.h"
#include "Stages/Separators/GradientImage.h"
#include "Stages/Separators/GradientSeparatorExtractor.h"
#include "Stages/Separators/SeparatorStages.h"

namespace {

// A white page of the kind at 300 dpi with a box of the given darkness.
OxObj::CPtr<Image::IImageDocument> ShadedBoxPage(bool colour, int width, int height, const OxObj::CRect& box,
                                                 int value) {
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    if (colour) {
        services->CreateRGBDocument(document, width, height, 300);
    } else {
        services->CreateGrayDocument(document, width, height, 300);
    }
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    for (int y = 0; y < height; y++) {
        const bool inRows = y >= box.top && y < box.bottom;
        if (colour) {
            Image::CRGBColor* row = dynamic_cast<Image::IRGBImageWriter*>(writer.Get())->GetRow(y);
            for (int x = 0; x < width; x++) {
                const bool inside = inRows && x >= box.left && x < box.right;
                // Only the red channel changes.
                row[x] = Image::CRGBColor{255, 255, static_cast<BYTE>(inside ? value : 255)};
            }
            dynamic_cast<Image::IRGBImageWriter*>(writer.Get())->CommitRow(y);
        } else {
            Image::CGrayColor* row = dynamic_cast<Image::IGrayImageWriter*>(writer.Get())->GetRow(y);
            for (int x = 0; x < width; x++) {
                const bool inside = inRows && x >= box.left && x < box.right;
                row[x].Value = static_cast<BYTE>(inside ? value : 255);
            }
            dynamic_cast<Image::IGrayImageWriter*>(writer.Get())->CommitRow(y);
        }
    }
    return document;
}

struct CEdges {
    std::vector<CRectangularArea> horizontal;
    std::vector<CRectangularArea> vertical;
};

CEdges Extract(Image::IImageDocument* document, const Rgn::CRegion& region = Rgn::CRegion()) {
    CImageObjectList none, output;
    CGradientSeparatorExtractor extractor(document, 0, &none, &none, &none, &none, -1, 300);
    extractor.Extract(region, output);
    CEdges edges;
    for (const CImageObject* o = output.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        EXPECT_EQ(o->Kind(), IOK_GradientSeparator);
        EXPECT_GE(static_cast<const CQualifiedImageObject*>(o)->Quality(), 307);
        (o->IsVertical() ? edges.vertical : edges.horizontal).push_back(o->Rect());
    }
    return edges;
}

} // namespace

// A shaded box on a grey page and on a colour page: one edge along each of its four
// sides, near the box's sides.
TEST(GradientSeparatorExtractor, ShadedBoxGivesItsFourEdges) {
    const OxObj::CRect box(300, 300, 1500, 900);
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey");
        OxObj::CPtr<Image::IImageDocument> page = ShadedBoxPage(colour, 1800, 1200, box, 160);
        const CEdges edges = Extract(page.Get());
        ASSERT_EQ(edges.horizontal.size(), 2u);
        ASSERT_EQ(edges.vertical.size(), 2u);
        for (const CRectangularArea& r : edges.horizontal) {
            EXPECT_TRUE(std::abs(r.top - box.top) < 10 || std::abs(r.bottom - box.bottom) < 10);
            EXPECT_GT(r.Width(), 1000);
        }
        for (const CRectangularArea& r : edges.vertical) {
            EXPECT_TRUE(std::abs(r.left - box.left) < 10 || std::abs(r.right - box.right) < 10);
            EXPECT_GT(r.Height(), 450);
        }
    }
}

// The region clips the edges: the whole page, as one rectangle or as two
// halves, finds what no region finds; the left part of the page keeps only
// the box's left side and the parts of its top and bottom inside it.
TEST(GradientSeparatorExtractor, RegionClipsTheEdges) {
    const OxObj::CRect box(300, 300, 1500, 900);
    OxObj::CPtr<Image::IImageDocument> page = ShadedBoxPage(false, 1800, 1200, box, 160);
    const auto rects = [](const std::vector<CRectangularArea>& list) {
        std::vector<OxObj::CRect> all;
        for (const CRectangularArea& r : list) {
            all.push_back(OxObj::CRect(r.left, r.top, r.right, r.bottom));
        }
        return all;
    };
    const CEdges free = Extract(page.Get());
    ASSERT_EQ(free.horizontal.size(), 2u);
    ASSERT_EQ(free.vertical.size(), 2u);
    OxObj::CArray<OxObj::CRect> halves;
    halves.Add(OxObj::CRect(0, 0, 900, 1200));
    halves.Add(OxObj::CRect(900, 0, 1800, 1200));
    for (const Rgn::CRegion& whole : {Rgn::CRegion(OxObj::CRect(0, 0, 1800, 1200)),
                                      Rgn::CRegion(OxObj::CRect(-10, -10, 2000, 1300)), Rgn::CRegion(halves)}) {
        const CEdges edges = Extract(page.Get(), whole);
        EXPECT_EQ(rects(edges.horizontal), rects(free.horizontal));
        EXPECT_EQ(rects(edges.vertical), rects(free.vertical));
    }
    const CEdges left = Extract(page.Get(), Rgn::CRegion(OxObj::CRect(0, 0, 1000, 1200)));
    ASSERT_EQ(left.vertical.size(), 1u);
    EXPECT_LT(std::abs(left.vertical[0].left - box.left), 10);
    ASSERT_EQ(left.horizontal.size(), 2u);
    for (const CRectangularArea& r : left.horizontal) {
        EXPECT_LE(r.right, 1000);
        EXPECT_GT(r.Width(), 500);
    }
}

TEST(GradientSeparatorExtractor, NoEdgesWithoutContrastOrGreyPixels) {
    // A faint box (step 5, below the low threshold) and a uniform page give nothing.
    EXPECT_TRUE(
            Extract(ShadedBoxPage(false, 900, 900, OxObj::CRect(200, 200, 700, 700), 250).Get()).horizontal.empty());
    const CEdges uniform = Extract(ShadedBoxPage(false, 900, 900, OxObj::CRect(0, 0, 0, 0), 255).Get());
    EXPECT_TRUE(uniform.horizontal.empty() && uniform.vertical.empty());
    // A black-and-white page: the pass fills nothing and marks the list.
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> bw;
    services->CreateBWDocument(bw, 900, 900, 300);
    CExtractedImageObjects objects;
    objects.SetExtractionResolution(300);
    ExtractPageGradientSeparators(objects, bw.Get(), Rgn::CRegion(OxObj::CRect(0, 0, 900, 900)));
    EXPECT_TRUE(objects.GradientSeparators().IsFilled());
    EXPECT_TRUE(objects.GradientSeparators().IsEmpty());
}

// Rows of horizontal-edge values: strong ones stay, weak ones only where the step runs
// on over the window, values below the low limit go.
TEST(GradientImage, HorizontalRowFilter) {
    const int low = 6, high = 20, n = 3;
    struct Case {
        const char* name;
        std::vector<int> row;
        std::vector<int> expected;
    };
    const int strong = 15 * high + 1, weak = 15 * 10, faint = 15 * low - 1;
    const Case cases[] = {
            {"a strong value stays alone", {0, 0, 0, 0, strong, 0, 0, 0, 0, 0}, {0, 0, 0, 0, strong, 0, 0, 0, 0, 0}},
            {"a weak value alone goes", {0, 0, 0, 0, weak, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
            {"a weak step running on stays inside the ends",
             std::vector<int>(12, 15 * high - 15),
             {0, 0, 0, 285, 285, 285, 285, 285, 285, 0, 0, 0}},
            {"faint values go", std::vector<int>(12, faint), std::vector<int>(12, 0)},
            {"a row narrower than the window keeps only strong values", {weak, strong, weak}, {0, strong, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> row = c.row;
        CGradientImage::FilterHorizontalRow(row, n, low, high);
        EXPECT_EQ(row, c.expected);
    }
}

// Grainy rows (values of both signs around both limits, runs of one sign among them)
// against the window counted afresh at every position: the ends keep strong values
// only; inside, faint values go, strong ones stay, and a weak one stays when the
// positive or the negative clipped values of its window number at least (10n + 5) / 6
// and sum to at least (2n + 1) x 3/5 of the high limit.
TEST(GradientImage, HorizontalRowFilterOnGrainyRows) {
    const int low = 6, high = 20, lowLimit = 15 * low, highLimit = 15 * high;
    const auto reference = [&](const std::vector<int>& row, int n) {
        const int width = static_cast<int>(row.size());
        std::vector<int> out(row.size(), 0);
        const auto clip = [&](int v) { return std::abs(v) < lowLimit ? 0 : std::clamp(v, -highLimit, highLimit); };
        for (int x = 0; x < width; x++) {
            const int v = row[x], magnitude = std::abs(v);
            if (2 * n + 1 >= width || x < n || x >= width - n) {
                out[x] = magnitude < highLimit ? 0 : v;
                continue;
            }
            if (magnitude < lowLimit || magnitude > highLimit) {
                out[x] = magnitude < lowLimit ? 0 : v;
                continue;
            }
            int positives = 0, negatives = 0;
            long long positiveSum = 0, negativeSum = 0;
            for (int k = x - n; k <= x + n; k++) {
                const int c = clip(row[k]);
                positives += c > 0;
                negatives += c < 0;
                positiveSum += c > 0 ? c : 0;
                negativeSum += c < 0 ? -c : 0;
            }
            const int count = (10 * n + 5) / 6;
            const long long sum = (2LL * n + 1) * (3 * highLimit / 5);
            out[x] = (positives >= count && positiveSum >= sum) || (negatives >= count && negativeSum >= sum) ? v : 0;
        }
        return out;
    };
    std::mt19937 random(94);
    // The values a row draws from: every magnitude up to a little above the high
    // limit; or, as on the rows between text lines and through strong edges, no
    // weak value, only faint ones, the limits themselves and strong ones.
    const auto anyValue = [&]() { return static_cast<int>(random() % (highLimit + 40)); };
    const auto noWeakValue = [&](int x, int width, int n) {
        // The high limit itself is weak inside the ends, strong at them.
        const bool atEnd = x < n || x >= width - n;
        switch (random() % 5) {
        case 0:
            return atEnd ? highLimit : highLimit + 1;
        case 1:
        case 2:
            return highLimit + 1 + static_cast<int>(random() % 40);
        default:
            return random() % 3 == 0 ? lowLimit - 1 : static_cast<int>(random() % lowLimit);
        }
    };
    for (const bool weakValues : {true, false}) {
        for (const int n : {0, 1, 3, 8}) {
            for (const int width : {2 * n + 1, 2 * n + 2, 40, 301}) {
                for (int round = 0; round < 20; round++) {
                    std::vector<int> row(width);
                    // Runs of one sign, so that windows where the step runs on occur.
                    int sign = 1;
                    for (int x = 0; x < width; x++) {
                        if (random() % 6 == 0) {
                            sign = -sign;
                        }
                        row[x] = sign * (weakValues ? anyValue() : noWeakValue(x, width, n));
                    }
                    SCOPED_TRACE(testing::Message() << (weakValues ? "" : "no weak values, ") << "n " << n << " width "
                                                    << width << " round " << round);
                    std::vector<int> filtered = row;
                    CGradientImage::FilterHorizontalRow(filtered, n, low, high);
                    ASSERT_EQ(filtered, reference(row, n));
                    // The row as the page's edges hold it, in 16 bits.
                    std::vector<std::int16_t> narrow(row.begin(), row.end());
                    CGradientImage::FilterHorizontalRow(narrow, n, low, high);
                    ASSERT_EQ(std::vector<int>(narrow.begin(), narrow.end()), filtered);
                }
            }
        }
    }
}

// The edge values of a page of scattered tones, grey and colour (every channel its
// own tones), against the kernels summed pixel by pixel: the horizontal-edge value
// of row y is the 5 x 6 step between rows y - 3 .. y - 1 and y .. y + 2, the
// vertical-edge value the 6 x 5 step between columns x - 3 .. x - 1 and x .. x + 2.
TEST(GradientImage, EdgeValuesFollowTheKernels) {
    const int width = 90, height = 24, resolution = 72, low = 6, high = 20;
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey");
        OxObj::CPtr<Image::IImageServices> services =
                OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
        OxObj::CPtr<Image::IImageDocument> document;
        if (colour) {
            services->CreateRGBDocument(document, width, height, 300);
        } else {
            services->CreateGrayDocument(document, width, height, 300);
        }
        const int channels = colour ? 3 : 1;
        // Tones in bands of a few pixels, so that strong, weak and faint steps all occur.
        const auto tone = [](int x, int y, int c) { return (((x / 3) * 37 + (y / 2) * 91 + c * 53) * 7919) % 256; };
        OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
        for (int y = 0; y < height; y++) {
            if (colour) {
                Image::CRGBColor* row = dynamic_cast<Image::IRGBImageWriter*>(writer.Get())->GetRow(y);
                for (int x = 0; x < width; x++) {
                    row[x] = Image::CRGBColor{static_cast<BYTE>(tone(x, y, 2)), static_cast<BYTE>(tone(x, y, 1)),
                                              static_cast<BYTE>(tone(x, y, 0))};
                }
                dynamic_cast<Image::IRGBImageWriter*>(writer.Get())->CommitRow(y);
            } else {
                Image::CGrayColor* row = dynamic_cast<Image::IGrayImageWriter*>(writer.Get())->GetRow(y);
                for (int x = 0; x < width; x++) {
                    row[x].Value = static_cast<BYTE>(tone(x, y, 0));
                }
                dynamic_cast<Image::IGrayImageWriter*>(writer.Get())->CommitRow(y);
            }
        }
        writer.Release();
        CGradientImage gradient(document->GetColorImage(), resolution, colour ? 10 : low, colour ? 30 : high);
        gradient.Compute();

        const auto combined = [&](auto perChannel) {
            int sum = 0, magnitude = 0;
            for (int c = 0; c < channels; c++) {
                sum += perChannel(c);
                magnitude += std::abs(perChannel(c));
            }
            return channels == 1 ? sum : (sum < 0 ? -magnitude : magnitude);
        };
        const auto runsOf = [](const std::vector<int>& row) {
            std::vector<std::vector<int>> runs;
            for (int x = 0; x < static_cast<int>(row.size());) {
                if (row[x] == 0) {
                    x++;
                    continue;
                }
                const int start = x;
                int sum = 0;
                for (; x < static_cast<int>(row.size()) && row[x] != 0; x++) {
                    sum += std::abs(row[x]);
                }
                runs.push_back({start, x, sum / ((x - start) * 15)});
            }
            return runs;
        };
        const auto runsOfImage = [](const CValuedRunImage& image, int y) {
            std::vector<std::vector<int>> runs;
            for (const CValuedRun& run : image.rows[y]) {
                runs.push_back({run.start, run.end, run.value});
            }
            return runs;
        };
        int strongRows = 0;
        for (int y = 0; y < height; y++) {
            SCOPED_TRACE(y);
            std::vector<int> gy(width, 0), gx(width, 0);
            if (y >= 3 && y <= height - 4) {
                for (int x = 2; x < width - 2; x++) {
                    gy[x] = combined([&](int c) {
                        int v = 0;
                        for (int dx = -2; dx <= 2; dx++) {
                            for (int dy = 0; dy < 3; dy++) {
                                v += tone(x + dx, y + dy, c) - tone(x + dx, y - 3 + dy, c);
                            }
                        }
                        return v;
                    });
                }
                for (int x = 3; x < width - 3; x++) {
                    gx[x] = combined([&](int c) {
                        int v = 0;
                        for (int dy = -2; dy <= 2; dy++) {
                            for (int dx = 0; dx < 3; dx++) {
                                v += tone(x + dx, y + dy, c) - tone(x - 3 + dx, y + dy, c);
                            }
                        }
                        return v;
                    });
                }
            }
            CGradientImage::FilterHorizontalRow(gy, PointsToPixels(15, resolution), colour ? 10 : low,
                                                colour ? 30 : high);
            for (int& v : gx) {
                v = std::abs(v) < 10 * (colour ? 30 : high) ? 0 : v;
            }
            EXPECT_EQ(runsOfImage(gradient.GetHorizontalEdges(), y), runsOf(gy));
            EXPECT_EQ(runsOfImage(gradient.GetVerticalEdges(), y), runsOf(gx));
            strongRows += runsOf(gy).empty() || runsOf(gx).empty() ? 0 : 1;
        }
        // The page is busy enough that most rows have edges of both directions.
        EXPECT_GT(strongRows, height / 2);
        // The vertical edges down the columns are the vertical edges' runs turned.
        OxObj::CPtr<CRLEImageBody> turned = CGradientImage::ToRunLengthImage(gradient.GetVerticalEdges());
        TransposeBody(turned);
        const OxObj::CPtr<CRLEImageBody>& down = gradient.GetVerticalEdgesDown();
        ASSERT_FALSE(down.IsNull());
        ASSERT_EQ(down->Width(), turned->Width());
        ASSERT_EQ(down->Height(), turned->Height());
        int downRuns = 0;
        for (int x = 0; x < turned->Height(); x++) {
            SCOPED_TRACE(x);
            const auto runsOfBody = [x](const CRLEImageBody& body) {
                std::vector<std::pair<int, int>> runs;
                for (const RLELine::CRun* run = body.RowStart(x); !run->IsTerminator(); run++) {
                    runs.push_back({run->start, run->End()});
                }
                return runs;
            };
            EXPECT_EQ(runsOfBody(*down), runsOfBody(*turned));
            downRuns += static_cast<int>(runsOfBody(*down).size());
        }
        EXPECT_GT(downRuns, width / 4);
    }
}

TEST(GradientImage, StrongRunsKeepEveryStrongValueWhereverItStands) {
    const int least = 30;
    // Each value of at least the threshold's magnitude, alone or in a run,
    // at every place of rows a little shorter and longer than the eights a
    // weak stretch is passed over by, and the same with runs of 2 to 9
    // values of either sign.
    const auto reference = [&](const std::vector<int>& row) {
        std::vector<std::vector<int>> runs;
        for (int x = 0; x < static_cast<int>(row.size());) {
            if (std::abs(row[x]) < least) {
                x++;
                continue;
            }
            const int start = x;
            long long sum = 0;
            for (; x < static_cast<int>(row.size()) && std::abs(row[x]) >= least; x++) {
                sum += std::abs(row[x]);
            }
            runs.push_back({start, x, static_cast<int>(sum / ((x - start) * 15))});
        }
        return runs;
    };
    std::vector<CValuedRun> found;
    std::vector<unsigned char> marks;
    for (const int width : {1, 7, 8, 9, 16, 17, 31}) {
        for (int length = 1; length <= 9; length++) {
            for (int start = 0; start < width; start++) {
                SCOPED_TRACE(testing::Message() << "width " << width << " run " << start << "+" << length);
                // Weak values around it (under the threshold, some negative),
                // one of exactly the threshold at the run's start.
                std::vector<int> row(width);
                for (int x = 0; x < width; x++) {
                    row[x] = (x % 3 == 0 ? -1 : 1) * ((x * 7) % least);
                }
                for (int x = start; x < std::min(width, start + length); x++) {
                    row[x] = x == start ? -least : (x % 2 == 0 ? 1 : -1) * (least + 13 * x);
                }
                CGradientImage::StrongRuns(row.data(), width, least, found, marks);
                std::vector<std::vector<int>> runs;
                for (const CValuedRun& run : found) {
                    runs.push_back({run.start, run.end, run.value});
                }
                ASSERT_EQ(runs, reference(row));
                ASSERT_EQ(runs.size(), 1u);
                // The same row in 16 bits, as the page's edges hold it.
                const std::vector<std::int16_t> narrow(row.begin(), row.end());
                CGradientImage::StrongRuns(narrow.data(), width, least, found, marks);
                runs.clear();
                for (const CValuedRun& run : found) {
                    runs.push_back({run.start, run.end, run.value});
                }
                ASSERT_EQ(runs, reference(row));
            }
        }
    }
    // A row of weak values only has no runs, and the list is cleared first.
    const std::vector<int> weak(20, least - 1);
    CGradientImage::StrongRuns(weak.data(), static_cast<int>(weak.size()), least, found, marks);
    EXPECT_TRUE(found.empty());
}

// 16-bit values are marked strong as their magnitudes say at every threshold,
// to the ends of their range: the values just under and at the threshold each
// way, 0, and the largest of both signs, at every place of rows a little
// shorter and longer than the eights they are tested by.
TEST(GradientImage, SixteenBitValuesReachTheThresholdAsTheirMagnitudes) {
    std::vector<CValuedRun> found;
    std::vector<unsigned char> marks;
    const auto runsOf = [&]() {
        std::vector<std::vector<int>> runs;
        for (const CValuedRun& run : found) {
            runs.push_back({run.start, run.end, run.value});
        }
        return runs;
    };
    for (const int least : {-3, 0, 1, 2, 30, 32767, 40000}) {
        const auto inRange = [](int v) { return std::clamp(v, -32768, 32767); };
        const std::vector<int> values = {
                -32768, inRange(-least), inRange(1 - least), 0, inRange(least - 1), inRange(least), 32767, -32767, 1,
                -1};
        for (const int width : {7, 8, 9, 17, 33}) {
            for (int shift = 0; shift < static_cast<int>(values.size()); shift++) {
                SCOPED_TRACE(testing::Message() << "least " << least << " width " << width << " shift " << shift);
                std::vector<int> row(width);
                for (int x = 0; x < width; x++) {
                    row[x] = values[static_cast<size_t>(x + shift) % values.size()];
                }
                CGradientImage::StrongRuns(row.data(), width, least, found, marks);
                const std::vector<std::vector<int>> wide = runsOf();
                const std::vector<std::int16_t> narrow(row.begin(), row.end());
                CGradientImage::StrongRuns(narrow.data(), width, least, found, marks);
                ASSERT_EQ(runsOf(), wide);
            }
        }
    }
}

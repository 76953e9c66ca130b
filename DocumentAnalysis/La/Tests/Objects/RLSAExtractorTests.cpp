/*
 * Runs the extractor of connected components on hand-drawn pictures, on bodies built from explicit
 * runs and on random pictures, and compares its records with answers known beforehand or worked
 * out pixel by pixel. A picture or a table of runs becomes an image body, an extractor is built on
 * that body, and its settings decide which components reach the main list and which go to the
 * noise list. The indexed image ties the two views together: its runs carry the numbers of the
 * records. The filters are on unless a test turns them off, so tests of pure connectivity go
 * through a helper that disables them.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RLEPictures.h"
#include "Core/Extraction/RLSAExtractor.h"

namespace {

using TBody = OxObj::CPtr<CRLEImageBody>;
using TIndexed = OxObj::CPtr<CIndexedRLEImage>;

// A body of the given width whose rows hold the given (start, end) runs.
TBody BodyOfRuns(int width, const std::vector<std::vector<std::pair<int, int>>>& rows) {
    // The number of rows is fixed here by the table, so a blank row still needs its empty entry.
    // Starts and ends are narrowed to 16 bits below, which bounds the widths a test may use.
    TBody body(new CRLEImageBody(width, static_cast<int>(rows.size())));
    std::vector<RLELine::CRun> row;
    for (const auto& runs : rows) {
        // The buffer is shared by all the rows; without the clearing a row would repeat the runs
        // of the rows above it.
        row.clear();
        for (const auto& run : runs) {
            row.push_back(RLELine::CRun{static_cast<std::int16_t>(run.first), static_cast<std::int16_t>(run.second)});
        }
        // AppendRow gets no length, so the terminator marks where the row ends. It is added to a
        // row without runs too, which also keeps data() pointing at a real element.
        row.push_back(RLELine::Terminator);
        body->AppendRow(row.data());
    }
    return body;
}

// count black squares of side x side pixels, columns of them a row, one every step
// pixels across and down.
TBody Specks(int count, int side, int columns, int step) {
    // Rounds up, so that a last row only partly filled gets its place: 4999 specks in 100 columns
    // give 5098 / 100 = 50 rows, the same as 5000.
    const int rowsOfSpecks = (count + columns - 1) / columns;
    // Each row of specks takes step pixel rows. The side must not exceed the step, or the lowest
    // specks would write past the end of this table; a side below the step also leaves white
    // between neighbours, so that they stay separate components.
    std::vector<std::vector<std::pair<int, int>>> rows(rowsOfSpecks * step);
    for (int i = 0; i < count; i++) {
        const int x = (i % columns) * step;
        const int y = (i / columns) * step;
        for (int dy = 0; dy < side; dy++) {
            // The index grows from left to right within a row of specks, so the runs of every
            // pixel row are pushed in ascending order and need no sorting.
            rows[y + dy].push_back({x, x + side});
        }
    }
    return BodyOfRuns(columns * step, rows);
}

// Walks the links to the null that ends the list, so an empty list gives 0.
int Count(const CConnectedComponentList& list) {
    int count = 0;
    for (const CConnectedComponentList::CNode* node = list.First(); node != nullptr; node = node->next) {
        count++;
    }
    return count;
}

// An extractor that keeps every component.
CRLSAExtractor KeepingAll(const TBody& body, bool white) {
    // The small size is given in points, and at 72 dpi a point is one pixel. With a size of 0 no
    // component is small, and with the statistical filter off a crowd of specks is not dropped
    // either, so what comes out depends on connectivity alone.
    CRLSAExtractor extractor(body, 72, white);
    extractor.SetSmallSize(OxObj::rational(0));
    extractor.SetStatisticalFilter(false);
    return extractor;
}

// What one record should hold. The rectangle excludes its right column and bottom row. The longest
// run is a horizontal one: a component one pixel wide and two tall has 1 here, not 2.
struct CExpectedComponent {
    CRectangularArea rect;
    int pixels;
    int horizontalRuns;
    int verticalRuns;
    int holes;
    int longest;
};

} // namespace

// Each picture goes through the plain and the indexed extraction, and both must find the same
// components in the order of the table.
TEST(RLSAExtractor, ComponentsOfDrawnImages) {
    struct Case {
        const char* name;
        TPicture picture;
        bool white;
        std::vector<CExpectedComponent> expected;
    };
    // The counts can be read off the drawings. The ring has 16 - 4 = 12 black pixels: its rows
    // hold 1 + 2 + 1 = 4 horizontal runs, its columns 1 + 2 + 2 + 2 + 1 = 8 vertical ones. The U
    // has 2 + 2 + 1 = 5 horizontal runs, and its two arms are known to be one component only when
    // the last row joins them.
    const std::vector<Case> cases = {
            {"no black pixels", {".....", "....."}, false, {}},
            {"runs touching only at a corner",
             {"#####....", ".....####"},
             false,
             {{CRectangularArea(0, 0, 9, 2), 9, 2, 9, 0, 5}}},
            {"ring", {"#####", "#...#", "#####"}, false, {{CRectangularArea(0, 0, 5, 3), 12, 4, 8, 1, 5}}},
            {"two apart, in the order of their first runs",
             {"..##.", "....#", "#....", "#...."},
             false,
             {{CRectangularArea(2, 0, 5, 2), 3, 2, 3, 0, 2}, {CRectangularArea(0, 2, 1, 4), 2, 2, 1, 0, 1}}},
            {"a U joined in its last row",
             {"#.#", "#.#", "###"},
             false,
             {{CRectangularArea(0, 0, 3, 3), 7, 5, 3, 0, 3}}},
            {"white: the hole of a ring and the white around it",
             {"#####", "#.#.#", "#####"},
             true,
             {{CRectangularArea(1, 1, 2, 2), 1, 1, 1, 0, 1}, {CRectangularArea(3, 1, 4, 2), 1, 1, 1, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBody body = BodyOf(c.picture);
        CConnectedComponentList components;
        KeepingAll(body, c.white).ExtractComponents(components);
        // The walk below takes one node for each expected component, so a shorter list must stop
        // the test here, before a null node is read.
        ASSERT_EQ(Count(components), static_cast<int>(c.expected.size()));
        const CConnectedComponentList::CNode* node = components.First();
        for (const CExpectedComponent& expected : c.expected) {
            const CConnectedComponent& record = *node->payload;
            EXPECT_EQ(record.Rect(), expected.rect);
            EXPECT_EQ(record.Statistics().blackPixels, expected.pixels);
            EXPECT_EQ(record.Statistics().horizontalRuns, expected.horizontalRuns);
            EXPECT_EQ(record.Statistics().verticalRuns, expected.verticalRuns);
            // The record keeps its number of holes in fourthCount: 1 for the ring, 0 for the U,
            // whose inside is open at the top.
            EXPECT_EQ(record.Statistics().fourthCount, expected.holes);
            EXPECT_EQ(record.Statistics().maximum, expected.longest);
            node = node->next;
        }
        // The indexed image holds the same runs (the white ones in the white mode), each
        // component's runs within its rectangle.
        CConnectedComponentList noise;
        TIndexed indexed;
        // The list still holds the records of the first extraction; the unchanged count below
        // shows that the call replaces them instead of adding to them.
        KeepingAll(body, c.white).ExtractIndexedComponents(components, noise, indexed);
        ASSERT_EQ(Count(components), static_cast<int>(c.expected.size()));
        OxObj::CPtr<CRLEImageBody> runs = indexed->ToRLEImage();
        if (c.white) {
            // In the white mode the runs stand for white pixels, so the image made from them is
            // the negative of the drawing and has to be inverted before the two are compared.
            CRLEImage::Invert(runs);
        }
        EXPECT_EQ(PictureOf(*runs), c.picture);
        for (int y = 0; y < indexed->Height(); y++) {
            for (const CIndexedRun* entry = indexed->RowStart(y); !entry->run.IsTerminator(); entry++) {
                // Numbers start at 1 and follow the order of the records, so number n belongs to
                // expected[n - 1]. Both bounds are asserted first because the number is used as an
                // index right after.
                ASSERT_GE(entry->component, 1);
                ASSERT_LE(entry->component, static_cast<int>(c.expected.size()));
                EXPECT_TRUE(c.expected[entry->component - 1].rect.Intersects(
                        CRectangularArea(entry->run.start, y, entry->run.End(), y + 1)));
            }
        }
    }
}

// The picture holds a 2 x 2 square, a single pixel and a bar of three pixels. The bar is only one
// pixel tall and still stays, so a low height alone does not make a component small.
TEST(RLSAExtractor, IndexedImageCarriesComponentNumbersAndSmallComponentsBecomeNoise) {
    // At 300 dpi the small size, 1/2 point, is 2 pixels: the single pixel is noise.
    const TBody body = BodyOf({"##...#", "##....", "......", "...###"});
    CRLSAExtractor extractor(body, 300, false);
    CConnectedComponentList components;
    CConnectedComponentList noise;
    TIndexed indexed;
    extractor.ExtractIndexedComponents(components, noise, indexed);
    ASSERT_EQ(Count(components), 2);
    ASSERT_EQ(Count(noise), 1);
    EXPECT_EQ(noise.First()->payload->Rect(), CRectangularArea(5, 0, 6, 1));
    ASSERT_FALSE(indexed.IsNull());
    EXPECT_TRUE(indexed->IsValid());
    // Every run carries the number of the record whose rectangle holds it.
    std::map<int, CRectangularArea> rects;
    for (const CConnectedComponentList* list : {&components, &noise}) {
        for (const CConnectedComponentList::CNode* node = list->First(); node != nullptr; node = node->next) {
            rects[node->payload->Number()] = node->payload->Rect();
        }
    }
    // Two components and one noise record give three keys only if both lists draw on one
    // numbering; a number used twice would overwrite an entry and leave fewer.
    EXPECT_EQ(rects.size(), 3u);
    for (int y = 0; y < indexed->Height(); y++) {
        for (const CIndexedRun* entry = indexed->RowStart(y); !entry->run.IsTerminator(); entry++) {
            // Checked before the lookup, since the map's operator[] would insert a default
            // rectangle for an unknown number.
            ASSERT_EQ(rects.count(entry->component), 1u);
            EXPECT_TRUE(
                    rects[entry->component].Intersects(CRectangularArea(entry->run.start, y, entry->run.End(), y + 1)));
        }
    }

    // The plain extraction never outputs the small component.
    CConnectedComponentList plain;
    extractor.ExtractComponents(plain);
    EXPECT_EQ(Count(plain), 2);

    // Without the option the speck stays a component.
    extractor.SetRemoveSmallComponents(false);
    // The lists are passed in still filled. Three records, the square, the bar and the single
    // pixel, show that the call starts afresh: adding to the two old ones would give five.
    extractor.ExtractIndexedComponents(components, noise, indexed);
    EXPECT_EQ(Count(components), 3);
}

// Removal takes the noise list and the indexed image of the same extraction, as the runs to drop
// are found through the records in that list.
TEST(RLSAExtractor, RemoveNoiseRunsDropsOnlyTheNoise) {
    const TBody body = BodyOf({"##...#", "##...."});
    CRLSAExtractor extractor(body, 300, false);
    CConnectedComponentList components;
    CConnectedComponentList noise;
    TIndexed indexed;
    extractor.ExtractIndexedComponents(components, noise, indexed);
    // Only the address is kept, to tell whether the reference was given another image; it is
    // compared and not read through.
    const CIndexedRLEImage* before = indexed.Get();
    CConnectedComponentList none;
    // With an empty noise list there is nothing to drop, and the reference must keep the very same
    // image instead of receiving a copy.
    CRLSAExtractor::RemoveNoiseRuns(none, indexed);
    EXPECT_EQ(indexed.Get(), before);

    CRLSAExtractor::RemoveNoiseRuns(noise, indexed);
    // With noise to drop, the reference moves to a new image. It keeps its width of six columns,
    // and only the pixel at column 5 turns white.
    EXPECT_NE(indexed.Get(), before);
    EXPECT_EQ(PictureOf(*indexed->ToRLEImage()), TPicture({"##....", "##...."}));
}

TEST(RLSAExtractor, StatisticalFilterRemovesCrowdedSpecksOnly) {
    // At 300 dpi the size limit, 4 points, is 16 pixels; specks of 2 x 2 pixels are
    // not small (2 pixels).
    struct Case {
        const char* name;
        TBody body;
        int expectedComponents;
        int expectedNoise;
    };
    // Each case after the second changes one condition of the crowd that counts as noise: the
    // spacing or the size of the specks, while the first falls one short in number. At a step of 3
    // a speck has 3 x 3 = 9 pixels of the page to itself, at a step of 20 it has 400. The specks
    // of 16 pixels are as crowded as they can be without touching, yet stay, so the size limit
    // itself is not below the limit.
    const std::vector<Case> cases = {
            {"4999 crowded specks are too few", Specks(4999, 2, 100, 3), 4999, 0},
            {"5000 crowded specks are noise", Specks(5000, 2, 100, 3), 0, 5000},
            {"5000 thinly spread specks stay", Specks(5000, 2, 100, 20), 5000, 0},
            {"5000 components at the size limit stay", Specks(5000, 16, 100, 17), 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is set on this extractor: the statistical filter is on by default, which is why
        // the extractor that keeps everything has to switch it off.
        CRLSAExtractor extractor(c.body, 300, false);
        CConnectedComponentList components;
        CConnectedComponentList noise;
        TIndexed indexed;
        extractor.ExtractIndexedComponents(components, noise, indexed);
        EXPECT_EQ(Count(components), c.expectedComponents);
        EXPECT_EQ(Count(noise), c.expectedNoise);
        CConnectedComponentList plain;
        // The plain extraction has no noise list to fill, but must leave out the same specks.
        extractor.ExtractComponents(plain);
        EXPECT_EQ(Count(plain), c.expectedComponents);
    }
}

TEST(RLSAExtractor, StatisticalCutKeepsTheLargerComponents) {
    // 5000 crowded specks of 2 x 2 and one block of 20 x 20 beside them: the cut
    // falls just above the specks' size.
    std::vector<std::vector<std::pair<int, int>>> rows(150);
    // Fifty rows of a hundred specks, three pixels apart, fill the 150 rows exactly. The last
    // column of specks ends at 99 * 3 + 2 = 299.
    for (int i = 0; i < 5000; i++) {
        const int x = (i % 100) * 3;
        const int y = (i / 100) * 3;
        rows[y].push_back({x, x + 2});
        rows[y + 1].push_back({x, x + 2});
    }
    // Added after the specks, so that in the rows they share the block's run at 310 comes last and
    // the runs stay in ascending order. The white columns from 299 to 310 keep the block from
    // joining a speck.
    for (int y = 0; y < 20; y++) {
        rows[y].push_back({310, 330});
    }
    CRLSAExtractor extractor(BodyOfRuns(340, rows), 300, false);
    CConnectedComponentList components;
    CConnectedComponentList noise;
    TIndexed indexed;
    extractor.ExtractIndexedComponents(components, noise, indexed);
    ASSERT_EQ(Count(components), 1);
    EXPECT_EQ(components.First()->payload->Rect(), CRectangularArea(310, 0, 330, 20));
    EXPECT_EQ(Count(noise), 5000);
}

// The negative size is accepted by the setter, which stands outside the catcher, and is reported
// only when the extraction uses it.
TEST(RLSAExtractor, NegativeSmallSizeIsAnInternalError) {
    CRLSAExtractor extractor(BodyOf({"#"}), 300, false);
    extractor.SetSmallSize(OxObj::rational(-1));
    CConnectedComponentList components;
    EXPECT_EQ(InternalErrorSourceOf([&] { extractor.ExtractComponents(components); }), "RLSAExtractor");
}

namespace {

// The 8-connected components of a picture by flood fill: label per pixel (-1 white).
std::vector<std::vector<int>> LabelByFloodFill(const TPicture& picture, int& count) {
    // The width is read from the first row, so the picture must have at least one row, and all its
    // rows the same length.
    const int height = static_cast<int>(picture.size());
    const int width = static_cast<int>(picture[0].size());
    std::vector<std::vector<int>> label(height, std::vector<int>(width, -1));
    // The counter doubles as the next label: after the scan the labels run from 0 to count - 1.
    count = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (picture[y][x] != '#' || label[y][x] >= 0) {
                continue;
            }
            std::vector<std::pair<int, int>> stack = {{x, y}};
            // A pixel is labelled when it is pushed, not when it is popped, so that none enters
            // the stack twice.
            label[y][x] = count;
            while (!stack.empty()) {
                // A copy, since the element is popped before its coordinates are used.
                const auto [px, py] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; dy++) {
                    // All eight neighbours count, so two black pixels touching only at a corner
                    // get one label. The step (0, 0) needs no exception: the pixel itself is
                    // already labelled.
                    for (int dx = -1; dx <= 1; dx++) {
                        const int nx = px + dx;
                        const int ny = py + dy;
                        if (nx >= 0 && ny >= 0 && nx < width && ny < height && picture[ny][nx] == '#' &&
                            label[ny][nx] < 0) {
                            label[ny][nx] = count;
                            stack.push_back({nx, ny});
                        }
                    }
                }
            }
            count++;
        }
    }
    return label;
}

// White regions, 4-connected, that do not reach the border of the picture.
int EnclosedWhiteRegions(const TPicture& picture) {
    // White is joined through sides only because black is joined through corners as well. Four
    // black pixels around a white one, touching only at their corners, form one component with a
    // hole; with diagonal steps the white would leak out between them.
    const int height = static_cast<int>(picture.size());
    const int width = static_cast<int>(picture[0].size());
    std::vector<std::vector<bool>> seen(height, std::vector<bool>(width, false));
    int enclosed = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (picture[y][x] == '#' || seen[y][x]) {
                continue;
            }
            bool open = false;
            std::vector<std::pair<int, int>> stack = {{x, y}};
            seen[y][x] = true;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                // The fill goes on after the border is reached: stopping early would leave the
                // rest of the region unseen, and that rest could later be counted as an enclosed
                // region of its own.
                open = open || px == 0 || py == 0 || px == width - 1 || py == height - 1;
                const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& step : steps) {
                    const int nx = px + step[0];
                    const int ny = py + step[1];
                    if (nx >= 0 && ny >= 0 && nx < width && ny < height && picture[ny][nx] != '#' && !seen[ny][nx]) {
                        seen[ny][nx] = true;
                        stack.push_back({nx, ny});
                    }
                }
            }
            enclosed += open ? 0 : 1;
        }
    }
    return enclosed;
}

TPicture Inverted(const TPicture& picture) {
    TPicture inverted = picture;
    for (std::string& line : inverted) {
        for (char& pixel : line) {
            pixel = pixel == '#' ? '.' : '#';
        }
    }
    return inverted;
}

} // namespace

// The seed is fixed, so a failing round named in the trace comes back in the next run. Odd rounds
// test the white mode, even ones the black.
TEST(RLSAExtractor, AgreesWithFloodFillOnRandomImages) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 300; round++) {
        const TPicture picture = RandomPicture(random, 14, 10);
        const bool white = round % 2 == 1;
        // The white components of the picture are the black ones of its inverse.
        const TPicture seen = white ? Inverted(picture) : picture;
        SCOPED_TRACE(testing::Message() << "round " << round << (white ? " white" : " black"));
        int expectedCount = 0;
        const std::vector<std::vector<int>> label = LabelByFloodFill(seen, expectedCount);

        CConnectedComponentList components;
        CConnectedComponentList noise;
        TIndexed indexed;
        // The extractor gets the picture as drawn and looks for white by itself; only the flood
        // fill works on the inverse.
        KeepingAll(BodyOf(picture), white).ExtractIndexedComponents(components, noise, indexed);
        ASSERT_EQ(Count(components), expectedCount);
        EXPECT_TRUE(noise.IsEmpty());

        // The indexed image's numbers and the flood fill's labels split the pixels alike.
        std::map<int, int> labelOfNumber;
        std::map<int, int> numberOfLabel;
        std::map<int, int> pixels;
        std::map<int, int> verticalRuns;
        std::map<int, CRectangularArea> rects;
        for (int y = 0; y < indexed->Height(); y++) {
            for (const CIndexedRun* entry = indexed->RowStart(y); !entry->run.IsTerminator(); entry++) {
                const int number = entry->component;
                for (int x = entry->run.start; x < entry->run.End(); x++) {
                    ASSERT_EQ(seen[y][x], '#');
                    const int fill = label[y][x];
                    // emplace keeps an entry that is already there and returns it, so the first
                    // pixel sets the pair and each later one is compared with it. If number 1
                    // covered fills 0 and 1, the stored 0 would differ from 1 here.
                    ASSERT_EQ(labelOfNumber.emplace(number, fill).first->second, fill);
                    // The opposite direction catches one fill split between two numbers, which the
                    // check above would let through.
                    ASSERT_EQ(numberOfLabel.emplace(fill, number).first->second, number);
                    pixels[number]++;
                    // A vertical run is counted at its top pixel, the one with no black above it.
                    // In a ring of 5 x 3 that gives five in the first row and three under the
                    // hole, 8 in all.
                    verticalRuns[number] += y == 0 || seen[y - 1][x] != '#' ? 1 : 0;
                    // The first lookup of a number yields a default rectangle, so this relies on a
                    // union with it giving back the other rectangle unchanged.
                    rects[number] = CRectangularArea::UnionOf(rects[number], CRectangularArea(x, y, x + 1, y + 1));
                }
            }
        }
        int holes = 0;
        for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
            const CConnectedComponent& record = *node->payload;
            EXPECT_EQ(record.Statistics().blackPixels, pixels[record.Number()]);
            EXPECT_EQ(record.Statistics().verticalRuns, verticalRuns[record.Number()]);
            EXPECT_EQ(record.Rect(), rects[record.Number()]);
            // The flood fill counts enclosed regions for the whole picture and does not tell which
            // component surrounds them, so only the sums can be compared.
            holes += record.Statistics().fourthCount;
        }
        EXPECT_EQ(holes, EnclosedWhiteRegions(seen));
    }
}

// Measuring all the components at once must give what merging their separate records gives, in
// both colours.
TEST(RLSAExtractor, MeasureOfAllComponentsIsTheMergeOfEveryComponent) {
    std::mt19937 random(20261220);
    for (int round = 0; round < 300; round++) {
        const TPicture picture = RandomPicture(random, 14, 10);
        const bool white = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << (white ? " white" : " black"));
        const TBody body = BodyOf(picture);
        CConnectedComponentList components;
        KeepingAll(body, white).ExtractComponents(components);
        CComponentStatistics merged;
        CRectangularArea bounds;
        for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
            // The reference result starts from default statistics and a default rectangle, and
            // takes in the records one by one.
            merged.Merge(node->payload->Statistics());
            bounds = CRectangularArea::UnionOf(bounds, node->payload->Rect());
        }
        // An extractor that would drop small components and specks still
        // measures every one of them.
        CComponentStatistics measured;
        CRectangularArea measuredBounds;
        const bool any = CRLSAExtractor(body, 300, white).MeasureAllComponents(measured, measuredBounds);
        ASSERT_EQ(any, !components.IsEmpty());
        // A picture without components has nothing to measure; only the returned false is checked.
        if (!any) {
            continue;
        }
        EXPECT_EQ(measuredBounds, bounds);
        EXPECT_EQ(measured.blackPixels, merged.blackPixels);
        EXPECT_EQ(measured.horizontalRuns, merged.horizontalRuns);
        EXPECT_EQ(measured.verticalRuns, merged.verticalRuns);
        EXPECT_EQ(measured.fourthCount, merged.fourthCount);
        EXPECT_EQ(measured.maximum, merged.maximum);
        EXPECT_EQ(measured.flags, merged.flags);
    }
    CComponentStatistics none;
    CRectangularArea noBounds;
    // Five white columns in two rows hold no black component, so the answer is false.
    EXPECT_FALSE(CRLSAExtractor(BodyOf({".....", "....."}), 300, false).MeasureAllComponents(none, noBounds));
}

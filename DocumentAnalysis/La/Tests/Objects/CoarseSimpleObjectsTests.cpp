/*
 * Extracts the components of a small drawn page, groups them into simple objects and checks the
 * copies made of these at full or reduced resolution. The builder appends the copies to an output
 * list and records a pair of source and copy for each selected object, in list order, even when
 * the copy vanishes. The objects refer to component records and the builder reads the indexed
 * image of the same extraction, so the fixture keeps all of them for the whole test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Extraction/CoarseSimpleObjects.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RLEPictures.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

// A page with a 4 x 4 block (x 4..8, y 2..6), three single pixels in row 0 at x 10, 12
// and 14, and a single pixel at (1, 7).
const TPicture page = {
        "..........#.#.#.", "................", "....####........", "....####........",
        "....####........", "....####........", "................", ".#..............",
};

// The page's components in the order of their first runs: the pixels at 10, 12, 14,
// the block, the pixel at (1, 7).
class CoarseSimpleObjects : public testing::Test {
protected:
    // Runs before each test and fills the components, the image and the position table that
    // ObjectOf depends on.
    void SetUp() override {
        CRLSAExtractor extractor(BodyOf(page), 72, false);
        // The page has four components of a single pixel that must all reach the component list,
        // so the filter is off.
        extractor.SetStatisticalFilter(false);
        CConnectedComponentList noise;
        extractor.ExtractIndexedComponents(components, noise, indexed);
        for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
            nodes.push_back(node);
        }
        // ObjectOf picks components by position without a check of its own. A different count is
        // fatal here and keeps the test body from running.
        ASSERT_EQ(nodes.size(), 5u);
    }

    // A simple object made of the components with the given positions in the list.
    CSimpleImageObject* ObjectOf(std::initializer_list<int> parts) {
        // Needs at least one position: with an empty list the object would stay null and still be
        // added to the list.
        CSimpleImageObject* object = nullptr;
        for (int part : parts) {
            CSimpleImageObject* piece = CSimpleImageObject::CreateFromComponents(*nodes[part]);
            if (object == nullptr) {
                object = piece;
            } else {
                // The piece is deleted by this call and must not be used afterwards; its
                // components live on in the object.
                object->AbsorbAndDelete(piece);
            }
        }
        // The list takes the object over, so the returned pointer is only for comparisons.
        objects.AddLast(object);
        return object;
    }

    // The cast is unchecked, so the object passed in must be a simple one.
    static int ComponentCount(const CImageObject* object) {
        int count = 0;
        const CConnectedComponentList& own = static_cast<const CSimpleImageObject*>(object)->Components();
        for (const CConnectedComponentList::CNode* node = own.First(); node != nullptr; node = node->next) {
            count++;
        }
        return count;
    }

    CConnectedComponentList components;
    OxObj::CPtr<CIndexedRLEImage> indexed;
    // Pointers into the component list, valid only as long as that list keeps its nodes.
    std::vector<const CConnectedComponentList::CNode*> nodes;
    CImageObjectList objects;
    CImageObjectList output;
    OxObj::CArray<CCoarseObjectPair> pairs;
};

} // namespace

TEST_F(CoarseSimpleObjects, FullResolutionRebuildsEachObjectFromItsOwnComponents) {
    // The word of the pixels at 10 and 14 spans the pixel at 12, which is not its own.
    CSimpleImageObject* word = ObjectOf({0, 2});
    CSimpleImageObject* block = ObjectOf({3});
    // A reduction of 0 leaves the resolution at 72, and the null region selects every object.
    EXPECT_EQ(BuildCoarseSimpleObjects(indexed.Get(), objects, output, 72, 0, pairs, nullptr), 72);
    ASSERT_EQ(pairs.Size(), 2);
    EXPECT_EQ(pairs[0].source, word);
    EXPECT_EQ(pairs[1].source, block);
    ASSERT_NE(pairs[0].coarse, nullptr);
    ASSERT_NE(pairs[1].coarse, nullptr);
    EXPECT_EQ(pairs[0].coarse->Rect(), CRectangularArea(10, 0, 15, 1));
    EXPECT_EQ(ComponentCount(pairs[0].coarse), 2);
    // Two pixels although the rectangle also covers the one at 12: copying everything inside the
    // rectangle would have given 3.
    EXPECT_EQ(static_cast<CSimpleImageObject*>(pairs[0].coarse)->Statistics().blackPixels, 2);
    EXPECT_EQ(pairs[1].coarse->Rect(), block->Rect());
    EXPECT_EQ(static_cast<CSimpleImageObject*>(pairs[1].coarse)->Statistics().blackPixels, 16);
    EXPECT_EQ(output.First(), pairs[0].coarse);
    EXPECT_EQ(output.Last(), pairs[1].coarse);
}

TEST_F(CoarseSimpleObjects, ReducedObjectsAndObjectsThatVanish) {
    CSimpleImageObject* block = ObjectOf({3});
    CSimpleImageObject* speck = ObjectOf({4});
    // The resolution is halved as an integer, so 301 becomes 150.
    EXPECT_EQ(BuildCoarseSimpleObjects(indexed.Get(), objects, output, 301, 1, pairs, nullptr), 150);
    ASSERT_EQ(pairs.Size(), 2);
    EXPECT_EQ(pairs[0].source, block);
    ASSERT_NE(pairs[0].coarse, nullptr);
    // The block, moved by the margin of one pixel, covers its 2 x 2 blocks unevenly:
    // the reduction leaves a cross of 5 pixels at (4 / 2, 2 / 2).
    EXPECT_EQ(pairs[0].coarse->Rect(), CRectangularArea(2, 1, 5, 4));
    // With the margin the block covers pixels 1 to 4 on each axis, so its 2 x 2 cells take 1, 2
    // and 1 of them. The corner cells hold 1 black pixel and drop out, the side cells hold 2 and
    // the middle one 4, and these five remain.
    EXPECT_EQ(static_cast<CSimpleImageObject*>(pairs[0].coarse)->Statistics().blackPixels, 5);
    // A single pixel leaves nothing at half resolution.
    EXPECT_EQ(pairs[1].source, speck);
    // The pair is kept with a null copy, so whoever walks the pairs must test for null. The output
    // list gets no entry for it.
    EXPECT_EQ(pairs[1].coarse, nullptr);
    EXPECT_EQ(output.NumberOfChildren(), 1);
}

TEST_F(CoarseSimpleObjects, RegionSelectsTheObjects) {
    ObjectOf({0});
    CSimpleImageObject* block = ObjectOf({3});
    // Covers the block at x 4..8, y 2..6 and leaves out the pixel at (10, 0).
    const Rgn::CRegion region(OxObj::CRect(0, 2, 8, 8));
    BuildCoarseSimpleObjects(indexed.Get(), objects, output, 72, 0, pairs, &region);
    // An object outside the region gets no pair at all, unlike one that vanishes in the reduction.
    ASSERT_EQ(pairs.Size(), 1);
    EXPECT_EQ(pairs[0].source, block);
}

TEST_F(CoarseSimpleObjects, ClassificationCopiesReturnTheReducedResolution) {
    ObjectOf({3});
    // Two halvings take 600 to 150.
    EXPECT_EQ(ReduceObjectsForClassification(600, indexed.Get(), objects, output, 2, pairs), 150);
    EXPECT_EQ(pairs.Size(), 1);
}

// A null image and reductions of 33 and -1 are refused.
TEST_F(CoarseSimpleObjects, BadArgumentsAreInternalErrors) {
    ObjectOf({3});
    EXPECT_EQ(InternalErrorSourceOf([&] { BuildCoarseSimpleObjects(nullptr, objects, output, 72, 0, pairs, nullptr); }),
              "SimpleImageObjectClassifier");
    EXPECT_EQ(InternalErrorSourceOf(
                      [&] { BuildCoarseSimpleObjects(indexed.Get(), objects, output, 72, 33, pairs, nullptr); }),
              "SimpleImageObjectClassifier");
    EXPECT_EQ(InternalErrorSourceOf(
                      [&] { BuildCoarseSimpleObjects(indexed.Get(), objects, output, 72, -1, pairs, nullptr); }),
              "SimpleImageObjectClassifier");
    // The refused calls must leave the caller's pairs untouched.
    EXPECT_TRUE(pairs.IsEmpty());
}

TEST(SimpleImageObjectFromComponent, TakesTheRecordsRectangleAndStatistics) {
    CConnectedComponentList components;
    CRLSAExtractor extractor(BodyOf({"..##", "..#."}), 72, false);
    extractor.ExtractComponents(components);
    ASSERT_FALSE(components.IsEmpty());
    // A reference into the list, which therefore has to outlive both objects.
    const CConnectedComponentList::CNode& node = *components.First();
    std::unique_ptr<CSimpleImageObject> simple(CSimpleImageObject::CreateFromComponents(node));
    std::unique_ptr<CSimpleImageObject> shaped(CSimpleImageObject::CreateNonRectangularFromComponent(node));
    EXPECT_EQ(simple->Kind(), IOK_Simple);
    EXPECT_EQ(shaped->Kind(), IOK_NonRectangularSimple);
    for (const CSimpleImageObject* object : {simple.get(), shaped.get()}) {
        EXPECT_EQ(object->Rect(), CRectangularArea(2, 0, 4, 2));
        EXPECT_EQ(object->Statistics().blackPixels, 3);
        EXPECT_EQ(object->Components().First()->payload, node.payload);
    }
    // The area is that of the full 2 x 2 rectangle, although only 3 of its pixels are black.
    EXPECT_EQ(shaped->GetArea(), 4);
    // The record is shared: one reference from the extracted list and one from each of the two
    // objects.
    EXPECT_EQ(node.payload->GetReferenceCount(), 3);
}

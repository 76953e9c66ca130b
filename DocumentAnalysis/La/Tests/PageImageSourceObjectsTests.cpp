/*
 * Exercises a registry that ties a page and an image store to a page image source. Registering
 * adds a record, the lookup returns its index or -1, and removal moves later records down. The
 * records are reached through free functions rather than an object the test owns, so each test
 * unregisters what it has registered before its page and stores go out of scope.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Src/Images/ImagesAndObjectsStore.h"
#include "Src/Images/PageImageSourceObjects.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/BlankImageViews.h"

namespace {

// Stands for a block-tree page: the registry keeps only its address.
struct CTestPage {};

// The result serves only as a key. There is no real page behind it, so nothing may read through
// the pointer.
const CRXYCPage* PageAt(const CTestPage& page) { return reinterpret_cast<const CRXYCPage*>(&page); }

// A store over a blank page image of the resolution.
struct CStore {
    explicit CStore(int resolution) : store(nullptr, OxObj::CRect(0, 0, 2481, 3508)) {
        store.ImageView = ViewOf(resolution, 2481, 3508);
    }
    CImagesAndObjectsStore store;
};

} // namespace

TEST(PageImageSourceRegistry, RecordsArePerPageAndStore) {
    CTestPage page;
    CStore at300(300);
    CStore at200(200);
    RegisterPageImageSource(PageAt(page), &at300.store);
    // The same page with another store is a separate record, not a duplicate.
    RegisterPageImageSource(PageAt(page), &at200.store);
    EXPECT_EQ(FindPageImageSource(PageAt(page), &at300.store), 0);
    EXPECT_EQ(FindPageImageSource(PageAt(page), &at200.store), 1);
    EXPECT_EQ(GetPageImageSource(PageAt(page), &at300.store).Level(), 1);
    // Level 1 halves the image, and the odd width rounds up: 2481 / 2 = 1240.5 gives 1241. The 200
    // dpi store stays at level 0.
    EXPECT_EQ(GetPageImageSource(PageAt(page), &at300.store).ReducedWidth(), 1241);
    EXPECT_EQ(GetPageImageSource(PageAt(page), &at200.store).Level(), 0);

    UnregisterPageImageSource(PageAt(page), &at300.store);
    EXPECT_EQ(FindPageImageSource(PageAt(page), &at300.store), -1);
    EXPECT_EQ(FindPageImageSource(PageAt(page), &at200.store), 0); // the gap is closed
    UnregisterPageImageSource(PageAt(page), &at200.store);
    EXPECT_EQ(FindPageImageSource(PageAt(page), &at200.store), -1);
}

TEST(PageImageSourceRegistry, MisuseIsAnInternalError) {
    CTestPage page;
    CStore store(300);
    CImagesAndObjectsStore withoutImage(nullptr, OxObj::CRect(0, 0, 10, 10));
    RegisterPageImageSource(PageAt(page), &store.store);
    // A repeated registration fails but leaves the first record in place, so the removal below
    // still succeeds.
    EXPECT_EQ(InternalErrorSourceOf([&] { RegisterPageImageSource(PageAt(page), &store.store); }),
              "PageImageSourceObjects");
    // This has to come before the table runs, since its unregistered cases rely on the pair being
    // gone.
    UnregisterPageImageSource(PageAt(page), &store.store);

    struct Case {
        const char* name;
        std::function<void()> call;
        const char* source;
    };
    // The calls are only stored here and run in the loop below. The last case expects another
    // source name, as that error is not raised under the registry's name.
    const Case cases[] = {
            {"null page", [&] { RegisterPageImageSource(nullptr, &store.store); }, "PageImageSourceObjects"},
            {"null store", [&] { GetPageImageSource(PageAt(page), nullptr); }, "PageImageSourceObjects"},
            {"unregistered lookup", [&] { GetPageImageSource(PageAt(page), &store.store); }, "PageImageSourceObjects"},
            {"unregistered removal", [&] { UnregisterPageImageSource(PageAt(page), &store.store); },
             "PageImageSourceObjects"},
            {"store without an image", [&] { RegisterPageImageSource(PageAt(page), &withoutImage); }, "Object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InternalErrorSourceOf(c.call), c.source);
    }
    // A registration that fails must not leave a record behind.
    EXPECT_EQ(FindPageImageSource(PageAt(page), &withoutImage), -1);
}

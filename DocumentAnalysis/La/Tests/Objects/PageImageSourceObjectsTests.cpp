/*
 * Checks the registry that records, for a pair of page and store, how the page image is reduced
 * for analysis. Registration comes first, lookups by index or by record follow, and removal must
 * match an earlier registration. The helpers tie registration to a scope, so the first test can
 * show that an exception clears the session, the registry and the global context. The others cover
 * the indices of records and the errors on misuse.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Page/Images/ImagesAndObjectsStore.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Page/Images/PageImageSourceObjects.h"
#include "Core/Session/LASession.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/BlankImageViews.h"

namespace {

// Stands for a block-tree page: the registry keeps only its address.
struct CTestPage {};

// The result serves as a key and must not be dereferenced, since no real page lies behind it.
const CRXYCPage* PageAt(const CTestPage& page) { return reinterpret_cast<const CRXYCPage*>(&page); }

// A store over a blank page image of the resolution.
struct CStore {
    explicit CStore(int resolution) : store(nullptr, OxObj::CRect(0, 0, 2481, 3508)) {
        store.ImageView = ViewOf(resolution, 2481, 3508);
    }
    CImagesAndObjectsStore store;
};

// A block-tree page registers itself with its store for its lifetime.
struct CRegisteredPage {
    // Page and store are kept by reference, so both must outlive this object; its destructor needs
    // them again to remove the record.
    CRegisteredPage(const CTestPage& page, const CImagesAndObjectsStore& store) : page(page), store(store) {
        RegisterPageImageSource(PageAt(page), &store);
    }
    ~CRegisteredPage() { UnregisterPageImageSource(PageAt(page), &store); }
    const CTestPage& page;
    const CImagesAndObjectsStore& store;
};

// Gives the session an object to hold as its analyzer; the test needs nothing more from it.
class CAnyObject : public OxObj::CObject {};

} // namespace

TEST(PageImageSourceRegistry, ASessionEndedByAnExceptionLeavesRegistryAndContextEmpty) {
    // The context is global, so what an earlier test left there is cleared first.
    LA7::CGlobalContext::Reset();
    CStore store(300);
    const CTestPage page{};
    const OxObj::CPtr<CAnyObject> analyzer(new CAnyObject);
    try {
        // Unwinding destroys these three in reverse: context, registration, session. The page,
        // store and analyzer are declared outside the try block and so outlive them.
        CLASession session(analyzer.Get());
        const CRegisteredPage registration(page, store.store);
        LA7::CGlobalContextScope context(GetPageImageSource(PageAt(page), &store.store).ReducedResolution());
        EXPECT_EQ(LA7::CGlobalContext::Current().resolution, 150);
        throw std::runtime_error("analysis failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetCurrentSession(), nullptr);
    EXPECT_EQ(FindPageImageSource(PageAt(page), &store.store), -1);
    EXPECT_FALSE(LA7::CGlobalContext::Current().active);
    EXPECT_EQ(LA7::CGlobalContext::Current().resolution, 0);
}

TEST(PageImageSourceRegistry, RecordsArePerPageAndStore) {
    CTestPage page;
    CStore at300(300);
    CStore at200(200);
    RegisterPageImageSource(PageAt(page), &at300.store);
    RegisterPageImageSource(PageAt(page), &at200.store);
    EXPECT_EQ(FindPageImageSource(PageAt(page), &at300.store), 0);
    EXPECT_EQ(FindPageImageSource(PageAt(page), &at200.store), 1);
    EXPECT_EQ(GetPageImageSource(PageAt(page), &at300.store).Level(), 1);
    // Level 1 halves the image and rounds up: 2481 / 2 = 1240.5 gives 1241. The image at 200 stays
    // at level 0.
    EXPECT_EQ(GetPageImageSource(PageAt(page), &at300.store).ReducedWidth(), 1241);
    EXPECT_EQ(GetPageImageSource(PageAt(page), &at200.store).Level(), 0);

    UnregisterPageImageSource(PageAt(page), &at300.store);
    EXPECT_EQ(FindPageImageSource(PageAt(page), &at300.store), -1);
    // An index is good only until the next removal, as later records move down.
    EXPECT_EQ(FindPageImageSource(PageAt(page), &at200.store), 0); // the gap is closed
    UnregisterPageImageSource(PageAt(page), &at200.store);
    EXPECT_EQ(FindPageImageSource(PageAt(page), &at200.store), -1);
}

TEST(PageImageSourceRegistry, MisuseIsAnInternalError) {
    CTestPage page;
    CStore store(300);
    CImagesAndObjectsStore withoutImage(nullptr, OxObj::CRect(0, 0, 10, 10));
    RegisterPageImageSource(PageAt(page), &store.store);
    EXPECT_EQ(InternalErrorSourceOf([&] { RegisterPageImageSource(PageAt(page), &store.store); }),
              "PageImageSourceObjects");
    // Removed again so that the lookup and removal cases below meet a page that is not registered.
    UnregisterPageImageSource(PageAt(page), &store.store);

    struct Case {
        const char* name;
        std::function<void()> call;
        const char* source;
    };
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
    // The failed registration must leave no record behind. Find reports a missing record as -1,
    // where Get raises an error.
    EXPECT_EQ(FindPageImageSource(PageAt(page), &withoutImage), -1);
}

// Tests of the OLE site lookups, the foreground permission without a window
// library, the system version record and the shell open's errors.
#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>

#include "OxObj/Exception.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileSystemTools.h"
#include "SharedToolset/UrlText.h"
#include "ToolsetTestSupport.h"
#include "Win/Errors.h"

namespace {

// A counted object that answers the interfaces it is given.
template <class... TInterfaces>
class CCounted : public TInterfaces... {
public:
    // Clears the result, then lets Answer try each listed interface, where a matching one fills
    // the pointer. If it is still null nothing matched; otherwise AddRef counts the reference that
    // the caller now owns.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        // Each base brings its own IUnknown, so the cast goes through the first one. This avoids
        // an ambiguous conversion and gives the same pointer for every such query.
        if (IsEqualIID(iid, IID_IUnknown)) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        }
        ((Answer<TInterfaces>(iid, object)), ...);
        if (*object == nullptr) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    // Never deletes, because the tests keep these objects on the stack or as members. The count
    // starts at 1 for the owner, so a return to 1 means that every reference taken was released.
    ULONG Release() override { return --references; }
    ULONG references = 1;

private:
    using First = std::tuple_element_t<0, std::tuple<TInterfaces...>>;
    // The cast to T picks the matching base before the type is lost in void*. With several bases,
    // the address of the whole object would be wrong for all but one of them.
    template <class T>
    void Answer(REFIID iid, void** object) {
        if (IsEqualIID(iid, IidOf<T>())) {
            *object = static_cast<T*>(this);
        }
    }
    // The last branch takes every type not named above it. Another interface needs its own branch,
    // or it would be answered under the identifier of IOleInPlaceFrame.
    template <class T>
    static REFIID IidOf() {
        if constexpr (std::is_same_v<T, IOleObject>) {
            return IID_IOleObject;
        } else if constexpr (std::is_same_v<T, IOleClientSite>) {
            return IID_IOleClientSite;
        } else if constexpr (std::is_same_v<T, IOleInPlaceSite>) {
            return IID_IOleInPlaceSite;
        } else {
            return IID_IOleInPlaceFrame;
        }
    }
};

class CFrame : public CCounted<IOleInPlaceFrame> {};

// A site that supports in-place objects. It hands out its frame and document with one reference
// each, which the caller must release, or fails before touching either output when failContext is
// set.
class CSite : public CCounted<IOleClientSite, IOleInPlaceSite> {
public:
    HRESULT GetWindowContext(IOleInPlaceFrame** frameOut, IOleInPlaceUIWindow** documentOut, RECT*, RECT*,
                             OLEINPLACEFRAMEINFO* info) override {
        // Recorded before the failure check, so a test can see whether the caller filled in the
        // structure size.
        frameSize = info->cb;
        if (failContext) {
            return E_FAIL;
        }
        frame.AddRef();
        *frameOut = &frame;
        document.AddRef();
        *documentOut = &document;
        return S_OK;
    }
    CFrame frame;
    CFrame document;
    UINT frameSize = 0;
    bool failContext = false;
};

// A site that cannot hold objects in place.
class CPlainSite : public CCounted<IOleClientSite> {};

class CEmbedded : public CCounted<IOleObject> {
public:
    // Stores the pointer without taking a reference. The site must outlive its use here, and its
    // count shows only the references taken by the lookups under test.
    HRESULT SetClientSite(IOleClientSite* newSite) override {
        site = newSite;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** out) override {
        *out = site;
        // Without a site the output is null and the call fails, which the lookup has to turn into
        // a null result.
        if (site == nullptr) {
            return E_FAIL;
        }
        site->AddRef();
        return S_OK;
    }
    IOleClientSite* site = nullptr;
};

} // namespace

TEST(OleSite, EmbeddedObjectFindsItsSiteAndFrame) {
    CSite site;
    CEmbedded object;
    object.SetClientSite(&site);

    IOleClientSite* found = GetOleClientSite(&object);
    EXPECT_EQ(found, static_cast<IOleClientSite*>(&site));
    // One reference is the site's own and one came with the returned pointer, so the caller has to
    // release it.
    EXPECT_EQ(site.references, 2u);
    found->Release();
    EXPECT_TRUE(IsDocumentHosted(&object));

    IOleInPlaceFrame* frame = GetInPlaceFrame(&object);
    EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(&site.frame));
    EXPECT_EQ(site.frameSize, sizeof(OLEINPLACEFRAMEINFO));
    frame->Release();
    // Every reference taken on the way was given back.
    EXPECT_EQ(site.frame.references, 1u);
    EXPECT_EQ(site.document.references, 1u);
    EXPECT_EQ(site.references, 1u);
    EXPECT_EQ(object.references, 1u);
}

TEST(OleSite, MissingPiecesGiveNull) {
    CEmbedded alone;
    EXPECT_EQ(GetOleClientSite(&alone), nullptr);
    EXPECT_FALSE(IsDocumentHosted(&alone));
    EXPECT_EQ(GetInPlaceFrame(&alone), nullptr);

    // Answers only IUnknown and IOleInPlaceFrame, so the query for an embedded object fails.
    CFrame notEmbedded;
    EXPECT_EQ(GetOleClientSite(&notEmbedded), nullptr);

    CPlainSite plain;
    CEmbedded onPlainSite;
    onPlainSite.SetClientSite(&plain);
    // Any client site counts as hosting. The frame lookup also needs IOleInPlaceSite, which this
    // site does not answer.
    EXPECT_TRUE(IsDocumentHosted(&onPlainSite));
    EXPECT_EQ(GetInPlaceFrame(&onPlainSite), nullptr);
    EXPECT_EQ(plain.references, 1u);

    CSite failing;
    failing.failContext = true;
    CEmbedded onFailingSite;
    onFailingSite.SetClientSite(&failing);
    EXPECT_EQ(GetInPlaceFrame(&onFailingSite), nullptr);
    // The references to the site must be given back on the failure path too.
    EXPECT_EQ(failing.references, 1u);

    // A null object is a caller's error and raises, unlike the missing pieces above, which give
    // null.
    EXPECT_TRUE(ToolsetTest::RaisesInternalError([] { GetOleClientSite(nullptr); }));
}

TEST(Foreground, WithoutTheWindowLibraryThereIsNothingToGiveAway) {
    // This test program does not load the window library, like an office
    // program run from the command line whose button hands work to the main
    // program: the hand-over must go on.
    EXPECT_FALSE(ToolsetTest::RaisesInternalError([] { AllowAnyForegroundWindow(); }));
}

TEST(SystemVersion, ExtendedRecordIsFilled) {
    OSVERSIONINFOEXW version;
    ASSERT_TRUE(GetOSVersion(version));
    EXPECT_EQ(version.dwOSVersionInfoSize, sizeof(OSVERSIONINFOEXW));
    EXPECT_GT(version.dwMajorVersion, 0u);
    EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
}

TEST(ShellOpen, MissingFileRaisesTheSystemError) {
    ToolsetTest::CTempFolder folder;
    try {
        ShellOpen(folder.File("missing.pdf"));
        // Reached only if ShellOpen returns, so a silent failure also fails the test.
        ADD_FAILURE() << "no exception";
    } catch (OxObj::CLastErrorException* error) {
        EXPECT_EQ(error->GetLastErrorCode(), ERROR_FILE_NOT_FOUND);
        error->Delete();
    }
}

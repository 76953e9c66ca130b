#include "HostTestSupport.h"

#include <cstring>

#include "OxObj/Module.h"

// The test program is a module built on the library, as every program is.
OXOBJ_MODULE(nullptr, nullptr)

namespace EngineHost::Testing {

namespace {

// After the program's static initialisers: close the static part of the
// program and of EngineHost.so, so that errors are thrown.
class CAttachExecutable : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(OxObj::AttachExecutable()); }
};

const ::testing::Environment* const attachExecutable = ::testing::AddGlobalTestEnvironment(new CAttachExecutable);

} // namespace

using OxObj::CPtr;
using OxObj::CRect;

CPtr<Image::IRegion> RegionOf(std::initializer_list<CRect> rects) {
    CPtr<Image::IRegion> region = Create<Image::IRegion>(u"Image.Region");
    OxObj::CArray<CRect> array;
    for (const CRect& rect : rects) {
        array.Add(rect);
    }
    region->SetRects(array);
    return region;
}

std::vector<CRect> RectsOf(const Image::IRegion* region) {
    OxObj::CArray<CRect> array;
    region->GetRects(array);
    return std::vector<CRect>(array.begin(), array.end());
}

bool RaisesInternalError(const std::function<void()>& call) {
    try {
        call();
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        return true;
    }
    return false;
}

bool RaisesCheckError(const std::function<void()>& call) {
    try {
        call();
    } catch (OxObj::CCheckException* error) {
        error->Delete();
        return true;
    }
    return false;
}

} // namespace EngineHost::Testing

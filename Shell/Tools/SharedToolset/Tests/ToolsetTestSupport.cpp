#include "ToolsetTestSupport.h"

#include "OxObj/Module.h"

// The test program is a module built on the library, as every program is.
OXOBJ_MODULE(nullptr, nullptr)

namespace ToolsetTest {

namespace {

int QuietMessageBox(HWND, const OxObj::CUnicodeString&, const OxObj::CUnicodeString&, UINT) { return 1; }

class CAttachExecutable : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(OxObj::AttachExecutable());
        OxObj::SetMessageBoxHandler(&QuietMessageBox);
    }
};

const ::testing::Environment* const attachExecutable = ::testing::AddGlobalTestEnvironment(new CAttachExecutable);

} // namespace

} // namespace ToolsetTest

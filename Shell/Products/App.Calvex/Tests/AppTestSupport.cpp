/*
 * Gives the tests a started library and folders that clean up after themselves. A global test
 * environment, registered while statics are initialised, points the registry at a temporary folder
 * before it starts the library, and on teardown stops the library before deleting that folder. A
 * traced test opens its log in a folder of its own, and its text can be read back to check what
 * was traced.
 */
#include "AppTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "OxObj/Module.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileLog.h"
#include "StartupTables.h"

// The test program is a module built on the library, as the main program is.
OXOBJ_MODULE(nullptr, nullptr)

namespace AppTest {

namespace {

int QuietMessageBox(HWND, const OxObj::CUnicodeString&, const OxObj::CUnicodeString&, UINT)
{
    return 1;
}

std::string MakeTempFolder()
{
    // mkdtemp replaces the six X in place, so the pattern becomes the real path. After a failure
    // the test is marked as failed but a string is still returned.
    std::string pattern = (std::filesystem::temp_directory_path() / "calvex-app-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "no temporary folder";
    return pattern;
}

// The library runs for the whole test program, with the product's roots and
// hives of its own.
class CApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("CALVEX_REGISTRY_DIR", RegistryFolder().c_str(), 1);
        ASSERT_TRUE(OxObj::AttachExecutable());
        OxObj::SetMessageBoxHandler(&QuietMessageBox);
        ASSERT_TRUE(OxObj::Initialize(ProductRegistryKey, ProductRegistryKey));
        InstallComErrorInfoOperations();
    }
    void TearDown() override
    {
        OxObj::Clean();
        std::error_code ignored;
        std::filesystem::remove_all(RegistryFolder(), ignored);
    }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new CApplicationEnvironment);

} // namespace

const std::string& RegistryFolder()
{
    // Made at the first call and kept, so SetUp and TearDown work on the same folder.
    static const std::string folder = MakeTempFolder();
    return folder;
}

CTempFolder::CTempFolder() : path(MakeTempFolder())
{
}

CTempFolder::~CTempFolder()
{
    std::error_code ignored;
    // A test may have taken rights away from the folder; the owner needs them back for remove_all
    // to empty it. Errors are swallowed, as a destructor must not throw.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
}

OxObj::CUnicodeString CTempFolder::File(const char* name) const
{
    return OxObj::CUnicodeString::FromUtf8(path + "/" + name);
}

void CTracedTest::SetUp()
{
    ResetTraceIndent();
    logPath = folder.File("Calvex.log");
    OpenTraceLog(logPath);
    ASSERT_TRUE(IsTraceLogOpen());
}

void CTracedTest::TearDown()
{
    CloseTraceLog();
    ResetTraceIndent();
}

std::u16string CTracedTest::LogText() const
{
    std::ifstream in(logPath.ToUtf8(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    // Skips the first two bytes and joins the rest in pairs, low byte first: 41 00 gives 0x0041.
    // An odd last byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

} // namespace AppTest

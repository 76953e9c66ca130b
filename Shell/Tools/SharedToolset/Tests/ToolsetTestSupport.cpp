#include "ToolsetTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "OxObj/Module.h"
#include "SharedToolset/FileLog.h"

// The test program is a module built on the library, as every program is.
OXOBJ_MODULE(nullptr, nullptr)

namespace ToolsetTest {

namespace {

int QuietMessageBox(HWND, const OxObj::CUnicodeString&, const OxObj::CUnicodeString&, UINT)
{
    return 1;
}

class CAttachExecutable : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(OxObj::AttachExecutable());
        OxObj::SetMessageBoxHandler(&QuietMessageBox);
    }
};

const ::testing::Environment* const attachExecutable = ::testing::AddGlobalTestEnvironment(new CAttachExecutable);

} // namespace

CTempFolder::CTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "calvex-toolset-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path = pattern;
}

CTempFolder::~CTempFolder()
{
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    for (auto& entry : std::filesystem::recursive_directory_iterator(path, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
}

OxObj::CUnicodeString CTempFolder::File(const char* name) const
{
    return OxObj::CUnicodeString::FromUtf8(path + "/" + name);
}

std::string ReadBytes(const OxObj::CUnicodeString& path)
{
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const OxObj::CUnicodeString& path, const std::string& bytes)
{
    std::ofstream out(path.ToUtf8(), std::ios::binary);
    out << bytes;
}

std::u16string ReadLogText(const OxObj::CUnicodeString& path)
{
    std::string bytes = ReadBytes(path);
    size_t start = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' ? 2 : 0;
    std::u16string text;
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

void CTraceLogTest::SetUp()
{
    ResetTraceIndent();
    logPath = folder.File("Trace.log");
    OpenTraceLog(logPath);
    ASSERT_TRUE(IsTraceLogOpen());
}

void CTraceLogTest::TearDown()
{
    CloseTraceLog();
    ResetTraceIndent();
}

std::u16string CTraceLogTest::LogText() const
{
    return ReadLogText(logPath);
}

} // namespace ToolsetTest

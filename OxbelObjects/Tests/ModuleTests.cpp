// Module registration, the static part, Initialize/Clean and module loading.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "CoreTestSupport.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "Win/ModuleFiles.h"

using namespace OxObj;
using namespace CoreTest;

namespace {

// Drives the library through its life cycle: modules register with callbacks, the first Initialize
// runs the start callbacks, and the last Clean runs the end callbacks and frees loaded modules.
// Callbacks defined here count their calls, while the loadable modules report named events that
// CountEvents adds up. Message boxes are collected in Boxes. Errors arrive as thrown CException
// pointers, which the catching test has to Delete. Registrations and library state outlive a
// single call, so the fixture zeroes its counters and removes a leftover module record.
const WCHAR* const goodModule = u"OxbelObjTestGoodModule.so";
const WCHAR* const failingModule = u"OxbelObjTestFailingModule.dll";

// Module callbacks are plain functions without a context argument, so their counts have to live at
// namespace level.
int startCalls = 0;
int endCalls = 0;
void CountingStart() { startCalls++; }
void CountingEnd() { endCalls++; }
// Makes the first Initialize fail from inside a module's start callback.
void ThrowingStart() { ThrowUserException(); }

// A made-up module handle for modules registered by hand.
int fakeModuleAnchor;
HINSTANCE FakeModule() { return &fakeModuleAnchor; }

class ModuleTest : public CCoreTest {
protected:
    void SetUp() override {
        CCoreTest::SetUp();
        startCalls = 0;
        endCalls = 0;
    }
    void TearDown() override {
        // Some tests leave the made-up module registered, while others lose it in Clean or remove
        // it themselves. The check is needed because unregistering an unknown module raises an
        // internal error.
        if (IsModuleRegistered(FakeModule())) {
            UnregisterModule(FakeModule());
        }
        CCoreTest::TearDown();
    }
};

TEST_F(ModuleTest, InitializeAndClean_CountUsers) {
    ASSERT_TRUE(Initialize(u"Software\\Zentu\\Test", nullptr));
    // A further call adds a user but does not replace the registry section given by the first, as
    // the check after Clean shows.
    EXPECT_TRUE(Initialize(nullptr, nullptr));
    EXPECT_EQ(GetUsersCount(), 2);
    Clean();
    // Of two users one is left, so the library stays initialised. The second Clean brings the
    // count to zero and the state to LS_Cleaned.
    EXPECT_TRUE(IsLibraryInitialized());
    EXPECT_EQ(GetUserRegistrySection().ToUtf8(), "Software\\Zentu\\Test");
    // A null root is the product key named after the program.
    EXPECT_EQ(GetMachineRegistrySection().ToUtf8(), "Software\\Zentu\\" + GetExecutableName().ToUtf8());
    // No slash and no dot: the name comes without its folder and its extension.
    EXPECT_EQ(GetExecutableName().Find(u'/'), -1);
    EXPECT_EQ(GetExecutableName().Find(u'.'), -1);
    Clean();
    EXPECT_EQ(GetLibraryState(), LS_Cleaned);
    // A cleaned library initialises again.
    EXPECT_TRUE(Initialize());
    Clean();
}

TEST_F(ModuleTest, RegistrySection_BeforeInitializeIsInternalError) {
    try {
        GetUserRegistrySection();
        // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
        FAIL() << "no internal error";
    } catch (CException* exception) {
        EXPECT_NE(dynamic_cast<CInternalError*>(exception), nullptr);
        exception->Delete();
    }
}

TEST_F(ModuleTest, FailedFirstInitialize_LeavesLaterOnesFalse) {
    RegisterModule(FakeModule(), &ThrowingStart, nullptr);
    EXPECT_FALSE(Initialize());
    EXPECT_EQ(GetLibraryState(), LS_InitializationFailed);
    // The failure is lasting: neither another Initialize nor the Clean below leaves
    // LS_InitializationFailed.
    EXPECT_FALSE(Initialize());
    Clean();
    EXPECT_EQ(GetLibraryState(), LS_InitializationFailed);
    EXPECT_FALSE(Initialize());
}

TEST_F(ModuleTest, RegisteredModule_StartsOnceAndEndsAtLastClean) {
    RegisterModule(FakeModule(), &CountingStart, &CountingEnd);
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(startCalls, 1);
    Clean();
    // One user remains after this Clean, so the end callback has to wait for the next one.
    EXPECT_EQ(endCalls, 0);
    Clean();
    EXPECT_EQ(endCalls, 1);
    // The made-up module is not loaded, so the last Clean dropped its record.
    EXPECT_FALSE(IsModuleRegistered(FakeModule()));
}

TEST_F(ModuleTest, RegisterModule_OtherCallbacksAreInternalError) {
    RegisterModule(FakeModule(), &CountingStart, &CountingEnd);
    // Repeating a registration with the same callbacks is accepted, whereas a different end
    // callback for the same handle is an internal error.
    RegisterModule(FakeModule(), &CountingStart, &CountingEnd);
    try {
        RegisterModule(FakeModule(), &CountingStart, nullptr);
        FAIL() << "no internal error";
    } catch (CException* exception) {
        EXPECT_NE(dynamic_cast<CInternalError*>(exception), nullptr);
        exception->Delete();
    }
    // Two accepted registrations made a single record, so one call removes it and the next one
    // finds nothing and raises an error.
    UnregisterModule(FakeModule());
    try {
        UnregisterModule(FakeModule());
        FAIL() << "no internal error";
    } catch (CException* exception) {
        EXPECT_NE(dynamic_cast<CInternalError*>(exception), nullptr);
        exception->Delete();
    }
}

TEST_F(ModuleTest, LoadModule_AfterInitializeStartsAtOnceAndEndsAtLastClean) {
    ASSERT_TRUE(Initialize());
    HINSTANCE module = LoadModule(CUnicodeString(goodModule));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CountEvents("GoodModule.StaticInit.Inside"), 1);
    EXPECT_EQ(CountEvents("GoodModule.Entry.Attach"), 1);
    // The library is already initialised, so loading runs the start callback itself instead of
    // leaving it to Initialize.
    EXPECT_EQ(CountEvents("GoodModule.Start"), 1);
    EXPECT_TRUE(IsModuleRegistered(module));
    EXPECT_FALSE(IsInsideStaticPart());

    // A second load returns the same handle and raises the load count to 2 without starting the
    // module again. The last Clean must then free it twice.
    EXPECT_EQ(LoadModule(CUnicodeString(goodModule)), module);
    EXPECT_EQ(GetModuleLoadCount(module), 2);
    EXPECT_EQ(CountEvents("GoodModule.Start"), 1);

    Clean();
    EXPECT_EQ(CountEvents("GoodModule.End"), 1);
    // Freed twice: the module is gone, its static destructors ran inside the
    // static part, and the thread left the static part afterwards.
    EXPECT_FALSE(Win::IsModuleLoaded(module));
    EXPECT_EQ(CountEvents("GoodModule.Entry.Detach"), 1);
    EXPECT_EQ(CountEvents("GoodModule.StaticExit.Inside"), 1);
    EXPECT_FALSE(IsModuleRegistered(module));
    EXPECT_FALSE(IsInsideStaticPart());
}

TEST_F(ModuleTest, LoadModule_BeforeInitializeStartsAtInitialize) {
    HINSTANCE module = LoadModule(CUnicodeString(goodModule));
    ASSERT_NE(module, nullptr);
    // Loading only registers the module at this stage; its start callback waits for Initialize.
    EXPECT_EQ(CountEvents("GoodModule.Start"), 0);
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(CountEvents("GoodModule.Start"), 1);
    Clean();
    EXPECT_EQ(CountEvents("GoodModule.End"), 1);
    EXPECT_FALSE(Win::IsModuleLoaded(module));
}

TEST_F(ModuleTest, LoadModule_FailedStaticInitialiserIsRefused) {
    try {
        // The module's static initialiser raises an internal error inside the static part. It is
        // shown as a box, and the load is then refused with an exception of its own.
        LoadModule(CUnicodeString(failingModule));
        FAIL() << "the module loaded";
    } catch (CException* exception) {
        CCheckException* check = dynamic_cast<CCheckException*>(exception);
        ASSERT_NE(check, nullptr);
        // Errors are told apart by the address of their message object, not by their text.
        EXPECT_EQ(&check->GetError(), &ERR_CANT_LOAD_DLL);
        EXPECT_EQ(check->GetParameter(0), CUnicodeString(failingModule));
        exception->Delete();
    }
    EXPECT_TRUE(GetErrorFlag());
    EXPECT_FALSE(IsInsideStaticPart());
    ASSERT_EQ(Boxes().size(), 1u);
    // "FailingModule, 42" comes from the __FILE__ and the line number that the module passes, with
    // folder and extension dropped.
    EXPECT_EQ(Boxes()[0].text, u"Internal Program Error:\nAssertion failed: ()\nFailingModule, 42.\n().");
    EXPECT_EQ(Boxes()[0].flags, 0x1010u);
    // A good module still loads on this thread afterwards.
    HINSTANCE module = LoadModule(CUnicodeString(goodModule));
    EXPECT_NE(module, nullptr);
    ASSERT_TRUE(Initialize());
    Clean();
}

TEST_F(ModuleTest, LoadModule_MissingFileIsCantLoadDll) {
    try {
        LoadModule(CUnicodeString(u"NoSuchModule.so"));
        FAIL() << "a module loaded";
    } catch (CException* exception) {
        CCheckException* check = dynamic_cast<CCheckException*>(exception);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(&check->GetError(), &ERR_CANT_LOAD_DLL);
        // No resource module supplies a text here, so the result is the message name, the file
        // name and the system's error text, joined by spaces.
        EXPECT_EQ(TextOf(exception), u"ERR_CANT_LOAD_DLL NoSuchModule.so The specified module could not be found.");
        exception->Delete();
    }
}

TEST_F(ModuleTest, AttachExecutable_WrongLibraryVersionIsRefused) {
    BeginStaticPart();
    // One below the current version is enough for a refusal, since AttachExecutable then returns
    // false and leaves no record.
    CModuleStatic::Begin(FakeModule(), nullptr, nullptr, nullptr, OxbelObjectsVersion - 1, &__dso_handle);
    EXPECT_FALSE(AttachExecutable());
    EXPECT_FALSE(IsModuleRegistered(FakeModule()));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find(u"Module, "), std::u16string::npos);
    // The static part the caller had open stays open.
    EXPECT_TRUE(IsInsideStaticPart());
}

TEST_F(ModuleTest, AttachExecutable_FailingEntryRoutineIsRefused) {
    // A lambda without captures converts to the entry routine's pointer type. It throws, so no
    // BOOL is returned.
    TModuleEntry throwing = [](HINSTANCE, DWORD, void*) -> BOOL { ThrowFileException(5, CUnicodeString(u"x")); };
    CModuleStatic::Begin(FakeModule(), &CountingStart, nullptr, throwing, OxbelObjectsVersion, &__dso_handle);
    // No static part was opened by this test, so Begin opened it, and the refused AttachExecutable
    // has to close it again.
    EXPECT_TRUE(IsInsideStaticPart());
    EXPECT_FALSE(AttachExecutable());
    EXPECT_FALSE(IsInsideStaticPart());
    EXPECT_FALSE(IsModuleRegistered(FakeModule()));
    // The exception was reported as a warning.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"x: Access is denied.");
}

TEST_F(ModuleTest, DebugFlags_ReadAtInitialize) {
    struct Case {
        const char* keepTempFiles;
        DWORD expected;
    };
    // Blanks around the word and its case do not matter, so " Yes " switches the flag on. "2", an
    // empty value and an absent one leave the defaults.
    const Case cases[] = {
            {" Yes ", DefaultDebugFlags | DF_KeepTempFiles},
            {"2", DefaultDebugFlags},
            {"", DefaultDebugFlags},
            {nullptr, DefaultDebugFlags},
    };
    for (const Case& c : cases) {
        // Puts the library back to its starting state, so that each round reads the debug values
        // in a first Initialize.
        ResetLibraryState();
        CScopedDebugValue value("KeepTempFiles", c.keepTempFiles);
        // Flags outlast a round. Without this the DF_KeepTempFiles bit set by " Yes " would still
        // be there when "2" is tried.
        SetDebugFlags(DefaultDebugFlags);
        ASSERT_TRUE(Initialize());
        EXPECT_EQ(GetDebugFlags(), c.expected) << (c.keepTempFiles ? c.keepTempFiles : "(absent)");
        Clean();
    }
    CScopedDebugValue off("EnableHeapSwitching", "off");
    ResetLibraryState();
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(GetDebugFlags() & DF_EnableHeapSwitching, 0u);
    Clean();
}

TEST_F(ModuleTest, MessageLog_WrittenOnlyWhenSwitchedOn) {
    std::string path = GetMessageLogPath().ToUtf8();
    // A log left by an earlier run would break both the check for absence and the check of the
    // first line.
    unlink(path.c_str());
    {
        // The inner block ends this setting before the one that switches the log on is made.
        CScopedDebugValue absent("WriteMessageLog", nullptr);
        WriteToMessageLog(CUnicodeString(u"not written"));
        EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
    CScopedDebugValue on("WriteMessageLog", "true");
    WriteToMessageLog(CUnicodeString(u"first"));
    WriteToMessageLog(CUnicodeString(u"second"));
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string lines = content.str();
    // Removed before the assertions, so a failing one leaves no log behind.
    unlink(path.c_str());
    std::string pid = std::to_string(getpid());
    // Keeps the line break. If there is none, npos + 2 wraps round to 1, and the size check below
    // fails.
    std::string first = lines.substr(0, lines.find("\r\n") + 2);
    // Nine leading characters, ten for "ProcessID:", the digits of the process id, a space,
    // "first" and the line break. A four-digit id gives 9 + 10 + 4 + 1 + 5 + 2 = 31.
    ASSERT_EQ(first.size(), 9u + 10u + pid.size() + 1u + 5u + 2u) << lines;
    EXPECT_EQ(first.substr(2, 1), ":");
    EXPECT_EQ(first.substr(9), "ProcessID:" + pid + " first\r\n");
    EXPECT_NE(lines.find(" second\r\n"), std::string::npos);
}

TEST_F(ModuleTest, ApplicationNameAndMainWindow) {
    EXPECT_EQ(GetApplicationName(), CUnicodeString(u"Oxbel Objects"));
    SetApplicationName(CUnicodeString(u"Zentu PDF Calvex 3.0"));
    EXPECT_EQ(GetApplicationName(), CUnicodeString(u"Zentu PDF Calvex 3.0"));
    // Left without a value because only its address matters, as a made-up window handle.
    int window;
    SetMainWindow(&window);
    EXPECT_EQ(GetMainWindow(), &window);
    MessageBoxW(CUnicodeString(u"hello"), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    // The box was given no caption, so it takes the application name set above.
    EXPECT_EQ(Boxes()[0].caption, u"Zentu PDF Calvex 3.0");
    EXPECT_EQ(GetOxbelObjectsVersion(), 904);
}

} // namespace

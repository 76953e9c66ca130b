// Tests of the Windows API subset: error mapping, locks, slots, modules.
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "Win/Debug.h"
#include "Win/Errors.h"
#include "Win/ModuleFiles.h"
#include "Win/Threads.h"

TEST(WinErrors, ErrnoMapsToWin32Codes) {
    struct Case {
        int error;
        DWORD code;
    } cases[] = {
            {ENOENT, ERROR_FILE_NOT_FOUND},      {ENOTDIR, ERROR_PATH_NOT_FOUND},  {EACCES, ERROR_ACCESS_DENIED},
            {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {EEXIST, ERROR_ALREADY_EXISTS},   {ENOSPC, ERROR_DISK_FULL},
            {ETXTBSY, ERROR_SHARING_VIOLATION},  {ENOTEMPTY, ERROR_DIR_NOT_EMPTY}, {EHOSTDOWN, ERROR_GEN_FAILURE},
    };
    // ENOENT and ENOTDIR must stay distinct, as a missing file and a bad path, while EHOSTDOWN
    // expects the general failure code.
    for (const Case& c : cases) {
        EXPECT_EQ(Win::Win32ErrorFromErrno(c.error), c.code) << c.error;
    }
}

TEST(WinErrors, HresultFromWin32KeepsZeroAndNegative) {
    // Code 5 becomes 0x80070005: the failure bit, the Win32 facility 7 and the code in the low 16
    // bits. Zero must stay S_OK, or success would turn into a failure, and a value that is already
    // a failing HRESULT passes unchanged.
    EXPECT_EQ(HRESULT_FROM_WIN32(5), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    EXPECT_EQ(HRESULT_FROM_WIN32(static_cast<DWORD>(E_FAIL)), E_FAIL);
    EXPECT_EQ(HRESULT_FACILITY(E_ACCESSDENIED), FACILITY_WIN32);
    EXPECT_EQ(HRESULT_CODE(E_ACCESSDENIED), 5);
}

TEST(WinErrors, LastErrorIsPerThread) {
    SetLastError(ERROR_SHARING_VIOLATION);
    // Starts at a value other than ERROR_SUCCESS, so the check proves that the new thread read a
    // fresh error of its own.
    DWORD seenByOther = 1;
    std::thread other([&] { seenByOther = GetLastError(); });
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

TEST(WinErrors, SystemTextsOfKnownAndUnknownCodes) {
    std::u16string text;
    ASSERT_TRUE(Win::FormatSystemMessage(ERROR_ACCESS_DENIED, text));
    EXPECT_EQ(text, u"Access is denied.");
    // A COM code outside the Win32 facility, as a local server that cannot be started gives it.
    ASSERT_TRUE(Win::FormatSystemMessage(0x80080005u, text));
    EXPECT_EQ(text, u"Server execution failed");
    EXPECT_FALSE(Win::FormatSystemMessage(0x12345, text));
}

TEST(WinThreads, CriticalSectionIsRecursive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    // Gives back only the inner of the two entries. The section is still owned, so the other
    // thread must be refused until the second leave below.
    LeaveCriticalSection(&section);
    bool otherGotIt = true;
    std::thread other([&] { otherGotIt = TryEnterCriticalSection(&section); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
}

TEST(WinThreads, TlsSlotsHoldOneValuePerThread) {
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 1;
    EXPECT_TRUE(TlsSetValue(slot, &mine));
    // Starts non-null, so the null found later must come from the other thread's own empty slot.
    void* seenByOther = &mine;
    std::thread other([&] { seenByOther = TlsGetValue(slot); });
    other.join();
    EXPECT_EQ(seenByOther, nullptr);
    EXPECT_EQ(TlsGetValue(slot), &mine);
    EXPECT_TRUE(TlsFree(slot));
    // The index was given back by the call before, so freeing it again must fail.
    EXPECT_FALSE(TlsFree(slot));
}

TEST(WinThreads, InterlockedOperations) {
    volatile LONG value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    // The arguments are the new value, then the expected one. This operation and
    // InterlockedExchange return the old value, whereas increment and decrement return the new
    // one. Both compare calls here return 5, but only the second matches its expected value and
    // stores 9.
    EXPECT_EQ(InterlockedCompareExchange(&value, 9, 4), 5);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(InterlockedCompareExchange(&value, 9, 5), 5);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(InterlockedExchange(&value, 1), 9);
}

TEST(WinModule, ModuleFileNamesGetThePlatformSuffix) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
            {"LA", "LA.so"},
            {"LA.dll", "LA.so"},
            {"Res.Calvex0.dll", "Res.Calvex0.so"},
            {"Res.Shared.Calvex", "Res.Shared.Calvex.so"},
            {"OxbelObj.so", "OxbelObj.so"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win::ModuleFileName(c.name), c.file);
    }
}

// Its address lies in the image of the executable, which lets the test map an address back to its
// module.
static int AddressInTheExecutable = 0;

TEST(WinModule, ExecutableModuleAndItsPath) {
    HMODULE executable = Win::GetExecutableModule();
    ASSERT_NE(executable, nullptr);
    EXPECT_TRUE(Win::IsModuleLoaded(executable));
    EXPECT_EQ(Win::GetModuleOfAddress(&AddressInTheExecutable), executable);
    // GetProgramFolder must live in a shared library for this to hold; linked statically, its
    // address would belong to the executable.
    EXPECT_NE(Win::GetModuleOfAddress(reinterpret_cast<const void*>(&Win::GetProgramFolder)), executable);
    std::string path = Win::GetModulePath(executable);
    // Ties the test to the name of its binary, which must contain "WinTests".
    EXPECT_NE(path.find("WinTests"), std::string::npos);
    // A reverse search limited to position 0 is a prefix test: the path must begin with the
    // program folder.
    EXPECT_EQ(path.rfind(Win::GetProgramFolder(), 0), 0u);
}

TEST(WinModule, LoadFailuresSetTheLastError) {
    EXPECT_EQ(Win::LoadLibraryPath("/nonexistent/Missing.so"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // A file that is not a module.
    EXPECT_EQ(Win::LoadLibraryPath("/proc/self/status"), nullptr);
    EXPECT_FALSE(Win::LastLoadErrorText().empty());
    EXPECT_EQ(Win::SearchExecutablePath("surely-not-a-module-name.so"), "");
}

TEST(WinModule, LoadedModuleExportsByNameAndIsReleased) {
    // The C library's math module is on every machine.
    std::string path = "/lib/x86_64-linux-gnu/libm.so.6";
    HMODULE module = Win::LoadLibraryPath(path);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(Win::IsModuleLoaded(module));
    EXPECT_NE(Win::GetProcAddress(module, "cos"), nullptr);
    EXPECT_EQ(Win::GetProcAddress(module, "no_such_export"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_NE(Win::GetModulePath(module).find("libm"), std::string::npos);
    // Only the result is checked, since other users of the math library in the process can keep it
    // loaded.
    EXPECT_TRUE(Win::FreeLibrary(module));
    EXPECT_FALSE(Win::SearchExecutablePath("sh").empty());
}

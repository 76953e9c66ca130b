// Exports of modules by handle, for every kind of module handle: modules
// linked at start-up, the executable and handles that name no module.
#include <gtest/gtest.h>

#include <unistd.h>

#include "Win/Errors.h"
#include "Win/ModuleFiles.h"

namespace {

int notAModule;

TEST(WinModuleExports, StartupModulesAnswerTheirOwnExportsOnly) {
    // The C library is linked at start-up: its handle is its loader entry.
    HMODULE libc = Win::GetModuleOfAddress(reinterpret_cast<const void*>(&getpid));
    ASSERT_NE(libc, nullptr);
    EXPECT_EQ(Win::GetProcAddress(libc, "getpid"), reinterpret_cast<void*>(&getpid));
    EXPECT_EQ(Win::GetProcAddress(libc, "getpid"), reinterpret_cast<void*>(&getpid)); // asked again
    EXPECT_EQ(Win::GetProcAddress(libc, "no_such_export"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    // The executable's search reaches every start-up module, but their
    // exports are not the executable's.
    EXPECT_EQ(Win::GetProcAddress(Win::GetExecutableModule(), "getpid"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    // A handle that names no loaded module answers nothing.
    EXPECT_EQ(Win::GetProcAddress(&notAModule, "getpid"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(Win::GetProcAddress(nullptr, "getpid"), nullptr);
}

} // namespace

// The text form of a registry hive, as another program or an old version may
// have left it in the user's configuration folder.
//
// Faults: a crash or sanitizer report; a hive that parses but whose written
// form does not parse again to the same text.
#include <string>

#include "FuzzCheck.h"
#include "RegistryHive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Win::Internal::CRegistryKeyNode root;
    std::string error;
    if (!Win::Internal::ParseHive(text, root, error)) {
        FUZZ_CHECK(!error.empty(), "a refused hive without a reason");
        return 0;
    }
    const std::string written = Win::Internal::FormatHive(root);
    Win::Internal::CRegistryKeyNode again;
    FUZZ_CHECK(Win::Internal::ParseHive(written, again, error), "the written form of a hive does not parse");
    FUZZ_CHECK(Win::Internal::FormatHive(again) == written, "a hive changes when written and read again");
    return 0;
}

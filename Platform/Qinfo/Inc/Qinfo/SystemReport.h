// The system report of the system-information tool: what the machine is
// (system, kernel, processors, memory) and what the program runs in (its
// language, the display), as lines of a label and a value.
//
// Every value is read from the system's own files under a root folder ("/"
// for the running machine; a test's folder of copies), so a report is the
// same however often it is made. A file that is missing or does not say
// gives the value "unknown"; nothing throws.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Qinfo {

// One line of the report.
struct CReportLine {
    std::string label;
    std::string value;

    bool operator==(const CReportLine&) const = default;
};

// What the report says where a value cannot be read.
inline constexpr const char* unknownValue = "unknown";

// The machine's lines read under root: "Operating system" (etc/os-release's
// PRETTY_NAME), "Kernel" (proc/sys/kernel/ostype and osrelease),
// "Processor" (proc/cpuinfo's first model name), "Logical processors" (its
// processor entries), "Memory" and "Memory available" (proc/meminfo, in MB).
std::vector<CReportLine> ReadMachineReport(const std::filesystem::path& root);

// The interface-language code of the tool's command line ("/language:1033"
// gives 1033); 0 when no argument names one or its number is not a number.
unsigned LanguageCodeOf(const std::vector<std::string>& arguments);

} // namespace Qinfo

/*
 * Turns small text files below a given root folder into labelled report lines, and picks a number
 * out of command-line arguments. ReadMachineReport calls one reader per subject; the readers open
 * their files anew on each call and share only constants. A file that cannot be opened makes its
 * first getline fail, so it takes the same path as a file without the wanted line and ends as the
 * unknown text or a zero count. LanguageCodeOf stands apart and touches no files.
 */
#include "Qinfo/SystemReport.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace Qinfo {
namespace {

const std::string unknown = unknownValue;
// proc/meminfo gives kilobytes.
const unsigned long long kilobytesPerMegabyte = 1024;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text must return early: with first at npos, substr would throw std::out_of_range.
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The file's first line, trimmed; empty when it cannot be read.
std::string FirstLineOf(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::string line;
    std::getline(stream, line);
    return Trimmed(line);
}

// An os-release value without its quotes.
std::string Unquoted(const std::string& value) {
    // The size test keeps front() and back() off an empty string and leaves a lone quote as it is.
    // Only a matching outer pair is removed.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string OperatingSystemOf(const std::filesystem::path& root) {
    // The first non-empty PRETTY_NAME wins; the second file is read only when the first gives
    // none.
    for (const char* name : {"etc/os-release", "usr/lib/os-release"}) {
        std::ifstream stream(root / name);
        std::string line;
        while (std::getline(stream, line)) {
            if (line.rfind("PRETTY_NAME=", 0) == 0) {
                const std::string value =
                        Unquoted(Trimmed(line.substr(std::char_traits<char>::length("PRETTY_NAME="))));
                if (!value.empty()) {
                    return value;
                }
            }
        }
    }
    return unknown;
}

std::string KernelOf(const std::filesystem::path& root) {
    const std::string type = FirstLineOf(root / "proc/sys/kernel/ostype");
    const std::string release = FirstLineOf(root / "proc/sys/kernel/osrelease");
    if (type.empty() && release.empty()) {
        return unknown;
    }
    // Trimming drops the joining blank when one part is missing: no type and release 6.1.0 give
    // "6.1.0".
    return Trimmed(type + " " + release);
}

struct CProcessors {
    std::string model = unknown;
    unsigned count = 0;
};

// The "key : value" lines of proc/cpuinfo: the first model name and the
// number of processor entries.
CProcessors ProcessorsOf(const std::filesystem::path& root) {
    CProcessors processors;
    std::ifstream stream(root / "proc/cpuinfo");
    std::string line;
    bool haveModel = false;
    while (std::getline(stream, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        // Tabs can pad the key before the colon, so it is trimmed before comparing. The split is
        // at the first colon, so later ones stay in the value.
        const std::string key = Trimmed(line.substr(0, colon));
        if (key == "processor") {
            ++processors.count;
        } else if (key == "model name" && !haveModel) {
            const std::string value = Trimmed(line.substr(colon + 1));
            if (!value.empty()) {
                processors.model = value;
                haveModel = true;
            }
        }
    }
    return processors;
}

// A proc/meminfo figure ("MemTotal:  16318452 kB") in MB; empty when absent.
std::string MemoryFigure(const std::filesystem::path& root, const std::string& key) {
    std::ifstream stream(root / "proc/meminfo");
    std::string line;
    while (std::getline(stream, line)) {
        // The colon is part of the match, so a longer name that starts with key is not taken.
        if (line.rfind(key + ":", 0) != 0) {
            continue;
        }
        std::istringstream fields(line.substr(key.size() + 1));
        unsigned long long kilobytes = 0;
        std::string unit;
        if (fields >> kilobytes >> unit && unit == "kB") {
            // Whole division rounds down: 16318452 kB / 1024 gives 15935 MB.
            return std::to_string(kilobytes / kilobytesPerMegabyte) + " MB";
        }
        return unknown;
    }
    return unknown;
}

} // namespace

std::vector<CReportLine> ReadMachineReport(const std::filesystem::path& root) {
    const CProcessors processors = ProcessorsOf(root);
    return {
            {"Operating system", OperatingSystemOf(root)},
            {"Kernel", KernelOf(root)},
            {"Processor", processors.model},
            {"Logical processors", processors.count == 0 ? unknown : std::to_string(processors.count)},
            {"Memory", MemoryFigure(root, "MemTotal")},
            {"Memory available", MemoryFigure(root, "MemAvailable")},
    };
}

unsigned LanguageCodeOf(const std::vector<std::string>& arguments) {
    const std::string prefix = "/language:";
    for (const std::string& argument : arguments) {
        if (argument.rfind(prefix, 0) != 0) {
            continue;
        }
        const char* first = argument.data() + prefix.size();
        const char* last = argument.data() + argument.size();
        unsigned code = 0;
        const auto [end, error] = std::from_chars(first, last, code);
        // from_chars takes no sign or blanks here and reports overflow as an error. The end test
        // refuses trailing text: "12a" stops at the a and gives 0. The first argument with the
        // prefix decides, even when its number is bad.
        return error == std::errc() && end == last ? code : 0;
    }
    return 0;
}

} // namespace Qinfo

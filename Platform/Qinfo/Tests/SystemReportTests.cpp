/*
 * Checks the report reader and the language-code parser against made-up input. Report cases write
 * small files into a temporary folder, pass that folder as the root and compare either the whole
 * list of lines or the value under one label, so the expected values do not depend on the machine
 * running them. The tables of cases run in a loop, with a trace that names the failing case.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Qinfo/SystemReport.h"

namespace {

namespace fs = std::filesystem;

// A folder standing for the system's root, with the files a case writes.
class CFakeRoot {
public:
    // The process id in the name keeps test processes running at once apart. Removing the folder
    // first clears what an earlier run with the same name and id may have left.
    explicit CFakeRoot(const std::string& name)
        : root(fs::temp_directory_path() / ("qinfo-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~CFakeRoot() { fs::remove_all(root); }
    void Write(const std::string& path, const std::string& text) const {
        fs::create_directories((root / path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the report is read.
        std::ofstream(root / path) << text;
    }
    const fs::path& Path() const { return root; }

private:
    fs::path root;
};

// Gives a text naming the label when no line has it, so a missing line shows up in the failure
// message instead of matching an expected value.
std::string ValueOf(const std::vector<Qinfo::CReportLine>& lines, const std::string& label) {
    for (const Qinfo::CReportLine& line : lines) {
        if (line.label == label) {
            return line.value;
        }
    }
    return "<no line " + label + ">";
}

// The third processor names another model, yet the first must stay and the count must still reach
// 3. The memory figures check rounding down: 8159226 / 1024 is just under 7968 and gives 7967.
TEST(SystemReport, AMachinesFilesGiveEveryLine) {
    CFakeRoot root("full");
    root.Write("etc/os-release",
               "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 13 (trixie)\"\nID=debian\n");
    root.Write("proc/sys/kernel/ostype", "Linux\n");
    root.Write("proc/sys/kernel/osrelease", "6.12.9-amd64\n");
    root.Write("proc/cpuinfo", "processor\t: 0\nmodel name\t: Example CPU 3000 @ 2.40GHz\n\nprocessor\t: 1\n"
                               "model name\t: Example CPU 3000 @ 2.40GHz\n\nprocessor\t: 2\nmodel name\t: Other\n");
    root.Write("proc/meminfo", "MemTotal:       16318452 kB\nMemFree:  100 kB\nMemAvailable:    8159226 kB\n");

    const std::vector<Qinfo::CReportLine> expected = {
            {"Operating system", "Debian GNU/Linux 13 (trixie)"},
            {"Kernel", "Linux 6.12.9-amd64"},
            {"Processor", "Example CPU 3000 @ 2.40GHz"},
            {"Logical processors", "3"},
            {"Memory", "15935 MB"},
            {"Memory available", "7967 MB"},
    };
    EXPECT_EQ(Qinfo::ReadMachineReport(root.Path()), expected);
}

TEST(SystemReport, WhatTheFilesDoNotSayIsUnknown) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* label;
        std::string expected;
    };
    const std::vector<Case> cases = {
            {"no files", {}, "Operating system", Qinfo::unknownValue},
            {"no files", {}, "Logical processors", Qinfo::unknownValue},
            {"no files", {}, "Memory", Qinfo::unknownValue},
            {"os-release without pretty name",
             {{"etc/os-release", "NAME=Debian\n"}},
             "Operating system",
             Qinfo::unknownValue},
            {"os-release in usr/lib",
             {{"usr/lib/os-release", "PRETTY_NAME='Plain OS 1'\n"}},
             "Operating system",
             "Plain OS 1"},
            {"memory in another unit", {{"proc/meminfo", "MemTotal: 12 MB\n"}}, "Memory", Qinfo::unknownValue},
            {"memory not a number", {{"proc/meminfo", "MemTotal: lots kB\n"}}, "Memory", Qinfo::unknownValue},
            {"processors without a model",
             {{"proc/cpuinfo", "processor : 0\nprocessor : 1\n"}},
             "Processor",
             Qinfo::unknownValue},
            {"kernel release only", {{"proc/sys/kernel/osrelease", "6.1.0\n"}}, "Kernel", "6.1.0"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.name) + " / " + each.label);
        // Made anew in each pass, so its destructor removes one case's files before the next case
        // uses the same folder name.
        CFakeRoot root("case");
        for (const auto& [path, text] : each.files) {
            root.Write(path, text);
        }
        EXPECT_EQ(ValueOf(Qinfo::ReadMachineReport(root.Path()), each.label), each.expected);
    }
}

TEST(SystemReport, TheLanguageCodeIsReadFromItsArgumentOnly) {
    struct Case {
        std::vector<std::string> arguments;
        unsigned expected;
    };
    const std::vector<Case> cases = {
            {{"/language:1033"}, 1033}, {{"-x", "/language:7"}, 7}, {{}, 0},
            {{"/language:"}, 0},        {{"/language:12a"}, 0},     {{"language:5"}, 0},
    };
    for (const Case& each : cases) {
        // back() on an empty vector is undefined, so the case without arguments gets a name of its
        // own.
        SCOPED_TRACE(each.arguments.empty() ? std::string("none") : each.arguments.back());
        EXPECT_EQ(Qinfo::LanguageCodeOf(each.arguments), each.expected);
    }
}

} // namespace

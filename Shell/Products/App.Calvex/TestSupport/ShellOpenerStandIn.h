// The desktop's opener of files for a test, in front of the real one on the
// search path while it lives: it records each file it is given and answers
// as told.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport/AppTestSupport.h"

namespace AppTest {

class CShellOpener {
public:
    explicit CShellOpener(int answer = 0) : record(tools.Path() + "/opened") {
        const char* old = std::getenv("PATH");
        path = old != nullptr ? old : "/usr/bin:/bin";
        ::setenv("PATH", (tools.Path() + ":" + path).c_str(), 1);
        Answer(answer);
    }
    ~CShellOpener() { ::setenv("PATH", path.c_str(), 1); }
    void Answer(int answer) {
        std::ofstream(tools.Path() + "/xdg-open")
                << "#!/bin/sh\necho \"$1\" >> \"" << record << "\"\nexit " << answer << "\n";
        std::filesystem::permissions(tools.Path() + "/xdg-open", std::filesystem::perms::owner_all);
        std::filesystem::remove(record);
    }
    std::vector<std::string> Opened() const { return ReadLines(record); }

    AppTest::CTempFolder tools;
    const std::string record;

private:
    std::string path;
};

} // namespace AppTest

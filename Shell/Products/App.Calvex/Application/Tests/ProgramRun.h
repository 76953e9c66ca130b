// Runs the built program Calvex from the program folder with arguments and
// the environment of the test (plus extra variables), waits for its end and
// keeps its exit code and its two outputs.
#pragma once

#include <string>
#include <vector>

namespace ProgramTest {

struct CProgramResult {
    int ExitCode = -1;
    std::string Output;
    std::string Errors;
};

// Runs any program by its path.
CProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extraEnvironment = {});

CProgramResult RunCalvex(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment = {});

// The text of a word-processor document's body (the runs of word/document.xml,
// one line per paragraph); empty when the file is no such document.
std::string ReadDocxText(const std::string& path);

} // namespace ProgramTest

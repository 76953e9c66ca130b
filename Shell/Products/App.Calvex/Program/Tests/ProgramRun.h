// Runs the built program Calvex from the program folder with arguments and
// the environment of the test (plus extra variables), waits for its end and
// keeps its exit code and its two outputs.
#pragma once

#include <csignal>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ProgramTest {

struct CProgramResult {
    int ExitCode = -1;  // -1 when the program did not exit by itself
    int StopSignal = 0; // the signal that ended it, if one did
    std::string Output;
    std::string Errors;
};

struct CRunOptions {
    // The working folder of the program; empty: the test's own.
    std::string WorkingFolder;
    // Asked every 50 ms while the program runs; once it answers true the
    // program gets StopSignal.
    std::function<bool()> StopWhen;
    int StopSignal = SIGTERM;
    // The program runs in a session of its own, without the test's
    // controlling terminal (as a run started by a service).
    bool WithoutTerminal = false;
};

// What a program wrote on its terminal, and how it ended.
struct CTerminalResult {
    int ExitCode = -1;
    std::string Shown;
};

// Runs the program on a pseudo-terminal of its own (its input, outputs and
// controlling terminal), in the working folder; each time its output shows
// the next prompt of the list, the answer beside it is typed with Enter.
CTerminalResult RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& extraEnvironment, const std::string& workingFolder,
                              const std::vector<std::pair<std::string, std::string>>& answers);

// Runs any program by its path.
CProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extraEnvironment = {}, const CRunOptions& options = {});

CProgramResult RunCalvex(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment = {}, const CRunOptions& options = {});

// The bytes of one part of a zip package (a DOCX or XLSX file); empty when
// the file or the part is missing.
std::string ReadPackagePart(const std::string& path, const std::string& name);

// The text of a word-processor document's body (the runs of word/document.xml,
// one line per paragraph); empty when the file is no such document.
std::string ReadDocxText(const std::string& path);

// The text with every run of white space made one space, none at its ends.
std::string Normalized(const std::string& text);

// A text file of the samples folder, its page-break lines left out.
std::string SampleText(const std::string& name);

} // namespace ProgramTest

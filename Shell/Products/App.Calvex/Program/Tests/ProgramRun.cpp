/*
 * Starts a program as a child process, waits for its end and hands its output and exit code to the
 * tests, with helpers that read documents and normalize texts for comparison. Both ways of running
 * build a CCommand first, which owns the argument and environment texts behind the pointers given
 * to the system. RunProgram sends the outputs to files in a scratch folder and reads them after
 * the child has ended, while RunOnTerminal talks to the child through a pseudo-terminal and types
 * answers to prompts. A program that could not be started leaves an exit code of -1 or 127.
 */
#include "Program/Tests/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Win/ModuleFiles.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace ProgramTest {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test's environment, less the variables the extra ones set anew, then those.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> environmentTexts;
    for (char** entry = environ; *entry != nullptr; entry++) {
        const std::string text = *entry;
        // The name keeps its equals sign, so an extra "PATH=/x" replaces "PATH=/usr/bin" but not
        // "PATHS=1".
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : extraEnvironment) {
            replaced = replaced || extra.rfind(name, 0) == 0;
        }
        if (!replaced) {
            environmentTexts.push_back(text);
        }
    }
    environmentTexts.insert(environmentTexts.end(), extraEnvironment.begin(), extraEnvironment.end());
    return environmentTexts;
}

// The pointers lead into the given texts and hold only while these are neither changed nor moved.
// The closing null marks the end of the list for execve and posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The argument and environment vectors of a program to start, kept alive with their texts.
struct CCommand {
    CCommand(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& extraEnvironment)
        : ArgumentTexts{program}, EnvironmentTexts(MergedEnvironment(extraEnvironment)) {
        ArgumentTexts.insert(ArgumentTexts.end(), arguments.begin(), arguments.end());
        // Taken only once the texts are complete, since a later insert could move them. The
        // program path comes first, as argv[0].
        Argv = Pointers(ArgumentTexts);
        Envp = Pointers(EnvironmentTexts);
    }
    std::vector<std::string> ArgumentTexts;
    std::vector<std::string> EnvironmentTexts;
    std::vector<char*> Argv;
    std::vector<char*> Envp;
};

} // namespace

CTerminalResult RunOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& extraEnvironment, const std::string& workingFolder,
                              const std::vector<std::pair<std::string, std::string>>& answers) {
    // Built before the fork, so the child has nothing to allocate and only changes its folder and
    // executes.
    CCommand command(program, arguments, extraEnvironment);
    CTerminalResult result;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) {
        return result;
    }
    if (child == 0) {
        // An empty working folder makes chdir fail, so here, unlike in CRunOptions, the caller
        // must name one.
        if (chdir(workingFolder.c_str()) == 0) {
            execve(program.c_str(), command.Argv.data(), command.Envp.data());
        }
        // 127 is the code shells use for a command that cannot be run. _exit skips the exit
        // handlers and buffered output the child inherited from the test.
        _exit(127);
    }
    size_t answered = 0;
    // The search starts behind the last answered prompt, so a prompt that comes twice must be
    // shown twice to get two answers.
    size_t searchFrom = 0;
    for (;;) {
        // A program that waits for an answer the test does not give would
        // hang the test: after this long without output it is stopped.
        constexpr int silenceLimitMs = 60000;
        pollfd waiting{terminal, POLLIN, 0};
        // Zero means the time ran out. The limit starts anew with each wait, so a long run is fine
        // as long as it keeps writing.
        if (poll(&waiting, 1, silenceLimitMs) == 0) {
            kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t count = read(terminal, buffer, sizeof buffer);
        // On Linux the read fails with an error, not with 0, once the other side is closed, so a
        // negative count is a normal end too.
        if (count <= 0) {
            break; // the program ended: its side of the terminal closed
        }
        result.Shown.append(buffer, static_cast<size_t>(count));
        if (answered < answers.size()) {
            // Searches the collected text and not the new piece, so a prompt split over two reads
            // is still found.
            const size_t found = result.Shown.find(answers[answered].first, searchFrom);
            if (found != std::string::npos) {
                const std::string typed = answers[answered].second + "\n";
                if (write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
                    break;
                }
                searchFrom = found + answers[answered].first.size();
                answered++;
            }
        }
    }
    // Closing before waiting hangs up the terminal, which tells a program that is still running to
    // end.
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CProgramResult RunCalvex(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                         const CRunOptions& options) {
    return RunProgram(Win::GetProgramFolder() + "/Calvex", arguments, extraEnvironment, options);
}

CProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extraEnvironment, const CRunOptions& options) {
    const std::string scratch = (std::filesystem::temp_directory_path() / "calvex-run-XXXXXX").string();
    // mkdtemp writes the generated name over the X's, so it needs a writable copy that ends in a
    // zero.
    std::vector<char> pattern(scratch.begin(), scratch.end());
    pattern.push_back(0);
    const std::string folder = mkdtemp(pattern.data());
    const std::string outputPath = folder + "/out";
    const std::string errorPath = folder + "/err";

    CCommand command(program, arguments, extraEnvironment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With files instead of pipes the child can write any amount without blocking while the test
    // only waits.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!options.WorkingFolder.empty()) {
        // Takes effect in the child before the program is executed, so a relative program path
        // would be looked up from this folder.
        posix_spawn_file_actions_addchdir_np(&actions, options.WorkingFolder.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.WithoutTerminal) {
        // A new session starts without a controlling terminal, so the program cannot reach the
        // test's through /dev/tty.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    CProgramResult result;
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, &attributes, command.Argv.data(), command.Envp.data()) == 0) {
        int status = 0;
        bool stopSent = false;
        // With StopWhen set, waitpid returns 0 while the child runs and the body polls. Without it
        // waitpid blocks until the end, so the body never runs and the empty function is never
        // called.
        while (waitpid(child, &status, options.StopWhen ? WNOHANG : 0) == 0) {
            // The signal goes out once; after that the loop just waits for the program to end in
            // its own time.
            if (!stopSent && options.StopWhen()) {
                kill(child, options.StopSignal);
                stopSent = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Just one of the two is set: death by SIGTERM gives -1 and 15, while a program that
        // catches the signal and exits with 3 gives 3 and 0.
        result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.StopSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    result.Output = ReadFile(outputPath);
    result.Errors = ReadFile(errorPath);
    std::error_code ignored;
    // The error code overload keeps a failed cleanup from throwing and losing the result.
    std::filesystem::remove_all(folder, ignored);
    return result;
}

std::string ReadPackagePart(const std::string& path, const std::string& name) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        return {};
    }
    std::string data;
    if (zip_file_t* part = zip_fopen(archive, name.c_str(), 0)) {
        char buffer[4096];
        zip_int64_t got = 0;
        // Zero is the end of the part and a negative value an error; what was read until then is
        // returned in both cases.
        while ((got = zip_fread(part, buffer, sizeof buffer)) > 0) {
            data.append(buffer, static_cast<size_t>(got));
        }
        zip_fclose(part);
    }
    zip_close(archive);
    return data;
}

std::string ReadDocxText(const std::string& path) {
    const std::string xml = ReadPackagePart(path, "word/document.xml");
    // The texts of the runs, a line feed after each paragraph.
    std::string text;
    for (size_t at = 0; at < xml.size();) {
        const size_t open = xml.find('<', at);
        if (open == std::string::npos) {
            break;
        }
        const size_t close = xml.find('>', open);
        if (close == std::string::npos) {
            break;
        }
        const std::string tag = xml.substr(open + 1, close - open - 1);
        // The fourth character tells a text run, "w:t" or "w:t xml:space=...", from tags such as
        // "w:tab" and "w:tbl".
        if (tag.rfind("w:t", 0) == 0 && (tag.size() == 3 || tag[3] == ' ')) {
            const size_t end = xml.find("</w:t>", close);
            // Copied as it stands in the XML, so an entity such as &amp; is not decoded. Without
            // an end tag the rest of the text is taken and the loop ends.
            text += xml.substr(close + 1, end - close - 1);
            at = end == std::string::npos ? xml.size() : end;
            continue;
        }
        if (tag == "/w:p") {
            text += '\n';
        }
        at = close + 1;
    }
    return text;
}

std::string Normalized(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            // Only remembers the gap; the space is written when the next character comes. So "  a
            // \n b " becomes "a b", with nothing at either end.
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += c;
    }
    return out;
}

std::string SampleText(const std::string& name) {
    std::ifstream in(std::string(CALVEX_SAMPLES_DIR) + "/" + name);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        // Compares with the two characters backslash and f, not with a form feed. Every other line
        // ends in a line feed, even the last one if the file lacks it.
        if (line != "\\f") {
            text += line + "\n";
        }
    }
    return text;
}

} // namespace ProgramTest

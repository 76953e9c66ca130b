// Running programs from a benchmark and measuring them from outside: a
// command started and waited for, the resident memory of a whole process
// tree sampled while it runs, the cores a side is pinned to, the load of the
// machine, and the settings the main program's silent run reads.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace BenchProcess {

// How long a side may take, and how often its memory is sampled.
constexpr int sideSeconds = 1800;
constexpr std::chrono::milliseconds sampleInterval(100);

// A process now: its parent, its resident kilobytes and its command line
// (the arguments separated by NULs).
struct CProcess {
    pid_t parent = 0;
    long residentKilobytes = 0;
    std::string commandLine;
};

// The whole content of a file; what could not be read is left out.
inline std::string ReadWhole(const std::string& path) {
    std::string content;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return content;
    }
    char buffer[4096];
    for (ssize_t got; (got = read(file, buffer, sizeof(buffer))) > 0;) {
        content.append(buffer, static_cast<size_t>(got));
    }
    close(file);
    return content;
}

inline std::map<pid_t, CProcess> Processes() {
    std::map<pid_t, CProcess> processes;
    DIR* folder = opendir("/proc");
    if (folder == nullptr) {
        return processes;
    }
    while (dirent* entry = readdir(folder)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) {
            continue;
        }
        const std::string base = std::string("/proc/") + entry->d_name;
        // A process may end while it is read: what is missing reads as empty.
        std::istringstream status(ReadWhole(base + "/status"));
        CProcess process;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("PPid:", 0) == 0) {
                process.parent = std::atoi(line.c_str() + 5);
            } else if (line.rfind("VmRSS:", 0) == 0) {
                process.residentKilobytes = std::atol(line.c_str() + 6);
            }
        }
        process.commandLine = ReadWhole(base + "/cmdline");
        processes[pid] = process;
    }
    closedir(folder);
    return processes;
}

// The resident kilobytes of the roots and all their descendants now.
inline long TreeKilobytes(const std::function<bool(pid_t, const CProcess&)>& isRoot) {
    const std::map<pid_t, CProcess> processes = Processes();
    std::map<pid_t, bool> inTree;
    std::function<bool(pid_t)> belongs = [&](pid_t pid) -> bool {
        if (auto known = inTree.find(pid); known != inTree.end()) {
            return known->second;
        }
        auto found = processes.find(pid);
        bool result = false;
        if (found != processes.end()) {
            inTree[pid] = false; // no loops through a reused id
            result = isRoot(pid, found->second) || (found->second.parent > 1 && belongs(found->second.parent));
        }
        inTree[pid] = result;
        return result;
    };
    long total = 0;
    for (const auto& [pid, process] : processes) {
        if (belongs(pid)) {
            total += process.residentKilobytes;
        }
    }
    return total;
}

// The command started with the benchmark's environment, its output and
// messages thrown away (the benchmark's own lines stay readable); -1 when it
// could not be started.
inline pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

// The child's exit code; -1 when it did not exit by itself.
inline int Wait(pid_t child) {
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int Run(const std::vector<std::string>& arguments) { return Wait(Spawn(arguments)); }

// One side's run: whether it finished, its time and its tree's peak memory;
// for a side that did not finish, how it ended.
struct CSide {
    bool ok = false;
    double seconds = 0;
    long peakKilobytes = 0;
    std::string ending;
};

// How a command that did not finish ended, from its wait status (exited:
// whether it ended at all), for the benchmark's failure line.
inline std::string EndingOf(bool exited, int status) {
    if (!exited) {
        return "still running at the time limit";
    }
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        return "exit code " + std::to_string(WEXITSTATUS(status));
    }
    return "exited without its result";
}

// Runs the command; the side is done when it has exited and finished() says
// so. Samples the memory of the command's tree and of the processes isServer
// picks (a server the command hands its work to) with their trees.
inline CSide Measure(const std::vector<std::string>& arguments, const std::function<bool()>& finished,
                     const std::function<bool(pid_t, const CProcess&)>& isServer) {
    CSide side;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = Spawn(arguments);
    if (child <= 0) {
        return side;
    }
    bool exited = false;
    int exitCode = -1;
    int status = 0;
    const auto deadline = start + std::chrono::seconds(sideSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        side.peakKilobytes = std::max(side.peakKilobytes, TreeKilobytes([&](pid_t pid, const CProcess& process) {
                                          return pid == child || (isServer && isServer(pid, process));
                                      }));
        if (!exited) {
            if (waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        if (exited && (exitCode != 0 || finished())) {
            break;
        }
        std::this_thread::sleep_for(sampleInterval);
    }
    side.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    side.ok = exited && exitCode == 0 && finished();
    if (!side.ok) {
        side.ending = EndingOf(exited, status);
    }
    return side;
}

// The cores this process may run on.
inline cpu_set_t AllowedCores() {
    cpu_set_t all;
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof(all), &all);
    return all;
}

// The first count cores of the set.
inline cpu_set_t FirstCores(const cpu_set_t& all, int count) {
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; cpu++) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &chosen);
            count--;
        }
    }
    return chosen;
}

// The counts of cores a benchmark compares at: 1, 2, the others given, and
// all the cores this process may use, each once and none beyond those.
inline std::vector<int> CoreCounts(const cpu_set_t& all, std::vector<int> counts) {
    const int cores = CPU_COUNT(&all);
    counts.push_back(cores);
    counts.erase(std::remove_if(counts.begin(), counts.end(), [&](int n) { return n > cores; }), counts.end());
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

inline std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The main program's settings in the registry folder: the silent run writes
// the newer word-processor format, and the recognition works on workers
// pages at once (0: one for every core the program may run on). Written
// while no side runs.
inline void WriteSilentRunSettings(const std::filesystem::path& registry, int workers) {
    std::ofstream(registry / "user.reg")
            << "CALVEX-REGISTRY 1\n[Software\\Zentu\\PDFCalvex\\3.00\\Export\\doc]\n\"Mode\"=sz:\"docx\"\n"
            << "[Software\\Zentu\\PDFCalvex\\3.00\\Engine]\n\"RecognitionWorkers\"=sz:\"" << workers << "\"\n";
}

// Starts the sides of N = n cores: the benchmark pins itself (and so every
// side it starts) to the first n cores of the set, the main program is set
// to work on n pages at once, and the heading of N is printed with the load.
inline void StartCoreCount(const cpu_set_t& all, int n, const std::filesystem::path& registry) {
    const cpu_set_t chosen = FirstCores(all, n);
    sched_setaffinity(0, sizeof(chosen), &chosen);
    WriteSilentRunSettings(registry, n);
    std::printf("  N = %d core%s (load average %s):\n", n, n == 1 ? "" : "s", LoadAverage().c_str());
}

// The line a comparison prints in place of the peer's figures when the peer
// is not installed.
inline void PrintPeerMissing() { std::printf("    ocrmypdf is missing (make bench installs it)\n"); }

// The end of a benchmark: back on all the cores it may use, its folder
// removed; the exit code (0 when no side failed).
inline int Finish(const cpu_set_t& all, const std::filesystem::path& folder, int failures) {
    sched_setaffinity(0, sizeof(all), &all);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return failures == 0 ? 0 : 1;
}

// A fresh folder of the benchmark's own under the temporary folder (named
// after the benchmark and its process), whose sub-folders keep the main
// program's settings ("registry"), configuration and data while the
// benchmark runs it: the environment points there, and no window opens.
inline std::filesystem::path MakeProgramFolder(const std::string& name) {
    const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "registry");
    setenv("CALVEX_REGISTRY_DIR", (folder / "registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The automation server's socket in a folder of the benchmark's own, so
    // that no other program's client reaches this server or this client another's.
    std::filesystem::create_directories(folder / "runtime");
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    return folder;
}

// A PDF of the pages of the files in turn (a file's pages given by qpdf's
// range, "1-z" for all) made by qpdf; false when qpdf failed.
inline bool JoinPages(const std::vector<std::pair<std::string, std::string>>& filesAndRanges,
                      const std::string& result) {
    std::vector<std::string> join = {"qpdf", "--empty", "--pages"};
    for (const auto& [file, range] : filesAndRanges) {
        join.push_back(file);
        join.push_back(range);
    }
    join.insert(join.end(), {"--", result});
    return Run(join) == 0;
}

// A PDF of pages pages made of the file's filePages pages over and over, the
// last copy cut short where pages is no multiple of them; false when qpdf failed.
inline bool JoinCopies(const std::string& file, int filePages, int pages, const std::string& result) {
    std::vector<std::pair<std::string, std::string>> copies(pages / filePages, {file, "1-z"});
    if (pages % filePages != 0) {
        copies.emplace_back(file, "1-" + std::to_string(pages % filePages));
    }
    return JoinPages(copies, result);
}

// Splits a PDF into its first firstPages pages and the rest: the silent run
// is given two files (with one it opens the program's window and waits).
inline bool SplitAfter(const std::string& file, int firstPages, const std::filesystem::path& first,
                       const std::filesystem::path& second) {
    return JoinPages({{file, "1-" + std::to_string(firstPages)}}, first.string()) &&
           JoinPages({{file, std::to_string(firstPages + 1) + "-z"}}, second.string());
}

} // namespace BenchProcess

// The processes of a benchmark run: starting a command, waiting for it,
// sampling the resident memory of its whole process tree, and the cores a
// side is given.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// A process as /proc shows it now: its parent, its resident kilobytes and
// its command line (arguments separated by NUL characters).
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

// Every process now, by id.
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

// Starts the command (found on PATH), its standard output and errors written
// to the files output and errors where they are named; its id, or -1 when it
// cannot start.
inline pid_t Spawn(const std::vector<std::string>& arguments, const std::string& output = std::string(),
                   const std::string& errors = std::string()) {
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (!errors.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        child = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// The exit code of the child once it has ended; -1 when it was killed or is no child.
inline int Wait(pid_t child) {
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the command to its end: its exit code, or -1.
inline int Run(const std::vector<std::string>& arguments) { return Wait(Spawn(arguments)); }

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

// The three load averages of /proc/loadavg.
inline std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Whether a process is running: it exists and is no zombie (a child that
// ended but was not yet waited for still has its entry in /proc).
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

inline bool IsRunning(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Converts a 10-page scanned PDF (the scanned sample's pages repeated) into a
// searchable PDF through the main program: "Calvex -Install" registers it,
// calvex-transform hands the file to its automation server ("Acrobat"), and
// the server's silent run writes the result. ocrmypdf converts the same file
// (make bench installs it). Prints pages per minute and peak memory of both
// and their ratios.
#include <dirent.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Win/Module.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr int pageCount = 10;
constexpr int samplePages = 2;
// The server has this long to write its result.
constexpr int resultWaitSeconds = 1800;

struct CRun {
    int exitCode = -1;
    double seconds = 0;
    long peakKilobytes = 0;
};

CRun Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    CRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

// The peak resident size of the program's automation server while it runs.
long ServerPeakKilobytes(const std::string& program) {
    long peak = 0;
    DIR* processes = opendir("/proc");
    if (processes == nullptr) {
        return 0;
    }
    while (dirent* entry = readdir(processes)) {
        const std::string folder = std::string("/proc/") + entry->d_name;
        std::ifstream commandLine(folder + "/cmdline", std::ios::binary);
        std::string arguments((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
        if (arguments.rfind(program + '\0' + "-Automation", 0) != 0) {
            continue;
        }
        std::ifstream status(folder + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0) {
                peak = std::max(peak, std::atol(line.c_str() + 6));
            }
        }
    }
    closedir(processes);
    return peak;
}

void Print(const char* name, double seconds, long kilobytes) {
    std::printf("  %-28s %8.2f pages/min  %8.1f MB peak\n", name, pageCount * 60.0 / seconds, kilobytes / 1024.0);
}

} // namespace

int main() {
    const std::string bin = Win::GetProgramFolder();
    const fs::path folder = fs::temp_directory_path() / ("calvex-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    setenv("CALVEX_REGISTRY_DIR", (folder / "registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string sample = std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf";
    const std::string ten = (folder / "ten.pdf").string();
    std::vector<std::string> join = {"qpdf", "--empty", "--pages"};
    for (int i = 0; i < pageCount / samplePages; i++) {
        join.push_back(sample);
    }
    join.insert(join.end(), {"--", ten});
    if (Run(join).exitCode != 0) {
        std::printf("ConversionBench: qpdf could not join the sample pages\n");
        return 1;
    }
    std::printf("Searchable PDF of a %d-page scanned file (300 dpi, English):\n", pageCount);

    const std::string program = bin + "/Calvex";
    if (Run({program, "-Install"}).exitCode != 0) {
        std::printf("ConversionBench: Calvex -Install failed\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const CRun call = Run({bin + "/calvex-transform", "Acrobat", ten});
    const fs::path result = folder / "ten(1).pdf";
    long serverPeak = 0;
    for (int i = 0; i < resultWaitSeconds * 10 && call.exitCode == 0 && !fs::exists(result); i++) {
        serverPeak = std::max(serverPeak, ServerPeakKilobytes(program));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double calvexSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Run({program, "-Deinstall"});
    if (!fs::exists(result)) {
        std::printf("ConversionBench: the program wrote no result\n");
        return 1;
    }
    Print("Calvex (automation, silent)", calvexSeconds, serverPeak);

    const CRun peer = Run({"ocrmypdf", "--force-ocr", "-l", "eng", "--quiet", ten, (folder / "peer.pdf").string()});
    if (peer.exitCode != 0) {
        std::printf("  ocrmypdf failed or is missing (make bench installs it)\n");
    } else {
        Print("ocrmypdf --force-ocr", peer.seconds, peer.peakKilobytes);
        std::printf("  ratio of speed Calvex/ocrmypdf: %.2f\n", peer.seconds / calvexSeconds);
        if (serverPeak > 0) {
            std::printf("  ratio of peak memory Calvex/ocrmypdf: %.2f\n",
                        static_cast<double>(serverPeak) / static_cast<double>(peer.peakKilobytes));
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}

// What the benchmarks of the main program share: a folder of its own for the
// program's settings and files, the settings of its silent run, and the
// scanned pages it converts.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Support/ProcessTree.h"

// Points the program's settings, data and automation socket at folders under
// folder, so that a run neither reads nor changes the user's own, and no
// other program's client reaches the benchmark's server.
inline void UseOwnFolders(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder / "registry");
    setenv("CALVEX_REGISTRY_DIR", (folder / "registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
}

// The program's settings: the silent run writes the newer word-processor
// format, and the recognition works on workers pages at once (0: one for every
// core the program may run on). Written while no side runs.
inline void WriteSettings(const std::filesystem::path& folder, int workers) {
    std::ofstream(folder / "registry" / "user.reg")
            << "CALVEX-REGISTRY 1\n[Software\\Zentu\\PDFCalvex\\3.00\\Export\\doc]\n\"Mode\"=sz:\"docx\"\n"
            << "[Software\\Zentu\\PDFCalvex\\3.00\\Engine]\n\"RecognitionWorkers\"=sz:\"" << workers << "\"\n";
}

// Writes target, a PDF of the sample's pages repeated copies times; false when qpdf fails.
inline bool JoinCopies(const std::string& sample, int copies, const std::string& target) {
    std::vector<std::string> join = {"qpdf", "--empty", "--pages"};
    for (int i = 0; i < copies; i++) {
        join.push_back(sample);
    }
    join.insert(join.end(), {"--", target});
    return Run(join) == 0;
}

// Splits a PDF into its first half and the rest: the silent run is given
// two files (with one it opens the program's window and waits).
inline bool SplitInHalves(const std::string& file, int pages, const std::filesystem::path& first,
                          const std::filesystem::path& second) {
    const std::string middle = std::to_string(pages / 2);
    return Run({"qpdf", "--empty", "--pages", file, "1-" + middle, "--", first.string()}) == 0 &&
           Run({"qpdf", "--empty", "--pages", file, std::to_string(pages / 2 + 1) + "-z", "--", second.string()}) == 0;
}

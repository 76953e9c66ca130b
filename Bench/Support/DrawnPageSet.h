// The page sets the layout benchmarks score: drawn by a Python script of the
// samples into a temporary folder, or a folder drawn before, named on the
// command line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The folder given as the program's first argument, else the set the script
// draws into a fresh temporary folder whose name starts with folderName (two
// runs at once draw apart, and no other user's folder of a known name is
// written into); ends the program when the script fails (its Python modules
// are bench packages, not test ones).
inline std::filesystem::path DrawnPageSet(int argc, char** argv, const char* script, const char* folderName) {
    if (argc > 1) {
        return argv[1];
    }
    std::string pattern = (std::filesystem::temp_directory_path() / folderName).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("cannot make a folder for the page set");
        std::exit(1);
    }
    const std::filesystem::path folder = pattern;
    const std::string command = std::string("/usr/bin/python3 '") + script + "' '" + folder.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cannot draw the page set (python3-pil and python3-numpy are needed)\n");
        std::exit(1);
    }
    return folder;
}

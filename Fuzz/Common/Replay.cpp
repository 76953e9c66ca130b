// The replay program of a harness in the normal build: runs the harness on
// every file of the folders (or the files) named on its command line.
//
//   Fuzz<Name> [--memory-limit-mb N] <folder or file> ...
//
// A missing folder is skipped (a harness may have no saved faults). The
// address-space limit makes an input that asks for far more memory than its
// size justifies fail here as it fails under the fuzzer's memory limit.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "FuzzCheck.h"

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& place) {
    std::vector<std::filesystem::path> inputs;
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error)) {
        inputs.push_back(place);
    } else if (std::filesystem::is_directory(place, error)) {
        for (const auto& entry : std::filesystem::directory_iterator(place)) {
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
                inputs.push_back(entry.path());
            }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        if (argument == "--memory-limit-mb" && i + 1 < argc) {
            rlim_t bytes = static_cast<rlim_t>(std::stoll(argv[++i])) * 1024 * 1024;
            rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
            continue;
        }
        for (const std::filesystem::path& input : InputsOf(argument)) {
            std::ifstream file(input, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "%s (%zu bytes)\n", input.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            replayed++;
        }
    }
    std::fprintf(stderr, "%d inputs replayed without a fault\n", replayed);
    return replayed > 0 ? 0 : 1;
}

// A stand-in main program: writes its folder and its arguments, one a line,
// to the file named by CALVEX_PROBE_OUTPUT (through a temporary name, so the
// file appears complete).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* output = std::getenv("CALVEX_PROBE_OUTPUT");
    if (output == nullptr) {
        return 2;
    }
    const std::string partial = std::string(output) + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (file == nullptr) {
        return 2;
    }
    char folder[4096] = {};
    std::fprintf(file, "%s\n", getcwd(folder, sizeof(folder)) ? folder : "");
    for (int i = 1; i < argc; i++) {
        std::fprintf(file, "%s\n", argv[i]);
    }
    std::fclose(file);
    return std::rename(partial.c_str(), output) == 0 ? 0 : 2;
}

#include "Runs/PrintProcessor/TerminalPasswordPrompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const terminalPath = "/dev/tty";

} // namespace

std::string ReadSecretLine(std::FILE* input) {
    const int descriptor = fileno(input);
    termios saved{};
    const bool terminal = isatty(descriptor) != 0 && tcgetattr(descriptor, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(descriptor, TCSAFLUSH, &quiet);
    }
    std::string line;
    for (int c = std::fgetc(input); c != EOF && c != '\n'; c = std::fgetc(input)) {
        line += static_cast<char>(c);
    }
    if (terminal) {
        tcsetattr(descriptor, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    return line;
}

bool CTerminalPasswordPrompt::HasTerminal() {
    const int descriptor = open(terminalPath, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    close(descriptor);
    return true;
}

OxObj::CUnicodeString CTerminalPasswordPrompt::AskPassword(HWND, const OxObj::CUnicodeString& fileName,
                                                           bool permissionsForm) {
    std::FILE* terminal = std::fopen(terminalPath, "r+e");
    if (terminal == nullptr) {
        return {};
    }
    std::fprintf(terminal, "%s password of %s (empty to give up): ", permissionsForm ? "Permissions" : "Open",
                 fileName.ToUtf8().c_str());
    std::fflush(terminal);
    const std::string answer = ReadSecretLine(terminal);
    std::fclose(terminal);
    return OxObj::CUnicodeString::FromUtf8(answer);
}

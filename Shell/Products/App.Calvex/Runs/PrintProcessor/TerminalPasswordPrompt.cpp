/*
 * Asks for a PDF password on the controlling terminal, wherever standard input and output are
 * redirected. AskPassword opens the terminal, builds the question and passes both to
 * ReadSecretLine, which turns the echo off, writes the question, reads one line and puts the saved
 * settings back. The caller gets the same empty string for an empty answer and for a terminal that
 * cannot be opened.
 */
#include "Runs/PrintProcessor/TerminalPasswordPrompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const terminalPath = "/dev/tty";

} // namespace

std::string ReadSecretLine(std::FILE* input, const std::string& prompt) {
    const int descriptor = fileno(input);
    termios saved{};
    const bool terminal = isatty(descriptor) != 0 && tcgetattr(descriptor, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(descriptor, TCSANOW, &quiet);
    }
    // The question shows only once the echo is off: an answer typed right
    // after it never appears on the screen.
    if (!prompt.empty()) {
        std::fputs(prompt.c_str(), input);
        // A stream opened for update must be flushed between writing and reading.
        std::fflush(input);
    }
    std::string line;
    // End of input ends the line as a newline does, so an unfinished last line is still returned.
    for (int c = std::fgetc(input); c != EOF && c != '\n'; c = std::fgetc(input)) {
        line += static_cast<char>(c);
    }
    if (terminal) {
        tcsetattr(descriptor, TCSANOW, &saved);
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
    const std::string question = std::string(permissionsForm ? "Permissions" : "Open") + " password of " +
                                 fileName.ToUtf8() + " (empty to give up): ";
    const std::string answer = ReadSecretLine(terminal, question);
    std::fclose(terminal);
    return OxObj::CUnicodeString::FromUtf8(answer);
}

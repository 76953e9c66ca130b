// The password question of a protected PDF file asked on the controlling
// terminal, for runs without a window the user could answer.
#pragma once

#include <cstdio>
#include <string>

#include "Runs/PrintProcessor/PasswordPrompt.h"

// A line of the input, without echo when it is a terminal (the end of the
// line is echoed on standard error instead); the prompt, when given, is
// written to the same stream once the echo is off.
std::string ReadSecretLine(std::FILE* input, const std::string& prompt = std::string());

class CTerminalPasswordPrompt : public IPasswordPrompt {
public:
    // Whether the process has a controlling terminal to ask on.
    static bool HasTerminal();
    // Asks on the terminal; empty when there is none or the answer is empty.
    OxObj::CUnicodeString AskPassword(HWND owner, const OxObj::CUnicodeString& fileName, bool permissionsForm) override;
};

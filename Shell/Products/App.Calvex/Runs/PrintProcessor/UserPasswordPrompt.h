// The program's password question: the password dialog over the program's
// windows when they are shown, else the controlling terminal; with neither
// the question is declined, as a user who cancels declines it.
#pragma once

#include "Runs/PrintProcessor/PasswordPrompt.h"
#include "Runs/PrintProcessor/TerminalPasswordPrompt.h"

class CUserPasswordPrompt : public IPasswordPrompt {
public:
    // windowsShown: the user sees the program's windows (a display).
    explicit CUserPasswordPrompt(bool windowsShown);
    // Installs itself for its lifetime; the prompt before comes back after.
    ~CUserPasswordPrompt();
    CUserPasswordPrompt(const CUserPasswordPrompt&) = delete;
    CUserPasswordPrompt& operator=(const CUserPasswordPrompt&) = delete;

    // Whether a question would reach the user at all.
    bool CanAsk() const { return windowsShown || CTerminalPasswordPrompt::HasTerminal(); }

    OxObj::CUnicodeString AskPassword(HWND owner, const OxObj::CUnicodeString& fileName, bool permissionsForm) override;

private:
    bool windowsShown;
    CTerminalPasswordPrompt terminal;
    IPasswordPrompt* previous;
};

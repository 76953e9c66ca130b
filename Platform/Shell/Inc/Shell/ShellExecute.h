// Carrying out a shell verb on a file or web address. The default verb
// ("open") starts a program (an executable file of the system's program
// format) with the parameters split into its arguments, and hands any other
// existing file or folder, or an address of an allowed scheme (http, https,
// mailto), to the desktop's handler (xdg-open); either is started with an
// argument vector and never through a command interpreter. The verb
// "printto" hands an existing file to the printer named by the first
// parameter (the program's virtual printer), which prints it beside the
// caller.
#pragma once

#include <string>
#include <vector>

#include "Win/Errors.h"
#include "Win/Types.h"

constexpr ULONG SEE_MASK_CLASSNAME = 0x00000001;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
constexpr ULONG SEE_MASK_NO_CONSOLE = 0x00008000;

// Answers in hInstApp: above 32 on success.
constexpr std::intptr_t SE_ERR_FNF = 2;
constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;
constexpr std::intptr_t SE_ERR_NOASSOC = 31;
constexpr std::intptr_t ShellExecuteSucceeded = 42;

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};

// Carries out the verb (null or "open"; case is ignored) on lpFile in the
// folder lpDirectory (empty or "." for the current one). A program gets
// lpParameters split as the platform's programs receive a command line
// (blanks separate, double quotes group, backslashes before a quote escape
// it); its start failing (a program that cannot be run) is an error, but the
// call never waits for the program. A document or address takes no
// parameters. With
// SEE_MASK_NOASYNC the call waits until the handler has taken the document
// (up to a few seconds; a handler still running then counts as started).
// FALSE with the last error: ERROR_FILE_NOT_FOUND for a missing file,
// ERROR_NO_ASSOCIATION for another verb, a scheme that is not allowed, a
// missing xdg-open or a handler that refused; ERROR_INVALID_PARAMETER for a
// bad record, parameters or control characters in an address. hInstApp
// receives the matching SE_ERR_ answer. hProcess is always null.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

namespace Shell {

// Whether the text is a web address of an allowed scheme.
bool IsAllowedAddress(const char16_t* text);

// The arguments of a parameter text, split as ShellExecuteExW splits a
// program's parameters; a null or blank text gives none.
std::vector<std::u16string> SplitParameters(const char16_t* parameters);

} // namespace Shell

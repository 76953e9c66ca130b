// The main program's parsed command line: the file names, the parse flags and
// the switch tests that decide the run.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

class CCommandLineParser {
public:
    enum TParseFlag : DWORD {
        PF_Parsed = 0x1,
        PF_Install = 0x2,
        PF_Deinstall = 0x4,
        PF_Automation = 0x8,
        PF_FileNames = 0x10,
        PF_Scan = 0x20,
        PF_MultiSR = 0x40,
        PF_Out = 0x80,
        PF_Send = 0x100
    };

    CCommandLineParser() = default;

    // Fills the parser from the argument list of the process command line
    // (the first element is the program). A second call is an internal error.
    void Parse(const OxObj::CArray<OxObj::CUnicodeString>& commandLine);

    // The index of the first argument at or after start that is the switch
    // name, or -1; start outside 0 .. argument count is an internal error.
    int FindSwitch(const WCHAR* name, int start = 0) const;
    bool HasSwitch(const WCHAR* name) const { return FindSwitch(name, 0) >= 0; }
    // The argument after index when it exists and is no switch, else empty.
    OxObj::CUnicodeString GetArgumentValue(int index) const;
    // The value after the first occurrence of the switch; an absent switch is
    // an internal error.
    OxObj::CUnicodeString GetSwitchValue(const WCHAR* name) const;

    // Exactly one of "Install" and "Deinstall" and nothing else.
    bool IsRegistrationRun() const;
    // Only inside a registration run.
    bool IsInstall() const;
    // "Automation" without "Install", "Deinstall", file names, "scan",
    // "multiSR", "out" and "send".
    bool IsAutomationRun() const;

    const OxObj::CArray<OxObj::CUnicodeString>& GetArguments() const { return arguments; }
    const OxObj::CArray<OxObj::CUnicodeString>& GetFileNames() const { return fileNames; }
    DWORD GetParseFlags() const { return parseFlags; }

private:
    void CheckParsed() const;
    // Whether the argument is a switch: one the base library calls a switch, before
    // "--" and naming no existing file or folder; "--" itself ends a run of values.
    bool IsSwitchArgument(int index) const;
    // Appends the values after every occurrence of the switch.
    void CollectValues(const WCHAR* name, OxObj::CArray<OxObj::CUnicodeString>& values) const;
    void AppendValuesAfter(int index, OxObj::CArray<OxObj::CUnicodeString>& values) const;

    OxObj::CArray<OxObj::CUnicodeString> arguments;
    OxObj::CArray<OxObj::CUnicodeString> fileNames;
    OxObj::CUnicodeString scanValue;
    OxObj::CArray<OxObj::CUnicodeString> languages;
    OxObj::CUnicodeString outValue;
    OxObj::CUnicodeString sendValue;
    OxObj::CUnicodeString optionsFileValue;
    DWORD parseFlags = 0;
    // The index of the argument "--" that ends the switches (every argument after
    // it is a file name), or the argument count when there is none.
    int switchesEnd = 0;
};

// The run-mode switches in the order they are tested: the first of them that
// is present decides, whatever their order on the command line.
extern const WCHAR* const RunModeSwitches[6];
// The first run-mode switch present ("C", "A", "M", "E", "T", "S"), or null.
const WCHAR* FindRunModeSwitch(const CCommandLineParser& parser);

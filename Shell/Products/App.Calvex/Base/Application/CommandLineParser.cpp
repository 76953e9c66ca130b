// The command-line parser of the main program.
#include "Base/Application/CommandLineParser.h"

#include "OxObj/CommandLine.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"

using OxObj::CArray;
using OxObj::CUnicodeString;

namespace {
// The argument after which no argument is a switch.
const WCHAR* const endOfSwitches = u"--";
} // namespace

// The order is the priority. With "-S" before "-C" on the command line, FindRunModeSwitch still
// returns "C".
const WCHAR* const RunModeSwitches[6] = {u"C", u"A", u"M", u"E", u"T", u"S"};

// Fills the lists and flags in one pass. The end of the switches must be found first, since the
// later steps test arguments against it. For "a.pdf -lang English -- -b.pdf" switchesEnd is 3, and
// the file names are "a.pdf" and "-b.pdf".
void CCommandLineParser::Parse(const CArray<CUnicodeString>& commandLine) {
    if (parseFlags & PF_Parsed) {
        OX_INTERNAL_ERROR();
        return;
    }
    parseFlags = PF_Parsed;
    arguments.Empty();
    // Starts at 1 to leave out the program, so index 0 of arguments is the first real argument.
    for (int i = 1; i < commandLine.Size(); i++) {
        arguments.Add(commandLine[i]);
    }
    switchesEnd = arguments.Size();
    for (int i = 0; i < arguments.Size(); i++) {
        if (arguments[i] == CUnicodeString(endOfSwitches)) {
            switchesEnd = i;
            break;
        }
    }

    // File names are the arguments before the first switch, and every argument
    // after "--".
    for (int i = 0; i < arguments.Size() && !IsSwitchArgument(i) && !arguments[i].IsEmpty(); i++) {
        fileNames.Add(arguments[i]);
    }
    // Without "--" switchesEnd equals the argument count and this loop does not run. Empty
    // arguments are skipped here, whereas in the loop above one ends the run.
    for (int i = switchesEnd + 1; i < arguments.Size(); i++) {
        if (!arguments[i].IsEmpty()) {
            fileNames.Add(arguments[i]);
        }
    }

    if (HasSwitch(u"Install")) {
        parseFlags |= PF_Install;
    }
    if (HasSwitch(u"Deinstall")) {
        parseFlags |= PF_Deinstall;
    }
    if (HasSwitch(u"Automation")) {
        parseFlags |= PF_Automation;
    }
    if (HasSwitch(u"scan")) {
        parseFlags |= PF_Scan;
        scanValue = GetSwitchValue(u"scan");
    }
    if (HasSwitch(u"multiSR")) {
        // Sets the scan flag as well, so a test for PF_Scan covers both switches. When both are
        // given, this later value replaces the one from "scan".
        parseFlags |= PF_Scan | PF_MultiSR;
        scanValue = GetSwitchValue(u"multiSR");
    }
    CollectValues(u"lang", languages);
    // Must come before the emptiness test below, so that names given only through "file" also set
    // PF_FileNames.
    CollectValues(u"file", fileNames);
    if (!fileNames.IsEmpty()) {
        parseFlags |= PF_FileNames;
    }
    if (HasSwitch(u"out")) {
        parseFlags |= PF_Out;
        // The value may be empty when nothing usable follows the switch; the flag still records
        // that the switch was there.
        outValue = GetSwitchValue(u"out");
    }
    if (HasSwitch(u"send")) {
        parseFlags |= PF_Send;
        sendValue = GetSwitchValue(u"send");
    }
    if (HasSwitch(u"optionsFile")) {
        optionsFileValue = GetSwitchValue(u"optionsFile");
    }
}

// The index must be below the argument count. The answer depends on the disk at the time of the
// call, because an existing file with a switch-like name turns the argument into a file name.
bool CCommandLineParser::IsSwitchArgument(int index) const {
    if (index > switchesEnd) {
        return false;
    }
    const CUnicodeString& argument = arguments[index];
    // Settles two cases at once: "--" gives true, which stops value runs, and an ordinary argument
    // gives false.
    if (index == switchesEnd || !OxObj::IsSwitch(argument)) {
        return index == switchesEnd;
    }
    // "/" also begins every absolute path here: an argument with a second "/"
    // is a file name. So is one that names an existing file or folder, whatever
    // it begins with: the shell's wildcard gives "-Deinstall.pdf" as it stands.
    if (argument[0] == u'/' && std::u16string(argument.Ptr()).find(u'/', 1) != std::u16string::npos) {
        return false;
    }
    return !OxObj::FileSystem::Exists(argument);
}

int CCommandLineParser::FindSwitch(const WCHAR* name, int start) const {
    if (start < 0 || start > arguments.Size()) {
        OX_INTERNAL_ERROR();
        return -1;
    }
    for (int i = start; i < switchesEnd; i++) {
        // The name is compared first, so the disk is asked only about arguments that match it.
        if (OxObj::IsSwitch(arguments[i], name, -1) && IsSwitchArgument(i)) {
            return i;
        }
    }
    return -1;
}

CUnicodeString CCommandLineParser::GetArgumentValue(int index) const {
    // Since "--" counts as a switch here, "-out -- x.pdf" gives an empty value and x.pdf stays a
    // file name.
    if (index < 0 || index + 1 >= arguments.Size() || IsSwitchArgument(index + 1)) {
        return CUnicodeString();
    }
    return arguments[index + 1];
}

CUnicodeString CCommandLineParser::GetSwitchValue(const WCHAR* name) const {
    int index = FindSwitch(name, 0);
    if (index < 0) {
        OX_INTERNAL_ERROR();
        return CUnicodeString();
    }
    return GetArgumentValue(index);
}

void CCommandLineParser::AppendValuesAfter(int index, CArray<CUnicodeString>& values) const {
    // A switch or an empty argument ends the run of values.
    for (int i = index + 1; i < arguments.Size() && !IsSwitchArgument(i) && !arguments[i].IsEmpty(); i++) {
        values.Add(arguments[i]);
    }
}

// Gathers values over repeated switches: "-lang English German -lang French" gives all three in
// that order. The search resumes right after the switch and passes over its values, which are no
// switches themselves.
void CCommandLineParser::CollectValues(const WCHAR* name, CArray<CUnicodeString>& values) const {
    for (int index = FindSwitch(name, 0); index >= 0;) {
        AppendValuesAfter(index, values);
        index = index + 1 < arguments.Size() ? FindSwitch(name, index + 1) : -1;
    }
}

void CCommandLineParser::CheckParsed() const {
    if (!(parseFlags & PF_Parsed)) {
        OX_INTERNAL_ERROR();
    }
}

bool CCommandLineParser::IsRegistrationRun() const {
    CheckParsed();
    const DWORD otherFlags = PF_Automation | PF_FileNames | PF_Scan | PF_MultiSR | PF_Out | PF_Send;
    bool install = (parseFlags & PF_Install) != 0;
    bool deinstall = (parseFlags & PF_Deinstall) != 0;
    // The inequality demands exactly one of the two switches. The count also rejects arguments
    // that set no flag, as in "-Install -optionsFile".
    return install != deinstall && (parseFlags & otherFlags) == 0 && arguments.Size() == 1;
}

bool CCommandLineParser::IsInstall() const {
    if (!IsRegistrationRun()) {
        OX_INTERNAL_ERROR();
        return false;
    }
    return (parseFlags & PF_Install) != 0;
}

bool CCommandLineParser::IsAutomationRun() const {
    CheckParsed();
    const DWORD runFlags =
            PF_Install | PF_Deinstall | PF_Automation | PF_FileNames | PF_Scan | PF_MultiSR | PF_Out | PF_Send;
    // PF_Parsed lies outside the mask and does not disturb the comparison. Flags 0x9 give 0x8 and
    // pass; with file names 0x19 gives 0x18 and fails. "lang" and "optionsFile" set no flag and do
    // not matter.
    return (parseFlags & runFlags) == PF_Automation;
}

const WCHAR* FindRunModeSwitch(const CCommandLineParser& parser) {
    for (const WCHAR* name : RunModeSwitches) {
        if (parser.FindSwitch(name, 0) >= 0) {
            return name;
        }
    }
    return nullptr;
}

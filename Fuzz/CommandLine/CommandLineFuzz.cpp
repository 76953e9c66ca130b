// The main program's command line, as another program or a shell link may
// hand it over: split into arguments, then parsed into the run's switches.
// The input is the line's UTF-16 code units, little-endian.
//
// Faults: a crash or sanitizer report; an internal error; arguments that do
// not come from the line.
#include <vector>

#include "Base/Application/CommandLineParser.h"
#include "FuzzCheck.h"
#include "OxObj/CommandLine.h"
#include "OxObj/Exception.h"

using OxObj::CArray;
using OxObj::CUnicodeString;

namespace {

// The switches whose values the program reads.
const WCHAR* const valueSwitches[] = {u"scan", u"multiSR", u"out", u"send", u"optionsFile", u"lang", u"file"};

void ParseAndQuery(const std::vector<WCHAR>& line) {
    CArray<CUnicodeString> arguments;
    OxObj::ParseCommandLine(line.data(), arguments);
    int units = 0;
    for (int i = 0; i < arguments.Size(); i++) {
        units += arguments[i].Length();
    }
    FUZZ_CHECK(units <= static_cast<int>(line.size()), "the arguments hold more than the line");

    CCommandLineParser parser;
    parser.Parse(arguments);
    if (parser.IsRegistrationRun()) {
        parser.IsInstall();
    }
    parser.IsAutomationRun();
    FindRunModeSwitch(parser);
    for (const WCHAR* name : valueSwitches) {
        if (parser.HasSwitch(name)) {
            parser.GetSwitchValue(name);
        }
    }
    for (int i = 0; i < parser.GetArguments().Size(); i++) {
        parser.GetArgumentValue(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<WCHAR> line;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        WCHAR unit = static_cast<WCHAR>(data[i] | (data[i + 1] << 8));
        if (unit == 0) {
            break; // the line ends at its terminator
        }
        line.push_back(unit);
    }
    line.push_back(0);
    try {
        ParseAndQuery(line);
    } catch (OxObj::CException* exception) {
        exception->Delete();
        FUZZ_CHECK(false, "the command line raised an exception");
    }
    return 0;
}

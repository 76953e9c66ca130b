// PdfStarter: a windowless program that starts the main program beside it in
// its create-PDF mode. Its own arguments are passed on unchanged, followed by
// the switch -C; it does not wait for the main program. A main program that
// is missing or cannot be started is named on standard error and ends the
// launcher with 1, so that whoever started it learns of the failure.
#include <cstdio>
#include <vector>

#include "LauncherCommandLine.h"
#include "OxObj/ExecutableMain.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "Shell/ShellExecute.h"
#include "Win/Errors.h"
#include "Win/CodePages.h"
#include "Win/Version.h"

OXOBJ_MODULE(nullptr, nullptr)

CALVEX_VERSION_INFO("FileDescription=Zentu PDF Calvex", "FileVersion=9.0.102.46", "ProductVersion=9.0.102.46",
                    "ProductName=Zentu PDF Calvex 3.0", "CompanyName=Zentu", "InternalName=PdfStarter",
                    "OriginalFilename=PdfStarter");

namespace {

// The main program's file: executables carry no suffix on this platform.
const char16_t* const mainProgramName = u"Calvex";
constexpr int showDefault = 10;

const char* ReasonOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "it is missing";
    case ERROR_ACCESS_DENIED:
        return "it may not be run";
    default:
        return "it is not a program";
    }
}

int Run(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; i++) {
        arguments.push_back(Win::Utf8ToUtf16(argv[i]));
    }
    const std::u16string parameters = Launcher::MainProgramParameters(arguments);
    // Beside the launcher's own file, wherever it is started from.
    const OxObj::CUnicodeString program = OxObj::FileSystem::MergePath(
            OxObj::FileSystem::GetDrivePath(OxObj::FileSystem::GetEXEFileName()), mainProgramName);

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NO_CONSOLE | SEE_MASK_FLAG_NO_UI;
    info.lpFile = program.Ptr();
    info.lpParameters = parameters.c_str();
    info.nShow = showDefault;
    if (!ShellExecuteExW(&info)) {
        const DWORD error = GetLastError();
        std::fprintf(stderr, "PdfStarter: cannot start %s: %s\n", program.ToUtf8().c_str(), ReasonOf(error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return OxObj::RunExecutable([argc, argv] { return Run(argc, argv); });
}

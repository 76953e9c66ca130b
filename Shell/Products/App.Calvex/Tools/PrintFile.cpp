// print-file: carries out one print request as the PDF task windows hand it
// to the print processor, and prints the PDF file it wrote.
//
//     print-file [--append] [--size compressed|normal|pdfa] [--restrict BITS]
//                [--passwords] SOURCE OUTPUT
//
// SOURCE is a PDF file (joined into OUTPUT), a text, rich-text or HTML file
// (printed into OUTPUT by the virtual printer). --restrict takes the
// operations the permissions password prevents (1 editing, 2 commenting and
// forms, 4 printing, 8 extracting). --passwords reads the open password and
// then the permissions password, one line each, from standard input (never
// from the command line). A protected PDF source is asked for its password
// on the terminal until it is right or the answer is empty.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "Runs/PrintProcessor/MergeHolder.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "Runs/PrintProcessor/PasswordPrompt.h"
#include "Runs/PrintProcessor/TerminalPasswordPrompt.h"
#include "Runs/PrintProcessor/PrintProcessor.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/StartupSettings.h"
#include "Win/ModuleFiles.h"
#include "Win/TerminationCleanup.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace {

int Fail(const std::string& text) {
    std::fprintf(stderr, "print-file: %s\n", text.c_str());
    return 1;
}

const char* const usage =
        "usage: print-file [--append] [--size compressed|normal|pdfa] [--restrict BITS] [--passwords] SOURCE OUTPUT";

OxObj::CUnicodeString Absolute(const char* path) {
    std::error_code error;
    return OxObj::CUnicodeString::FromUtf8(std::filesystem::absolute(path, error).lexically_normal().string());
}

int Print(int argc, char** argv) {
    CPrintRequest request;
    bool askPasswords = false;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i++) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::printf("%s\n", usage);
            return 0;
        }
        if (option == "--append") {
            request.Append = true;
        } else if (option == "--passwords") {
            askPasswords = true;
        } else if (option == "--size" && i + 1 < argc) {
            const std::string size = argv[++i];
            request.Size = size == "compressed" ? PS_Compressed : size == "pdfa" ? PS_PdfA : PS_NotCompressed;
        } else if (option == "--restrict" && i + 1 < argc) {
            request.Flags = std::atoi(argv[++i]) & 0xF;
        } else {
            return Fail("unknown option " + option);
        }
    }
    if (argc - i != 2) {
        return Fail(usage);
    }
    request.SourceName = Absolute(argv[i]);
    request.OutputPath = Absolute(argv[i + 1]);
    if (askPasswords) {
        for (OxObj::CString* password : {&request.OpenPassword, &request.PermissionsPassword}) {
            if (!PasswordBytes(OxObj::CUnicodeString::FromUtf8(ReadSecretLine(stdin)), *password)) {
                return Fail("a password cannot be stored in a PDF file");
            }
        }
    }
    for (const char* name : {"Res.Shared.Calvex", "Res.Calvex0"}) {
        OxObj::AddResourceModule(
                OxObj::CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName(name)));
    }
    CTerminalPasswordPrompt prompt;
    SetPasswordPrompt(&prompt);
    if (OxObj::FileSystem::GetExt(request.SourceName).CompareNoCase(u".pdf") == 0 &&
        !CheckMergeSourcePassword(request.SourceName, nullptr, request.SourcePassword)) {
        return Fail("the source was not opened");
    }
    if (!IsFilePrintable(request.SourceName) &&
        OxObj::FileSystem::GetExt(request.SourceName).CompareNoCase(u".pdf") != 0) {
        return Fail("files of this kind cannot be printed: " + request.SourceName.ToUtf8());
    }
    CPrintProcessor processor;
    const bool done = processor.Process(request, nullptr);
    SetPasswordPrompt(nullptr);
    if (!done) {
        return Fail(processor.GetErrorText().ToUtf8());
    }
    std::printf("%s\n", request.OutputPath.ToUtf8().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!OxObj::AttachExecutable()) {
        OxObj::BeginStaticPart();
        return 1;
    }
    Win::InstallTerminationCleanup();
    int result = 1;
    if (OxObj::Initialize(ProductRegistryKey, ProductRegistryKey)) {
        try {
            OxObj::LoadModule(
                    OxObj::CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
            result = Print(argc, argv);
        } catch (OxObj::CException* exception) {
            result = Fail(exception->GetErrorText().ToUtf8());
            exception->Delete();
        }
        OxObj::Clean();
    }
    OxObj::BeginStaticPart();
    return result;
}

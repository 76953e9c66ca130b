// calvex-shell: the context menu of files from the command line, as the
// desktop shell shows it from the context-menu extensions that the program's
// registration run ("Calvex -Install") put in place.
//
//   calvex-shell menu <file>...            lists the menu for the files
//   calvex-shell run <command> <file>...   runs a command of that menu
//
// A command is named by its number in the listing, its title or its path of
// titles ("Zentu PDF Calvex 3.0/Convert into Searchable PDF").
// Exit codes: 0 done, 1 failed, 2 bad command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Com/Com.h"
#include "Shell/ContextMenuHost.h"
#include "Win/CodePages.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: calvex-shell menu <file>...\n"
                         "       calvex-shell run <command> <file>...\n");
    return 2;
}

std::string Utf8(const std::u16string& text) { return Win::Utf16ToUtf8(text); }

void Print(const std::vector<Shell::CHostMenuItem>& items, int depth) {
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    for (const Shell::CHostMenuItem& item : items) {
        std::u16string title = item.Title;
        while (!title.empty() && title.front() == u' ') {
            title.erase(0, 1);
        }
        if (item.Separator) {
            std::printf("%s      --------\n", indent.c_str());
        } else if (!item.Children.empty() || item.Command == 0) {
            std::printf("%s      %s\n", indent.c_str(), Utf8(title).c_str());
            Print(item.Children, depth + 1);
        } else if (item.HelpText.empty()) {
            std::printf("%s%4u  %s\n", indent.c_str(), item.Command, Utf8(title).c_str());
        } else {
            std::printf("%s%4u  %s  (%s)\n", indent.c_str(), item.Command, Utf8(title).c_str(),
                        Utf8(item.HelpText).c_str());
        }
    }
}

// The thread's error information after a failed command, with the code.
void ReportFailure(HRESULT hr) {
    std::string text;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        BSTR description = nullptr;
        if (SUCCEEDED(info->GetDescription(&description)) && description != nullptr) {
            text = Utf8(description) + " ";
            SysFreeString(description);
        }
        info->Release();
    }
    std::fprintf(stderr, "calvex-shell: the command failed: %s(0x%08X)\n", text.c_str(), static_cast<unsigned>(hr));
}

int Run(const std::string& action, const std::string& command, const std::vector<std::string>& files) {
    std::vector<std::u16string> paths;
    for (const std::string& file : files) {
        std::error_code error;
        if (!std::filesystem::exists(file, error)) {
            std::fprintf(stderr, "calvex-shell: no such file or folder: %s\n", file.c_str());
            return 1;
        }
        paths.push_back(Win::Utf8ToUtf16(std::filesystem::absolute(file, error).lexically_normal().string()));
    }
    Shell::CContextMenuHost host;
    host.Open(paths);
    if (host.GetItems().empty()) {
        if (Shell::FindContextMenuExtensions().empty()) {
            std::fprintf(stderr, "calvex-shell: no context-menu extension is registered (run Calvex -Install)\n");
        } else {
            std::fprintf(stderr, "calvex-shell: the context menu offers nothing for these files\n");
        }
        return 1;
    }
    if (action == "menu") {
        Print(host.GetItems(), 0);
        return 0;
    }
    const UINT chosen = host.FindCommand(Win::Utf8ToUtf16(command));
    if (chosen == 0) {
        std::fprintf(stderr, "calvex-shell: the menu for these files has no single command \"%s\"\n", command.c_str());
        Print(host.GetItems(), 0);
        return 1;
    }
    const HRESULT hr = host.Invoke(chosen);
    if (FAILED(hr)) {
        ReportFailure(hr);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string action = argv[1];
    std::string command;
    int first = 2;
    if (action == "run") {
        if (argc < 4) {
            return Usage();
        }
        command = argv[2];
        first = 3;
    } else if (action != "menu" || argc < 3) {
        return Usage();
    }
    const std::vector<std::string> files(argv + first, argv + argc);
    CoInitialize(nullptr);
    const int result = Run(action, command, files);
    CoUninitialize();
    return result;
}

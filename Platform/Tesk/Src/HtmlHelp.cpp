/*
 * Opens help pages, kept as files in a folder, with an external program. A topic becomes a file
 * path in GetTopicPath; OpenPage checks that the file exists and hands its absolute path to
 * StartProgram, which starts the opener without waiting for it. When a step fails, the user sees a
 * message box and the caller finds the reason in the last error. The opener's name is one string
 * for the whole process.
 */
#include "Tesk/HtmlHelp.h"

#include "Tesk/MessageBox.h"

#include "WindowRegistry.h"

#include "Win/Errors.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

// POSIX leaves the declaration of this variable to the program; it passes the current environment
// on to the child.
extern char** environ;

namespace Tesk {

namespace {

// Returned by reference so that SetDocumentOpener can replace the value that OpenPage reads.
std::string& DocumentOpener() {
    static std::string opener = "xdg-open";
    return opener;
}

std::string ToUtf8(const std::u16string& text) { return Detail::ToQString(text).toUtf8().toStdString(); }

std::u16string FromUtf8(const std::string& text) {
    return Detail::FromQString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// The folder of the help pages: the path itself, or the path without its extension.
std::filesystem::path HelpFolderOf(const std::u16string& helpFile) {
    // With an error code given, is_directory returns false instead of throwing, so an unreadable
    // path counts as no folder. A help file /help/app.chm leads to /help/app if that is a folder.
    std::error_code error;
    const std::filesystem::path path(ToUtf8(helpFile));
    if (std::filesystem::is_directory(path, error)) {
        return path;
    }
    std::filesystem::path folder = path;
    folder.replace_extension();
    if (std::filesystem::is_directory(folder, error)) {
        return folder;
    }
    return {};
}

} // namespace

// Returns an empty string when there is no help folder or the topic is refused. "intro/start"
// becomes intro/start.html in the folder; "../x" and "a//b" give nothing.
std::string CHtmlHelp::GetTopicPath(const std::u16string& topic) const {
    const std::filesystem::path folder = HelpFolderOf(m_helpFile);
    if (folder.empty()) {
        return {};
    }
    if (topic.empty()) {
        return (folder / "index.html").string();
    }
    // A topic names a page inside the help folder and never leaves it.
    std::filesystem::path page = folder;
    std::string part;
    // The added slash ends the last part too, so the loop needs no extra step after it.
    const std::string text = ToUtf8(topic) + "/";
    for (char c : text) {
        if (c != '/' && c != '\\') {
            part.push_back(c);
            continue;
        }
        if (part.empty() || part == "." || part == "..") {
            return {};
        }
        page /= part;
        part.clear();
    }
    // "intro" becomes intro.html, while "intro.htm" stays as it is.
    if (!page.has_extension()) {
        page += ".html";
    }
    return page.string();
}

bool CHtmlHelp::OpenContents(HWND owner) { return OpenPage(owner, std::u16string()); }

bool CHtmlHelp::OpenTopic(HWND owner, const std::u16string& topic) { return OpenPage(owner, topic); }

bool CHtmlHelp::OpenPage(HWND owner, const std::u16string& topic) {
    const std::string page = GetTopicPath(topic);
    std::error_code error;
    if (page.empty() || !std::filesystem::is_regular_file(page, error)) {
        // Without a path there is no page to name, so the message names the help file instead.
        const std::u16string shown = page.empty() ? m_helpFile : FromUtf8(page);
        TeskMessageBox(owner, u"The help page \"" + shown + u"\" cannot be found.", std::u16string(),
                       MB_OK | MB_ICONEXCLAMATION);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const std::string absolute = std::filesystem::absolute(page, error).string();
    if (!StartProgram(DocumentOpener(), {absolute})) {
        // Read before the message box, whose own calls may change the last error, and set again
        // after it.
        const DWORD code = GetLastError();
        TeskMessageBox(owner,
                       u"The help page cannot be shown: the program \"" + FromUtf8(DocumentOpener()) +
                               u"\" that opens it could not be started.",
                       std::u16string(), MB_OK | MB_ICONEXCLAMATION);
        SetLastError(code);
        return false;
    }
    return true;
}

// True means that the program was started, not that it succeeded; its exit status is dropped. The
// name is looked up on the PATH.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, so words must be complete before this and
    // must live until the spawn returns.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int result = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0) {
        // posix_spawnp returns its error number and does not report it through errno.
        SetLastError(result == ENOENT ? ERROR_FILE_NOT_FOUND : Win::Win32ErrorFromErrno(result));
        return false;
    }
    // The browser runs on; its exit is collected so that it leaves no zombie.
    std::thread([child] {
        int status = 0;
        // A signal can interrupt the wait, which is then started again.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void SetDocumentOpener(const std::string& program) { DocumentOpener() = program; }

const std::string& GetDocumentOpener() { return DocumentOpener(); }

} // namespace Tesk

// The module "MAPI32": Simple MAPI over the desktop's mail tools.
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Mapi/Mapi.h"
#include "Mapi/MessageFile.h"

#define MAPI_EXPORT extern "C" __attribute__((visibility("default")))

extern char** environ;

namespace {

// A logon hands out a session number; nothing else is kept between calls
// but the name of the message the last failed sending kept.
std::atomic<LHANDLE> nextSession{1};
thread_local std::string keptMessage;

// The path of a program on PATH (or as given with a slash); empty when absent.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {};
}

// Runs the program with the arguments (and the file as its input when
// given); its exit code, or -1 when it could not start.
int Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& input) {
    std::vector<std::string> texts = {program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    }
    pid_t child = 0;
    const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RandomBoundary() {
    std::random_device source;
    char text[40];
    std::snprintf(text, sizeof text, "=_calvex_%08x%08x", source(), source());
    return text;
}

// Writes the text to a new private file of the pattern (XXXXXX before ".eml"); its path, or empty.
std::string WriteNewFile(const std::string& pattern, const std::string& text) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    const int descriptor = mkstemps(name.data(), 4);
    if (descriptor < 0) {
        return {};
    }
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t got = write(descriptor, text.data() + written, text.size() - written);
        if (got <= 0) {
            close(descriptor);
            unlink(name.data());
            return {};
        }
        written += static_cast<size_t>(got);
    }
    close(descriptor);
    return name.data();
}

std::string WriteTemporary(const std::string& text) {
    const char* folder = std::getenv("TMPDIR");
    return WriteNewFile(std::string(folder != nullptr && *folder ? folder : "/tmp") + "/calvex-mail-XXXXXX.eml", text);
}

// The user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents), made when missing.
std::string DocumentsFolder() {
    const char* configured = std::getenv("XDG_DOCUMENTS_DIR");
    const char* home = std::getenv("HOME");
    const std::string folder = configured != nullptr && *configured == '/' ? configured
                               : home != nullptr && *home != 0             ? std::string(home) + "/Documents"
                                                                           : std::string();
    if (folder.empty() || (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) {
        return {};
    }
    return folder;
}

// The mail transfer agent's sendmail: on PATH, else where mail servers put it.
std::string FindSendmail() {
    for (const char* candidate : {"sendmail", "/usr/sbin/sendmail", "/usr/lib/sendmail"}) {
        if (std::string found = FindProgram(candidate); !found.empty()) {
            return found;
        }
    }
    return {};
}

unsigned long SendThroughSendmail(const std::string& sendmail, const std::string& file) {
    return Run(sendmail, {"-t", "-i"}, file) == 0 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

// xdg-email composes the message in the user's mail program from its parts.
unsigned long SendThroughComposer(const MapiMessage& message) {
    const std::string composer = FindProgram("xdg-email");
    if (composer.empty()) {
        return MAPI_E_FAILURE;
    }
    std::vector<std::string> arguments = {"--utf8"};
    if (message.lpszSubject != nullptr && *message.lpszSubject) {
        arguments.insert(arguments.end(), {"--subject", message.lpszSubject});
    }
    if (message.lpszNoteText != nullptr && *message.lpszNoteText) {
        arguments.insert(arguments.end(), {"--body", message.lpszNoteText});
    }
    for (unsigned long i = 0; i < message.nFileCount; i++) {
        arguments.insert(arguments.end(), {"--attach", message.lpFiles[i].lpszPathName});
    }
    for (unsigned long i = 0; i < message.nRecipCount; i++) {
        if (message.lpRecips[i].lpszAddress != nullptr && *message.lpRecips[i].lpszAddress) {
            std::string address = message.lpRecips[i].lpszAddress;
            arguments.push_back(address.rfind("SMTP:", 0) == 0 ? address.substr(5) : address);
        }
    }
    return Run(composer, arguments, std::string()) == 0 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

} // namespace

MAPI_EXPORT unsigned long MAPILogon(std::uintptr_t, char*, char*, FLAGS, unsigned long, LHANDLE* session) {
    if (session == nullptr) {
        return MAPI_E_LOGIN_FAILURE;
    }
    *session = nextSession++;
    return SUCCESS_SUCCESS;
}

MAPI_EXPORT unsigned long MAPILogoff(LHANDLE, std::uintptr_t, FLAGS, unsigned long) { return SUCCESS_SUCCESS; }

MAPI_EXPORT unsigned long MAPISendMail(LHANDLE, std::uintptr_t, MapiMessage* message, FLAGS, unsigned long) {
    keptMessage.clear();
    if (message == nullptr) {
        return MAPI_E_INVALID_MESSAGE;
    }
    unsigned long result = SUCCESS_SUCCESS;
    const std::string text = Mapi::BuildMessageFile(*message, RandomBoundary(), result);
    if (result != SUCCESS_SUCCESS) {
        return result;
    }
    const char* configured = std::getenv("CALVEX_SENDMAIL");
    const bool chosen = configured != nullptr && *configured != 0;
    // The first road that works: the configured program alone, else the
    // desktop's mail program, then the mail server's sendmail.
    if (!chosen && SendThroughComposer(*message) == SUCCESS_SUCCESS) {
        return SUCCESS_SUCCESS;
    }
    const std::string sendmail = chosen ? FindProgram(configured) : FindSendmail();
    // sendmail -t takes its recipients from the message: without one it has nobody to send to.
    result = message->nRecipCount == 0 ? MAPI_E_UNKNOWN_RECIPIENT : MAPI_E_FAILURE;
    if (!sendmail.empty() && result != MAPI_E_UNKNOWN_RECIPIENT) {
        const std::string file = WriteTemporary(text);
        result = file.empty() ? MAPI_E_FAILURE : SendThroughSendmail(sendmail, file);
        if (!file.empty()) {
            unlink(file.c_str());
        }
        if (result == SUCCESS_SUCCESS) {
            return result;
        }
    }
    // Nothing took the message: it is kept for the user to send by hand.
    const std::string folder = DocumentsFolder();
    keptMessage = folder.empty() ? std::string() : WriteNewFile(folder + "/Calvex message XXXXXX.eml", text);
    if (!keptMessage.empty()) {
        std::fprintf(stderr, "The e-mail message could not be sent; it was kept in %s\n", keptMessage.c_str());
    }
    return result;
}

MAPI_EXPORT const char* MAPIKeptMessage() { return keptMessage.c_str(); }

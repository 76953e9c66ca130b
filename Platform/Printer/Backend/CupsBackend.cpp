// calvex: the CUPS backend of the printer queue "PDF-Calvex-3.0". The queue's
// filters hand it each job as a PDF file.
//
// With the program folder as the device's path (calvex:/usr/local/lib/calvex,
// set by the administrator with lpadmin), the job goes to the program's job
// program calvex-print-job, run as the job's user: a program of the user
// waiting for a printed job takes it, else the program opens its Create
// window with it on the user's desktop, else the job is saved. With the
// device calvex:/, and whenever the job program fails, the job is saved
// into the documents folder of the job's user ("Documents" in the user's
// home, or the folder CALVEX_PDF_OUTPUT_DIR names, which cupsd's SetEnv can
// set), named after the job's title, beside nothing it would overwrite.
// Nothing of the job's data (its title, its options) is run or names a program.
//
//   calvex                                       lists the device (CUPS asks so)
//   calvex JOB USER TITLE COPIES OPTIONS [FILE]  prints the job (FILE or standard input)
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "JobFiles.h"

namespace fs = std::filesystem;

namespace {

// The exit codes CUPS reads from a backend.
constexpr int backendOk = 0;
constexpr int backendFailed = 1;
// The arguments of a job: the program, job id, user, title, copies, options, [file].
constexpr int jobArguments = 6;
// The job program, in the program folder.
const char* const jobProgramName = "calvex-print-job";
const char* const uriScheme = "calvex:";
// The search path of the job program: the system's programs only.
const char* const jobProgramPath = "PATH=/usr/local/bin:/usr/bin:/bin";

const char* const deviceLine = "direct calvex:/ \"Zentu PDF Calvex 3.0\" \"Zentu PDF Calvex 3.0 (PDF files)\"";

int Fail(const std::string& text) {
    std::fprintf(stderr, "ERROR: %s\n", text.c_str());
    return backendFailed;
}

// Whether only root (or this process's user) can change the file or folder
// (a folder open to all with its sticky bit, as /tmp, lets nobody replace
// another's entries).
bool IsTrusted(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && (info.st_uid == 0 || info.st_uid == geteuid()) &&
           ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0));
}

// The job program of the device's program folder; empty for calvex:/ or a
// folder others could change.
fs::path JobProgram() {
    const char* uri = std::getenv("DEVICE_URI");
    if (uri == nullptr || std::strncmp(uri, uriScheme, std::strlen(uriScheme)) != 0) {
        return {};
    }
    const fs::path folder(uri + std::strlen(uriScheme));
    if (folder == "/") {
        return {};
    }
    if (!folder.is_absolute() || folder.string().find("..") != std::string::npos) {
        std::fprintf(stderr, "WARNING: the device %s names no full path of the program folder\n", uri);
        return {};
    }
    const fs::path program = folder / jobProgramName;
    // A user who could change the folder or one above it could have another
    // user's jobs run a program of their own.
    bool trusted = IsTrusted(program) && access(program.c_str(), X_OK) == 0;
    for (fs::path above = folder; trusted && above != above.root_path(); above = above.parent_path()) {
        trusted = IsTrusted(above);
    }
    if (!trusted) {
        std::fprintf(stderr, "WARNING: %s is not the program's own job program\n", program.c_str());
        return {};
    }
    return program;
}

// Becomes the job's user (from root) with the user's own environment.
bool BecomeUser(const passwd& account) {
    if (geteuid() == 0 && account.pw_uid != 0) {
        if (initgroups(account.pw_name, account.pw_gid) != 0 || setgid(account.pw_gid) != 0 ||
            setuid(account.pw_uid) != 0 || setuid(0) == 0) {
            return false;
        }
    } else if (geteuid() != account.pw_uid) {
        return false; // the backend runs as another user: it cannot reach this one
    }
    setenv("HOME", account.pw_dir, 1);
    setenv("USER", account.pw_name, 1);
    setenv("LOGNAME", account.pw_name, 1);
    putenv(const_cast<char*>(jobProgramPath));
    const std::string runtime = "/run/user/" + std::to_string(account.pw_uid);
    struct stat info {};
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr && stat(runtime.c_str(), &info) == 0 &&
        info.st_uid == account.pw_uid) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    return true;
}

// Runs the job program as the job's user with the PDF file on its standard
// input; true when it took the job.
bool RunJobProgram(const fs::path& program, const passwd& account, const std::string& title, const std::string& pdf) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        if (!BecomeUser(account) || dup2(pipeEnds[0], STDIN_FILENO) < 0) {
            _exit(backendFailed);
        }
        execl(program.c_str(), program.c_str(), title.c_str(), static_cast<char*>(nullptr));
        _exit(backendFailed);
    }
    close(pipeEnds[0]);
    if (child < 0) {
        close(pipeEnds[1]);
        return false;
    }
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    while (written < pdf.size()) {
        const ssize_t done = write(pipeEnds[1], pdf.data() + written, pdf.size() - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            break;
        }
        written += static_cast<size_t>(done);
    }
    close(pipeEnds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return written == pdf.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int PrintJob(int argc, char** argv) {
    const std::string user = argv[2];
    const std::string title = argv[3];
    const passwd* account = getpwnam(user.c_str());
    std::ifstream file;
    if (argc > jobArguments) {
        file.open(argv[jobArguments], std::ios::binary);
        if (!file) {
            return Fail(std::string("cannot read the job file ") + argv[jobArguments]);
        }
    }
    std::istream& in = argc > jobArguments ? static_cast<std::istream&>(file) : std::cin;
    const std::string pdf =
            JobFiles::PdfOfJob(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    if (pdf.empty()) {
        return Fail("the job holds no PDF file: the queue needs a PDF printer description");
    }
    const fs::path program = JobProgram();
    if (!program.empty() && account != nullptr) {
        if (RunJobProgram(program, *account, title, pdf)) {
            return backendOk;
        }
        std::fprintf(stderr, "WARNING: the job program did not take the job; it is saved\n");
    }
    const fs::path folder = JobFiles::OutputFolder(account);
    if (folder.empty()) {
        return Fail("the job's user " + user + " has no home folder");
    }
    std::string error;
    const fs::path saved = JobFiles::SaveJob(folder, title, pdf, account, error);
    if (saved.empty()) {
        return Fail(error);
    }
    std::fprintf(stderr, "INFO: saved %s\n", saved.c_str());
    return backendOk;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::printf("%s\n", deviceLine);
        return backendOk;
    }
    if (argc < jobArguments || argc > jobArguments + 1) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return backendFailed;
    }
    return PrintJob(argc, argv);
}

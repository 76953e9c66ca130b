/*
 * Converts a file to another format by running an installed office program as a child process.
 * Convert finds the program, makes a private work folder beside the target, starts the child there
 * in its own process group and polls it until it ends, is stopped or runs out of time. The result
 * is made in the work folder and renamed to the target only after the exit status and the file's
 * presence are checked. A stop by the user returns false; failures go out as export errors.
 */
#include "OfficeConverter.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ExportErrors.h"

extern char** environ;

namespace Engine::Export {

namespace {

// A large document takes the converter a while; a hung one must not hold the
// export for ever.
constexpr int defaultTimeLimitSeconds = 180;
// Also bounds how long a stop or the end of the child can go unnoticed.
constexpr auto pollInterval = std::chrono::milliseconds(100);

// Atomic because the limit may be set on one thread while another converts.
std::atomic<int> timeLimitSeconds{defaultTimeLimitSeconds};

// Callers count on this not returning: after a failed spawn, Convert would otherwise go on to wait
// for a child that doesn't exist.
[[noreturn]] void Fail(const std::string& target, const std::string& reason) {
    RaiseExportError(ERR_ENGINE_EXPORT_CONVERTER_FAILED, OxObj::CUnicodeString::FromUtf8(target),
                     OxObj::CUnicodeString::FromUtf8(reason));
}

bool IsExecutable(const std::string& path) {
    struct stat status {};
    // A folder can carry execute permission too, hence the test for a regular file. stat follows
    // links, so a link to the program counts.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A folder of its own beside the target, removed with everything in it.
class CWorkFolder {
public:
    explicit CWorkFolder(const std::string& target) {
        const std::filesystem::path folder = std::filesystem::path(target).parent_path();
        // mkdtemp needs the six X's at the end and replaces them in place, so the pattern then
        // holds the real name. A target without a folder gives "./".
        std::string pattern = (folder.empty() ? std::string(".") : folder.string()) + "/.calvex-convert.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            RaiseExportError(ERR_ENGINE_EXPORT_WRITE_FAILED, OxObj::CUnicodeString::FromUtf8(target),
                             OxObj::CUnicodeString::FromUtf8(std::strerror(errno)));
        }
        path = pattern;
    }
    ~CWorkFolder() {
        // With an error code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Waits for the converter; false when it was stopped. Kills its process
// group on a stop or when the time is up.
bool WaitFor(pid_t child, const std::string& target, CExportProgress& progress, int& status) {
    // The steady clock keeps the limit right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds.load());
    for (;;) {
        // Asked before the stop and the deadline, so a child that has already ended counts as
        // finished even if it is late. The call gives 0 while the child runs.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            return true;
        }
        if (done < 0 && errno != EINTR) {
            Fail(target, std::strerror(errno));
        }
        const bool stopped = !progress.Continue();
        const bool late = std::chrono::steady_clock::now() > deadline;
        if (stopped || late) {
            // The negative number addresses the whole group, which the child leads because Convert
            // spawns it so.
            kill(-child, SIGKILL);
            // Collects the killed child, which would otherwise stay as a zombie; a signal only
            // restarts the wait.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            if (late && !stopped) {
                Fail(target, "no answer within " + std::to_string(timeLimitSeconds.load()) + " seconds");
            }
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

} // namespace

std::string COfficeConverter::Find() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return {};
    }
    // The name is the outer loop, so "soffice" in any folder wins over "libreoffice" in an earlier
    // one.
    for (const char* name : {"soffice", "libreoffice"}) {
        std::string folders = path;
        size_t start = 0;
        while (start <= folders.size()) {
            // Without a further colon, find gives npos and the minimum turns it into the length.
            // For "/usr/bin:/opt/bin" the ends are 8 and 17; start then becomes 18 and the loop
            // stops.
            const size_t end = std::min(folders.find(':', start), folders.size());
            const std::string folder = folders.substr(start, end - start);
            if (!folder.empty() && IsExecutable(folder + "/" + name)) {
                return folder + "/" + name;
            }
            start = end + 1;
        }
    }
    return {};
}

void COfficeConverter::SetTimeLimit(int seconds) { timeLimitSeconds = seconds > 0 ? seconds : defaultTimeLimitSeconds; }

bool COfficeConverter::Convert(const std::string& source, const std::string& extension, const std::string& inputFilter,
                               const std::string& target, CExportProgress& progress) {
    const std::string converter = Find();
    if (converter.empty()) {
        RaiseExportError(ERR_ENGINE_EXPORT_CONVERTER_MISSING, OxObj::CUnicodeString::FromUtf8(extension));
    }
    // Lives until Convert returns, so every way out removes the folder; the result must be moved
    // before then.
    CWorkFolder work(target);
    const std::string outFolder = work.path + "/out";
    std::filesystem::create_directory(outFolder);
    std::vector<std::string> arguments = {converter,
                                          "--headless",
                                          "--norestore",
                                          "--nologo",
                                          "-env:UserInstallation=file://" + work.path + "/profile",
                                          "--convert-to",
                                          extension};
    if (!inputFilter.empty()) {
        arguments.push_back("--infilter=" + inputFilter);
    }
    arguments.insert(arguments.end(), {"--outdir", outFolder, source});
    // These pointers lead into the strings of arguments, which must not change until the spawn is
    // done.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0); // its own group, so a stop ends its helpers too
    pid_t child = 0;
    const int spawned = posix_spawn(&child, converter.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        // posix_spawn returns its error number instead of setting errno.
        Fail(target, std::strerror(spawned));
    }
    int status = 0;
    if (!WaitFor(child, target, progress, status)) {
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // A child ended by a signal has no exit status and is reported as -1.
        Fail(target, "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    }
    // The converter names its result after the source: "scan.v2.docx" with extension "pdf" gives
    // "scan.v2.pdf".
    const std::string produced = outFolder + "/" + std::filesystem::path(source).stem().string() + "." + extension;
    if (!std::filesystem::exists(produced)) {
        Fail(target, "no result file");
    }
    // Replaces an existing target in one step; this works because the work folder lies in the
    // target's own folder, as rename can't cross file systems.
    if (rename(produced.c_str(), target.c_str()) != 0) {
        Fail(target, std::strerror(errno));
    }
    return true;
}

} // namespace Engine::Export

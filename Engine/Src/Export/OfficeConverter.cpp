#include "OfficeConverter.h"

#include <atomic>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ExportErrors.h"
#include "Win/ChildProcess.h"
#include "Win/SpecialFolders.h"
#include "Win/TerminationCleanup.h"

extern char** environ;

namespace Engine::Export {

namespace {

// A large document takes the converter a while; a hung one must not hold the
// export for ever. The limit grows with the source's size.
constexpr int defaultTimeLimitSeconds = 120;
constexpr int secondsPerSourceMegabyte = 20;
constexpr auto pollInterval = std::chrono::milliseconds(100);

std::atomic<int> timeLimitSeconds{defaultTimeLimitSeconds};

[[noreturn]] void Fail(const std::string& target, const std::string& reason) {
    RaiseExportError(ERR_ENGINE_EXPORT_CONVERTER_FAILED, OxObj::CUnicodeString::FromUtf8(target),
                     OxObj::CUnicodeString::FromUtf8(reason));
}

bool IsExecutable(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

int TimeLimitFor(const std::string& source) {
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(source, ignored);
    const std::uintmax_t megabytes = size == static_cast<std::uintmax_t>(-1) ? 0 : size >> 20;
    return timeLimitSeconds.load() +
           static_cast<int>(std::min<std::uintmax_t>(megabytes, 1000)) * secondsPerSourceMegabyte;
}

// The signature a document of extension begins with: DOC, XLS and PPT are
// compound (OLE) files, PPTX a zip package.
std::string SignatureOf(const std::string& extension) {
    if (extension == "pptx") {
        return std::string("PK\x03\x04", 4);
    }
    return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

// A converter that could not write all of its result may still end well and
// leave an empty or cut file. A compound file holds at least its header of
// compoundHeaderSize bytes; a zip package ends with its central directory,
// whose end record is found near the end.
constexpr std::uintmax_t compoundHeaderSize = 512;
constexpr size_t zipEndRecordSize = 22;
constexpr size_t zipCommentLimit = 65535;

bool IsWholeDocument(const std::string& path, const std::string& extension) {
    std::ifstream file(path, std::ios::binary);
    const std::string signature = SignatureOf(extension);
    std::string head(signature.size(), '\0');
    if (!file.read(head.data(), static_cast<std::streamsize>(head.size())) || head != signature) {
        return false;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return false;
    }
    if (extension != "pptx") {
        return size > compoundHeaderSize;
    }
    const std::uintmax_t tail = std::min<std::uintmax_t>(size, zipEndRecordSize + zipCommentLimit);
    std::string end(tail, '\0');
    file.seekg(static_cast<std::streamoff>(size - tail));
    if (!file.read(end.data(), static_cast<std::streamsize>(tail))) {
        return false;
    }
    return end.rfind(std::string("PK\x05\x06", 4)) != std::string::npos;
}

// The converter's user profile. One kept per user under the cache folder, so
// that a conversion does not pay the converter's first start each time; it is
// locked for the conversion, and a second run at the same time takes a
// private profile in its work folder instead.
class CProfile {
public:
    explicit CProfile(const std::string& workFolder) {
        std::string cache;
        Win::GetSpecialFolderPath(CSIDL_INTERNET_CACHE, false, cache);
        const std::string kept = cache + "/calvex/office-profile";
        std::error_code error;
        std::filesystem::create_directories(kept, error);
        if (!error && cache.rfind('/', 0) == 0) {
            lockDescriptor = open((kept + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lockDescriptor >= 0 && flock(lockDescriptor, LOCK_EX | LOCK_NB) == 0) {
                path = kept;
                return;
            }
        }
        path = workFolder + "/profile";
    }
    ~CProfile() {
        if (lockDescriptor >= 0) {
            close(lockDescriptor); // releases the lock
        }
    }
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // The profile as the converter's -env:UserInstallation wants it: an
    // absolute file URL, every byte outside the unreserved set escaped.
    std::string Url() const { return Win::FileUrl(path); }

private:
    std::string path;
    int lockDescriptor = -1;
};

// The converter's process group, ended with it: whatever way the conversion
// ends, no helper of the converter stays behind.
class CConverterGroup {
public:
    explicit CConverterGroup(pid_t child) : child(child) { endOnStop.WatchGroup(child); }
    ~CConverterGroup() {
        kill(-child, SIGKILL);
        if (!reaped) {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    CConverterGroup(const CConverterGroup&) = delete;
    CConverterGroup& operator=(const CConverterGroup&) = delete;

    // Waits for the converter; false when it was stopped. Fails when the
    // time is up.
    bool Wait(const std::string& target, int limitSeconds, CExportProgress& progress, int& status) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
        for (;;) {
            const pid_t done = waitpid(child, &status, WNOHANG);
            if (done == child) {
                reaped = true;
                return true;
            }
            if (done < 0 && errno != EINTR) {
                Fail(target, std::strerror(errno));
            }
            const bool stopped = !progress.Continue();
            const bool late = std::chrono::steady_clock::now() > deadline;
            if (stopped) {
                return false;
            }
            if (late) {
                Fail(target, "no answer within " + std::to_string(limitSeconds) + " seconds");
            }
            std::this_thread::sleep_for(pollInterval);
        }
    }

private:
    pid_t child;
    bool reaped = false;
    Win::CTerminationCleanup endOnStop;
};

} // namespace

std::string COfficeConverter::Find() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return {};
    }
    for (const char* name : {"soffice", "libreoffice"}) {
        std::string folders = path;
        size_t start = 0;
        while (start <= folders.size()) {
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

bool COfficeConverter::Convert(const std::string& source, const std::string& extension, const std::string& outputFilter,
                               const std::string& workFolder, const std::string& shownTarget, CExportProgress& progress,
                               std::string& produced) {
    const std::string converter = Find();
    if (converter.empty()) {
        RaiseExportError(ERR_ENGINE_EXPORT_CONVERTER_MISSING, OxObj::CUnicodeString::FromUtf8(extension));
    }
    std::error_code ignored;
    const std::string sourcePath = std::filesystem::absolute(source, ignored).string();
    const CProfile profile(workFolder);
    const std::string outFolder = workFolder + "/out";
    std::filesystem::create_directory(outFolder, ignored);
    // The converter's own temporary files go into the work folder, which
    // goes with the conversion, not into the shared temporary folder.
    const std::string temporaryFolder = workFolder + "/tmp";
    std::filesystem::create_directory(temporaryFolder, ignored);
    std::vector<std::string> arguments = {
            converter,       "--headless",
            "--norestore",   "--nologo",
            "--nolockcheck", "-env:UserInstallation=" + profile.Url(),
            "--convert-to",  outputFilter.empty() ? extension : extension + ":" + outputFilter};
    arguments.insert(arguments.end(), {"--outdir", outFolder, sourcePath});
    pid_t child = 0;
    const int spawned = Win::StartInOwnGroup(arguments, {"TMPDIR=" + temporaryFolder}, child);
    if (spawned != 0) {
        Fail(shownTarget, std::strerror(spawned));
    }
    int status = 0;
    {
        CConverterGroup group(child);
        if (!group.Wait(shownTarget, TimeLimitFor(sourcePath), progress, status)) {
            return false;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail(shownTarget, "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    }
    produced = outFolder + "/" + std::filesystem::path(sourcePath).stem().string() + "." + extension;
    if (!std::filesystem::exists(produced)) {
        Fail(shownTarget, "no result file");
    }
    if (!IsWholeDocument(produced, extension)) {
        Fail(shownTarget, "the result file is empty or cut");
    }
    return true;
}

} // namespace Engine::Export

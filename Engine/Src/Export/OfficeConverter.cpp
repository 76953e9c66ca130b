#include "OfficeConverter.h"

#include <atomic>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ExportErrors.h"
#include "PrivateWorkFolder.h"
#include "Win/ChildProcess.h"
#include "Win/TerminationCleanup.h"


namespace Engine::Export {

namespace {

// A large document takes the converter a while; a hung one must not hold the
// export for ever. The limit grows with the source's size.
constexpr int defaultTimeLimitSeconds = 120;
constexpr int secondsPerSourceMegabyte = 20;
constexpr auto pollInterval = std::chrono::milliseconds(100);
// How long a failed conversion waits for the end of an instance that may have
// died under it before the failure is taken as the document's.
constexpr auto instanceEndGrace = std::chrono::seconds(1);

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

// The path of a local socket that a process of group listens on and whose
// name holds part; empty when there is none.
std::string ListeningSocketOf(pid_t group, const std::string& part) {
    std::set<std::string> sockets; // "socket:[inode]" as the descriptors read
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(c) != 0; })) {
            continue;
        }
        std::ifstream stat(process.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (name) state parent group ...; the name may hold anything.
        const size_t close = line.rfind(')');
        std::istringstream fields(close == std::string::npos ? std::string() : line.substr(close + 1));
        std::string state;
        long parent = 0;
        long processGroup = 0;
        if (!(fields >> state >> parent >> processGroup) || processGroup != group) {
            continue;
        }
        for (const auto& descriptor : std::filesystem::directory_iterator(process.path() / "fd", error)) {
            const std::string target = std::filesystem::read_symlink(descriptor.path(), error).string();
            if (target.rfind("socket:[", 0) == 0) {
                sockets.insert(target);
            }
        }
    }
    if (sockets.empty()) {
        return {};
    }
    // Num RefCount Protocol Flags Type St Inode Path; a listening socket
    // has the flag of accepting connections.
    constexpr unsigned long acceptsConnections = 0x10000;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, path;
        if (fields >> number >> references >> protocol >> flags >> type >> state >> inode >> path &&
            path.find(part) != std::string::npos && (std::stoul(flags, nullptr, 16) & acceptsConnections) != 0 &&
            sockets.count("socket:[" + inode + "]") != 0) {
            return path;
        }
    }
    return {};
}

// Waits for the process (group leader) child; EINTR is waited through.
void Reap(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// The converter kept for the whole run. A `soffice --convert-to` started on
// the user profile of a running instance hands its document to that instance
// and waits until it is converted, which spares each document the
// converter's start (seconds of a busy processor). The instance is started
// at the first conversion, on a profile in a private work folder of the
// run's, and views a blank document, without which it would quit after its
// first conversion. It ends, and its folder goes, when the process ends (or
// is stopped by a signal), when it is found hung, and on End(). One
// conversion at a time is handed to it: the time limit of each is its own.
//
// An instance that ends before it listens for documents (a converter that
// cannot be kept) is not started again: each document is then converted by
// a converter of its own, on the same profile, one at a time.
class CKeptOffice {
public:
    static CKeptOffice& Get() {
        static CKeptOffice office;
        return office;
    }
    ~CKeptOffice() { End(); }
    CKeptOffice(const CKeptOffice&) = delete;
    CKeptOffice& operator=(const CKeptOffice&) = delete;

    // Held for the length of one conversion.
    std::timed_mutex& Turn() { return turn; }

    // The run's folder made and, where it can be, the instance running and
    // listening. Fails with the named error naming shownTarget when it does
    // not listen within limitSeconds (it is ended then); false when
    // progress asked to stop.
    bool Start(const std::string& converter, const std::string& shownTarget, int limitSeconds,
               CExportProgress& progress) {
        // A converter found elsewhere on PATH is not the one kept.
        if (folder && converter != keptConverter) {
            End();
        }
        if (IsServing() && !socket.empty()) {
            return true;
        }
        // An instance started ahead (Launch) is waited for here; one that
        // has ended before it listened cannot be kept.
        if (!IsServing() && starting) {
            starting = false;
            cannotBeKept = true;
        } else if (!IsServing()) {
            const int spawned = Launch(converter, shownTarget);
            if (spawned != 0) {
                Fail(shownTarget, std::strerror(spawned));
            }
        }
        if (cannotBeKept) {
            return true;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
        for (;;) {
            if (!IsServing()) {
                starting = false;
                cannotBeKept = true;
                return true;
            }
            socket = ListeningSocketOf(group, "SingleOfficeIPC_");
            if (!socket.empty()) {
                starting = false;
                // An instance killed leaves its socket behind.
                removeSocketOnStop.Watch(Win::CTerminationCleanup::TK_File, socket);
                return true;
            }
            if (!progress.Continue()) {
                End();
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                End();
                Fail(shownTarget, "the converter did not start within " + std::to_string(limitSeconds) + " seconds");
            }
            std::this_thread::sleep_for(startPollInterval);
        }
    }

    // The run's folder made and, unless the converter cannot be kept, the
    // instance started, without waiting for it to listen; Start waits. 0, or
    // the errno of a failed start.
    int Launch(const std::string& converter, const std::string& shownTarget) {
        if (!folder) {
            keptConverter = converter;
            folder = std::make_unique<CPrivateWorkFolder>(shownTarget);
            std::error_code ignored;
            std::filesystem::create_directory(TemporaryFolder(), ignored);
        }
        if (cannotBeKept || IsServing()) {
            return 0;
        }
        const std::string blank = folder->Path() + "/blank.txt";
        std::ofstream(blank).close();
        const std::vector<std::string> arguments = {converter,       "--headless",
                                                    "--norestore",   "--nologo",
                                                    "--nolockcheck", "-env:UserInstallation=" + ProfileUrl(),
                                                    "--view",        blank};
        const int spawned = Win::StartInOwnGroup(arguments, {"TMPDIR=" + TemporaryFolder()}, group);
        if (spawned != 0) {
            group = 0;
            return spawned;
        }
        endOnStop.WatchGroup(group);
        starting = true;
        return 0;
    }

    // Whether an instance runs to take the conversions.
    bool IsServing() {
        if (group <= 0) {
            return false;
        }
        int status = 0;
        if (waitpid(group, &status, WNOHANG) == 0) {
            return true;
        }
        // Ended by itself or killed: what it leaves goes, its profile stays.
        kill(-group, SIGKILL);
        group = 0;
        endOnStop.Release();
        RemoveSocket();
        return false;
    }

    // Whether the instance has ended, or ends within the time: a client
    // whose instance died under its document learns of it first, and the
    // instance's own end is seen a moment later.
    bool EndsWithin(std::chrono::milliseconds longest) {
        if (group > 0) {
            Win::CChildEndWatch end(group);
            end.WaitUpTo(longest);
        }
        return !IsServing();
    }

    // The instance ended and the run's folder removed.
    void End() {
        if (group > 0) {
            kill(-group, SIGKILL);
            Reap(group);
            group = 0;
            endOnStop.Release();
        }
        RemoveSocket();
        folder.reset();
        cannotBeKept = false;
        starting = false;
    }

    // The profile as the converter's -env:UserInstallation wants it: an
    // absolute file URL, every byte outside the unreserved set escaped.
    std::string ProfileUrl() const { return Win::FileUrl(folder->Path() + "/profile"); }

private:
    CKeptOffice() = default;

    std::string TemporaryFolder() const { return folder->Path() + "/tmp"; }

    void RemoveSocket() {
        struct stat status {};
        if (!socket.empty() && lstat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
            unlink(socket.c_str());
        }
        socket.clear();
        removeSocketOnStop.Release();
    }

    static constexpr auto startPollInterval = std::chrono::milliseconds(50);

    std::timed_mutex turn;
    std::unique_ptr<CPrivateWorkFolder> folder;
    std::string keptConverter;
    pid_t group = 0;
    std::string socket;
    bool cannotBeKept = false;
    bool starting = false; // started, not yet found listening
    Win::CTerminationCleanup endOnStop;
    Win::CTerminationCleanup removeSocketOnStop;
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
        // The end of the conversion is seen as it happens, not at the next look.
        Win::CChildEndWatch end(child);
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
            end.WaitUpTo(pollInterval);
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
    const std::string outFolder = workFolder + "/out";
    std::filesystem::create_directory(outFolder, ignored);
    // The converter's own temporary files go into the work folder, which
    // goes with the conversion, not into the shared temporary folder.
    const std::string temporaryFolder = workFolder + "/tmp";
    std::filesystem::create_directory(temporaryFolder, ignored);
    produced = outFolder + "/" + std::filesystem::path(sourcePath).stem().string() + "." + extension;
    const int limitSeconds = TimeLimitFor(sourcePath);

    CKeptOffice& office = CKeptOffice::Get();
    std::unique_lock<std::timed_mutex> turn(office.Turn(), std::defer_lock);
    while (!turn.try_lock_for(pollInterval)) {
        if (!progress.Continue()) {
            return false;
        }
    }
    for (bool firstTry = true;; firstTry = false) {
        if (!office.Start(converter, shownTarget, limitSeconds, progress)) {
            return false;
        }
        const bool served = office.IsServing();
        std::vector<std::string> arguments = {
                converter,       "--headless",
                "--norestore",   "--nologo",
                "--nolockcheck", "-env:UserInstallation=" + office.ProfileUrl(),
                "--convert-to",  outputFilter.empty() ? extension : extension + ":" + outputFilter};
        arguments.insert(arguments.end(), {"--outdir", outFolder, sourcePath});
        pid_t child = 0;
        const int spawned = Win::StartInOwnGroup(arguments, {"TMPDIR=" + temporaryFolder}, child);
        if (spawned != 0) {
            Fail(shownTarget, std::strerror(spawned));
        }
        int status = 0;
        try {
            CConverterGroup group(child);
            if (!group.Wait(shownTarget, limitSeconds, progress, status)) {
                // The instance would go on with the document nobody waits for.
                office.End();
                return false;
            }
        } catch (...) {
            // No answer in time: the instance is hung; the next document
            // gets a fresh one.
            office.End();
            throw;
        }
        std::string failure;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failure = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        } else if (!std::filesystem::exists(produced)) {
            failure = "no result file";
        } else if (!IsWholeDocument(produced, extension)) {
            failure = "the result file is empty or cut";
        }
        if (failure.empty()) {
            return true;
        }
        // An instance that ended under the conversion (a crash, a kill):
        // the document is tried once more, by a fresh one.
        if (!served || !firstTry || !office.EndsWithin(instanceEndGrace)) {
            Fail(shownTarget, failure);
        }
        std::filesystem::remove(produced, ignored);
    }
}

void COfficeConverter::StartKeptConverter() {
    const std::string converter = Find();
    if (converter.empty()) {
        return; // the conversion says so
    }
    CKeptOffice& office = CKeptOffice::Get();
    const std::lock_guard<std::timed_mutex> turn(office.Turn());
    try {
        // A start that fails is tried again, and reported, by the conversion.
        office.Launch(converter, std::string());
    } catch (OxObj::CException* exception) {
        exception->Delete();
    }
}

void COfficeConverter::EndKeptConverter() {
    CKeptOffice& office = CKeptOffice::Get();
    const std::lock_guard<std::timed_mutex> turn(office.Turn());
    office.End();
}

} // namespace Engine::Export

/*
 * Writes a new version of a file beside the old one and puts it in place in a single step, so that
 * a reader of the target finds the old content or the new, not a half-written mix. The constructor
 * opens a hidden temporary file in the target's folder, and Write sends data through a stdio
 * stream whose cookie calls WriteToFile. Commit flushes, syncs, optionally checks the content,
 * sets the permissions and renames. The first error is kept in firstError and makes later steps
 * fail; without a successful Commit the destructor removes the temporary file.
 */
#include "Win/ReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace Win {

namespace {

// "name" gives ".", "/name" gives "/" and "/a/name" gives "/a".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions the file gets: those of the file it replaces, else those
// of a new file of the user.
mode_t ModeFor(const std::string& target) {
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
        return status.st_mode & 07777;
    }
    // The mask can be read only by setting it, so the second call puts it back at once. A mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

CReplacementFile::CReplacementFile(const std::string& target_) : target(target_) {
    std::string pattern = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
    // mkostemp writes the chosen name over the X's in pattern, so temporary is taken from it only
    // afterwards. Being in the target's own folder keeps both names on one file system, which
    // rename needs.
    descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        firstError = errno;
        return;
    }
    temporary = pattern;
    removeOnStop.Watch(CTerminationCleanup::TK_File, temporary);
    const cookie_io_functions_t functions{nullptr, &CReplacementFile::WriteToFile, nullptr, nullptr};
    stream = fopencookie(this, "w", functions);
    if (stream == nullptr) {
        firstError = errno != 0 ? errno : ENOMEM;
        Discard();
    }
}

CReplacementFile::~CReplacementFile() {
    if (!committed) {
        Discard();
    }
}

ssize_t CReplacementFile::WriteToFile(void* cookie, const char* data, size_t size) {
    auto* file = static_cast<CReplacementFile*>(cookie);
    // An error sticks: once a write failed, no later data reaches the file, which would otherwise
    // have a gap.
    if (file->firstError != 0) {
        errno = file->firstError;
        return -1;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(file->descriptor, data + done, size - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that takes no bytes counts as a full disk; retrying it could loop forever.
            file->firstError = written < 0 ? errno : ENOSPC;
            errno = file->firstError;
            return -1;
        }
        done += static_cast<size_t>(written);
    }
    return static_cast<ssize_t>(size);
}

bool CReplacementFile::Write(const void* data, size_t size) {
    if (stream == nullptr) {
        return false;
    }
    // The stream buffers, so a failure of the descriptor may show only in a later Write or in
    // Close.
    if (size > 0 && std::fwrite(data, 1, size, stream) != size && firstError == 0) {
        firstError = errno != 0 ? errno : EIO;
    }
    return firstError == 0;
}

void CReplacementFile::Fail(int error) {
    if (firstError == 0) {
        firstError = error != 0 ? error : EIO;
    }
}

// Can be called again: a closed stream and descriptor are skipped, and the result is then just
// whether an error was recorded.
bool CReplacementFile::Close() {
    if (stream != nullptr) {
        const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
        if (!flushed) {
            Fail(errno);
        }
        std::fclose(stream); // the cookie has no close: the descriptor stays ours
        stream = nullptr;
    }
    if (descriptor >= 0) {
        // The data must be on disk before the rename, or a crash could leave the target's name on
        // incomplete content.
        if (firstError == 0 && fsync(descriptor) != 0) {
            Fail(errno);
        }
        if (close(descriptor) != 0) {
            Fail(errno);
        }
        descriptor = -1;
    }
    return firstError == 0;
}

bool CReplacementFile::Commit() { return Commit(nullptr); }

bool CReplacementFile::Commit(const CContentCheck& check) {
    if (committed || temporary.empty()) {
        Fail(EINVAL);
        return false;
    }
    // The check reads the file by its path, so everything must be flushed and closed first. An
    // empty text accepts the content; any other is the reason for refusing it.
    if (Close() && check) {
        std::string reason = check(temporary);
        if (!reason.empty()) {
            refusal = std::move(reason);
            Fail(EIO);
            Discard();
            return false;
        }
    }
    // The permissions are set before the rename, so the target does not appear with the narrower
    // ones of the temporary file.
    if (!Close() || chmod(temporary.c_str(), ModeFor(target)) != 0 ||
        std::rename(temporary.c_str(), target.c_str()) != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    committed = true;
    removeOnStop.Release();
    // The new name is made durable with the folder's entry.
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

void CReplacementFile::Discard() {
    // Closing may record an error of its own; the one that led here, or none, is put back.
    const int kept = firstError;
    Close();
    firstError = kept;
    if (!temporary.empty()) {
        unlink(temporary.c_str());
        temporary.clear();
    }
    removeOnStop.Release();
}

std::string CReplacementFile::ErrorText() const {
    if (firstError == 0) {
        return {};
    }
    return target + " cannot be written: " + Reason();
}

std::string CReplacementFile::Reason() const {
    if (firstError == 0) {
        return {};
    }
    // A refused check sets EIO only to mark the failure, so its own text goes before the system's.
    return refusal.empty() ? std::string(std::strerror(firstError)) : refusal;
}

} // namespace Win

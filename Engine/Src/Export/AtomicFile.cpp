/*
 * Builds a file under a temporary name and swaps it into place. The constructor creates the
 * temporary and has it watched for a stop by signal; the content then comes from Write,
 * WriteThrough, WriteReplacement or a writer given the path. Commit syncs, sets permissions and
 * renames, in that order, and the destructor unlinks whatever was not committed. Failures are
 * reported against the target, the name the user knows.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <exception>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ExportErrors.h"
#include "OxObj/Exception.h"
#include "Win/ReplacementFile.h"

namespace Engine::Export {

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    RaiseExportError(ERR_ENGINE_EXPORT_WRITE_FAILED, OxObj::CUnicodeString::FromUtf8(path),
                     OxObj::CUnicodeString::FromUtf8(std::strerror(error)));
}

// "/a.docx" gives "/", "out/a.docx" gives "out" and a bare "a.docx" gives ".", so the result can
// always be opened as a folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What the temporary name adds to the target's name: the leading dot and the
// random part with its ending.
const char* const temporaryStart = ".";
const char* const temporaryEnd = ".XXXXXX.part";

// The target's name cut so that the temporary name stays within the longest
// name a folder takes, at a whole UTF-8 character.
std::string NameWithin(const std::string& name, size_t room) {
    if (name.size() <= room) {
        return name;
    }
    size_t end = room;
    // name[end] is the first byte dropped. If it is a continuation byte (10xxxxxx), the cut would
    // split a character, so the end moves back to that character's first byte, which is dropped
    // too.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        end--;
    }
    return name.substr(0, end);
}

// Makes a file's new name durable: the folder entry is flushed too.
void SyncFolder(const std::string& folder) {
    // Best effort: by now the rename has happened, so a failure here is not reported.
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

} // namespace

CAtomicFile::CAtomicFile(const std::string& target_) : target(target_) {
    if (target.empty() || target.back() == '/') {
        OX_INTERNAL_ERROR();
    }
    const size_t slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // With a NAME_MAX of 255 this leaves 255 - 1 - 12 = 242 bytes for the name.
    const size_t room = NAME_MAX - std::strlen(temporaryStart) - std::strlen(temporaryEnd);
    std::string pattern = FolderOf(target) + "/" + temporaryStart + NameWithin(name, room) + temporaryEnd;
    // The suffix length tells mkstemps that the six X's stand before ".part"; it replaces them
    // inside pattern, which then holds the real path.
    const int descriptor = mkstemps(pattern.data(), static_cast<int>(std::strlen(".part")));
    if (descriptor < 0) {
        Fail(target, errno);
    }
    close(descriptor);
    temporary = pattern;
    removeOnStop.Watch(Win::CTerminationCleanup::TK_File, temporary);
}

CAtomicFile::~CAtomicFile() {
    if (!committed && !temporary.empty()) {
        unlink(temporary.c_str());
    }
}

void CAtomicFile::Write(const std::string& bytes) {
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0) {
        Fail(target, errno);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that returns 0 sets no errno, so a full disk is assumed. The error is saved
            // first because close may overwrite errno.
            const int error = written < 0 ? errno : ENOSPC;
            close(descriptor);
            Fail(target, error);
        }
        done += static_cast<size_t>(written);
    }
    // Some file systems report a failed write only at close.
    if (close(descriptor) != 0) {
        Fail(target, errno);
    }
}

void CAtomicFile::WriteThrough(const std::function<void(FILE*)>& fill) {
    WriteReplacement([&](Win::CReplacementFile& replacement) {
        fill(replacement.Stream());
        return replacement.Commit();
    });
}

void CAtomicFile::WriteReplacement(const std::function<bool(Win::CReplacementFile&)>& write) {
    // The temporary is itself replaced whole, so that it never holds a cut file.
    Win::CReplacementFile replacement(temporary);
    if (!replacement.Ready()) {
        Fail(target, replacement.Error());
    }
    bool written = false;
    try {
        written = write(replacement);
    } catch (const std::exception&) {
        // An exception after a failed write comes of that failure.
        if (replacement.Error() == 0) {
            // No write had failed, so the exception is the writer's own and goes on unchanged.
            throw;
        }
    }
    if (!written) {
        const std::string reason = replacement.Reason();
        RaiseExportError(ERR_ENGINE_EXPORT_WRITE_FAILED, OxObj::CUnicodeString::FromUtf8(target),
                         OxObj::CUnicodeString::FromUtf8(reason.empty() ? std::strerror(EIO) : reason));
    }
}

void CAtomicFile::Commit() {
    const int descriptor = open(temporary.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        Fail(target, errno);
    }
    const bool synced = fsync(descriptor) == 0;
    // Each step's errno is saved at once, as the next call may overwrite it; errors are raised
    // only after the descriptor is closed.
    const int syncError = errno;
    // Results get the usual permissions of a new file of the user.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once.
    umask(mask);
    // mkstemps creates the file as 0600; with a mask of 022 this makes it 0644.
    const bool kept = fchmod(descriptor, 0666 & ~mask) == 0;
    const int keepError = errno;
    const bool closed = close(descriptor) == 0;
    const int closeError = errno;
    if (!synced) {
        Fail(target, syncError);
    }
    if (!kept) {
        Fail(target, keepError);
    }
    if (!closed) {
        Fail(target, closeError);
    }
    // Both names lie in one folder, so the rename replaces the target in a single step.
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        Fail(target, errno);
    }
    committed = true;
    // The temporary name is gone now, so there is nothing left to remove on a stop.
    removeOnStop.Release();
    SyncFolder(FolderOf(target));
}

} // namespace Engine::Export

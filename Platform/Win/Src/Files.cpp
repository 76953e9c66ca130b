// Files with share modes enforced by open-file-description locks.
#include "Win/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <unordered_set>

#include "FileAttributes.h"
#include "TextConversion.h"
#include "Win/Errors.h"

using namespace Win::Internal;

namespace {

// Implements the Win32 file calls on Linux descriptors. CreateFileW opens or creates the file,
// admits it against the share marks of other handles, and returns a pointer to a CFileObject
// recorded in a table guarded by a mutex; the other handle functions look the pointer up there
// before using its descriptor, and CloseHandle removes it. Calls that take names convert them with
// SystemPath and check attributes and marks themselves. MoveFileExW falls back on CopyFileW and
// DeleteFileW between file systems, and CopyFileW reads its source through CreateFileW. Failures
// leave their code in the thread's last error.
struct CFileObject {
    int fd;
    bool canRead;
    bool canWrite;
};

struct CFileTable {
    std::mutex mutex;
    std::unordered_set<CFileObject*> files;
};

CFileTable& Files() {
    static CFileTable* table = new CFileTable; // lives to process end
    return *table;
}

// Tests only whether the pointer value is in the table, so null, INVALID_HANDLE_VALUE and closed
// handles give nullptr without being dereferenced. The mutex is held for the search alone, not
// while the caller uses the object.
CFileObject* LookUp(HANDLE handle) {
    CFileTable& table = Files();
    std::lock_guard<std::mutex> guard(table.mutex);
    auto* file = static_cast<CFileObject*>(handle);
    return table.files.count(file) ? file : nullptr;
}

// Lets a caller store the code and return FALSE in one statement.
BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// Call it directly after the failed system call, while errno still belongs to that call.
BOOL FailFromErrno() {
    Win::SetLastErrorFromErrno();
    return FALSE;
}

// What an opening handle does and refuses.
struct TShareRequest {
    bool read;
    bool write;
    bool denyRead;
    bool denyWrite;
    bool denyDelete;
};

// Checks both directions: what this handle does against what others refuse, and what it refuses
// against what others do. If another handle reads and shares only reading, it holds SM_HasRead and
// SM_DeniesWrite, so a request with write set conflicts through the second test. denyDelete is not
// tested here, because deletion is no access of a handle; CheckRemovable looks for that mark
// instead.
bool ConflictsWithOthers(int fd, const TShareRequest& request) {
    return (request.read && OtherHoldsMark(fd, SM_DeniesRead)) ||
           (request.write && OtherHoldsMark(fd, SM_DeniesWrite)) ||
           (request.denyRead && OtherHoldsMark(fd, SM_HasRead)) ||
           (request.denyWrite && OtherHoldsMark(fd, SM_HasWrite));
}

// Goes through the same list for setting and removing, so a withdrawal must pass the request that
// set the marks.
void SetMarks(int fd, const TShareRequest& request, bool set, bool& marksHeld) {
    const std::pair<bool, TShareMark> marks[] = {
            {request.read, SM_HasRead},
            {request.write, SM_HasWrite},
            {request.denyRead, SM_DeniesRead},
            {request.denyWrite, SM_DeniesWrite},
            {request.denyDelete, SM_DeniesDelete},
    };
    for (const auto& [wanted, mark] : marks) {
        if (!wanted) {
            continue;
        }
        // A description opened for writing only cannot hold read locks: such a
        // handle is checked against the others but leaves no marks.
        if (SetMark(fd, mark, set) != 0 && set) {
            marksHeld = false;
        }
    }
}

// Admits the handle when its request agrees with every other handle's marks.
// Each handle first sets its own marks and then looks for conflicting ones, so
// of two handles opening at once at least one sees the other; when the
// conflict is gone once this handle's marks are withdrawn, it came from such a
// race and the open is tried again.
DWORD AdmitShare(int fd, const TShareRequest& request) {
    const int maxAttempts = 64;
    static thread_local std::minstd_rand random(static_cast<unsigned>(getpid() ^ gettid()));
    for (int attempt = 0; attempt < maxAttempts; attempt++) {
        bool marksHeld = true;
        SetMarks(fd, request, true, marksHeld);
        if (!ConflictsWithOthers(fd, request)) {
            return ERROR_SUCCESS;
        }
        // A handle never sees its own marks, so withdrawing them changes nothing for its own next
        // check; it lets a competing handle that saw them get in.
        SetMarks(fd, request, false, marksHeld);
        if (ConflictsWithOthers(fd, request)) {
            return ERROR_SHARING_VIOLATION;
        }
        // Waits between 50 and 549 microseconds, so that all 64 attempts together ask for about 35
        // milliseconds of sleep at most.
        usleep(50 + random() % 500);
    }
    return ERROR_SHARING_VIOLATION;
}

// Returns a Win32 code, not an errno. ENOENT and ENOTDIR do not tell whether the file or its
// folder is missing, so the folder is examined: for "/data/x/y.txt" the result is
// ERROR_FILE_NOT_FOUND when /data/x is a folder and ERROR_PATH_NOT_FOUND when it is not.
DWORD ErrnoOfOpen(int error, const std::string& path) {
    if (error == ENOENT || error == ENOTDIR) {
        return MissingPathError(path);
    }
    return Win::Win32ErrorFromErrno(error);
}

// Opens the description: reading and writing where writing is asked, so
// that the handle can hold its read-lock marks.
int OpenDescription(const std::string& path, bool read, bool write, int extraFlags) {
    // O_CLOEXEC keeps the descriptor, and with it the share marks, from passing to programs
    // started by exec. The mode 0666 matters only when extraFlags holds O_CREAT, and the umask
    // reduces it.
    int base = O_CLOEXEC | O_NOCTTY | extraFlags;
    if (!write) {
        return open(path.c_str(), O_RDONLY | base, 0666);
    }
    int fd = open(path.c_str(), O_RDWR | base, 0666);
    // A file that may be written but not read refuses O_RDWR. Write-only is tried only if the
    // caller did not ask to read, since a handle with read access could not keep its promise.
    if (fd < 0 && errno == EACCES && !read) {
        fd = open(path.c_str(), O_WRONLY | base, 0666);
    }
    return fd;
}

// Separates the attributes in the low half from the flags above them: 0x08000002 leaves 0x0002.
const DWORD attributeBits = 0x0000FFFF;

} // namespace

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, void* security, DWORD creation, DWORD flagsAndAttributes,
                   HANDLE templateFile) {
    // The dispositions run from CREATE_NEW to TRUNCATE_EXISTING without gaps, so a range test is
    // enough.
    if (!name || !*name || creation < CREATE_NEW || creation > TRUNCATE_EXISTING) {
        SetLastError(!name || !*name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    bool read = (access & GENERIC_READ) != 0;
    bool write = (access & GENERIC_WRITE) != 0;
    // Truncating is a write, so this disposition is refused without GENERIC_WRITE before the file
    // is touched.
    if (creation == TRUNCATE_EXISTING && !write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = SystemPath(name);
    DWORD requested = flagsAndAttributes & attributeBits;

    // Open the existing file, or create it where the disposition allows.
    bool created = false;
    int fd = -1;
    // Opening and creating are separate steps so that created tells reliably who made the file.
    // OPEN_ALWAYS on a missing file first gets ENOENT and then creates with O_EXCL; if another
    // process was faster, EEXIST leads back to the plain open.
    for (;;) {
        if (creation != CREATE_NEW) {
            fd = OpenDescription(path, read, write, 0);
            // Leaves on success, on an error other than a missing file, or when the disposition
            // does not allow creating one.
            if (fd >= 0 || errno != ENOENT || creation == OPEN_EXISTING || creation == TRUNCATE_EXISTING) {
                break;
            }
        }
        fd = OpenDescription(path, read, write, O_CREAT | O_EXCL);
        if (fd >= 0) {
            created = true;
            break;
        }
        if (errno != EEXIST || creation == CREATE_NEW) {
            break;
        }
        // Made by someone else meanwhile: open it as existing.
    }
    if (fd < 0) {
        // Saved at once, because finding the right code may make system calls that change errno.
        int error = errno;
        SetLastError(creation == CREATE_NEW && error == EEXIST ? ERROR_FILE_EXISTS : ErrnoOfOpen(error, path));
        return INVALID_HANDLE_VALUE;
    }
    // For failures after the open: closing the descriptor also drops any share marks set through
    // it.
    auto fail = [&](DWORD code) {
        close(fd);
        SetLastError(code);
        return INVALID_HANDLE_VALUE;
    };
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return fail(Win::Win32ErrorFromErrno(errno));
    }
    // Linux lets a folder be opened for reading, so it has to be turned away here.
    if (S_ISDIR(info.st_mode)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    // A file made by this call is already empty, so only one that existed before is cut.
    bool truncate = !created && (creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING);
    if (!created) {
        // The read-only attribute holds for every user, as a file attribute does.
        if (IsReadOnlyMode(info) && (write || truncate)) {
            return fail(ERROR_ACCESS_DENIED);
        }
        DWORD hiddenOrSystem = StoredAttributes(fd, path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        // Replacing a hidden or system file needs the same bits in the request. With hidden and
        // system stored (0x6) and only hidden requested (0x2), 0x4 remains and the open is
        // refused.
        if (creation == CREATE_ALWAYS && (hiddenOrSystem & ~requested) != 0) {
            return fail(ERROR_ACCESS_DENIED);
        }
    }

    // A handle without read or write access (attributes only) takes no part in sharing.
    bool shares = read || write;
    // A share flag that is absent becomes a refusal: FILE_SHARE_READ alone gives denyRead false,
    // denyWrite true and denyDelete true.
    TShareRequest request = {read, write, shares && (share & FILE_SHARE_READ) == 0,
                             shares && (share & FILE_SHARE_WRITE) == 0, shares && (share & FILE_SHARE_DELETE) == 0};
    // Has to come before the truncation below, so that a refused open leaves the contents alone.
    DWORD admitted = AdmitShare(fd, request);
    if (admitted != ERROR_SUCCESS) {
        return fail(admitted);
    }

    if (truncate) {
        // A descriptor opened without write access cannot be truncated, so CREATE_ALWAYS without
        // GENERIC_WRITE goes by path.
        int result = write ? ftruncate(fd, 0) : ::truncate(path.c_str(), 0);
        if (result != 0) {
            return fail(Win::Win32ErrorFromErrno(errno));
        }
    }
    if (created || creation == CREATE_ALWAYS) {
        // A file system without extended attributes keeps only read-only.
        StoreAttributes(fd, path, requested);
        // Comes after the attribute word, because the permission bits also govern writing user
        // extended attributes. Masking with 07555 clears the three write bits, so 0644 becomes
        // 0444; the descriptor already open keeps its write access.
        if ((requested & FILE_ATTRIBUTE_READONLY) && fchmod(fd, info.st_mode & 07555) != 0) {
            return fail(Win::Win32ErrorFromErrno(errno));
        }
    }

    auto* file = new CFileObject{fd, read, write};
    CFileTable& table = Files();
    {
        std::lock_guard<std::mutex> guard(table.mutex);
        table.files.insert(file);
    }
    // The last error is set on success too: this is how a caller of CREATE_ALWAYS or OPEN_ALWAYS
    // learns that the file was there before.
    SetLastError(!created && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                    : ERROR_SUCCESS);
    return file;
}

BOOL CloseHandle(HANDLE handle) {
    CFileTable& table = Files();
    CFileObject* file;
    {
        std::lock_guard<std::mutex> guard(table.mutex);
        file = static_cast<CFileObject*>(handle);
        // Erasing under the mutex decides who owns the object: of two threads closing the same
        // handle one gets past this test, and the other fails with ERROR_INVALID_HANDLE.
        if (table.files.erase(file) == 0) {
            return Fail(ERROR_INVALID_HANDLE);
        }
    }
    // Closing the descriptor releases the share marks, so no separate withdrawal is needed.
    int result = close(file->fd);
    delete file;
    return result == 0 ? TRUE : FailFromErrno();
}

// Reads until count bytes have arrived or the file ends. At the end of the file it returns TRUE
// with a smaller count, possibly 0, so callers must look at read: asking for 100 bytes with 30
// left gives TRUE and 30.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* read, void* overlapped) {
    if (read) {
        *read = 0;
    }
    CFileObject* file = LookUp(handle);
    if (!file) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (!file->canRead) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (!buffer && count > 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    DWORD done = 0;
    while (done < count) {
        ssize_t got = ::read(file->fd, static_cast<char*>(buffer) + done, count - done);
        if (got < 0) {
            // A signal interrupted the call before any data came; bytes from earlier rounds stay
            // counted in done.
            if (errno == EINTR) {
                continue;
            }
            if (read) {
                *read = done;
            }
            // The bytes read before the error were reported just above, although the call as a
            // whole fails.
            return FailFromErrno();
        }
        if (got == 0) {
            break;
        }
        done += static_cast<DWORD>(got);
    }
    if (read) {
        *read = done;
    }
    return TRUE;
}

// Repeats short writes until all bytes are out, so TRUE means that the whole count was accepted.
// On failure written tells how many bytes went out before.
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* written, void* overlapped) {
    if (written) {
        *written = 0;
    }
    CFileObject* file = LookUp(handle);
    if (!file) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (!file->canWrite) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (!buffer && count > 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    DWORD done = 0;
    while (done < count) {
        ssize_t put = write(file->fd, static_cast<const char*>(buffer) + done, count - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 is treated as an error as well, since repeating a write that makes no
        // progress could loop forever.
        if (put <= 0) {
            if (written) {
                *written = done;
            }
            return put < 0 ? FailFromErrno() : Fail(ERROR_WRITE_FAULT);
        }
        done += static_cast<DWORD>(put);
    }
    if (written) {
        *written = done;
    }
    return TRUE;
}

// Computes the absolute target first and moves only when it is valid, so a failed call leaves the
// position where it was. With origin FILE_END, a size of 1000 and a distance of -10, the target is
// 990; a distance of -1001 gives -1 and ERROR_NEGATIVE_SEEK.
BOOL SetFilePointerEx(HANDLE handle, LONGLONG distance, LONGLONG* newPosition, DWORD origin) {
    CFileObject* file = LookUp(handle);
    if (!file) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    LONGLONG start;
    if (origin == FILE_BEGIN) {
        start = 0;
    } else if (origin == FILE_CURRENT) {
        off_t current = lseek(file->fd, 0, SEEK_CUR);
        if (current < 0) {
            return FailFromErrno();
        }
        start = current;
    } else if (origin == FILE_END) {
        struct stat info;
        if (fstat(file->fd, &info) != 0) {
            return FailFromErrno();
        }
        start = info.st_size;
    } else {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    LONGLONG target;
    // A signed overflow would be undefined in a plain addition, so the builtin detects it.
    if (__builtin_add_overflow(start, distance, &target)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (target < 0) {
        return Fail(ERROR_NEGATIVE_SEEK);
    }
    // A target beyond the end is accepted and does not change the size; a later write or
    // SetEndOfFile does.
    if (lseek(file->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
        return FailFromErrno();
    }
    if (newPosition) {
        *newPosition = target;
    }
    return TRUE;
}

// Takes the size from the status, so the file position does not move.
BOOL GetFileSizeEx(HANDLE handle, LONGLONG* size) {
    CFileObject* file = LookUp(handle);
    if (!file) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    struct stat info;
    if (fstat(file->fd, &info) != 0) {
        return FailFromErrno();
    }
    if (size) {
        *size = info.st_size;
    }
    return TRUE;
}

// Cuts or extends the file to the current position; Linux fills an extension with zeros. To set a
// size of 4096, move there with SetFilePointerEx and then call this.
BOOL SetEndOfFile(HANDLE handle) {
    CFileObject* file = LookUp(handle);
    if (!file) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (!file->canWrite) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    off_t position = lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->fd, position) != 0) {
        return FailFromErrno();
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    CFileObject* file = LookUp(handle);
    if (!file) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    // fsync returns once data and metadata have been handed to the storage device.
    return fsync(file->fd) == 0 ? TRUE : FailFromErrno();
}

BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) {
    CFileObject* file = LookUp(handle);
    if (!file) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (!information) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat info;
    if (fstat(file->fd, &info) != 0) {
        return FailFromErrno();
    }
    const auto size = static_cast<unsigned long long>(info.st_size);
    const auto index = static_cast<unsigned long long>(info.st_ino);
    // The empty path is not used, because StoredAttributes reads through the descriptor when it is
    // not negative.
    information->dwFileAttributes = AttributesFromStatus(info, StoredAttributes(file->fd, std::string()));
    information->ftCreationTime = Win::FileTimeFromUnix(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    information->ftLastAccessTime = Win::FileTimeFromUnix(info.st_atim.tv_sec, info.st_atim.tv_nsec);
    information->ftLastWriteTime = Win::FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    information->dwVolumeSerialNumber = static_cast<DWORD>(info.st_dev);
    // Sizes and inode numbers are split into two 32-bit halves: 5368709120 bytes (5 GiB) give 1 in
    // the high part and 1073741824 in the low part.
    information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(size);
    information->nNumberOfLinks = static_cast<DWORD>(info.st_nlink);
    information->nFileIndexHigh = static_cast<DWORD>(index >> 32);
    information->nFileIndexLow = static_cast<DWORD>(index);
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR name) {
    std::string path = SystemPath(name);
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        // errno is passed by value, so the folder check inside ErrnoOfOpen cannot disturb it.
        SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ErrnoOfOpen(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    // Goes by path, so no descriptor is opened and a file without read permission still shows its
    // mode-based attributes.
    return AttributesFromStatus(info, StoredAttributes(-1, path));
}

BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes) {
    std::string path = SystemPath(name);
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        return Fail(path.empty() ? ERROR_PATH_NOT_FOUND : ErrnoOfOpen(errno, path));
    }
    // The word is stored without read-only, directory and normal. If nothing else was asked for,
    // this removes the extended attribute and succeeds even where such attributes are unsupported.
    int error = StoreAttributes(-1, path, attributes);
    if (error != 0) {
        return Fail(error == ENOTSUP || error == EPERM ? ERROR_NOT_SUPPORTED : Win::Win32ErrorFromErrno(error));
    }
    // Read-only is kept in the mode bits and is applied only to files; a folder keeps its mode.
    if (!S_ISDIR(info.st_mode)) {
        // Setting read-only turns 0644 into 0444. Clearing it gives back just the owner's write
        // bit, so 0444 becomes 0644, and a file that already has a write bit keeps its mode.
        mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY)
                              ? (info.st_mode & 07555)
                              : (IsReadOnlyMode(info) ? info.st_mode | S_IWUSR : info.st_mode);
        if (mode != info.st_mode && chmod(path.c_str(), mode & 07777) != 0) {
            return FailFromErrno();
        }
    }
    return TRUE;
}

namespace {

// The checks before a file goes away or changes its name: it must exist, be
// no folder (unless folders are allowed), not be read-only, and no handle may
// refuse its deletion.
DWORD CheckRemovable(const std::string& path, bool allowFolder) {
    struct stat info;
    // lstat looks at a symbolic link itself, so a link is removable whatever the state of its
    // target.
    if (lstat(path.c_str(), &info) != 0) {
        return ErrnoOfOpen(errno, path);
    }
    if (S_ISDIR(info.st_mode)) {
        return allowFolder ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }
    // Links, pipes and other special files skip the mode and mark checks.
    if (S_ISREG(info.st_mode)) {
        if (IsReadOnlyMode(info)) {
            return ERROR_ACCESS_DENIED;
        }
        if (AnyHoldsMark(path, SM_DeniesDelete)) {
            return ERROR_SHARING_VIOLATION;
        }
    }
    return ERROR_SUCCESS;
}

bool Exists(const std::string& path, struct stat& info) { return lstat(path.c_str(), &info) == 0; }

} // namespace

BOOL DeleteFileW(LPCWSTR name) {
    std::string path = SystemPath(name);
    if (path.empty()) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    DWORD error = CheckRemovable(path, false);
    if (error != ERROR_SUCCESS) {
        return Fail(error);
    }
    // The file can vanish after the check, so the error of unlink goes through the same path
    // analysis.
    return unlink(path.c_str()) == 0 ? TRUE : Fail(ErrnoOfOpen(errno, path));
}

// Checks the source, then an existing target, and renames last. Without MOVEFILE_REPLACE_EXISTING
// an existing target is refused; a folder may be moved but never replaced by this route when it is
// a different object.
BOOL MoveFileExW(LPCWSTR fromName, LPCWSTR toName, DWORD flags) {
    std::string from = SystemPath(fromName), to = SystemPath(toName);
    if (from.empty() || to.empty()) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    DWORD error = CheckRemovable(from, true);
    if (error != ERROR_SUCCESS) {
        return Fail(error);
    }
    struct stat source, target;
    lstat(from.c_str(), &source);
    bool replacing = Exists(to, target);
    // Device and inode together identify a file, so two names for the same one skip the
    // replacement checks and are left to the rename.
    if (replacing && (source.st_dev != target.st_dev || source.st_ino != target.st_ino)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            return Fail(ERROR_ALREADY_EXISTS);
        }
        if (S_ISDIR(target.st_mode)) {
            return Fail(ERROR_ACCESS_DENIED);
        }
        // A replaced target disappears, so it must pass the same tests as a deleted file: not
        // read-only, and no handle refusing its deletion.
        error = CheckRemovable(to, false);
        if (error != ERROR_SUCCESS) {
            return Fail(error);
        }
    }
    // RENAME_NOREPLACE makes the kernel test for a target in the same step as the rename, so one
    // that appears after the check above is not overwritten.
    unsigned renameFlags = (flags & MOVEFILE_REPLACE_EXISTING) ? 0 : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), renameFlags) == 0) {
        return TRUE;
    }
    // Kept in a variable, since the calls below may change errno.
    int failure = errno;
    // A rename cannot cross file systems. Only files are moved by copying, and only if the caller
    // allows it.
    if (failure == EXDEV) {
        if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(source.st_mode)) {
            return Fail(ERROR_NOT_SAME_DEVICE);
        }
        // failIfExists is the opposite of the replace flag, so the copy follows the same rule as
        // the rename.
        if (!CopyFileW(fromName, toName, (flags & MOVEFILE_REPLACE_EXISTING) ? FALSE : TRUE)) {
            return FALSE;
        }
        // The source goes only after the copy has succeeded; the result of the deletion becomes
        // the result of the move.
        return DeleteFileW(fromName);
    }
    if (failure == EEXIST) {
        return Fail(ERROR_ALREADY_EXISTS);
    }
    if (failure == ENOENT || failure == ENOTDIR) {
        // The source was found before, so a missing path is taken to lie on the target side.
        return Fail(MissingPathError(to));
    }
    return Fail(Win::Win32ErrorFromErrno(failure));
}

// Without flags, neither replacing a target nor copying to another file system is allowed.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, 0); }

namespace {

// Copies from the current position of one descriptor to the other until the end. Returns the Win32
// code and leaves storing it to the caller, which still has to clean up.
DWORD CopyData(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Win::Win32ErrorFromErrno(errno);
        }
        if (got == 0) {
            return ERROR_SUCCESS;
        }
        // One write may take less than was read: if 40000 of 65536 bytes go out, the next round
        // sends the other 25536 from buffer + 40000.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                return put < 0 ? Win::Win32ErrorFromErrno(errno) : ERROR_WRITE_FAULT;
            }
            done += put;
        }
    }
}

} // namespace

// Fills a temporary file beside the target and renames it into place at the end, so that the
// target name never shows a half-written copy. After the source is open, errors are collected in
// error instead of returning at once, so that every path closes the source and removes the
// temporary file.
BOOL CopyFileW(LPCWSTR fromName, LPCWSTR toName, BOOL failIfExists) {
    std::string to = SystemPath(toName);
    if (to.empty()) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    // The source is read through a handle, so that its share modes hold.
    HANDLE source = CreateFileW(fromName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    int sourceFd = static_cast<CFileObject*>(source)->fd;
    struct stat sourceInfo, targetInfo;
    fstat(sourceFd, &sourceInfo);
    DWORD error = ERROR_SUCCESS;
    if (stat(to.c_str(), &targetInfo) == 0) {
        // Source and target are the same file, perhaps under two names, so it is refused before
        // failIfExists is considered.
        if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
            error = ERROR_SHARING_VIOLATION;
        } else if (failIfExists) {
            error = ERROR_FILE_EXISTS;
        } else if (S_ISDIR(targetInfo.st_mode) || IsReadOnlyMode(targetInfo)) {
            error = ERROR_ACCESS_DENIED;
        } else if (AnyHoldsMark(to, SM_DeniesWrite)) {
            error = ERROR_SHARING_VIOLATION;
        }
    } else if (errno != ENOENT) {
        error = ErrnoOfOpen(errno, to);
    }
    std::string temporary;
    int targetFd = -1;
    if (error == ERROR_SUCCESS) {
        std::string folder = FolderOf(to);
        std::string base = to.substr(to.find_last_of('/') == std::string::npos ? 0 : to.find_last_of('/') + 1);
        // The same folder means the same file system, which the final rename needs. For
        // "dir/a.txt" the template is "dir/.a.txt.copy-XXXXXX", and mkostemp replaces the six X in
        // place, so temporary then holds the real name.
        temporary = folder + "/." + base + ".copy-XXXXXX";
        targetFd = mkostemp(temporary.data(), O_CLOEXEC);
        if (targetFd < 0) {
            error = errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win::Win32ErrorFromErrno(errno);
        }
    }
    if (error == ERROR_SUCCESS) {
        error = CopyData(sourceFd, targetFd);
    }
    if (error == ERROR_SUCCESS) {
        // Attributes and times follow the data, since writing would change the modification time
        // again. The mode comes after the extended attribute, because a read-only mode could block
        // storing it.
        StoreAttributes(targetFd, temporary, StoredAttributes(sourceFd, ""));
        struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
        futimens(targetFd, times);
        // mkostemp creates the file for its owner only, so the source's permissions are copied.
        // fsync runs before the rename, so that the new name does not appear ahead of its data.
        if (fchmod(targetFd, sourceInfo.st_mode & 07777) != 0 || fsync(targetFd) != 0) {
            error = Win::Win32ErrorFromErrno(errno);
        }
    }
    // The descriptor is closed even after an error. A failing close counts as a failed copy,
    // because some file systems report write errors only then, but it does not replace an earlier
    // code.
    if (targetFd >= 0 && close(targetFd) != 0 && error == ERROR_SUCCESS) {
        error = Win::Win32ErrorFromErrno(errno);
    }
    // The flag covers a target that appeared since the first check; its EEXIST becomes
    // ERROR_FILE_EXISTS, the code that the earlier check gives.
    if (error == ERROR_SUCCESS &&
        renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, to.c_str(), failIfExists ? RENAME_NOREPLACE : 0) != 0) {
        error = errno == EEXIST ? ERROR_FILE_EXISTS : Win::Win32ErrorFromErrno(errno);
    }
    // After a failed mkostemp the name still holds the template, so the descriptor tells whether
    // there is a file to remove.
    if (error != ERROR_SUCCESS && !temporary.empty() && targetFd >= 0) {
        unlink(temporary.c_str());
    }
    CloseHandle(source);
    if (error != ERROR_SUCCESS) {
        // Stored after the cleanup, so that closing the source cannot replace the code of the real
        // failure.
        return Fail(error);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

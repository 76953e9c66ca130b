// Attribute words in extended attributes, share marks as lock bytes, and the
// codes of missing paths.
#include "FileAttributes.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Win/Errors.h"
#include "Win/Files.h"

namespace Win::Internal {

// Keeps the Win32 attributes that Linux lacks as hexadecimal text in an extended attribute, and
// records what open handles do and refuse as locks on single bytes. AttributesFromStatus merges
// the stored word with the directory and read-only state taken from the mode bits. The marks are
// read locks of open file descriptions, so many handles can hold the same one, and they vanish
// when the last descriptor of the description is closed.
const char attributesXattr[] = "user.calvex.attributes";

namespace {

// The marks lie at the top of the 64-bit offset range, where no file has data.
const off_t shareMarkBase = 0x7FFFFFFF00000000;

// Attributes that the word keeps; read-only lives in the mode bits.
const DWORD storedAttributeMask = ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL);

// The mark picks the byte: SM_DeniesWrite is 3, so its lock covers only shareMarkBase + 3.
struct flock MarkLock(TShareMark mark, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = shareMarkBase + mark;
    lock.l_len = 1;
    lock.l_pid = 0; // required for open-file-description locks
    return lock;
}

} // namespace

DWORD StoredAttributes(int fd, const std::string& path) {
    char text[32];
    ssize_t length = fd >= 0 ? fgetxattr(fd, attributesXattr, text, sizeof text - 1)
                             : getxattr(path.c_str(), attributesXattr, text, sizeof text - 1);
    // A missing attribute, an unsupporting file system and an empty value all count as no
    // attributes.
    if (length <= 0) {
        return 0;
    }
    // The value comes without a terminator; at most 31 bytes were read, so one fits.
    text[length] = 0;
    char* end = nullptr;
    unsigned long word = std::strtoul(text, &end, 16);
    // Text with anything after the hexadecimal digits is dropped as a whole.
    return (end && *end == 0) ? static_cast<DWORD>(word) & storedAttributeMask : 0;
}

int StoreAttributes(int fd, const std::string& path, DWORD word) {
    word &= storedAttributeMask;
    int result;
    if (word == 0) {
        result = fd >= 0 ? fremovexattr(fd, attributesXattr) : removexattr(path.c_str(), attributesXattr);
        // With nothing to remove, the wanted state is already reached, even where extended
        // attributes are unsupported.
        if (result != 0 && (errno == ENODATA || errno == ENOTSUP)) {
            return 0;
        }
    } else {
        char text[16];
        int length = std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(word));
        result = fd >= 0 ? fsetxattr(fd, attributesXattr, text, static_cast<size_t>(length), 0)
                         : setxattr(path.c_str(), attributesXattr, text, static_cast<size_t>(length), 0);
    }
    return result == 0 ? 0 : errno;
}

bool IsReadOnlyMode(const struct stat& info) { return (info.st_mode & 0222) == 0; }

DWORD AttributesFromStatus(const struct stat& info, DWORD stored) {
    DWORD attributes = stored & storedAttributeMask;
    if (S_ISDIR(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (IsReadOnlyMode(info)) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    // FILE_ATTRIBUTE_NORMAL stands alone: it is returned only when no other bit is set.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

std::string FolderOf(const std::string& path) {
    std::string trimmed = path;
    // Trailing slashes go first, so "/a/b/" gives "/a"; the size test keeps "/" itself.
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

DWORD MissingPathError(const std::string& path) {
    struct stat info;
    std::string folder = FolderOf(path);
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

bool OtherHoldsMark(int fd, TShareMark mark) {
    // A write lock conflicts with every read lock, so the probe finds any holder; the kernel
    // ignores locks of fd's own description. Nothing is locked by asking.
    struct flock probe = MarkLock(mark, F_WRLCK);
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) {
        return false;
    }
    return probe.l_type != F_UNLCK;
}

bool AnyHoldsMark(const std::string& path, TShareMark mark) {
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    bool held = OtherHoldsMark(fd, mark);
    close(fd);
    return held;
}

int SetMark(int fd, TShareMark mark, bool set) {
    struct flock lock = MarkLock(mark, set ? F_RDLCK : F_UNLCK);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

} // namespace Win::Internal

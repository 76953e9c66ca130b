// Folders on POSIX: listings, creation, full paths, current and temporary folders.
#include "Win/Folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "FileAttributes.h"
#include "TextConversion.h"
#include "Win/Errors.h"

using namespace Win::Internal;

namespace {

// Emulates the Win32 folder calls over POSIX system calls, reporting failures through the
// last-error value. A search reads and sorts its whole folder in FindFirstFileW, so FindNextFileW
// only steps through a stored snapshot and later folder changes do not show. Open searches are
// registered in one mutex-guarded table, and a handle is the object's address, valid from
// FindFirstFileW until FindClose deletes it. Path queries build UTF-8 text, convert it to UTF-16
// and share one routine for the buffer-length rules.
struct CFindObject {
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

// Holds the addresses of the open searches. The mutex guards both the set and the objects it
// points to, because FindNextFileW changes an object's position.
struct CFindTable {
    std::mutex mutex;
    std::unordered_set<CFindObject*> finds;
};

// C++ runs the initializer once even when threads race here. As the table is never destroyed, code
// running during static destruction can still lock its mutex.
CFindTable& Finds() {
    static CFindTable* table = new CFindTable; // lives to process end
    return *table;
}

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// Matches a name against a mask of "*" and "?" without regard to case.
bool MatchMask(const char16_t* mask, const char16_t* name) {
    // Only the latest star has to be remembered. With mask "*ab" and name "aab", the star first
    // takes nothing, "a" matches, then "b" fails against the second "a"; the star then takes one
    // character and "ab" matches the rest.
    const char16_t* starMask = nullptr;
    const char16_t* starName = nullptr;
    while (*name) {
        if (*mask == u'*') {
            starMask = ++mask;
            starName = name;
        } else if (*mask == u'?' || (*mask && FoldCase(*mask) == FoldCase(*name))) {
            mask++, name++;
        } else if (starMask) {
            // Retry from just behind the star, letting it swallow one more character of the name.
            mask = starMask;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the mask may only be stars, which match nothing.
    while (*mask == u'*') {
        mask++;
    }
    return *mask == 0;
}

bool MatchesPattern(const std::u16string& mask, const std::u16string& name) {
    if (MatchMask(mask.c_str(), name.c_str())) {
        return true;
    }
    // "name.*" also takes "name" without any extension.
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, u".*") == 0 && name.find(u'.') == std::u16string::npos) {
        return MatchMask(mask.substr(0, mask.size() - 2).c_str(), name.c_str());
    }
    return false;
}

bool HasWildcards(const std::u16string& mask) { return mask.find_first_of(u"*?") != std::u16string::npos; }

// Fills one search result from the file's status. It returns false when the name does not fit or
// the status cannot be read, and then data is left untouched.
bool FillEntry(const std::string& folder, const std::u16string& name, WIN32_FIND_DATAW& data) {
    // cFileName holds MAX_PATH units including the terminator, so the longest name accepted is
    // MAX_PATH - 1.
    if (name.size() >= MAX_PATH) {
        return false;
    }
    std::string path = folder + "/" + ToUtf8(name);
    struct stat info;
    // stat follows links, so a link is reported as its target. lstat steps in for a link whose
    // target is gone, which is why S_ISLNK can only be true for such links.
    if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0) {
        return false;
    }
    // Clearing first also supplies the terminator of cFileName and leaves a folder's size at zero.
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = AttributesFromStatus(info, S_ISLNK(info.st_mode) ? 0 : StoredAttributes(-1, path));
    data.ftCreationTime = Win::FileTimeFromUnix(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    data.ftLastAccessTime = Win::FileTimeFromUnix(info.st_atim.tv_sec, info.st_atim.tv_nsec);
    data.ftLastWriteTime = Win::FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    if (!S_ISDIR(info.st_mode)) {
        // The size is split into two 32-bit halves: 5 GiB is 0x140000000, giving high 1 and low
        // 0x40000000.
        ULONGLONG size = static_cast<ULONGLONG>(info.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
    }
    std::memcpy(data.cFileName, name.data(), name.size() * sizeof(WCHAR));
    return true;
}

// Copies a text with its terminator by the length rules of the path functions.
DWORD DeliverText(const std::u16string& text, DWORD bufferLength, LPWSTR buffer) {
    // Success returns the length without the terminator, a short or null buffer the length with
    // it. For "/tmp/" a bufferLength of 6 copies and returns 5, while 5 copies nothing and returns
    // 6, so callers can tell the cases apart.
    if (!buffer || bufferLength < text.size() + 1) {
        return static_cast<DWORD>(text.size() + 1);
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

// Returns an empty string on failure with errno still telling why. ERANGE only means the buffer
// was too small, so it is doubled and the call repeated.
std::string CurrentFolder() {
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// The absolute form of a system path, resolving "." and ".." by name.
std::string AbsolutePath(const std::string& path) {
    // Works on the text alone and does not check that the path exists. "/a/./b/../c/" becomes the
    // parts "a" and "c" and then "/a/c/", and ".." at the root is dropped.
    std::string full = path[0] == '/' ? path : CurrentFolder() + "/" + path;
    bool trailing = full.size() > 1 && full.back() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes full.size(), so a path ending in a slash yields one last empty part,
    // which is skipped. After the final part start is size + 1 and the loop ends.
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) {
            end = full.size();
        }
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) {
        result += "/" + part;
    }
    // The root returns early, as adding the trailing slash would turn it into "//".
    if (result.empty()) {
        return "/";
    }
    if (trailing) {
        result += '/';
    }
    return result;
}

} // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
    std::u16string text = pattern ? pattern : u"";
    std::replace(text.begin(), text.end(), u'\\', u'/');
    size_t slash = text.rfind(u'/');
    std::u16string mask = slash == std::u16string::npos ? text : text.substr(slash + 1);
    // Without a slash the search runs in the current folder. A slash at position 0 needs its own
    // case, since the text before it is empty.
    std::string folder = slash == std::u16string::npos ? "." : (slash == 0 ? "/" : ToUtf8(text.substr(0, slash)));
    // A null pattern or one ending in a slash leaves an empty mask, reported as file not found.
    if (!data || mask.empty()) {
        SetLastError(!data ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_unique<CFindObject>();
    // Without wildcards the name is looked up directly, so the file system decides about case and
    // the folder is not read.
    if (!HasWildcards(mask)) {
        WIN32_FIND_DATAW entry;
        if (!FillEntry(folder, mask, entry)) {
            SetLastError(MissingPathError(folder + "/" + ToUtf8(mask)));
            return INVALID_HANDLE_VALUE;
        }
        find->entries.push_back(entry);
    } else {
        DIR* listing = opendir(folder.c_str());
        if (!listing) {
            SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win::Win32ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        std::vector<std::u16string> names;
        while (dirent* entry = readdir(listing)) {
            names.push_back(ToUtf16(entry->d_name));
        }
        closedir(listing);
        // The dot entries first, then the names in a stable order.
        std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
            bool aDots = a == u"." || a == u"..", bDots = b == u"." || b == u"..";
            if (aDots != bDots) {
                return aDots;
            }
            // Names that differ only in case can coexist here, so an exact comparison breaks the
            // tie and keeps the order the same on each run.
            int order = CompareNoCase(a, b);
            return order != 0 ? order < 0 : a < b;
        });
        for (const std::u16string& name : names) {
            WIN32_FIND_DATAW entry;
            // An entry whose status cannot be read, such as one deleted since the listing, is left
            // out without failing the search.
            if (MatchesPattern(mask, name) && FillEntry(folder, name, entry)) {
                find->entries.push_back(entry);
            }
        }
        if (find->entries.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    }
    *data = find->entries[0];
    // Entry 0 has just been delivered, so FindNextFileW continues at 1.
    find->next = 1;
    CFindTable& table = Finds();
    std::lock_guard<std::mutex> guard(table.mutex);
    table.finds.insert(find.get());
    SetLastError(ERROR_SUCCESS);
    // Ownership passes to the handle only after the insert, so an exception there still frees the
    // object.
    return find.release();
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
    CFindTable& table = Finds();
    std::lock_guard<std::mutex> guard(table.mutex);
    auto* find = static_cast<CFindObject*>(handle);
    // The handle is looked up by address before it is dereferenced, so INVALID_HANDLE_VALUE or a
    // closed handle gives an error. The lock stays held to keep FindClose from deleting the object
    // meanwhile.
    if (!table.finds.count(find) || !data) {
        return Fail(!data ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    }
    if (find->next >= find->entries.size()) {
        return Fail(ERROR_NO_MORE_FILES);
    }
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    CFindTable& table = Finds();
    std::lock_guard<std::mutex> guard(table.mutex);
    auto* find = static_cast<CFindObject*>(handle);
    // Erasing doubles as the validity check: closing the same handle twice finds nothing the
    // second time and does not delete again.
    if (table.finds.erase(find) == 0) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    delete find;
    return TRUE;
}

// The security argument is not used; the process umask narrows the 0777 mode. A missing parent
// gives ERROR_PATH_NOT_FOUND, as only one level is created.
BOOL CreateDirectoryW(LPCWSTR name, void* security) {
    std::string path = SystemPath(name);
    if (path.empty()) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    if (mkdir(path.c_str(), 0777) == 0) {
        return TRUE;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    return Fail(Win::Win32ErrorFromErrno(errno));
}

BOOL RemoveDirectoryW(LPCWSTR name) {
    std::string path = SystemPath(name);
    if (path.empty()) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    if (rmdir(path.c_str()) == 0) {
        return TRUE;
    }
    if (errno == ENOENT) {
        return Fail(MissingPathError(path));
    }
    if (errno == ENOTDIR) {
        return Fail(ERROR_DIRECTORY);
    }
    // POSIX lets rmdir report a folder with contents as either EEXIST or ENOTEMPTY; the latter
    // goes through the general mapping below.
    if (errno == EEXIST) {
        return Fail(ERROR_DIR_NOT_EMPTY);
    }
    return Fail(Win::Win32ErrorFromErrno(errno));
}

DWORD GetFullPathNameW(LPCWSTR name, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
    if (filePart) {
        *filePart = nullptr;
    }
    std::string path = SystemPath(name);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string full = ToUtf16(AbsolutePath(path));
    DWORD result = DeliverText(full, bufferLength, buffer);
    // The result equals the length only when the text was copied, so filePart never points into an
    // unfilled buffer. For "/tmp/a.txt" it points at index 5; with a trailing slash it stays null.
    if (result == full.size() && filePart && full.back() != u'/') {
        *filePart = buffer + full.rfind(u'/') + 1;
    }
    return result;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
    std::string folder = CurrentFolder();
    if (folder.empty()) {
        Win::SetLastErrorFromErrno();
        return 0;
    }
    return DeliverText(ToUtf16(folder), bufferLength, buffer);
}

// chdir acts on the whole process, so relative paths in all threads change meaning. Searches
// already open are unaffected, because their entries were read up front.
BOOL SetCurrentDirectoryW(LPCWSTR name) {
    std::string path = SystemPath(name);
    if (path.empty()) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    if (chdir(path.c_str()) == 0) {
        return TRUE;
    }
    return Fail(errno == ENOENT    ? MissingPathError(path)
                : errno == ENOTDIR ? ERROR_DIRECTORY
                                   : Win::Win32ErrorFromErrno(errno));
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
    std::string folder = "/tmp";
    const char* variable = std::getenv("TMPDIR");
    struct stat info;
    // TMPDIR counts only when it names an existing folder; otherwise "/tmp" stays.
    if (variable && *variable && stat(variable, &info) == 0 && S_ISDIR(info.st_mode)) {
        folder = AbsolutePath(variable);
    }
    // Callers may append a file name directly, so the result must end in exactly one added or
    // existing slash.
    if (folder.back() != '/') {
        folder += '/';
    }
    return DeliverText(ToUtf16(folder), bufferLength, buffer);
}

BOOL GetDiskFreeSpaceExW(LPCWSTR folder, ULONGLONG* freeToCaller, ULONGLONG* total, ULONGLONG* totalFree) {
    std::string path = folder && *folder ? SystemPath(folder) : CurrentFolder();
    struct statvfs info;
    if (statvfs(path.c_str(), &info) != 0) {
        return Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win::Win32ErrorFromErrno(errno));
    }
    // statvfs counts blocks in f_frsize units; f_bsize serves when that is zero. With 4096-byte
    // units, 1000 blocks make 4096000 bytes. f_bavail leaves out blocks reserved for privileged
    // users, while f_bfree includes them.
    ULONGLONG unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    if (freeToCaller) {
        *freeToCaller = static_cast<ULONGLONG>(info.f_bavail) * unit;
    }
    if (total) {
        *total = static_cast<ULONGLONG>(info.f_blocks) * unit;
    }
    if (totalFree) {
        *totalFree = static_cast<ULONGLONG>(info.f_bfree) * unit;
    }
    return TRUE;
}

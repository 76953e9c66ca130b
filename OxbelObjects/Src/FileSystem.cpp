// Path and folder operations, special folders and application-data folders.
#include "OxObj/FileSystem.h"

#include <string_view>

#include "OxObj/Exception.h"
#include "OxObj/File.h"
#include "Win/Errors.h"
#include "Win/Files.h"
#include "Win/Folders.h"
#include "Win/ModuleFiles.h"
#include "Win/SpecialFolders.h"
#include "Win/Threads.h"

namespace OxObj {
namespace FileSystem {

namespace {

// Takes paths apart, joins and compares them as text, and asks the system about files and folders.
// Split and the four-part Merge carry most of the text work, while GetPathType decides how
// CombinePath, RelativePath and CanonicalizePath treat a path. Failing system calls are mostly
// thrown as file exceptions; the existence and access tests answer false instead. The
// application-data folders are shared state behind one lock: they are set first, directly or
// through SetRelativeApplicationDataPath, and GetApplicationDataPath creates a missing one when it
// is asked for.
constexpr int componentLimit = 256;
constexpr int driveLimit = 3;
// The attribute bits hidden 0x02, system 0x04 and directory 0x10 together; GetFileNamesInDir
// leaves out entries with one of them set.
constexpr DWORD hiddenSystemDirectory = 0x16;
// Only the size of the first try; NormalizePath grows the buffer when a full path needs more.
constexpr int fullPathFirstBuffer = 261;
constexpr int nameLimit = 255;
constexpr int pathLimit = 4095;
constexpr int driveColonPosition = 1;
const std::u16string_view forbiddenNameCharacters = u"*?\"<>|";

// Both spellings count on every path, so stored paths of either system, and mixed ones, can be
// taken apart.
bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

// The separator a formed path gets where the path it grows has none of its
// own: this system's. A path that already uses "\\" keeps it.
constexpr WCHAR defaultSeparator = u'/';

// The file-system lock and what it guards.
struct CFileSystemState {
    Win::CCriticalSection lock;
    // Indexed directly by TApplicationDataPathType, so the setter and the getter check the range
    // before they touch it.
    CUnicodeString applicationData[3];
};

// Built on first use and never destroyed, so the lock and the folders can still be used while
// static objects are being destroyed.
CFileSystemState& State() {
    static CFileSystemState* state = new CFileSystemState; // lives to process end
    return *state;
}

// Shell folder ids of TSpecialFolder, in its order; -1: no shell folder.
constexpr int specialFolderIds[SF_Count] = {0x30, 0x1D, 0x1A, 0x0A, 0x2F, 0x1E, 0x23, 0x19, 0x2E, 0x1F, 0x17,
                                            0x16, 0x18, 0x2D, 0x03, 0x21, 0x00, 0x10, 0x11, 0x06, 0x14, 0x22,
                                            0x01, 0x20, 0x1C, -1,   0x27, 0x13, 0x12, 0x05, 0x04, 0x1B, 0x28,
                                            0x26, 0x2B, 0x02, 0x08, 0x09, 0x0B, 0x07, 0x25, 0x15, 0x24};

// Text that is too long is cut without an error: a name of 300 characters comes back from Split as
// its first 256.
CUnicodeString LimitComponent(const CUnicodeString& text, int limit) {
    return text.Length() > limit ? text.Left(limit) : text;
}

int LastSeparator(const CUnicodeString& path) {
    for (int i = path.Length() - 1; i >= 0; i--) {
        if (IsSeparator(path[i])) {
            return i;
        }
    }
    // Callers count on -1: adding 1 gives 0, so taking the text after the separator yields the
    // whole path.
    return -1;
}

// The colon is not in this set because CheckName allows it in one position, after a drive letter.
bool IsForbiddenInName(WCHAR c) { return forbiddenNameCharacters.find(c) != std::u16string_view::npos; }

// The components of a path after its first skip characters, empty ones
// (repeated separators) left out.
CArray<CUnicodeString> ComponentsOf(const CUnicodeString& path, int skip) {
    CArray<CUnicodeString> components;
    int start = skip;
    // The loop runs one step past the last character so that the final component is closed too.
    // For "a//b", "a" is added at 1, nothing at 2, and "b" at 4, the length.
    for (int i = skip; i <= path.Length(); i++) {
        if (i < path.Length() && !IsSeparator(path[i])) {
            continue;
        }
        if (i > start) {
            components.Add(path.Mid(start, i - start));
        }
        start = i + 1;
    }
    return components;
}

// The root text of an absolute path with both separators spelled "\".
CUnicodeString RootOf(const CUnicodeString& path) {
    CUnicodeString root = GetRoot(path);
    // GetRoot may add a separator the path does not have, as for "\\srv\data". Callers use the
    // length of the root as a number of characters to skip, so it must not exceed the path.
    if (root.Length() > path.Length()) {
        root = path;
    }
    // With one spelling, "D:/" and "D:\" compare as the same root.
    root.ReplaceAll(u'/', u'\\');
    return root;
}

// The full path of a name for comparing; the text itself where the system
// gives none.
CUnicodeString FullNameOf(const CUnicodeString& name) {
    CUnicodeString full = name;
    try {
        NormalizePath(full);
    } catch (CFileException* exception) {
        exception->Delete();
        full = name;
    }
    // "/a/" and "/a" should compare as equal, so one closing separator is dropped. The length test
    // keeps a lone "/" from becoming empty.
    if (full.Length() > 1 && IsSeparator(full.Last())) {
        full.StrDel(full.Length() - 1);
    }
    return full;
}

} // namespace

// ---- classification and pieces ----

TPathType GetPathType(const CUnicodeString& path) {
    // The colon is tested first: "D:\x" is drive-absolute, while "D:x" and "D:" alone are
    // drive-relative.
    if (path.Length() >= 2 && path[1] == u':') {
        return path.Length() > 2 && IsSeparator(path[2]) ? PT_DriveAbsolute : PT_DriveRelative;
    }
    // Both leading separators must be the same character, so "//srv" is a network path but "\/srv"
    // is only rooted. An empty path ends up as relative.
    if (path.Length() >= 2 && IsSeparator(path[0]) && path[1] == path[0]) {
        return PT_Network;
    }
    if (path.Length() >= 1 && IsSeparator(path[0])) {
        return PT_Rooted;
    }
    return PT_Relative;
}

void Split(const CUnicodeString& path, CUnicodeString& drive, CUnicodeString& directory, CUnicodeString& name,
           CUnicodeString& extension) {
    // The results are emptied before the path is read, so none of them may be the same object as
    // the path.
    drive.Empty();
    directory.Empty();
    name.Empty();
    extension.Empty();
    CUnicodeString rest = path;
    if (rest.Length() >= 2 && rest[1] == u':') {
        drive = LimitComponent(rest.Left(2), driveLimit);
        rest = rest.Mid(2);
    }
    int separator = LastSeparator(rest);
    if (separator >= 0) {
        // The directory keeps its closing separator, which lets drive and directory be joined
        // again without adding anything.
        directory = LimitComponent(rest.Left(separator + 1), componentLimit);
        rest = rest.Mid(separator + 1);
    }
    // The directory is already gone here, so a dot in a folder name cannot start an extension. The
    // last dot decides: "b.tar.gz" gives "b.tar" and ".gz", and ".profile" gives an empty name and
    // the extension ".profile".
    int dot = rest.ReverseFind(u'.');
    if (dot >= 0) {
        extension = LimitComponent(rest.Mid(dot), componentLimit);
        rest = rest.Left(dot);
    }
    name = LimitComponent(rest, componentLimit);
}

namespace {

// The four parts of a path, as Split gives them.
struct CPathParts {
    CUnicodeString drive, directory, name, extension;
};

CPathParts SplitParts(const CUnicodeString& path) {
    CPathParts parts;
    Split(path, parts.drive, parts.directory, parts.name, parts.extension);
    return parts;
}

} // namespace

CUnicodeString GetDrive(const CUnicodeString& path) { return SplitParts(path).drive; }

CUnicodeString GetDir(const CUnicodeString& path) { return SplitParts(path).directory; }

CUnicodeString GetDrivePath(const CUnicodeString& path) {
    CPathParts parts = SplitParts(path);
    return parts.drive + parts.directory;
}

CUnicodeString GetName(const CUnicodeString& path) { return SplitParts(path).name; }

CUnicodeString GetExt(const CUnicodeString& path) { return SplitParts(path).extension; }

CUnicodeString GetNameExt(const CUnicodeString& path) {
    CPathParts parts = SplitParts(path);
    return parts.name + parts.extension;
}

CUnicodeString Merge(const CUnicodeString& drive, const CUnicodeString& directory, const CUnicodeString& name,
                     const CUnicodeString& extension) {
    CUnicodeString path = drive;
    if (!directory.IsEmpty()) {
        path += directory;
        // Only a directory gets a separator; drive "D:" with name "a" and no directory stays the
        // drive-relative "D:a".
        if (!IsSeparator(directory.Last())) {
            path += defaultSeparator;
        }
    }
    path += name;
    if (!extension.IsEmpty()) {
        // The dot is optional in the argument: both "txt" and ".txt" give "name.txt".
        if (extension.First() != u'.') {
            path += u'.';
        }
        path += extension;
    }
    return path;
}

// Replaces only the last extension: "a/b.tar.gz" with "bak" becomes "a/b.tar.bak". An empty
// extension removes the old one together with its dot.
void ReplaceExt(CUnicodeString& path, const CUnicodeString& extension) {
    CUnicodeString drive, directory, name, oldExtension;
    Split(path, drive, directory, name, oldExtension);
    path = Merge(drive, directory, name, extension);
}

void AddTrailingSeparator(CUnicodeString& path) {
    // An empty path becomes the root separator. GetRoot relies on this for paths without a drive;
    // a caller that wants empty to stay empty has to test first, as MergePath does.
    if (path.IsEmpty()) {
        path += defaultSeparator;
        return;
    }
    if (IsSeparator(path.Last())) {
        return;
    }
    int last = LastSeparator(path);
    // A drive ("D:") is a stored path of the other system: its root keeps "\\".
    const bool drive = path.Length() == 2 && path[1] == u':';
    // The last separator in the path sets the style: "a\b" becomes "a\b\", while "a" has none and
    // gets "/".
    path += last >= 0 ? path[last] : drive ? u'\\' : defaultSeparator;
}

// Changes the path only when it returns true, and refuses to go above a root. CreateDir depends on
// that refusal to end its recursion.
bool RemoveLastComponent(CUnicodeString& path) {
    if (path.IsEmpty()) {
        return false;
    }
    CUnicodeString work = path;
    // One closing separator does not count as a component: "/a/b/" becomes "/a", not "/a/b".
    if (IsSeparator(work.Last())) {
        work.StrDel(work.Length() - 1);
    }
    if (work.IsEmpty()) {
        return false;
    }
    int separator = LastSeparator(work);
    // With the separator at 0, as in "/a", only the root would remain.
    if (separator < 0 || separator == 0) {
        return false;
    }
    // Here the last separator is the second of the leading pair, so the text is just a server
    // name, as in "\\srv".
    if (separator == 1 && GetPathType(work) == PT_Network) {
        return false;
    }
    // In "D:\a" the separator at 2 belongs to the root of the drive.
    if (separator == 2 && work[1] == u':') {
        return false;
    }
    path = work.Left(separator);
    return true;
}

CUnicodeString GetRoot(const CUnicodeString& path) {
    if (GetPathType(path) == PT_Network) {
        // "\\server\share\": the separator after the share name ends it.
        int afterServer = -1;
        for (int i = 2; i < path.Length(); i++) {
            if (IsSeparator(path[i])) {
                afterServer = i;
                break;
            }
        }
        // For "\\srv\data\x" the server ends at 5 and the share at 10, so the first 11 characters
        // are the root.
        if (afterServer >= 0) {
            for (int i = afterServer + 1; i < path.Length(); i++) {
                if (IsSeparator(path[i])) {
                    return path.Left(i + 1);
                }
            }
        }
        // The share name runs to the end of the path, so the closing separator is added in the
        // path's own style.
        return path + path[0];
    }
    CUnicodeString drive = GetDrive(path);
    // Without a drive the text is empty and becomes "/", so a rooted path and a relative one both
    // get that root.
    AddTrailingSeparator(drive);
    return drive;
}

// ---- combining ----

CUnicodeString MergePath(const CUnicodeString& folder, const CUnicodeString& file) {
    CUnicodeString base = folder;
    base.Trim();
    // An empty folder must stay empty; a separator would move the file to the root. For other
    // folders the separator makes Split see the last component as directory and not as a name.
    if (!base.IsEmpty()) {
        AddTrailingSeparator(base);
    }
    CUnicodeString drive, directory, name, extension;
    Split(base, drive, directory, name, extension);
    CUnicodeString fileDrive, fileDirectory, fileName, fileExtension;
    Split(file, fileDrive, fileDirectory, fileName, fileExtension);
    // Drive and directory of the file are dropped: "/a/b" and "x/c.txt" give "/a/b/c.txt".
    // JoinPath is the one that keeps them.
    return Merge(drive, directory, fileName, fileExtension);
}

CUnicodeString Merge(const CUnicodeString& folder, const CUnicodeString& name, const CUnicodeString& extension) {
    // The extension is appended as it is, so here it needs its own dot, unlike in the four-part
    // Merge.
    return MergePath(folder, name + extension);
}

CUnicodeString JoinPath(const CUnicodeString& base, const CUnicodeString& path) {
    if (base.IsEmpty()) {
        return path;
    }
    bool baseEnds = IsSeparator(base.Last());
    bool pathBegins = !path.IsEmpty() && IsSeparator(path.First());
    // Exactly one separator is kept at the seam, the one of the second part: "a\" and "/b" give
    // "a/b".
    if (baseEnds && pathBegins) {
        return base.Left(base.Length() - 1) + path;
    }
    // An empty second part also comes here, so "a" joined with nothing gives "a/".
    if (!baseEnds && !pathBegins) {
        int last = LastSeparator(base);
        return base + (last >= 0 ? base[last] : defaultSeparator) + path;
    }
    return base + path;
}

CUnicodeString CombinePath(const CUnicodeString& base, const CUnicodeString& path) {
    switch (GetPathType(path)) {
    case PT_Relative:
        return JoinPath(base, path);
    case PT_Rooted:
        // Only the root of the base is used: "/x" on "D:\a" joins "D:\" with "/x" and gives
        // "D:/x".
        return JoinPath(GetRoot(base), path);
    case PT_DriveRelative: {
        CUnicodeString full = path;
        // A drive-relative path depends on the system's current folder for that drive, so the base
        // plays no part, and the call can throw.
        NormalizePath(full);
        return full;
    }
    case PT_Network:
    case PT_DriveAbsolute:
        break;
    }
    return path;
}

CUnicodeString RelativePath(const CUnicodeString& folder, const CUnicodeString& path) {
    TPathType type = GetPathType(path);
    // Without a shared starting point no relative form exists, and the path is handed back
    // unchanged; callers must expect an absolute result.
    if (type == PT_Relative || type == PT_DriveRelative || GetPathType(folder) != type) {
        return path;
    }
    CUnicodeString root = RootOf(path);
    if (root.Compare(RootOf(folder).Ptr()) != 0) {
        return path;
    }
    CArray<CUnicodeString> folderParts = ComponentsOf(folder, root.Length());
    CArray<CUnicodeString> pathParts = ComponentsOf(path, root.Length());
    // Components are compared as text, so "." and ".." inside the paths are not resolved first.
    int common = 0;
    while (common < folderParts.Size() && common < pathParts.Size() &&
           folderParts[common].Compare(pathParts[common].Ptr()) == 0) {
        common++;
    }
    int last = LastSeparator(path);
    WCHAR separator = last >= 0 ? path[last] : defaultSeparator;
    CUnicodeString relative;
    auto append = [&](const CUnicodeString& component) {
        if (!relative.IsEmpty()) {
            relative += separator;
        }
        relative += component;
    };
    // One step up for each folder component beyond the common part: from "/a/b/c" to "/a/d.txt"
    // one component is common, which gives "../../d.txt".
    for (int i = common; i < folderParts.Size(); i++) {
        append(CUnicodeString(u".."));
    }
    for (int i = common; i < pathParts.Size(); i++) {
        append(pathParts[i]);
    }
    // The path is the folder itself, and an empty text would not name it.
    return relative.IsEmpty() ? CUnicodeString(u".") : relative;
}

// Makes the path absolute through the system and assigns the result only on success, so the
// argument is unchanged when this throws. Blank text becomes empty and does not count as an error.
void NormalizePath(CUnicodeString& path) {
    CUnicodeString trimmed = path;
    trimmed.Trim();
    if (trimmed.IsEmpty()) {
        path.Empty();
        return;
    }
    int size = fullPathFirstBuffer;
    for (;;) {
        CUnicodeString full;
        WCHAR* buffer = full.GetBuffer(size);
        DWORD length = GetFullPathNameW(trimmed, static_cast<DWORD>(size), buffer, nullptr);
        if (length == 0) {
            full.ReleaseBuffer(0);
            ThrowFileException(GetLastError(), trimmed);
        }
        // On success the system returns the length without the closing zero, otherwise the size it
        // needs including it. A result of 300 characters first returns 301, and the second try
        // with 301 succeeds.
        if (length < static_cast<DWORD>(size)) {
            full.ReleaseBuffer(static_cast<int>(length));
            path = full;
            return;
        }
        full.ReleaseBuffer(0);
        size = static_cast<int>(length);
    }
}

CUnicodeString CanonicalizePath(const CUnicodeString& path) {
    // The kept prefix: server and share of a network path, a drive and its
    // colon, or the leading separator of a rooted path.
    int position = 0;
    TPathType type = GetPathType(path);
    if (type == PT_Network) {
        int separators = 0;
        // Stops just after the second separator behind the leading pair, so server and share are
        // never looked up as files: for "\\srv\data\x" the position ends at 11.
        for (position = 2; position < path.Length() && separators < 2; position++) {
            if (IsSeparator(path[position])) {
                separators++;
            }
        }
    } else if (type == PT_DriveAbsolute || type == PT_DriveRelative) {
        position = type == PT_DriveAbsolute ? 3 : 2;
    } else if (type == PT_Rooted) {
        position = 1;
    }
    if (position > path.Length()) {
        position = path.Length();
    }
    CUnicodeString result = path.Left(position);
    // Each component is looked up below the part already rewritten and takes the name the system
    // has stored. One that is not found keeps its spelling, so paths that exist only in part work
    // too.
    while (position < path.Length()) {
        int end = position;
        while (end < path.Length() && !IsSeparator(path[end])) {
            end++;
        }
        CUnicodeString component = path.Mid(position, end - position);
        WIN32_FIND_DATAW data;
        CUnicodeString probe = result + component;
        // Empty components come from repeated separators. They and the dot names are not looked
        // up, since the search could answer with another name and change the path.
        HANDLE find = component.IsEmpty() || component == u"." || component == u".." ? INVALID_HANDLE_VALUE
                                                                                     : FindFirstFileW(probe, &data);
        if (find != INVALID_HANDLE_VALUE) {
            component = CUnicodeString(data.cFileName);
            FindClose(find);
        }
        result += component;
        if (end < path.Length()) {
            result += path[end];
        }
        position = end + 1;
    }
    return result;
}

CUnicodeString GetPath(const CUnicodeString& path) {
    if (path.IsEmpty()) {
        return CUnicodeString();
    }
    // The answer depends on the disk: "/a/b" gives "/a/b/" when it is an existing folder, and
    // "/a/" otherwise.
    if (AccessDir(path)) {
        CUnicodeString folder = path;
        AddTrailingSeparator(folder);
        return folder;
    }
    return GetDrivePath(path);
}

// ---- file names ----

bool CheckName(const CUnicodeString& name) {
    CUnicodeString trimmed = name;
    trimmed.Trim();
    // Blank names are refused by their trimmed form, but the limits and characters below are
    // checked on the name as given.
    if (trimmed.IsEmpty() || name.Length() > pathLimit) {
        return false;
    }
    int componentLength = 0;
    for (int i = 0; i < name.Length(); i++) {
        WCHAR c = name[i];
        if (IsSeparator(c)) {
            componentLength = 0;
            continue;
        }
        // Control characters are refused, and a colon passes only at index 1, as in "D:name".
        if (c < u' ' || IsForbiddenInName(c) || (c == u':' && i != driveColonPosition)) {
            return false;
        }
        // The count starts again after each separator, so 255 characters pass in every component
        // and the 256th fails.
        if (++componentLength > nameLimit) {
            return false;
        }
    }
    int lastSeparator = LastSeparator(name);
    CUnicodeString last = name.Mid(lastSeparator + 1);
    if (lastSeparator < 0 && last.Length() > driveColonPosition && last[driveColonPosition] == u':') {
        last = last.Mid(driveColonPosition + 1); // "D:name": the drive is no part of the name
    }
    // A name ending in a separator fails here because nothing follows it, and so does "D:" alone.
    // Dot names are refused only as the last component, so "../a" passes.
    return !last.IsEmpty() && last != u"." && last != u"..";
}

// Compares full paths, so a relative name and an absolute one for the same place can match; the
// result then depends on the current folder.
int CmpNames(const CUnicodeString& first, const CUnicodeString& second) {
    return FullNameOf(first).Compare(FullNameOf(second).Ptr());
}

// ---- module and executable ----

CUnicodeString GetModuleFileNameW(HMODULE module) {
    std::string path = Win::GetModulePath(module);
    if (path.empty()) {
        ThrowFileException(ERROR_MOD_NOT_FOUND, CUnicodeString());
    }
    return CUnicodeString::FromUtf8(path);
}

CUnicodeString GetEXEFileName() { return GetModuleFileNameW(Win::GetExecutableModule()); }

// Ends with a separator, as the directory from Split does, so a file name can be appended
// directly.
CUnicodeString GetEXEDir() { return GetDrivePath(GetEXEFileName()); }

// ---- existence and attributes ----

bool Exists(const CUnicodeString& path) {
    if (path.IsEmpty()) {
        return false;
    }
    // The search changes the thread's last error; it is put back so that a caller can test for a
    // file without losing the code it is handling.
    DWORD saved = GetLastError();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    bool found = find != INVALID_HANDLE_VALUE;
    if (found) {
        FindClose(find);
    }
    SetLastError(saved);
    return found;
}

bool AccessFile(const CUnicodeString& path, DWORD mode) {
    if (path.IsEmpty()) {
        return false;
    }
    // A pure existence test does not open the file, so it does not depend on access rights or on
    // how others share it.
    if (mode == AccessExists) {
        return Exists(path);
    }
    // Real access tests must name a sharing mode; a mode without sharing bits is reported as
    // misuse.
    if ((mode & FileMode::ShareMask) == 0) {
        OX_INTERNAL_ERROR_AT("FileSystem", 124);
        return false;
    }
    try {
        CFile file;
        // Without the creation bits Open uses OPEN_EXISTING, so the test neither creates a missing
        // file nor empties an existing one.
        file.Open(path, mode & ~(FileMode::Create | FileMode::NoTruncate));
        // Abort does not throw, so a failing close cannot turn a successful open into a refusal.
        file.Abort();
        return true;
    } catch (CFileException* exception) {
        exception->Delete();
        return false;
    }
}

bool AccessDir(const CUnicodeString& path) {
    if (path.IsEmpty()) {
        return false;
    }
    try {
        CUnicodeString full = path;
        NormalizePath(full);
        DWORD attributes = GetFileAttributesW(full);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    } catch (CFileException* exception) {
        exception->Delete();
        return false;
    }
}

void Remove(const CUnicodeString& path) {
    if (!DeleteFileW(path)) {
        ThrowFileException(GetLastError(), path);
    }
}

void RemoveIgnoreErrors(const CUnicodeString& path) { DeleteFileW(path); }

// ---- folders ----

DWORD CreateDirectory(const CUnicodeString& path) {
    // Returns the code and does not throw, because CreateDir has to tell a missing parent from
    // other failures.
    return CreateDirectoryW(path, nullptr) ? ERROR_SUCCESS : GetLastError();
}

void CreateDir(const CUnicodeString& path) {
    DWORD code = CreateDirectory(path);
    // Parents are created only when the system reports a missing path. For "/a/b/c" with only "/a"
    // present, the first try fails, the call for "/a/b" succeeds, and the second try creates "c".
    if (code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND) {
        CUnicodeString parent = path;
        if (RemoveLastComponent(parent) && !AccessDir(parent)) {
            CreateDir(parent);
        }
        code = CreateDirectory(path);
    }
    // A folder that already exists is an error here as well, so callers that accept one test with
    // AccessDir first.
    if (code != ERROR_SUCCESS) {
        ThrowFileException(code, path);
    }
}

void GetFilesInDir(const CUnicodeString& folder, CArray<CFileInfo>& files, const CUnicodeString& mask) {
    files.Empty();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(MergePath(folder, mask), &data);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        // No match is an ordinary result and leaves the list empty; other codes, such as a missing
        // folder, are thrown.
        if (code == ERROR_NO_MORE_FILES || code == ERROR_FILE_NOT_FOUND) {
            return;
        }
        ThrowFileException(code, folder);
    }
    DWORD code = ERROR_SUCCESS;
    do {
        files.Add(CFileInfo{CUnicodeString(data.cFileName), data.dwFileAttributes});
        if (!FindNextFileW(find, &data)) {
            // Read at once, because closing the search below could replace the code.
            code = GetLastError();
            break;
        }
    } while (true);
    bool closed = FindClose(find);
    // The search is closed before this test, so the handle is not lost when the listing failed.
    // Running out of entries is the normal end.
    if (code != ERROR_NO_MORE_FILES && code != ERROR_FILE_NOT_FOUND) {
        ThrowFileException(code, folder);
    }
    if (!closed) {
        ThrowFileException(GetLastError(), folder);
    }
}

void GetFileNamesInDir(const CUnicodeString& folder, CArray<CUnicodeString>& names, const CUnicodeString& mask) {
    names.Empty();
    CArray<CFileInfo> files;
    GetFilesInDir(folder, files, mask);
    for (const CFileInfo& file : files) {
        if ((file.Attributes & hiddenSystemDirectory) == 0) {
            names.Add(file.Name);
        }
    }
}

// ---- shell and application-data folders ----

CUnicodeString GetSpecialFolder(TSpecialFolder folder, bool create) {
    // The range is checked before the table is read; entries marked -1 end in the same report.
    int id = folder >= 0 && folder < SF_Count ? specialFolderIds[folder] : -1;
    if (id < 0) {
        OX_INTERNAL_ERROR_AT("FileSystem", 1315);
        return CUnicodeString();
    }
    WCHAR path[MAX_PATH] = {};
    HRESULT result = SHGetFolderPathW(nullptr, id | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path);
    // A folder the system cannot give is an empty text and not an exception, so callers have to
    // test for it.
    if (result < 0 || path[0] == 0) {
        return CUnicodeString();
    }
    CUnicodeString text(path);
    AddTrailingSeparator(text);
    return text;
}

void SetRelativeApplicationDataPath(const CUnicodeString& relativePath) {
    CUnicodeString localBase = GetSpecialFolder(SF_LocalApplicationData);
    CUnicodeString roamingBase = GetSpecialFolder(SF_ApplicationData);
    CUnicodeString commonBase = GetSpecialFolder(SF_CommonApplicationData);
    // Without the shell's folders the paths would be relative to whatever the
    // working folder is; the caller falls back to a folder of its own.
    if (localBase.IsEmpty() || roamingBase.IsEmpty() || commonBase.IsEmpty()) {
        ThrowFileException(ERROR_PATH_NOT_FOUND, relativePath);
    }
    // All three paths are formed before the first is stored, because CombinePath can throw; a
    // failure then leaves the earlier settings whole. An absolute argument makes all three the
    // same folder.
    CUnicodeString local = CombinePath(localBase, relativePath);
    CUnicodeString roaming = CombinePath(roamingBase, relativePath);
    CUnicodeString common = CombinePath(commonBase, relativePath);
    SetApplicationDataPath(ADPT_Local, local);
    SetApplicationDataPath(ADPT_Roaming, roaming);
    SetApplicationDataPath(ADPT_AllUsers, common);
}

// Only stores the text. The folder is neither checked nor created until GetApplicationDataPath
// asks for it.
void SetApplicationDataPath(TApplicationDataPathType type, const CUnicodeString& folder) {
    if (type < ADPT_Roaming || type > ADPT_AllUsers) {
        OX_INTERNAL_ERROR_AT("FileSystem", 1434);
        return;
    }
    CFileSystemState& state = State();
    Win::CLock lock(state.lock.Get());
    state.applicationData[type] = folder;
}

CUnicodeString GetApplicationDataPath(TApplicationDataPathType type) {
    if (type < ADPT_Roaming || type > ADPT_AllUsers) {
        OX_INTERNAL_ERROR_AT("FileSystem", 1453);
        return CUnicodeString();
    }
    CFileSystemState& state = State();
    Win::CLock lock(state.lock.Get());
    CUnicodeString folder = state.applicationData[type];
    // Checked on each request, so a folder deleted meanwhile is made again. The lock is still
    // held: otherwise two threads could both find it missing, and the slower one would get an
    // exception because it exists. A folder that was never set comes back empty.
    if (!folder.IsEmpty() && !AccessDir(folder)) {
        CreateDir(folder);
    }
    return folder;
}

void Terminate() {
    // The platform layer answers every special-folder request afresh: there
    // is no folder table or shell library to release here.
    CFileSystemState& state = State();
    Win::CLock lock(state.lock.Get());
}

} // namespace FileSystem
} // namespace OxObj

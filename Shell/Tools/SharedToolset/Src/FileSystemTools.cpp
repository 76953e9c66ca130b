// A free name beside an existing one and deleting a folder's contents.
#include "SharedToolset/FileSystemTools.h"

#include <vector>

#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Win/Errors.h"
#include "Win/Files.h"
#include "Win/Folders.h"

using OxObj::CUnicodeString;

namespace {

// Numbered candidates tried before giving up.
constexpr int maxUniqueNumber = 16777215;
// Bits 29-31 of a flag word are not options.
constexpr DWORD countedBits = 0x1FFFFFFF;

// Any failure of the attribute query counts as absence; files and folders get the same answer.
bool ExistsAsFileOrFolder(const CUnicodeString& path) {
    return GetFileAttributesW(path.Ptr()) != INVALID_FILE_ATTRIBUTES;
}

struct CPendingEntry {
    CUnicodeString Path;
    CUnicodeString Name;
    bool IsFolder = false;
    // Set only for direct children of the folder being emptied, because nameToKeep applies to them
    // alone.
    bool InTopFolder = false;
};

void AppendEntries(const CUnicodeString& folder, bool topFolder, std::vector<CPendingEntry>& pending) {
    OxObj::CArray<OxObj::FileSystem::CFileInfo> entries;
    OxObj::FileSystem::GetFilesInDir(folder, entries, CUnicodeString(u"*.*"));
    for (const OxObj::FileSystem::CFileInfo& entry : entries) {
        CPendingEntry item;
        item.Name = entry.Name;
        item.Path = OxObj::FileSystem::JoinPath(folder, entry.Name);
        item.IsFolder = (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        item.InTopFolder = topFolder;
        pending.push_back(item);
    }
}

// Windows refuses to delete a read-only file, so that attribute is cleared first, leaving the
// others as they were.
void DeleteFile(const CUnicodeString& path) {
    DWORD attributes = GetFileAttributesW(path.Ptr());
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass for read-only, so it is ruled out
    // before the bit test.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        if (!SetFileAttributesW(path.Ptr(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
            OxObj::ThrowFileException(GetLastError(), path);
        }
    }
    OxObj::FileSystem::Remove(path);
}

void DeleteFolder(const CUnicodeString& path) {
    if (!RemoveDirectoryW(path.Ptr())) {
        OxObj::ThrowFileException(GetLastError(), path);
    }
}

} // namespace

// Returns the path unchanged when it is free. Nothing is created or reserved, so the answer holds
// only for the moment of the check.
CUnicodeString MakeUniquePath(const CUnicodeString& path) {
    if (!ExistsAsFileOrFolder(path)) {
        return path;
    }
    CUnicodeString folder = OxObj::FileSystem::GetDrivePath(path);
    CUnicodeString name = OxObj::FileSystem::GetName(path);
    CUnicodeString extension = OxObj::FileSystem::GetExt(path);
    for (int i = 1; i <= maxUniqueNumber; i++) {
        // The number goes between name and extension: with "a.txt" and "a(1).txt" taken, i = 2
        // gives "a(2).txt".
        CUnicodeString candidate = folder + CUnicodeString::Format(u"%s(%d)", name.Ptr(), i) + extension;
        if (!ExistsAsFileOrFolder(candidate)) {
            return candidate;
        }
    }
    OX_INTERNAL_ERROR();
    return CUnicodeString();
}

// Empties the folder but leaves the folder itself. The first file error ends the work with false,
// and whatever was deleted before it stays deleted.
bool DeleteFolderContents(const CUnicodeString& folder, const CUnicodeString& nameToKeep) {
    try {
        // Depth first without recursion: a subfolder's entry stays pending
        // below its own entries and is deleted once they are all gone.
        std::vector<CUnicodeString> enteredFolders;
        std::vector<size_t> enteredCounts;
        std::vector<CPendingEntry> pending;
        AppendEntries(folder, true, pending);
        while (!pending.empty()) {
            // A copy, not a reference: AppendEntries pushes into pending while reading entry.Path,
            // and growth of the vector would leave a reference dangling.
            CPendingEntry entry = pending.back();
            if (entry.IsFolder) {
                // These two entries name the folder itself and its parent; entering them would
                // lead out of the subtree or round in circles.
                if (entry.Name == u"." || entry.Name == u"..") {
                    pending.pop_back();
                } else if (!enteredFolders.empty() && enteredFolders.back() == entry.Path &&
                           pending.size() == enteredCounts.back()) {
                    DeleteFolder(entry.Path);
                    pending.pop_back();
                    enteredFolders.pop_back();
                    enteredCounts.pop_back();
                } else {
                    enteredFolders.push_back(entry.Path);
                    // The count includes the folder's own entry. If 3 entries are pending and its
                    // contents raise that to 6, a return to 3 means this folder is on top again
                    // with its contents handled.
                    enteredCounts.push_back(pending.size());
                    AppendEntries(entry.Path, false, pending);
                }
                continue;
            }
            // Only a file can be kept: folders have been dealt with above, whatever their name.
            // The name must match exactly as operator== compares it.
            bool keep = entry.InTopFolder && !nameToKeep.IsEmpty() && entry.Name == nameToKeep;
            if (!keep) {
                DeleteFile(entry.Path);
            }
            pending.pop_back();
        }
        return true;
    } catch (OxObj::CFileException* exception) {
        // The caller learns from the answer that the folder is partly deleted.
        exception->Delete();
        return false;
    }
}

bool HasExactlyOneBit(DWORD value) {
    DWORD bits = value & countedBits;
    // Subtracting 1 flips the lowest set bit and those below it, so the AND is zero for a single
    // bit: 8 & 7 = 0, but 6 & 5 = 4. Zero needs its own test. 0x80000008 counts as one bit, since
    // the mask drops the top one.
    return bits != 0 && (bits & (bits - 1)) == 0;
}

bool GetOSVersion(OSVERSIONINFOEXW& version) {
    version = OSVERSIONINFOEXW{};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (GetVersionExW(&version)) {
        return true;
    }
    // The second try announces the smaller basic structure, which is the leading part of the
    // extended one. The structure is cleared again first, so the extended fields read zero if only
    // this call succeeds.
    version = OSVERSIONINFOEXW{};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    return GetVersionExW(&version) != FALSE;
}

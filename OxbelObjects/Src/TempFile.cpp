// The temporary files of the process.
#include <fcntl.h>
#include <unistd.h>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Memory.h"
#include "OxObj/Module.h"
#include "Win/Errors.h"
#include "Win/Files.h"
#include "Win/Folders.h"
#include "Win/Threads.h"

namespace OxObj {
namespace TempFile {

namespace {

// Names tried in one folder before giving up.
constexpr int nameAttempts = 1000;

// The state shared by the functions below; lock guards both folder and files. An empty folder
// means that the system's temporary folder is used.
struct CTempFiles {
    Win::CCriticalSection lock;
    CUnicodeString folder;
    CArray<CUnicodeString> files;
};

CTempFiles& TempFiles() {
    static CTempFiles* files = new CTempFiles; // lives to process end
    return *files;
}

// The caller holds the lock and uses the index under the same lock, since a deletion shifts it.
// Paths are compared as text, so path must be in the form it was registered in.
int FindFile(const CTempFiles& files, const CUnicodeString& path) {
    for (int i = 0; i < files.files.Size(); i++) {
        if (files.files[i] == path) {
            return i;
        }
    }
    return -1;
}

CUnicodeString FullPath(const CUnicodeString& path) {
    CUnicodeString full = path;
    FileSystem::NormalizePath(full);
    return full;
}

} // namespace

void SetTemporaryDir(const CUnicodeString& folder) {
    CTempFiles& files = TempFiles();
    Win::CLock lock(files.lock.Get());
    CMemoryManagerSwitcher defaultManager(nullptr);
    files.folder = folder;
}

CUnicodeString GetTemporaryDir() {
    CUnicodeString folder;
    {
        CTempFiles& files = TempFiles();
        Win::CLock lock(files.lock.Get());
        folder = files.folder;
    }
    if (folder.IsEmpty()) {
        WCHAR buffer[MAX_PATH + 1] = {};
        DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
        // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small;
        // with 261 units, a result above 260 means that no usable path was written.
        if (length == 0 || length > MAX_PATH) {
            ThrowFileException(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE, CUnicodeString());
        }
        folder = CUnicodeString(buffer);
    }
    FileSystem::AddTrailingSeparator(folder);
    return folder;
}

CUnicodeString New(const CUnicodeString& prefix) { return NewInDir(GetTemporaryDir(), prefix); }

CUnicodeString NewInDir(const CUnicodeString& folder, const CUnicodeString& prefix) {
    // A name of the prefix, the process id and a counter; CREATE_NEW makes
    // sure that no other process or thread gets the same file.
    static volatile LONG counter = 0;
    CUnicodeString base = folder;
    FileSystem::AddTrailingSeparator(base);
    DWORD lastError = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < nameAttempts; attempt++) {
        LONG number = InterlockedIncrement(&counter);
        // With prefix "ox", process id 4660 and number 18 the file is ox1234_12.tmp, both numbers
        // being hexadecimal.
        CUnicodeString path = base + prefix + UnicodeStr(static_cast<unsigned>(GetCurrentProcessId()), 16) + u"_" +
                              UnicodeStr(static_cast<unsigned>(number), 16) + u".tmp";
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            lastError = GetLastError();
            // Only a taken name is worth another number; an error such as a missing folder would
            // come back at each attempt, so it ends the loop.
            if (lastError == ERROR_FILE_EXISTS || lastError == ERROR_ALREADY_EXISTS) {
                continue;
            }
            break;
        }
        // The empty file stays on disk and keeps the name taken until the caller opens it by path.
        CloseHandle(file);
        CUnicodeString full = FullPath(path);
        Register(full);
        return full;
    }
    ThrowFileException(lastError, base);
}

// Adding a path twice keeps one entry. The path is stored as given, while IsTempFile, Delete and
// MakePermanent look up the normalised form, so callers pass it normalised, as NewInDir does.
void Register(const CUnicodeString& path) {
    CTempFiles& files = TempFiles();
    Win::CLock lock(files.lock.Get());
    CMemoryManagerSwitcher defaultManager(nullptr);
    if (FindFile(files, path) < 0) {
        files.files.Add(path);
    }
}

bool IsTempFile(const CUnicodeString& path) {
    if (path.IsEmpty()) {
        return false;
    }
    CUnicodeString full;
    try {
        full = FullPath(path);
    } catch (CFileException* exception) {
        // A path that cannot be normalised counts as not temporary, so the question itself does
        // not throw a file exception.
        exception->Delete();
        return false;
    }
    CTempFiles& files = TempFiles();
    Win::CLock lock(files.lock.Get());
    return FindFile(files, full) >= 0;
}

void Delete(const CUnicodeString& path) {
    CUnicodeString full = FullPath(path);
    CTempFiles& files = TempFiles();
    Win::CLock lock(files.lock.Get());
    int index = FindFile(files, full);
    if (index < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    // A file already gone counts as deleted. Any other failure throws before DeleteAt, so the path
    // stays listed and Terminate tries it again.
    if (!DeleteFileW(full) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        ThrowFileException(GetLastError(), full);
    }
    files.files.DeleteAt(index);
}

void MakePermanent(const CUnicodeString& path, const CUnicodeString& newPath) {
    CUnicodeString full = FullPath(path);
    CUnicodeString target = FullPath(newPath);
    CTempFiles& files = TempFiles();
    Win::CLock lock(files.lock.Get());
    int index = FindFile(files, full);
    if (index < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    // When both paths are the same the file just leaves the list. Otherwise an existing target is
    // overwritten, and the move may copy across volumes; if it fails, the file stays listed as
    // temporary.
    if (target != full && !MoveFileExW(full, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        ThrowFileException(GetLastError(), target);
    }
    files.files.DeleteAt(index);
}

int Count() {
    CTempFiles& files = TempFiles();
    Win::CLock lock(files.lock.Get());
    return files.files.Size();
}

void Terminate() {
    CTempFiles& files = TempFiles();
    Win::CLock lock(files.lock.Get());
    files.folder.Empty();
    // With DF_KeepTempFiles set the files stay on disk, but the list is dropped all the same.
    if (!(GetDebugFlags() & DF_KeepTempFiles)) {
        for (int i = files.files.Size() - 1; i >= 0; i--) {
            try {
                FileSystem::Remove(files.files[i]);
            } catch (CFileException* exception) {
                // A file another process still holds stays on disk.
                exception->Delete();
            }
        }
    }
    files.files.FreeBuffer();
}

} // namespace TempFile
} // namespace OxObj

// The files drop target.
#include "Base/Support/FilesDropTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "Tesk/WinUser.h"
#include "Win/Debug.h"
#include "Win/CodePages.h"

using OxObj::CUnicodeString;

namespace {

// Virtual files come in two parts: a descriptor block that names them all, and the contents, asked
// for one file at a time by its position in that block.
const char16_t* const fileContentsFormat = u"FileContents";
const char16_t* const descriptorFormat = u"FileGroupDescriptor";
const char16_t* const wideDescriptorFormat = u"FileGroupDescriptorW";

// A descriptor: flags, class id, size, point, attributes, three times, the
// size in two halves (72 bytes), then the name of 260 characters.
constexpr size_t descriptorHeaderBytes = 72;
constexpr size_t nameCharacters = 260;
constexpr size_t copyBlockBytes = 1048576;
constexpr unsigned long long largestCopy = 1ull << 31;

// Shared by all targets: the timer procedure gets no object, so it finds the target here. There is
// one pending timer at most, and inTimer keeps a hand-over from being entered again while it runs.
CFilesDropTarget* currentTarget = nullptr;
UINT_PTR timerId = 0;
bool inTimer = false;

// Copied bytewise because the position in the string need not be aligned for a 32-bit read.
uint32_t ReadWord(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

// The names of a descriptor block, 8-bit (UTF-8 here) or wide; empty when
// the block is shorter than its count says.
std::vector<CUnicodeString> DescriptorNames(const std::string& bytes, bool wide) {
    std::vector<CUnicodeString> names;
    if (bytes.size() < sizeof(uint32_t)) {
        return names;
    }
    const size_t count = ReadWord(bytes, 0);
    // A record takes 72 + 260 = 332 bytes with an 8-bit name and 72 + 520 = 592 with a wide one.
    const size_t size = descriptorHeaderBytes + nameCharacters * (wide ? 2 : 1);
    // Dividing the bytes present avoids a product that could overflow with a huge count. A wide
    // block of 1188 bytes has room for (1188 - 4) / 592 = 2 records, so a count of 3 gives no
    // names.
    if (count > (bytes.size() - sizeof(uint32_t)) / size) {
        return names;
    }
    for (size_t i = 0; i < count; i++) {
        const char* name = bytes.data() + sizeof(uint32_t) + i * size + descriptorHeaderBytes;
        if (wide) {
            std::u16string text(nameCharacters, u'\0');
            std::memcpy(text.data(), name, nameCharacters * 2);
            // A name that fills all 260 characters has no closing zero; it is then taken whole.
            text.resize(std::char_traits<char16_t>::find(text.data(), nameCharacters, u'\0') != nullptr
                                ? std::char_traits<char16_t>::length(text.c_str())
                                : nameCharacters);
            names.push_back(CUnicodeString(text.c_str()));
        } else {
            names.push_back(CUnicodeString::FromUtf8(std::string(name, strnlen(name, nameCharacters))));
        }
    }
    return names;
}

bool ExtensionIn(const std::string& path, const OxObj::CArray<CUnicodeString>& extensions) {
    const CUnicodeString extension = OxObj::FileSystem::GetExt(CUnicodeString::FromUtf8(path));
    // The extension carries its dot, so fewer than two characters means none or a lone dot. ".PDF"
    // is compared as "PDF" and matches "pdf".
    if (extension.Length() < 2) {
        return false;
    }
    const CUnicodeString bare = extension.Mid(1);
    for (int i = 0; i < extensions.Size(); i++) {
        if (bare.CompareNoCase(extensions[i].Ptr()) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

CFilesDropTarget::CFilesDropTarget() { currentTarget = this; }

// The target first stops being the current one, so a timer still pending cannot reach it; a newer
// target keeps its place. ResetLists must come before DeleteTemporaryFiles, because it moves the
// last copies to the list of files to delete. Exceptions end here, since none may leave a
// destructor.
CFilesDropTarget::~CFilesDropTarget() {
    if (currentTarget == this) {
        currentTarget = nullptr;
    }
    Revoke();
    try {
        ResetLists();
        DeleteTemporaryFiles();
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
    if (!privateFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(privateFolder, ignored);
    }
}

// Both kinds of slash separate, whatever system the name comes from: "docs\old/a.txt" gives
// "a.txt" and "docs\" gives an empty name. Without a separator the name stays a direct entry of
// the private folder when CopyVirtualFile appends it.
CUnicodeString CFilesDropTarget::SafeVirtualFileName(const CUnicodeString& name) {
    std::u16string text = name.Ptr();
    const size_t separator = text.find_last_of(u"/\\");
    if (separator != std::u16string::npos) {
        text = text.substr(separator + 1);
    }
    if (text.empty() || text == u"." || text == u"..") {
        return CUnicodeString();
    }
    return CUnicodeString(text.c_str());
}

// Only an enabled main window that is not minimized takes files. Contents alone are not enough:
// one of the descriptors must be there to name them.
bool CFilesDropTarget::Accepts(const Tesk::CDropData& data) const {
    const HWND window = GetWindow();
    if (window == nullptr || window != OxObj::GetMainWindow() || !IsWindowEnabled(window) ||
        Tesk::IsWindowMinimized(window)) {
        return false;
    }
    return data.HasFileDrop() || (data.HasFormat(fileContentsFormat) &&
                                  (data.HasFormat(descriptorFormat) || data.HasFormat(wideDescriptorFormat)));
}

DWORD CFilesDropTarget::OnDragEnter(const Tesk::CDropData& data, DWORD, POINT) {
    return Accepts(data) ? Tesk::DROPEFFECT_COPY : Tesk::DROPEFFECT_NONE;
}

bool CFilesDropTarget::OnDrop(const Tesk::CDropData& data, DWORD dropEffect, POINT) {
    if (!Accepts(data) || (dropEffect & (Tesk::DROPEFFECT_COPY | Tesk::DROPEFFECT_MOVE)) == 0) {
        return false;
    }
    SetForegroundWindow(GetWindow());
    // Drops what an earlier drop collected but did not hand over; its copies go to the list of
    // files to delete.
    ResetLists();
    bool taken = false;
    try {
        taken = data.HasFileDrop() ? CollectFileDrop(data) : CollectVirtualFiles(data);
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        taken = false;
    } catch (...) {
        // Nothing may pass back into the window system's drop call.
        OutputDebugStringW(u"Unhandled exception in CFilesDropTarget::PasteDrop!\r\n");
        taken = false;
    }
    if (!taken) {
        ResetLists();
        return false;
    }
    // A drop made before the last timer fired replaces that timer, so one hand-over follows.
    if (timerId != 0) {
        KillTimer(nullptr, timerId);
    }
    timerId = SetTimer(nullptr, 0, 0, &CFilesDropTarget::TimerProcedure);
    return true;
}

// Files dropped directly are taken whatever their extension; only those found in folders are
// filtered. Paths that are neither are skipped. Folders without a matching file give false, and
// OnDrop then refuses the drop.
bool CFilesDropTarget::CollectFileDrop(const Tesk::CDropData& data) {
    for (const std::u16string& path : data.GetDroppedPaths()) {
        const CUnicodeString dropped(path.c_str());
        if (OxObj::FileSystem::AccessDir(dropped)) {
            folders.Add(dropped);
        } else if (OxObj::FileSystem::AccessFile(dropped, OxObj::FileSystem::AccessExists)) {
            files.Add(dropped);
        }
    }
    OxObj::CArray<CUnicodeString> extensions;
    GetDropExtensions(extensions);
    for (int i = 0; i < folders.Size(); i++) {
        SearchFolder(folders[i].ToUtf8(), extensions);
    }
    return !files.IsEmpty();
}

// Entries in the order the file system lists them; a folder reached through
// a link is not entered, so a link to a parent cannot make the search endless.
void CFilesDropTarget::SearchFolder(const std::string& folder, const OxObj::CArray<CUnicodeString>& extensions) {
    std::error_code error;
    // An error on opening or advancing ends the search of this folder quietly and keeps the paths
    // found so far. Each recursive call has its own error, so a subfolder that cannot be read does
    // not stop its parent. A link to a regular file is still collected.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string path = entry->path().string();
        if (entry->is_directory(error) && !entry->is_symlink(error)) {
            SearchFolder(path, extensions);
        } else if (entry->is_regular_file(error) && ExtensionIn(path, extensions)) {
            files.Add(CUnicodeString::FromUtf8(path));
        }
    }
}

bool CFilesDropTarget::CollectVirtualFiles(const Tesk::CDropData& data) {
    std::string descriptor;
    // The 8-bit descriptor is tried first, the wide one only when that fails.
    const bool wide = !data.GetData(descriptorFormat, 0, descriptor);
    if (wide && !data.GetData(wideDescriptorFormat, 0, descriptor)) {
        return false;
    }
    const std::vector<CUnicodeString> names = DescriptorNames(descriptor, wide);
    for (size_t i = 0; i < names.size(); i++) {
        std::string contents;
        // The names keep one entry per record, even an empty one, so i is also the position of the
        // contents. A file that is skipped or fails to copy does not stop the others; one copy is
        // enough for the drop to count.
        const CUnicodeString name = SafeVirtualFileName(names[i]);
        if (name.IsEmpty() || !data.GetData(fileContentsFormat, static_cast<int>(i), contents) ||
            contents.size() >= largestCopy) {
            continue;
        }
        CopyVirtualFile(name, contents);
    }
    return !virtualFiles.IsEmpty();
}

// Creates the copy under the name, or the name with "(n)" before its
// extension when a file of that name is there; never opens an existing file.
bool CFilesDropTarget::CopyVirtualFile(const CUnicodeString& name, const std::string& contents) {
    if (privateFolder.empty()) {
        const CUnicodeString base = OxObj::TempFile::GetTemporaryDir();
        std::string pattern = (base.IsEmpty() ? std::string("/tmp") : base.ToUtf8());
        if (pattern.back() != '/') {
            pattern += '/';
        }
        pattern += "calvex-drop-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern then holds the real path. The member is
        // set only on success, so after a failure the next file tries again.
        if (mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        privateFolder = pattern;
    }
    const CUnicodeString stem = OxObj::FileSystem::GetName(name);
    const CUnicodeString extension = OxObj::FileSystem::GetExt(name);
    std::string path = privateFolder + "/" + name.ToUtf8();
    int descriptor = -1;
    for (int n = 0; descriptor < 0; n++) {
        // O_EXCL makes the check and the creation one step. If "a.txt" exists, the next tries are
        // "a(0).txt", "a(1).txt" and so on up to "a(10000).txt"; an error other than an existing
        // file gives up at once.
        descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0 && (errno != EEXIST || n > 10000)) {
            return false;
        }
        if (descriptor < 0) {
            path = privateFolder + "/" + CUnicodeString::Format(u"%s(%d)", stem.Ptr(), n).ToUtf8() + extension.ToUtf8();
        }
    }
    bool written = true;
    for (size_t at = 0; at < contents.size() && written;) {
        const size_t block = std::min(copyBlockBytes, contents.size() - at);
        // A write may take fewer bytes than asked, so the position moves by what was written.
        // Contents of 2500000 bytes need at least three writes: two of 1048576 and one of 402848.
        // Empty contents skip the loop and leave an empty file.
        const ssize_t done = write(descriptor, contents.data() + at, block);
        written = done > 0;
        at += written ? static_cast<size_t>(done) : 0;
    }
    // close stands first so that it runs even after a failed write; its own failure also makes the
    // copy count as failed.
    written = close(descriptor) == 0 && written;
    if (!written) {
        unlink(path.c_str());
        return false;
    }
    virtualFiles.Add(CUnicodeString::FromUtf8(path));
    return true;
}

// Copies are not deleted here, only queued, as the window may still be reading them.
void CFilesDropTarget::ResetLists() {
    for (int i = 0; i < virtualFiles.Size(); i++) {
        temporaryFilesToDelete.Add(virtualFiles[i]);
    }
    files.DeleteAll();
    folders.DeleteAll();
    virtualFiles.DeleteAll();
}

void CFilesDropTarget::DeleteTemporaryFiles() {
    for (int i = 0; i < temporaryFilesToDelete.Size(); i++) {
        unlink(temporaryFilesToDelete[i].ToUtf8().c_str());
    }
    temporaryFilesToDelete.DeleteAll();
}

// The order keeps this drop's copies alive: DeleteTemporaryFiles removes those queued by earlier
// drops, and only then does ResetLists queue the current ones. Dropped files also clear older
// copies.
void CFilesDropTarget::HandOver() {
    if (!files.IsEmpty()) {
        OnFilesDropped(files);
        DeleteTemporaryFiles();
    } else if (!virtualFiles.IsEmpty()) {
        const OxObj::CArray<CUnicodeString> handed = virtualFiles;
        // The copies of this drop stay until the next hand-over.
        OnFilesDropped(handed);
        DeleteTemporaryFiles();
    }
    ResetLists();
}

void CFilesDropTarget::TimerProcedure(HWND, UINT, UINT_PTR id, DWORD) {
    // The first test ignores a late message of a timer already killed or replaced.
    if (id != timerId || inTimer) {
        return;
    }
    inTimer = true;
    // A system timer repeats until killed, so it is stopped before the hand-over, in which the
    // window may run its own message loop.
    KillTimer(nullptr, timerId);
    timerId = 0;
    if (currentTarget != nullptr) {
        try {
            currentTarget->HandOver();
        } catch (OxObj::CException* exception) {
            OxObj::Warning(exception);
            exception->Delete();
        }
    }
    inTimer = false;
}

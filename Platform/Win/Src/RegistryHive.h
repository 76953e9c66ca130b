// One registry hive: its key tree in memory, its text form and its file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Win/Types.h"

namespace Win::Internal {

struct CRegistryValue {
    std::u16string name; // empty: the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

// A key with its values (in the order they were first stored) and its
// sub-keys (in ascending order without regard to case). The values change
// only through the member functions, which keep their index by name: a key
// may hold tens of thousands of values (the settings of many stamp
// profiles), and every lookup of a name must not walk them all.
class CRegistryKeyNode {
public:
    std::u16string name;
    std::vector<CRegistryValue> values;
    std::vector<std::unique_ptr<CRegistryKeyNode>> subKeys;

    CRegistryKeyNode* FindSubKey(const std::u16string& keyName) const;
    // The sub-key of that name, created in its sorted place when missing.
    CRegistryKeyNode* AddSubKey(const std::u16string& keyName, bool& created);
    bool RemoveSubKey(const std::u16string& keyName);

    CRegistryValue* FindValue(const std::u16string& valueName);
    void SetValue(const std::u16string& valueName, DWORD type, const BYTE* data, DWORD size);
    // Appends a value whose name the key does not hold yet.
    void AddValue(CRegistryValue value);
    bool RemoveValue(const std::u16string& valueName);
    void ClearValues();

private:
    // The place in values of each name, by its case-folded form.
    std::unordered_map<std::u16string, size_t> valuePlaces;
};

// The text form of a hive:
//   CALVEX-REGISTRY 1
//   [Software\Zentu]              a key (every key has its own header; [] is the hive's root)
//   @=sz:"default value"          the default value
//   "Name"=sz:"text"              REG_SZ (escapes \\ \" \n \r \t \0 \uXXXX)
//   "Path"=expand:"%HOME%/x"      REG_EXPAND_SZ
//   "List"=multi:"a","b"          REG_MULTI_SZ
//   "Count"=dword:0000002a        REG_DWORD
//   "Big"=qword:000000000000002a  REG_QWORD
//   "Bytes"=hex:01,02,ff          REG_BINARY
//   "Other"=hex(5):00,01          any type, or data that the typed forms cannot hold exactly
// Lines starting with ";" or "#" are comments. Text is UTF-8.
std::string FormatHive(const CRegistryKeyNode& root);

// Parses the text form; false with a line number and reason when it is not one.
bool ParseHive(const std::string& text, CRegistryKeyNode& root, std::string& error);

// A hive file with its cached tree, guarded for use by the threads of this
// process by its mutex and between processes by an flock on "<path>.lock".
class CHiveFile {
public:
    CHiveFile(std::string path, mode_t fileMode) : path(std::move(path)), fileMode(fileMode) {}
    CHiveFile(const CHiveFile&) = delete;
    CHiveFile& operator=(const CHiveFile&) = delete;
    ~CHiveFile();

    const std::string& Path() const { return path; }
    std::mutex& Mutex() { return mutex; }

    // The tree as the file holds it now (empty when there is no file); null
    // with a Win32 code when the file cannot be read or does not parse.
    // Call with the mutex held.
    CRegistryKeyNode* Load(DWORD& error);

    // Takes and releases the cross-process write lock (mutex held).
    DWORD LockForWrite();
    void Unlock();

    // Writes the cached tree atomically (under the write lock). A tree whose
    // text is what the file holds already is not written again: a program
    // that stores its settings unchanged at exit costs no disk write.
    DWORD Save();

private:
    // Removes the temporaries writers that were killed left beside the hive
    // (under the write lock).
    void RemoveStaleTemporaries() const;

    std::string path;
    mode_t fileMode;
    std::mutex mutex;
    std::unique_ptr<CRegistryKeyNode> root;
    // The text the file held when it was read or last written (with cached).
    std::string fileForm;
    bool cached = false;
    struct stat cachedIdentity {};
    int lockFd = -1;
    pid_t lockOwner = 0;
};

} // namespace Win::Internal

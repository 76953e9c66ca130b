// The registry functions over the text hives.
#include "Win/Registry.h"

#include <cstdlib>
#include <deque>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include <unistd.h>

#include "HomeFolder.h"
#include "RegistryHive.h"
#include "TextConversion.h"
#include "Win/Errors.h"
#include "Win/ModuleFiles.h"

using Win::Internal::CHiveFile;
using Win::Internal::CRegistryKeyNode;
using Win::Internal::CRegistryValue;

namespace {

// Each value stands for one hive file. HKEY_CLASSES_ROOT has none of its own: PredefinedKey maps
// it to a path inside Machine.
enum class THive { User, Machine, Users, Config };

// An open key: its hive, its path of names from the hive's root and its rights.
struct CKeyHandle {
    THive hive;
    // Names instead of node pointers, because the tree may be loaded anew between calls; each call
    // walks the path again and so notices a key that is gone.
    std::vector<std::u16string> path;
    // The rights asked for at opening; the functions that read, set or delete test them before
    // they touch the hive.
    DWORD access;
    // True only in records filled by PredefinedKey. It lets KeyNode treat a missing key as empty
    // instead of deleted.
    bool predefined;
};

struct CRegistryState {
    // Guards both containers below. It is let go before a hive's own mutex is taken.
    std::mutex mutex;
    std::map<THive, std::shared_ptr<CHiveFile>> hives;
    // The open handles, owned here until RegCloseKey. A handle value from a caller is looked up in
    // this set before it is dereferenced, so a closed or foreign one is refused by its address
    // alone.
    std::unordered_set<CKeyHandle*> handles;
};

CRegistryState& State() {
    static CRegistryState* state = new CRegistryState; // lives to process end
    return *state;
}

std::string HiveFileName(THive hive) {
    switch (hive) {
    case THive::User:
        return "user.reg";
    case THive::Machine:
        return "machine.reg";
    case THive::Users:
        return "users.reg";
    case THive::Config:
        return "config.reg";
    }
    return {};
}

// The machine-wide hives sit in the program folder when this process may
// write there (a build folder, an install the user owns, or root on an
// install below /usr). Otherwise (an install the user cannot change) they
// sit in the user's data folder, $XDG_DATA_HOME/Zentu (~/.local/share/Zentu),
// which starts as a copy of the program folder's hive, so that what an
// administrator registered for all users is seen there too.
std::string ProgramHiveLocation(THive hive) {
    const std::string shared = Win::GetProgramFolder() + "/" + HiveFileName(hive);
    const bool sharedExists = access(shared.c_str(), F_OK) == 0;
    // An existing hive is judged by its own write permission, a missing one by the folder's, since
    // the file would have to be made there.
    if (sharedExists ? access(shared.c_str(), W_OK) == 0 : access(Win::GetProgramFolder().c_str(), W_OK) == 0) {
        return shared;
    }
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string folder =
            ((data && data[0] == '/') ? std::string(data) : Win::Internal::HomeFolder() + "/.local/share") + "/Zentu";
    const std::string own = folder + "/" + HiveFileName(hive);
    std::error_code error;
    // The copy is made once. When the user's own hive exists it is kept as it is, so later changes
    // to the shared hive do not reach it.
    if (sharedExists && !std::filesystem::exists(own, error)) {
        std::filesystem::create_directories(folder, error);
        // A copy that fails leaves the user with an empty hive, as on a first run.
        std::filesystem::copy_file(shared, own, error);
    }
    return own;
}

std::string HiveLocation(THive hive) {
    // This variable puts all four hives in one folder and overrides every other rule. It is read
    // when a hive is first used, because Hive keeps the object it made; a later change has no
    // effect until the hives are reset.
    const char* folder = std::getenv("CALVEX_REGISTRY_DIR");
    if (folder && *folder) {
        return std::string(folder) + "/" + HiveFileName(hive);
    }
    if (hive == THive::User) {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        std::string base =
                (config && config[0] == '/') ? std::string(config) : Win::Internal::HomeFolder() + "/.config";
        return base + "/Zentu/user.reg";
    }
    return ProgramHiveLocation(hive);
}

// Gives the one CHiveFile object of a hive, made at first use. Callers rely on its being the same
// object each time: OnHive serialises threads on its mutex and JoinWriteBatch recognises a hive by
// pointer. The shared pointer keeps it alive for a call that is still running when the map is
// cleared.
std::shared_ptr<CHiveFile> Hive(THive hive) {
    CRegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    auto found = state.hives.find(hive);
    if (found != state.hives.end()) {
        return found->second;
    }
    // The user's hive is readable by its owner only; the others may be read by all users.
    mode_t mode = hive == THive::User ? 0600 : 0644;
    auto file = std::make_shared<CHiveFile>(HiveLocation(hive), mode);
    state.hives[hive] = file;
    return file;
}

const std::vector<std::u16string>& ClassesPath() {
    static const std::vector<std::u16string> path = {u"Software", u"Classes"};
    return path;
}

// The predefined key of a handle value, as a temporary handle record.
bool PredefinedKey(HKEY key, CKeyHandle& out) {
    // The record is filled before the key is recognised, so its contents mean something only when
    // the result is true.
    out.access = KEY_ALL_ACCESS;
    out.predefined = true;
    out.path.clear();
    if (key == HKEY_CURRENT_USER) {
        out.hive = THive::User;
    } else if (key == HKEY_LOCAL_MACHINE) {
        out.hive = THive::Machine;
    } else if (key == HKEY_CLASSES_ROOT) {
        // The sub-key "A" of HKEY_CLASSES_ROOT is therefore Software\Classes\A in the machine
        // hive, and both ways reach the same node.
        out.hive = THive::Machine, out.path = ClassesPath();
    } else if (key == HKEY_USERS) {
        out.hive = THive::Users;
    } else if (key == HKEY_CURRENT_CONFIG) {
        out.hive = THive::Config;
    } else {
        return false;
    }
    return true;
}

// A copy of the handle's record; false for a handle that is neither predefined nor open.
bool LookUpHandle(HKEY key, CKeyHandle& out) {
    if (PredefinedKey(key, out)) {
        return true;
    }
    CRegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    auto* handle = static_cast<CKeyHandle*>(key);
    if (!key || state.handles.count(handle) == 0) {
        return false;
    }
    // The caller works on this copy after the mutex is released, so another thread closing the
    // handle does not pull the record away from under it.
    out = *handle;
    return true;
}

HKEY NewHandle(const CKeyHandle& record) {
    auto* handle = new CKeyHandle(record);
    // The record often starts as a copy of a predefined parent. Left set, the flag would make a
    // deleted sub-key read as empty and would stop DeleteKey from removing the key by its own
    // handle.
    handle->predefined = false;
    CRegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.handles.insert(handle);
    return handle;
}

std::u16string NameOf(LPCWSTR name) { return name ? std::u16string(name) : std::u16string(); }

// Splits a sub-key path at "\" (one trailing "\" allowed); false for an empty
// component or a control character, which no key name holds.
bool SplitKeyPath(LPCWSTR subKey, std::vector<std::u16string>& parts) {
    parts.clear();
    std::u16string path = NameOf(subKey);
    if (!path.empty() && path.back() == u'\\') {
        path.pop_back();
    }
    if (path.empty()) {
        // A null or empty path is valid and gives no parts, meaning the key itself. A lone "\" has
        // become empty above and is refused.
        return subKey == nullptr || subKey[0] == 0;
    }
    size_t start = 0;
    // "A\B\" has lost its last separator and gives A and B. "A\\B" has an empty middle part and
    // fails, as does "A\\", where only one of the two separators was taken off. On failure parts
    // may hold the names read so far.
    for (;;) {
        size_t end = path.find(u'\\', start);
        std::u16string part = path.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (part.empty()) {
            return false;
        }
        for (char16_t c : part) {
            // The second range is the surrogates, so a character that needs two UTF-16 units
            // cannot appear in a key name either.
            if (c < 0x20 || (c >= 0xD800 && c < 0xE000)) {
                return false;
            }
        }
        parts.push_back(part);
        if (end == std::u16string::npos) {
            return true;
        }
        start = end + 1;
    }
}

// An empty path gives the start node itself; the first missing name gives null.
CRegistryKeyNode* Walk(CRegistryKeyNode* node, const std::vector<std::u16string>& path) {
    for (const std::u16string& name : path) {
        if (!node) {
            return nullptr;
        }
        node = node->FindSubKey(name);
    }
    return node;
}

CRegistryKeyNode* WalkCreating(CRegistryKeyNode* node, const std::vector<std::u16string>& path, bool& created) {
    created = false;
    for (const std::u16string& name : path) {
        bool made;
        node = node->AddSubKey(name, made);
        // Stays true once any level had to be made, even if a later one were found.
        created = created || made;
    }
    return node;
}

// The node of an open key in the loaded tree. A predefined key always exists
// (it is made when a change needs it); another key that is gone gives
// ERROR_KEY_DELETED.
CRegistryKeyNode* KeyNode(CRegistryKeyNode* root, const CKeyHandle& handle, bool forChange, DWORD& error) {
    // Of the callers, only those that set values or make keys pass forChange. Deleting passes
    // false, so that a missing predefined key is not made just to have something removed from it.
    if (handle.predefined) {
        if (forChange) {
            bool created;
            return WalkCreating(root, handle.path, created);
        }
        // One node stands in for every missing predefined key and lives as long as the process, so
        // an action that may receive it must not add anything to it. Deletions receive it too, but
        // find nothing to remove.
        static CRegistryKeyNode emptyKey;
        CRegistryKeyNode* node = Walk(root, handle.path);
        return node ? node : &emptyKey;
    }
    CRegistryKeyNode* node = Walk(root, handle.path);
    if (!node) {
        error = ERROR_KEY_DELETED;
    }
    return node;
}

// The hives changed while a write batch is open: each stays locked for
// writing until the batch ends, and is saved then when it was modified.
struct CBatchedHive {
    std::shared_ptr<CHiveFile> hive;
    bool modified = false;
};

struct CWriteBatch {
    // Guards depth, the list and the modified flags. OnHive takes it while holding a hive's mutex,
    // so code that holds this one must not go on to take a hive's mutex.
    std::mutex mutex;
    // Counts nested batches; only the end of the outermost one saves.
    int depth = 0;
    std::deque<CBatchedHive> hives; // entries stay where they are as others are added
};

CWriteBatch& WriteBatch() {
    static CWriteBatch* batch = new CWriteBatch; // lives to process end
    return *batch;
}

// With a batch open, the hive's entry in it (locked for writing when it is
// new); null without one. Call with the hive's mutex held.
CBatchedHive* JoinWriteBatch(const std::shared_ptr<CHiveFile>& hive, DWORD& error) {
    CWriteBatch& batch = WriteBatch();
    std::lock_guard<std::mutex> guard(batch.mutex);
    if (batch.depth == 0) {
        // Null with error untouched means that no batch is open; null with error set means that
        // the lock failed. OnHive tells the two apart by error.
        return nullptr;
    }
    for (CBatchedHive& entry : batch.hives) {
        if (entry.hive == hive) {
            return &entry;
        }
    }
    error = hive->LockForWrite();
    if (error != ERROR_SUCCESS) {
        return nullptr;
    }
    batch.hives.push_back({hive, false});
    // The pointer outlives the batch mutex: adding entries to a deque's end does not move the
    // others, and EndRegistryWriteBatch must get this hive's mutex, held by the caller, before it
    // finishes with the entry.
    return &batch.hives.back();
}

void MarkBatchedHiveModified(CBatchedHive& entry) {
    std::lock_guard<std::mutex> guard(WriteBatch().mutex);
    entry.modified = true;
}

// Runs an action on the hive of the handle. With change set, the hive is
// re-read under the cross-process write lock and saved when the action says
// so (at the end of the write batch when one is open).
using THiveAction = std::function<LONG(CRegistryKeyNode& root, bool& modified)>;

LONG OnHive(const CKeyHandle& handle, bool change, const THiveAction& action) {
    std::shared_ptr<CHiveFile> hive = Hive(handle.hive);
    // Held through load, action and save, so the nodes an action sees stay valid while it runs.
    // The mutex is not recursive: an action must not call a registry function on the same hive, or
    // the thread would wait for itself.
    std::lock_guard<std::mutex> guard(hive->Mutex());
    CBatchedHive* batched = nullptr;
    if (change) {
        DWORD error = ERROR_SUCCESS;
        batched = JoinWriteBatch(hive, error);
        // No batch is open, so this call takes the write lock itself and gives it back at the end.
        if (batched == nullptr && error == ERROR_SUCCESS) {
            error = hive->LockForWrite();
        }
        if (error != ERROR_SUCCESS) {
            return static_cast<LONG>(error);
        }
    }
    DWORD error = ERROR_SUCCESS;
    // Loading comes after the write lock. A tree read earlier could lack another process's change,
    // and saving it would undo that change.
    CRegistryKeyNode* root = hive->Load(error);
    LONG result = root ? ERROR_SUCCESS : static_cast<LONG>(error);
    if (root) {
        bool modified = false;
        result = action(*root, modified);
        if (change && modified && batched != nullptr) {
            // Nothing is saved yet, so the caller sees success here and a failed save shows up
            // only in the result of EndRegistryWriteBatch.
            MarkBatchedHiveModified(*batched);
        } else if (change && modified) {
            DWORD saved = hive->Save();
            if (saved != ERROR_SUCCESS) {
                // The change counts as failed when it could not be saved, whatever the action
                // returned.
                result = static_cast<LONG>(saved);
            }
        }
    }
    // Reached also when loading failed or the action refused, so the lock is not left behind. A
    // hive in a batch stays locked until the batch ends.
    if (change && batched == nullptr) {
        hive->Unlock();
    }
    return result;
}

// Runs an action on the node of an open key. Reading sees a missing
// predefined key as empty; a change to one makes it first (createPredefined).
using TKeyAction = std::function<LONG(CRegistryKeyNode& node, bool& modified)>;

LONG OnKey(const CKeyHandle& handle, bool change, bool createPredefined, const TKeyAction& action) {
    // The action gets a node that is never null; a key that is gone ends the call here with
    // KeyNode's error.
    return OnHive(handle, change, [&](CRegistryKeyNode& root, bool& modified) -> LONG {
        DWORD error = ERROR_SUCCESS;
        CRegistryKeyNode* node = KeyNode(&root, handle, createPredefined, error);
        if (!node) {
            return static_cast<LONG>(error);
        }
        return action(*node, modified);
    });
}

bool CanChange(const CKeyHandle& handle) {
    // Any one of the three rights is enough; both ways of deleting use this test.
    return (handle.access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_DELETE)) != 0;
}

// Copies data into a caller's buffer by the query rules.
LONG DeliverData(const std::vector<BYTE>& data, BYTE* buffer, DWORD* size) {
    DWORD needed = static_cast<DWORD>(data.size());
    if (!size) {
        // With neither buffer nor size the call only tells that the value exists.
        return buffer ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    }
    // For 10 bytes of data and a buffer of 4, size becomes 10 and nothing is copied. A null buffer
    // skips this test and is how a caller asks for the size alone.
    if (buffer && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // Empty data is skipped because the vector's pointer may then be null, which memcpy does not
    // accept.
    if (buffer && needed) {
        std::memcpy(buffer, data.data(), needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
}

// Copies a name with its terminator into a buffer of *length characters.
LONG DeliverName(const std::u16string& name, LPWSTR buffer, DWORD* length) {
    if (!buffer || !length) {
        return ERROR_INVALID_PARAMETER;
    }
    // "abc" needs room for 4 characters and reports 3, without the terminator. Unlike in
    // DeliverData, a buffer that is too small leaves the length as it was, so the caller does not
    // learn the size needed.
    if (*length < name.size() + 1) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
    buffer[name.size()] = 0;
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The checks every open or create starts with: an out pointer (cleared), a
// known parent key and a well-formed sub-key path.
LONG PrepareKeyCall(HKEY key, LPCWSTR subKey, HKEY* result, CKeyHandle& parent, std::vector<std::u16string>& parts) {
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    if (!LookUpHandle(key, parent)) {
        return ERROR_INVALID_HANDLE;
    }
    if (!SplitKeyPath(subKey, parts)) {
        return ERROR_INVALID_NAME;
    }
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, DWORD access, HKEY* result) {
    CKeyHandle parent;
    std::vector<std::u16string> parts;
    if (LONG error = PrepareKeyCall(key, subKey, result, parent, parts); error != ERROR_SUCCESS) {
        return error;
    }
    // Hive and path start as the parent's; the walk below adds the names and the access is
    // replaced afterwards.
    CKeyHandle opened = parent;
    LONG status = OnKey(parent, false, false, [&](CRegistryKeyNode& start, bool&) -> LONG {
        CRegistryKeyNode* node = &start;
        for (const std::u16string& name : parts) {
            node = node->FindSubKey(name);
            if (!node) {
                return ERROR_FILE_NOT_FOUND;
            }
            // Takes the name as the tree holds it, not as the caller wrote it.
            opened.path.push_back(node->name);
        }
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) {
        return status;
    }
    opened.access = access;
    *result = NewHandle(opened);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, DWORD access,
                     void* security, HKEY* result, DWORD* disposition) {
    CKeyHandle parent;
    std::vector<std::u16string> parts;
    if (LONG error = PrepareKeyCall(key, subKey, result, parent, parts); error != ERROR_SUCCESS) {
        return error;
    }
    // An existing key opens without any change to the hive.
    HKEY existing = nullptr;
    LONG status = RegOpenKeyExW(key, subKey, 0, access, &existing);
    if (status == ERROR_SUCCESS) {
        *result = existing;
        if (disposition) {
            *disposition = REG_OPENED_EXISTING_KEY;
        }
        return ERROR_SUCCESS;
    }
    // Only a missing key leads on to creation; a parent that was deleted or a hive that cannot be
    // loaded ends the call with its error.
    if (status != ERROR_FILE_NOT_FOUND) {
        return status;
    }
    // Tested only now, when something has to be made, so a parent without this right can still be
    // used to open an existing sub-key.
    if ((parent.access & KEY_CREATE_SUB_KEY) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    CKeyHandle opened = parent;
    bool created = false;
    // The hive was unlocked after the attempt to open, so another process may have made the key
    // since. The walk is repeated under the write lock; if every part then exists, created stays
    // false and the disposition reports an existing key.
    status = OnKey(parent, true, true, [&](CRegistryKeyNode& start, bool& modified) -> LONG {
        CRegistryKeyNode* node = &start;
        for (const std::u16string& name : parts) {
            bool made;
            node = node->AddSubKey(name, made);
            created = created || made;
            opened.path.push_back(node->name);
        }
        // KeyNode may have just made the path of the predefined key itself, which created does not
        // show. For such a parent the hive is therefore marked as modified in any case.
        modified = created || parent.predefined;
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) {
        return status;
    }
    opened.access = access;
    *result = NewHandle(opened);
    if (disposition) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    CKeyHandle predefined;
    if (PredefinedKey(key, predefined)) {
        // Predefined keys have no record to free, so closing one does nothing and it stays usable.
        return ERROR_SUCCESS;
    }
    CRegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    auto* handle = static_cast<CKeyHandle*>(key);
    // Removing the handle from the set decides under the mutex who frees it: of two threads
    // closing the same handle, one deletes the record and the other gets ERROR_INVALID_HANDLE.
    if (!key || state.handles.erase(handle) == 0) {
        return ERROR_INVALID_HANDLE;
    }
    delete handle;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
    CKeyHandle handle;
    if (!LookUpHandle(key, handle)) {
        return ERROR_INVALID_HANDLE;
    }
    if (data && !size) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((handle.access & KEY_QUERY_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    // A null name becomes the empty name, so both ask for the same value.
    std::u16string valueName = NameOf(name);
    return OnKey(handle, false, false, [&](CRegistryKeyNode& node, bool&) -> LONG {
        CRegistryValue* value = node.FindValue(valueName);
        if (!value) {
            return ERROR_FILE_NOT_FOUND;
        }
        // Set before the data is delivered, so the caller knows the type even when the buffer
        // proves too small.
        if (type) {
            *type = value->type;
        }
        return DeliverData(value->data, data, size);
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    CKeyHandle handle;
    if (!LookUpHandle(key, handle)) {
        return ERROR_INVALID_HANDLE;
    }
    // Null data is accepted with size 0 and stores a value without content.
    if (!data && size > 0) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((handle.access & KEY_SET_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    std::u16string valueName = NameOf(name);
    return OnKey(handle, true, true, [&](CRegistryKeyNode& node, bool& modified) -> LONG {
        node.SetValue(valueName, type, data, size);
        // Set without comparing old and new data, so writing the same value again still saves the
        // hive.
        modified = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
    CKeyHandle handle;
    if (!LookUpHandle(key, handle)) {
        return ERROR_INVALID_HANDLE;
    }
    if ((handle.access & KEY_SET_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    std::u16string valueName = NameOf(name);
    return OnKey(handle, true, false, [&](CRegistryKeyNode& node, bool& modified) -> LONG {
        // Returns with modified still false, so a failed deletion does not rewrite the hive.
        if (!node.RemoveValue(valueName)) {
            return ERROR_FILE_NOT_FOUND;
        }
        modified = true;
        return ERROR_SUCCESS;
    });
}

namespace {

// Deletes the key at parent's path + parts; with tree set, everything below it
// goes too, otherwise a key with sub-keys is refused.
LONG DeleteKey(HKEY key, LPCWSTR subKey, bool tree) {
    CKeyHandle handle;
    if (!LookUpHandle(key, handle)) {
        return ERROR_INVALID_HANDLE;
    }
    if (!CanChange(handle)) {
        return ERROR_ACCESS_DENIED;
    }
    std::vector<std::u16string> parts;
    if (!SplitKeyPath(subKey, parts)) {
        return ERROR_INVALID_NAME;
    }
    // For a handle on Software\A and the sub-key "B\C" this is Software\A\B\C. With no parts it is
    // the handle's own path, so a key opened by RegOpenKeyExW can be deleted through its own
    // handle.
    std::vector<std::u16string> path = handle.path;
    path.insert(path.end(), parts.begin(), parts.end());
    if (path.empty() || (handle.predefined && parts.empty())) {
        return ERROR_ACCESS_DENIED; // a predefined key is never deleted
    }
    return OnHive(handle, true, [&](CRegistryKeyNode& root, bool& modified) -> LONG {
        DWORD error = ERROR_SUCCESS;
        // Tells a handle whose key is gone (ERROR_KEY_DELETED) from a missing sub-key
        // (ERROR_FILE_NOT_FOUND below). A missing predefined key passes here and ends as the
        // second.
        if (!KeyNode(&root, handle, false, error)) {
            return static_cast<LONG>(error);
        }
        // The check above has ruled out an empty path, so there is a last name to leave off.
        std::vector<std::u16string> parentPath(path.begin(), path.end() - 1);
        CRegistryKeyNode* parent = Walk(&root, parentPath);
        CRegistryKeyNode* target = parent ? parent->FindSubKey(path.back()) : nullptr;
        if (!target) {
            return ERROR_FILE_NOT_FOUND;
        }
        if (!tree && !target->subKeys.empty()) {
            return ERROR_ACCESS_DENIED;
        }
        // Handles still open on the key hold only its path. Their next use gives
        // ERROR_KEY_DELETED, or finds the new key if one was made at the same path.
        parent->RemoveSubKey(path.back());
        modified = true;
        return ERROR_SUCCESS;
    });
}

} // namespace

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, subKey, false); }

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
    // Null and "" differ: null empties the key below and keeps it, while "" goes to DeleteKey and
    // removes an opened key itself.
    if (subKey) {
        return DeleteKey(key, subKey, true);
    }
    CKeyHandle handle;
    if (!LookUpHandle(key, handle)) {
        return ERROR_INVALID_HANDLE;
    }
    if (!CanChange(handle)) {
        return ERROR_ACCESS_DENIED;
    }
    return OnKey(handle, true, false, [&](CRegistryKeyNode& node, bool& modified) -> LONG {
        // Must be worked out before the clearing; afterwards both lists are empty and the change
        // would not be saved.
        modified = !node.values.empty() || !node.subKeys.empty();
        node.ClearValues();
        node.subKeys.clear();
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved, LPWSTR keyClass,
                   DWORD* classLength, void* lastWriteTime) {
    CKeyHandle handle;
    if (!LookUpHandle(key, handle)) {
        return ERROR_INVALID_HANDLE;
    }
    if ((handle.access & KEY_ENUMERATE_SUB_KEYS) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    return OnKey(handle, false, false, [&](CRegistryKeyNode& node, bool&) -> LONG {
        // The index applies to the tree as it is at this call. Adding or removing keys between
        // calls can shift positions, so a loop that does so may skip or repeat a key.
        if (index >= node.subKeys.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        LONG status = DeliverName(node.subKeys[index]->name, name, nameLength);
        if (status != ERROR_SUCCESS) {
            return status;
        }
        // Classes are not kept, so the class is reported as empty and the write time as zero. The
        // caller's time buffer must have room for 8 bytes, the size of a FILETIME.
        if (keyClass && classLength && *classLength > 0) {
            keyClass[0] = 0;
        }
        if (classLength) {
            *classLength = 0;
        }
        if (lastWriteTime) {
            std::memset(lastWriteTime, 0, 8);
        }
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* size) {
    CKeyHandle handle;
    if (!LookUpHandle(key, handle)) {
        return ERROR_INVALID_HANDLE;
    }
    if (data && !size) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((handle.access & KEY_QUERY_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    return OnKey(handle, false, false, [&](CRegistryKeyNode& node, bool&) -> LONG {
        if (index >= node.values.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        const CRegistryValue& value = node.values[index];
        // The name goes first. If its buffer is too small, type and data are left alone; if only
        // the data buffer is too small, nameLength already holds the length of the name and must
        // be set back to the buffer's size before a retry.
        LONG status = DeliverName(value.name, name, nameLength);
        if (status != ERROR_SUCCESS) {
            return status;
        }
        if (type) {
            *type = value.type;
        }
        return DeliverData(value.data, data, size);
    });
}

namespace Win {

bool RegGetString(HKEY root, const std::u16string& subKey, const std::u16string& name, std::u16string& value) {
    HKEY key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0, size = 0;
    // Asks for type and size only. If it fails, size stays 0 and the loop is not entered.
    LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size);
    // The type is tested on every round, because the change that made the data longer may also
    // have changed its type.
    while (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA) { // changed by another process meanwhile
            // size goes in as the buffer's size and comes back as the size needed: with a buffer
            // of 8 and a value that has grown to 12, it is 12 now and the next round asks with
            // that.
            data.resize(size);
            status = ERROR_SUCCESS;
            continue;
        }
        break;
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    // Half of an odd size is rounded down: 7 bytes give 3 characters and the last byte is dropped.
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    // Stored text normally ends in a terminator, which must not become part of the string; text
    // without one is kept whole. Anything after the first terminator is cut off.
    size_t end = text.find(u'\0');
    if (end != std::u16string::npos) {
        text.resize(end);
    }
    value = text;
    return true;
}

LONG RegSetString(HKEY root, const std::u16string& subKey, const std::u16string& name, const std::u16string& value) {
    HKEY key;
    // Makes the key when it is missing. Outside a batch, a new key then costs two saves, one for
    // the key and one for the value; a batch joins them.
    LONG status = RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // The size counts the terminator: "ab" is stored as 3 characters, 6 bytes.
    status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return status;
}

std::string RegistryHivePath(HKEY root) {
    CKeyHandle handle;
    // Only predefined keys are accepted; a handle from RegOpenKeyExW gives an empty path.
    // HKEY_CLASSES_ROOT gives the machine hive's file.
    if (!PredefinedKey(root, handle)) {
        return {};
    }
    return Hive(handle.hive)->Path();
}

void BeginRegistryWriteBatch() {
    CWriteBatch& batch = WriteBatch();
    std::lock_guard<std::mutex> guard(batch.mutex);
    // No hive is locked yet; each is locked by its first change. The batch belongs to the process,
    // so changes made by other threads meanwhile join it too.
    batch.depth++;
}

LONG EndRegistryWriteBatch() {
    std::deque<CBatchedHive> ended;
    {
        CWriteBatch& batch = WriteBatch();
        std::lock_guard<std::mutex> guard(batch.mutex);
        // An end without a beginning, or of an inner batch, saves nothing and reports success.
        if (batch.depth == 0 || --batch.depth > 0) {
            return ERROR_SUCCESS;
        }
        // The entries are taken out so that the batch mutex is free before any hive's mutex is
        // taken. OnHive takes the two in the opposite order, and holding both here could leave two
        // threads waiting for each other.
        ended.swap(batch.hives);
    }
    LONG result = ERROR_SUCCESS;
    for (CBatchedHive& entry : ended) {
        std::lock_guard<std::mutex> guard(entry.hive->Mutex());
        const DWORD saved = entry.modified ? entry.hive->Save() : ERROR_SUCCESS;
        // The first error is the one reported; the remaining hives are still saved and unlocked.
        if (saved != ERROR_SUCCESS && result == ERROR_SUCCESS) {
            result = static_cast<LONG>(saved);
        }
        entry.hive->Unlock();
    }
    return result;
}

void ResetRegistryForTests() {
    CRegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    // The next use makes new hive objects and reads the environment variables for their location
    // again. Open handles stay valid and then look up their paths in the new hives.
    state.hives.clear();
}

} // namespace Win

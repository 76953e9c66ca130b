// Reference-counted objects and the named-object factory.
#include "OxObj/Object.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "OxObj/Array.h"
#include "OxObj/WideText.h"
#include "ProcessWide.h"

namespace OxObj {

namespace {

struct CFactoryEntry {
    CUnicodeString name;
    const std::type_info* type;
    TCreateObjectFunction creator;
};

// Two names are the same class's when their lower cases are equal, as a
// comparison without case takes them: the hash and the comparison of the
// index read each character in lower case, so that a look-up makes no copy
// of the name.
struct CLowerCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const {
        std::size_t hash = 14695981039346656037ull;
        for (const char16_t c : name) {
            hash = (hash ^ WideToLower(c)) * 1099511628211ull;
        }
        return hash;
    }
};

struct CLowerCaseEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); i++) {
            if (WideToLower(a[i]) != WideToLower(b[i])) {
                return false;
            }
        }
        return true;
    }
};

// The entries in the order they were registered, and the index of each by its
// name: a program creates objects by name thousands of times a page, among
// hundreds of registered classes.
struct CFactory {
    std::mutex lock;
    CArray<CFactoryEntry> entries;
    std::unordered_map<std::u16string, int, CLowerCaseHash, CLowerCaseEqual> indexes;

    int Find(const WCHAR* name) const {
        const auto found = indexes.find(std::u16string_view(name));
        return found != indexes.end() ? found->second : -1;
    }
    void Add(const CFactoryEntry& entry) {
        indexes.emplace(std::u16string(entry.name.Ptr()), entries.Size());
        entries.Add(entry);
    }
    void DeleteAt(int index) {
        entries.DeleteAt(index);
        indexes.clear();
        for (int i = 0; i < entries.Size(); i++) {
            indexes.emplace(std::u16string(entries[i].name.Ptr()), i);
        }
    }
};

CFactory& Factory() { return ProcessWideObject<CFactory>(); }

} // namespace

void IObject::Serialize(CArchive&) {}

void RegisterCreateObjectFunction(TCreateObjectFunction creator, const std::type_info& type, const WCHAR* name) {
    if (!creator || !name || !*name) {
        OX_INTERNAL_ERROR();
        return;
    }
    CFactory& factory = Factory();
    std::unique_lock<std::mutex> lock(factory.lock);
    int index = factory.Find(name);
    if (index < 0) {
        factory.Add(CFactoryEntry{CUnicodeString(name), &type, creator});
        return;
    }
    if (*factory.entries[index].type != type) {
        lock.unlock();
        OX_INTERNAL_ERROR();
        return;
    }
    factory.entries[index].creator = creator;
}

void UnregisterCreateObjectFunction(const std::type_info& type) {
    CFactory& factory = Factory();
    std::unique_lock<std::mutex> lock(factory.lock);
    bool found = false;
    for (int i = factory.entries.Size() - 1; i >= 0; i--) {
        if (*factory.entries[i].type == type) {
            factory.DeleteAt(i);
            found = true;
        }
    }
    if (!found) {
        lock.unlock();
        OX_INTERNAL_ERROR();
    }
}

CPtr<IObject> DoCreateObject(const WCHAR* name) {
    TCreateObjectFunction creator = nullptr;
    {
        CFactory& factory = Factory();
        std::lock_guard<std::mutex> lock(factory.lock);
        int index = name ? factory.Find(name) : -1;
        if (index >= 0) {
            creator = factory.entries[index].creator;
        }
    }
    // The creator runs outside the lock: it may create further objects by name.
    if (!creator) {
        return CPtr<IObject>();
    }
    return creator();
}

bool IsObjectOfClass(const IObject* object, const WCHAR* name) {
    if (!object || !name) {
        return false;
    }
    CFactory& factory = Factory();
    std::lock_guard<std::mutex> lock(factory.lock);
    int index = factory.Find(name);
    return index >= 0 && typeid(*object) == *factory.entries[index].type;
}

bool IsObjectOfClass(const IObject* object, const std::type_info& type) { return object && typeid(*object) == type; }

bool IsClassRegistered(const WCHAR* name) {
    if (!name) {
        return false;
    }
    CFactory& factory = Factory();
    std::lock_guard<std::mutex> lock(factory.lock);
    return factory.Find(name) >= 0;
}

CUnicodeString GetObjectClassName(const IObject* object) {
    if (!object) {
        return CUnicodeString();
    }
    CFactory& factory = Factory();
    std::lock_guard<std::mutex> lock(factory.lock);
    for (const CFactoryEntry& entry : factory.entries) {
        if (*entry.type == typeid(*object)) {
            return entry.name;
        }
    }
    return CUnicodeString();
}

} // namespace OxObj

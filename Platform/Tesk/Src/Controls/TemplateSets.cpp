#include "Tesk/DialogTemplate.h"

#include "Controls/TemplateSets.h"

#include "Win/Version.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace Tesk {

namespace {

std::vector<const CTemplateSet*>& Sets() {
    static std::vector<const CTemplateSet*> sets;
    return sets;
}

bool SameName(const WCHAR* name, const std::u16string& wanted) { return name != nullptr && wanted == name; }

using TGetTemplateSet = const CTemplateSet* (*)();
using TFindResource = const void* (*)(const char16_t* type, const char16_t* name, unsigned* size);
using TGetResourceID = int (*)(const char16_t* name);

// The exports of one loaded resource module.
struct CModuleExports {
    const CTemplateSet* Set = nullptr;
    TFindResource FindResource = nullptr;
    // The language of a language module; 0 for any other module.
    LANGID Language = 0;
};

// A language module carries the name of its language among its messages;
// the language-neutral module does not.
const char16_t languageNameMessage[] = u"CURRENT_LANGUAGE_NAME";

// The language of a module file from the translation of its version block
// ("040704b0": language 0x0407, then the code page); 0 when it states none.
LANGID TranslationLanguage(const std::string& path) {
    const std::u16string translation = Win::GetFileVersionString(path, u"Translation");
    if (translation.size() < 4) {
        return 0;
    }
    const std::string digits(translation.begin(), translation.begin() + 4);
    char* end = nullptr;
    const unsigned long language = std::strtoul(digits.c_str(), &end, 16);
    return *end == 0 ? static_cast<LANGID>(language) : 0;
}

// The resource modules loaded now, the most recently loaded first (the
// program, whose own resources come last, included). The list is made again
// whenever the process loaded or unloaded a library.
class CLoadedModules {
public:
    std::vector<CModuleExports> Get() {
        std::lock_guard<std::mutex> guard(m_lock);
        CLoadCounts counts;
        dl_iterate_phdr(&CLoadedModules::ReadCounts, &counts);
        if (!m_valid || counts.Adds != m_adds || counts.Subs != m_subs) {
            Refresh();
            m_adds = counts.Adds;
            m_subs = counts.Subs;
            m_valid = true;
        }
        return m_modules;
    }

private:
    struct CLoadCounts {
        unsigned long long Adds = 0;
        unsigned long long Subs = 0;
    };

    static int ReadCounts(dl_phdr_info* info, size_t size, void* data) {
        auto* counts = static_cast<CLoadCounts*>(data);
        if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs)) {
            counts->Adds = info->dlpi_adds;
            counts->Subs = info->dlpi_subs;
        }
        return 1; // the counts are the same in every entry
    }

    // The program itself has an empty name.
    static int CollectPath(dl_phdr_info* info, size_t, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name != nullptr ? info->dlpi_name : "");
        return 0;
    }

    // A symbol of the module itself, not of one it depends on.
    static void* OwnSymbol(void* handle, const char* name) {
        void* symbol = dlsym(handle, name);
        link_map* module = nullptr;
        link_map* holder = nullptr;
        Dl_info where{};
        if (symbol == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &module) != 0 ||
            dladdr1(symbol, &where, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != module) {
            return nullptr;
        }
        return symbol;
    }

    void Refresh() {
        // The paths first: the loader's list is not to be changed while it is walked.
        std::vector<std::string> paths;
        dl_iterate_phdr(&CLoadedModules::CollectPath, &paths);
        m_modules.clear();
        for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
            // Takes no new load: only a reference for the look-up, given back at once.
            void* handle = dlopen(path->empty() ? nullptr : path->c_str(), RTLD_LAZY | RTLD_NOLOAD);
            if (handle == nullptr) {
                continue;
            }
            CModuleExports exports;
            if (void* getSet = OwnSymbol(handle, "OxGetTemplateSet")) {
                exports.Set = reinterpret_cast<TGetTemplateSet>(getSet)();
            }
            exports.FindResource = reinterpret_cast<TFindResource>(OwnSymbol(handle, "OxFindResource"));
            auto getResourceId = reinterpret_cast<TGetResourceID>(OwnSymbol(handle, "GetResourceID"));
            if (getResourceId != nullptr && getResourceId(languageNameMessage) != 0 && !path->empty()) {
                exports.Language = TranslationLanguage(*path);
            }
            if (exports.Set != nullptr || exports.FindResource != nullptr || exports.Language != 0) {
                m_modules.push_back(exports);
            }
            dlclose(handle);
        }
    }

    std::mutex m_lock;
    bool m_valid = false;
    unsigned long long m_adds = 0;
    unsigned long long m_subs = 0;
    std::vector<CModuleExports> m_modules;
};

CLoadedModules& LoadedModules() {
    static CLoadedModules modules;
    return modules;
}

// The added sets, then those of the loaded modules.
std::vector<const CTemplateSet*> SearchOrder() {
    std::vector<const CTemplateSet*> order = Sets();
    for (const CModuleExports& module : LoadedModules().Get()) {
        if (module.Set != nullptr && std::find(order.begin(), order.end(), module.Set) == order.end()) {
            order.push_back(module.Set);
        }
    }
    return order;
}

const char16_t* AsIdentifier(int number) {
    return reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(number));
}

} // namespace

LANGID Detail::LoadedModulesLanguage() {
    for (const CModuleExports& module : LoadedModules().Get()) {
        if (module.Language != 0) {
            return module.Language;
        }
    }
    return 0;
}

void AddTemplateSet(const CTemplateSet* set) {
    if (set != nullptr && std::find(Sets().begin(), Sets().end(), set) == Sets().end()) {
        Sets().push_back(set);
    }
}

void RemoveTemplateSet(const CTemplateSet* set) {
    Sets().erase(std::remove(Sets().begin(), Sets().end(), set), Sets().end());
}

const CDialogTemplate* FindDialogTemplate(const std::u16string& name) {
    for (const CTemplateSet* set : SearchOrder()) {
        for (int i = 0; i < set->DialogCount; ++i) {
            if (SameName(set->Dialogs[i].Name, name)) {
                return &set->Dialogs[i];
            }
        }
    }
    return nullptr;
}

const CMenuTemplate* FindMenuTemplate(int number) {
    for (const CTemplateSet* set : SearchOrder()) {
        for (int i = 0; i < set->MenuCount; ++i) {
            if (set->Menus[i].Number == number) {
                return &set->Menus[i];
            }
        }
    }
    return nullptr;
}

const CAcceleratorTemplate* FindAcceleratorTemplate(const std::u16string& name) {
    for (const CTemplateSet* set : SearchOrder()) {
        for (int i = 0; i < set->AcceleratorCount; ++i) {
            if (SameName(set->Accelerators[i].Name, name)) {
                return &set->Accelerators[i];
            }
        }
    }
    return nullptr;
}

const void* FindModuleResource(int type, const std::u16string& name, unsigned* size) {
    if (size != nullptr) {
        *size = 0;
    }
    if (name.empty()) {
        return nullptr;
    }
    for (const CModuleExports& module : LoadedModules().Get()) {
        if (module.FindResource == nullptr) {
            continue;
        }
        if (const void* data = module.FindResource(AsIdentifier(type), name.c_str(), size)) {
            return data;
        }
    }
    return nullptr;
}

} // namespace Tesk

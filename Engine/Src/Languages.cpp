/*
 * Turns the recognition data files on disk into a list of languages, and keeps sets of language
 * names for batches. A reload asks for the folders, collects their files by name, builds a fresh
 * list and swaps it in, then tells the subscribers if the names differ. The data folder is shared
 * by the whole process under a lock, and a change to it reaches a database only at that database's
 * next reload.
 */
#include "LanguagesImpl.h"

#include <algorithm>
#include <dirent.h>
#include <glob.h>
#include <map>
#include <mutex>

#include "Engine/Engine.h"
#include "OxObj/Exception.h"

namespace Engine {

namespace {

std::mutex folderLock;
std::string languageFolder; // empty: the installed recognition data

// A folder that was set replaces the installed ones rather than adding to them. The result is a
// copy, so the lock is not held while the caller reads the folders.
std::vector<std::string> LanguageFolders() {
    std::lock_guard<std::mutex> guard(folderLock);
    if (!languageFolder.empty()) {
        return {languageFolder};
    }
    std::vector<std::string> folders;
    glob_t found{};
    // The matches come in glob's sorted order, which decides whose file wins for a name found
    // twice. No match leaves the list empty.
    if (glob("/usr/share/tesseract-ocr/*/tessdata", GLOB_ONLYDIR, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; i++) {
            folders.emplace_back(found.gl_pathv[i]);
        }
    }
    globfree(&found);
    return folders;
}

// Display names of the common recognition languages.
const std::map<std::string, const char*> displayNames = {{"eng", "English"},
                                                         {"deu", "German"},
                                                         {"fra", "French"},
                                                         {"spa", "Spanish"},
                                                         {"ita", "Italian"},
                                                         {"por", "Portuguese"},
                                                         {"nld", "Dutch"},
                                                         {"rus", "Russian"},
                                                         {"pol", "Polish"},
                                                         {"ces", "Czech"},
                                                         {"swe", "Swedish"},
                                                         {"dan", "Danish"},
                                                         {"nor", "Norwegian"},
                                                         {"fin", "Finnish"},
                                                         {"hun", "Hungarian"},
                                                         {"tur", "Turkish"},
                                                         {"ell", "Greek"},
                                                         {"jpn", "Japanese"},
                                                         {"chi_sim", "Chinese (Simplified)"},
                                                         {"chi_tra", "Chinese (Traditional)"},
                                                         {"kor", "Korean"},
                                                         {"ara", "Arabic"},
                                                         {"heb", "Hebrew"}};

const char* const dataSuffix = ".traineddata";

} // namespace

// An empty folder goes back to the installed data. Nothing is reloaded here: a database keeps its
// list until its Reload is called.
void SetLanguageDataFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(folderLock);
    languageFolder = folder;
}

std::vector<std::pair<std::string, std::string>> FindLanguageFiles(const std::vector<std::string>& folders) {
    std::map<std::string, std::string> found;
    const std::string suffix = dataSuffix;
    for (const std::string& folder : folders) {
        DIR* directory = opendir(folder.c_str());
        if (!directory) {
            continue; // no data there: no languages, not an error
        }
        while (const dirent* entry = readdir(directory)) {
            const std::string file = entry->d_name;
            // The size test comes first because the subtraction is unsigned and would wrap for a
            // shorter name; it also rejects a file called just ".traineddata". For
            // "eng.traineddata", 15 characters less the suffix's 12 leave the name "eng".
            if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
                continue;
            }
            const std::string name = file.substr(0, file.size() - suffix.size());
            // The first folder that has a name keeps it; a later folder's file of the same name is
            // passed over.
            if (name != "osd" && !found.count(name)) {
                found[name] = folder + "/" + file;
            }
        }
        closedir(directory);
    }
    return {found.begin(), found.end()};
}

void CNotifySinks::Subscribe(OxObj::IObject* source, IGenericNotifySink* sink) {
    if (!sink) {
        OX_INTERNAL_ERROR();
        return;
    }
    // A sink is held once however often it subscribes, so one change tells it once; OnSubscribed
    // is still called each time.
    if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) {
        sinks.push_back(sink);
    }
    sink->OnSubscribed(source);
}

void CNotifySinks::Unsubscribe(IGenericNotifySink* sink) {
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void CNotifySinks::Notify(OxObj::IObject* source) {
    // A sink may unsubscribe while it is told: walk a copy.
    const std::vector<IGenericNotifySink*> current = sinks;
    for (IGenericNotifySink* sink : current) {
        // A sink that has left the live list since the copy was taken is skipped, as its pointer
        // may no longer be valid. One that joins during the walk is not in the copy and waits for
        // the next change.
        if (std::find(sinks.begin(), sinks.end(), sink) != sinks.end()) {
            sink->OnChanged(source);
        }
    }
}

CLanguage::CLanguage(const std::string& name_, const std::string& path_)
    : name(OxObj::CUnicodeString::FromUtf8(name_)), path(OxObj::CUnicodeString::FromUtf8(path_)) {}

OxObj::CUnicodeString CLanguage::GetDisplayName() const {
    const auto found = displayNames.find(name.ToUtf8());
    return found == displayNames.end() ? name : OxObj::CUnicodeString::FromUtf8(found->second);
}

IDatabaseLanguage* CLanguageList::GetAt(int index) {
    if (index < 0 || index >= GetCount()) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    return languages[index].Get();
}

int CLanguageList::Find(const OxObj::CUnicodeString& name) const {
    for (int i = 0; i < GetCount(); i++) {
        if (languages[i]->GetName() == name) {
            return i;
        }
    }
    return -1;
}

CLanguageDatabase::CLanguageDatabase() { Reload(); }

void CLanguageDatabase::Reload() {
    OxObj::CPtr<CLanguageList> fresh(new CLanguageList);
    for (const auto& [name, path] : FindLanguageFiles(LanguageFolders())) {
        fresh->languages.emplace_back(new CLanguage(name, path));
    }
    // Both lists are sorted by name, so comparing them place by place finds a difference. Only
    // names count: a language whose file moved to another folder gets its new path without a
    // notification.
    bool changed = fresh->GetCount() != list->GetCount();
    for (int i = 0; !changed && i < fresh->GetCount(); i++) {
        changed = !(fresh->languages[i]->GetName() == list->languages[i]->GetName());
    }
    // The new list is in place before the sinks are told, so a sink that asks the database from
    // OnChanged gets the new languages.
    list = fresh;
    if (changed) {
        sinks.Notify(static_cast<ILanguageDatabase*>(this));
    }
}

void CLanguageDatabase::Subscribe(IGenericNotifySink* sink, DWORD) {
    sinks.Subscribe(static_cast<ILanguageDatabase*>(this), sink);
}

void CBatchOptionsLanguage::GetLanguages(OxObj::CArray<OxObj::CUnicodeString>& out) const {
    out.DeleteAll();
    for (const OxObj::CUnicodeString& name : names) {
        out.Add(name);
    }
}

void CBatchOptionsLanguage::SetLanguages(const OxObj::CArray<OxObj::CUnicodeString>& in) {
    names.assign(in.begin(), in.end());
}

// An empty set is not valid, and one name the database lacks makes the whole set invalid.
bool CBatchOptionsLanguage::IsValid(ILanguageDatabase* database) const {
    if (!database) {
        OX_INTERNAL_ERROR();
        return false;
    }
    if (names.empty()) {
        return false;
    }
    for (const OxObj::CUnicodeString& name : names) {
        if (database->GetLanguages()->Find(name) < 0) {
            return false;
        }
    }
    return true;
}

// Order matters: {eng, deu} and {deu, eng} are not equal. The sizes are compared first so that the
// loop can index both lists.
bool CBatchOptionsLanguage::IsEqual(const IBatchOptionsLanguage* other) const {
    if (!other) {
        return false;
    }
    OxObj::CArray<OxObj::CUnicodeString> theirs;
    other->GetLanguages(theirs);
    if (other->GetAttributes() != attributes || theirs.Size() != static_cast<int>(names.size())) {
        return false;
    }
    for (int i = 0; i < theirs.Size(); i++) {
        if (!(theirs[i] == names[i])) {
            return false;
        }
    }
    return true;
}

OxObj::CPtr<IBatchOptionsLanguage> CBatchOptionsLanguage::Clone() const {
    OxObj::CPtr<CBatchOptionsLanguage> copy(new CBatchOptionsLanguage);
    copy->attributes = attributes;
    copy->names = names;
    return OxObj::CPtr<IBatchOptionsLanguage>(copy.Get());
}

} // namespace Engine

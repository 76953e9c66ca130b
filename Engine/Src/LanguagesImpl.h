// The language database, language sets and change notification.
#pragma once

#include <string>
#include <vector>

#include "Host/BinaryAttributes.h"
#include "Engine/Languages.h"

namespace Engine {

// The subscribers of a notify source.
class CNotifySinks {
public:
    void Subscribe(OxObj::IObject* source, IGenericNotifySink* sink);
    void Unsubscribe(IGenericNotifySink* sink);
    void Notify(OxObj::IObject* source);

private:
    std::vector<IGenericNotifySink*> sinks; // not owned: a sink unsubscribes before it goes
};

// One language, fixed when it is made: its name is the data file's name without the suffix, such
// as "eng", and its path leads to that file.
class CLanguage : public IDatabaseLanguage, public OxObj::CObject {
public:
    CLanguage(const std::string& name, const std::string& path);
    OxObj::CUnicodeString GetName() const override { return name; }
    OxObj::CUnicodeString GetDataPath() const override { return path; }
    ENGINE_RESERVED_BODY(2)
    OxObj::CUnicodeString GetDisplayName() const override;

private:
    OxObj::CUnicodeString name;
    OxObj::CUnicodeString path;
};

// An index is good for one list only: a reload builds a new list, where the same language may
// stand elsewhere.
class CLanguageList : public IDatabaseLanguageList, public OxObj::CObject {
public:
    int GetCount() const override { return static_cast<int>(languages.size()); }
    IDatabaseLanguage* GetAt(int index) override;
    ENGINE_RESERVED_BODY(2)
    ENGINE_RESERVED_BODY(3)
    ENGINE_RESERVED_BODY(4)
    int Find(const OxObj::CUnicodeString& name) const override;

    // Public so that CLanguageDatabase::Reload can fill it; kept in name order and without
    // duplicates, which Reload's comparison needs.
    std::vector<OxObj::CPtr<CLanguage>> languages;
};

class CLanguageDatabase : public ILanguageDatabase, public IGenericNotifySource, public OxObj::CObject {
public:
    CLanguageDatabase();
    void Reload() override;
    int GetLanguageCount() const override { return list->GetCount(); }
    // The pointer belongs to the current list. Reload swaps in another, so ask again after a
    // change instead of keeping it.
    IDatabaseLanguageList* GetLanguages() override { return list.Get(); }
    void Subscribe(IGenericNotifySink* sink, DWORD flags) override;
    void Unsubscribe(IGenericNotifySink* sink) override { sinks.Unsubscribe(sink); }

private:
    // Starts as an empty list, not null, because the constructor's Reload already compares against
    // it.
    OxObj::CPtr<CLanguageList> list{new CLanguageList};
    CNotifySinks sinks;
};

// A choice of languages by name, with the attributes of its base class. Names are stored as given,
// without a check; IsValid looks them up in a database when asked.
class CBatchOptionsLanguage : public CBinaryAttributesImpl<IBatchOptionsLanguage>, public OxObj::CObject {
public:
    void GetLanguages(OxObj::CArray<OxObj::CUnicodeString>& names) const override;
    void SetLanguages(const OxObj::CArray<OxObj::CUnicodeString>& names) override;
    bool IsValid(ILanguageDatabase* database) const override;
    int GetLanguageCount() const override { return static_cast<int>(names.size()); }
    bool IsEqual(const IBatchOptionsLanguage* other) const override;
    OxObj::CPtr<IBatchOptionsLanguage> Clone() const override;

private:
    std::vector<OxObj::CUnicodeString> names;
};

// The recognition data files of the folders (each "<name>.traineddata";
// the orientation data "osd" is no language), sorted by name, each name once.
std::vector<std::pair<std::string, std::string>> FindLanguageFiles(const std::vector<std::string>& folders);

} // namespace Engine

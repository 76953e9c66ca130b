// The recognition languages: the language database, its list, a language,
// a language set of the options ("Engine:BatchOptionsLanguage") and the
// change notifications of options and database.
#pragma once

#include "Engine/Slots.h"
#include "Host/BinaryAttributes.h"
#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"

class IGenericNotifySink : public virtual OxObj::IObject {
public:
    virtual void OnSubscribed(OxObj::IObject* source) = 0;   // slot 0
    virtual void OnChanged(OxObj::IObject* source) = 0;      // slot 1
    virtual void OnSourceClosed(OxObj::IObject* source) = 0; // slot 2
};

class IGenericNotifySource : public virtual OxObj::IObject {
public:
    // slot 0: the sink is told of every change until unsubscribed (flags 0).
    virtual void Subscribe(IGenericNotifySink* sink, DWORD flags) = 0;
    virtual void Unsubscribe(IGenericNotifySink* sink) = 0; // slot 1: an unknown sink is ignored
};

class IDatabaseLanguage : public virtual OxObj::IObject {
public:
    virtual OxObj::CUnicodeString GetName() const = 0;     // slot 0: the recogniser's name ("eng", "deu")
    virtual OxObj::CUnicodeString GetDataPath() const = 0; // slot 1: the data file (UTF-8 path)
    ENGINE_RESERVED_SLOT(2)
    virtual OxObj::CUnicodeString GetDisplayName() const = 0; // slot 3: "English"; the name when unknown
};

class IDatabaseLanguageList : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;                // slot 0
    virtual IDatabaseLanguage* GetAt(int index) = 0; // slot 1: out of range: internal error
    ENGINE_RESERVED_SLOT(2)
    ENGINE_RESERVED_SLOT(3)
    ENGINE_RESERVED_SLOT(4)
    virtual int Find(const OxObj::CUnicodeString& name) const = 0; // slot 5: the index, -1 when absent
};

class ILanguageDatabase : public virtual OxObj::IObject {
public:
    // slot 0: reads the installed languages again (notifies on a change).
    virtual void Reload() = 0;
    virtual int GetLanguageCount() const = 0;          // slot 1
    virtual IDatabaseLanguageList* GetLanguages() = 0; // slot 2: never null
};

// Attribute bits of a language set.
enum TLanguageSetAttributes : DWORD {
    LSA_Alternative = 0x1 // the set of the alternative (second) chooser
};

class IBatchOptionsLanguage : public IBinaryAttributes {
public:
    virtual void GetLanguages(OxObj::CArray<OxObj::CUnicodeString>& names) const = 0; // slot 2: replaces the content
    virtual void SetLanguages(const OxObj::CArray<OxObj::CUnicodeString>& names) = 0; // slot 3
    // slot 4: at least one language and every name in the database.
    virtual bool IsValid(ILanguageDatabase* database) const = 0;
    virtual int GetLanguageCount() const = 0; // slot 5
    // slot 6: the same names in the same order and the same attribute word.
    virtual bool IsEqual(const IBatchOptionsLanguage* other) const = 0;
    // slot 7: a new set with the same names and attribute word.
    virtual OxObj::CPtr<IBatchOptionsLanguage> Clone() const = 0;
};

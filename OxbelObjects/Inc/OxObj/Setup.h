// Typed settings: each setting is bound to one string value in the registry
// (a section, a value name and a location type). Every Get reads the
// registry and every Set writes it, except for the cached settings, which
// read once and keep the value under one process-wide lock.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/Memory.h"
#include "OxObj/UnicodeString.h"
#include "Win/Threads.h"
#include "Win/Types.h"

namespace OxObj {

// Where a setting lives: the root key and whether the section is relative to
// the product's registry root of Initialize.
enum TSetupType {
    ST_Machine = 0,         // HKEY_LOCAL_MACHINE, under the machine root
    ST_User = 1,            // HKEY_CURRENT_USER, under the user root
    ST_MachineAbsolute = 2, // HKEY_LOCAL_MACHINE, the section as it is
    ST_UserAbsolute = 3,    // HKEY_CURRENT_USER, the section as it is
    ST_Users = 4,           // HKEY_USERS
    ST_ClassesRoot = 5,     // HKEY_CLASSES_ROOT
    ST_CurrentConfig = 6    // HKEY_CURRENT_CONFIG
};

// One row of an enumeration table; a table ends with a null name.
struct CEnumItem {
    int Value;
    const WCHAR* Name;
};

// The value of the first row whose name matches without regard to case
// (blanks around the text ignored); false when none does.
bool FindEnumValue(const CEnumItem* table, const CUnicodeString& name, int& value);
// The name of the first row of the value; a value without a row is an
// internal error and gives the empty text.
CUnicodeString FindEnumName(const CEnumItem* table, int value);

// Root and section joined: either alone when the other is empty, else with "\".
CUnicodeString JoinRegistryPath(const CUnicodeString& root, const CUnicodeString& section);

class CSetupBase {
public:
    CSetupBase(const CUnicodeString& section, const CUnicodeString& name, TSetupType type);
    // The default value as stored text.
    virtual CUnicodeString DefaultString() const = 0;
    virtual ~CSetupBase();

    // The stored text, or DefaultString when the key or value is missing.
    CUnicodeString GetString() const;
    // Stores the text (the key is created when missing); a refused write is
    // the check error ERR_CANT_WRITE_TO_REGISTRY.
    void SetString(const CUnicodeString& text) const;
    // Removes the stored value, so that the default holds again.
    void RemoveValue() const;

    // The root key and key path of the binding; a location type outside 0-6
    // is an internal error (no root, empty path).
    HKEY GetRootKey() const;
    CUnicodeString GetKeyPath() const;

    TSetupType GetType() const { return type; }
    const CUnicodeString& GetSection() const { return section; }
    const CUnicodeString& GetName() const { return name; }

private:
    TSetupType type;
    CUnicodeString section;
    CUnicodeString name;
};

// The stored text of a value type and its parsing (false: does not parse).
template <class T>
struct CSetupTextForm;

#define OXOBJ_SETUP_TEXT_FORM(T)                                                                                       \
    template <>                                                                                                        \
    struct CSetupTextForm<T> {                                                                                         \
        static CUnicodeString Format(const T& value);                                                                  \
        static bool Parse(const CUnicodeString& text, T& value);                                                       \
    }
OXOBJ_SETUP_TEXT_FORM(bool);
OXOBJ_SETUP_TEXT_FORM(int);
OXOBJ_SETUP_TEXT_FORM(DWORD);
OXOBJ_SETUP_TEXT_FORM(unsigned long);
OXOBJ_SETUP_TEXT_FORM(CSize);
OXOBJ_SETUP_TEXT_FORM(CPoint);
OXOBJ_SETUP_TEXT_FORM(CUnicodeString);
#undef OXOBJ_SETUP_TEXT_FORM

template <class T>
class CSetup : public CSetupBase {
public:
    CSetup(const CUnicodeString& section, const CUnicodeString& name, const T& defaultValue, TSetupType type = ST_User)
        : CSetupBase(section, name, type), defaultValue(defaultValue) {}

    CUnicodeString DefaultString() const override { return ValueToString(defaultValue); }
    ~CSetup() override = default;
    virtual T Get() const { return StringToValue(GetString()); }
    virtual void Set(const T& value) { SetString(ValueToString(value)); }
    // The parsed text, or the default when it does not parse.
    virtual T StringToValue(const CUnicodeString& text) const {
        T value = defaultValue;
        if (!CSetupTextForm<T>::Parse(text, value)) {
            return defaultValue;
        }
        return value;
    }
    virtual CUnicodeString ValueToString(const T& value) const { return CSetupTextForm<T>::Format(value); }

    // Stores the default value.
    void SetDefault() { Set(defaultValue); }
    const T& GetDefault() const { return defaultValue; }

private:
    T defaultValue;
};

extern template class CSetup<bool>;
extern template class CSetup<int>;
extern template class CSetup<DWORD>;
extern template class CSetup<unsigned long>;
extern template class CSetup<CSize>;
extern template class CSetup<CPoint>;
extern template class CSetup<CUnicodeString>;

// An integer stored by its name in an enumeration table.
class CSetupEnum : public CSetup<int> {
public:
    // A null table is an internal error.
    CSetupEnum(const CUnicodeString& section, const CUnicodeString& name, int defaultValue, const CEnumItem* table,
               TSetupType type = ST_User);
    int StringToValue(const CUnicodeString& text) const override;
    // A value the table does not name is an internal error.
    CUnicodeString ValueToString(const int& value) const override;
    const CEnumItem* GetTable() const { return table; }

private:
    const CEnumItem* table;
};

// A colour (0x00BBGGRR, or 0x80000000 plus a system colour index) stored as
// "[r, g, b]" in decimal or as the name of a system colour ("BTNFACE").
class CSetupColor : public CSetup<DWORD> {
public:
    static constexpr DWORD SystemColorFlag = 0x80000000u;

    CSetupColor(const CUnicodeString& section, const CUnicodeString& name, DWORD defaultColor,
                TSetupType type = ST_User);
    DWORD StringToValue(const CUnicodeString& text) const override;
    CUnicodeString ValueToString(const DWORD& value) const override;

    // The system colour index of a name (3DFACE, BTNFACE ...); -1 for none.
    static int SystemColorIndex(const CUnicodeString& name);
};

// Array text: elements joined by "," with "," and "\" escaped by "\".
CUnicodeString JoinSetupArrayText(const CArray<CUnicodeString>& elements);
// false for a text that ends in an unpaired "\".
bool SplitSetupArrayText(const CUnicodeString& text, CArray<CUnicodeString>& elements);

template <class TArray>
struct CSetupArrayElement;
template <class E>
struct CSetupArrayElement<CArray<E>> {
    using Type = E;
};

// An array of int or CUnicodeString stored as one text. A text that does not
// read (an integer element that is not decimal, an unpaired "\" at the end)
// gives the empty array.
template <class TArray>
class CSetupArray : public CSetupBase {
public:
    using TElement = typename CSetupArrayElement<TArray>::Type;

    CSetupArray(const CUnicodeString& section, const CUnicodeString& name, const TArray& defaultValue = TArray(),
                TSetupType type = ST_User)
        : CSetupBase(section, name, type), defaultValue(defaultValue) {}

    CUnicodeString DefaultString() const override { return ValueToString(defaultValue); }
    ~CSetupArray() override = default;
    virtual TArray Get() const { return StringToValue(GetString()); }
    virtual void Set(const TArray& value) { SetString(ValueToString(value)); }
    virtual TArray StringToValue(const CUnicodeString& text) const {
        TArray result;
        CArray<CUnicodeString> texts;
        if (!SplitSetupArrayText(text, texts)) {
            return result;
        }
        for (const CUnicodeString& element : texts) {
            TElement value{};
            if (!CSetupTextForm<TElement>::Parse(element, value)) {
                result.Empty();
                return result;
            }
            result.Add(value);
        }
        return result;
    }
    virtual CUnicodeString ValueToString(const TArray& value) const {
        CArray<CUnicodeString> texts;
        for (const TElement& element : value) {
            texts.Add(CSetupTextForm<TElement>::Format(element));
        }
        return JoinSetupArrayText(texts);
    }

    void SetDefault() { Set(defaultValue); }
    const TArray& GetDefault() const { return defaultValue; }

private:
    TArray defaultValue;
};

extern template class CSetupArray<CArray<int>>;
extern template class CSetupArray<CArray<CUnicodeString>>;

// The lock of every cached setting of the process, in every module.
Win::CCriticalSection& CacheSetupSection();

// A setting read once and then answered from memory. Set stores the value in
// the cache first, so the cache holds it even when the write fails.
template <class TSetupClass, class TValue>
class CCachedSetupOf : public TSetupClass {
public:
    using TSetupClass::TSetupClass;

    TValue Get() const override {
        Win::CLock lock(CacheSetupSection().Get());
        if (!cached) {
            CMemoryManagerSwitcher defaultManager(nullptr);
            cachedValue = TSetupClass::Get();
            cached = true;
        }
        return cachedValue;
    }
    void Set(const TValue& value) override {
        Win::CLock lock(CacheSetupSection().Get());
        cachedValue = value;
        cached = true;
        CMemoryManagerSwitcher defaultManager(nullptr);
        TSetupClass::Set(value);
    }
    // Forgets the cached value, so the next Get reads the registry again.
    void Invalidate() {
        Win::CLock lock(CacheSetupSection().Get());
        cached = false;
    }
    bool IsCached() const {
        Win::CLock lock(CacheSetupSection().Get());
        return cached;
    }

private:
    mutable TValue cachedValue{};
    mutable bool cached = false;
};

template <class T>
class CCacheSetup : public CCachedSetupOf<CSetup<T>, T> {
public:
    using CCachedSetupOf<CSetup<T>, T>::CCachedSetupOf;
};

class CCacheSetupEnum : public CCachedSetupOf<CSetupEnum, int> {
public:
    using CCachedSetupOf<CSetupEnum, int>::CCachedSetupOf;
};

template <class TArray>
class CCacheSetupArray : public CCachedSetupOf<CSetupArray<TArray>, TArray> {
public:
    using CCachedSetupOf<CSetupArray<TArray>, TArray>::CCachedSetupOf;
};

} // namespace OxObj

// What the main window's recognition-language box offers: the last used
// set, the recent sets and an automatic set, each checked against the
// engine's language database; the box's item texts and keys; the current
// choice as text; the user's pick; and the outside language dialog for
// "More languages...".
#pragma once

#include <vector>

#include "Engine/Batch.h"
#include "Engine/Languages.h"
#include "TaskProcessor/Source/LanguageComboDataManager.h"
#include "Tesk/WinUser.h"

// The items of the box: display texts and their keys, in the same order.
struct CLanguageComboItems {
    OxObj::CArray<OxObj::CUnicodeString> Texts;
    OxObj::CArray<OxObj::CUnicodeString> Keys;
};

// The box's text field as the support shows the current choice in it.
class ILanguageTextControl {
public:
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void SetReadOnly(bool readOnly) = 0; // 2
    virtual void SetText(const OxObj::CUnicodeString& text) = 0;

protected:
    ~ILanguageTextControl() = default;
};

class ILanguageMRUListSupport : public virtual OxObj::IObject {
public:
    virtual void GetComboItems(CLanguageComboItems& items) = 0;                     // 0
    virtual void ShowCurrentText(ILanguageTextControl* control) = 0;                // 1
    virtual void OnItemSelected(const OxObj::CUnicodeString* key, HWND parent) = 0; // 2
};

// Keys of the two fixed items.
extern const WCHAR* const MoreLanguagesKey;
extern const WCHAR* const LanguageSeparatorKey;

class CLanguageMRUListSupport : public ILanguageMRUListSupport, public OxObj::CObject {
public:
    CLanguageMRUListSupport() : recent(recentCapacity) {}

    // Binds the support once (both given; internal error otherwise) and refreshes it.
    void Init(IBatchOptions* options, ILanguageDatabase* database);
    // Builds the candidates, makes the first the current set and hands them
    // all to the recent list.
    void Refresh();

    void GetComboItems(CLanguageComboItems& items) override;
    void ShowCurrentText(ILanguageTextControl* control) override;
    void OnItemSelected(const OxObj::CUnicodeString* key, HWND parent) override;

    const CBatchOptionsLanguagesMRU& GetRecentList() const { return recent; }

    using CSets = std::vector<OxObj::CPtr<IBatchOptionsLanguage>>;
    // The last used set, the recent sets, the automatic set, validated.
    void BuildCandidates(CSets& out);
    // Drops the sets the database cannot recognise and every automatic set
    // after the first; adds the automatic set when asked and none stayed.
    void Validate(CSets& sets, bool addAutomatic);

private:
    static constexpr int recentCapacity = 30;
    static constexpr int maxAutomaticItems = 1;
    static constexpr int maxSetItems = 5;

    void CheckBound() const;
    OxObj::CPtr<IBatchOptionsLanguage> MakeAutomaticSet();
    void ShowLanguageDialog(HWND parent);

    CBatchOptionsLanguagesMRU recent;
    OxObj::CPtr<IBatchOptions> options;
    OxObj::CPtr<ILanguageDatabase> database;
};

/*
 * Builds the list of recognition language sets offered in a combo box and writes the chosen one to
 * the bound batch options. Init binds options and database once and runs Refresh, which gathers
 * candidates from the shell settings or the engine, drops the invalid ones, applies the first and
 * hands the list to the recent list. The combo items, the current text and the language dialog are
 * then served from that recent list. A choice comes back as a key: two fixed keys mark the dialog
 * entry and the separators, and another non-empty key is decoded as a language set.
 */
#include "TaskProcessor/Source/LanguageMRUListSupport.h"

#include "Engine/Support.h"
#include "OxObj/Exception.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"

using OxObj::CPtr;
using OxObj::CUnicodeString;

// These two keys stand for entries without a language set, so OnItemSelected compares against them
// before it decodes a key.
const WCHAR* const MoreLanguagesKey = u"{6563D28D-7499-4b9f-A5E9-AD988F5726F8}";
const WCHAR* const LanguageSeparatorKey = u"{0DFF7B99-FF45-4485-98D5-9467602989FB}";

namespace {

const WCHAR* const batchSupportName = u"Engine:BatchSupport";
const WCHAR* const languageSetName = u"Engine:BatchOptionsLanguage";
const WCHAR* const languageUIName = u"OxbelUI.ILanguageUI";

// The outside language dialog of the UI library.
class ILanguageUI : public virtual OxObj::IObject {
public:
    virtual void ShowDialog(ILanguageDatabase* database, CLanguageMRUListSupport::CSets& sets, HWND parent,
                            const CUnicodeString& caption) = 0;
};

// The clone gives the candidate list an object of its own, apart from the one the decoder
// returned.
CPtr<IBatchOptionsLanguage> Decoded(const CUnicodeString& text) {
    return CBatchOptionsLanguagesMRU::DecodeLanguageSet(text)->Clone();
}

CPtr<IBatchOptionsLanguage> SetOfOneName(const CUnicodeString& name) {
    CPtr<IBatchOptionsLanguage> set = OxObj::CreateObject<IBatchOptionsLanguage>(languageSetName);
    OxObj::CArray<CUnicodeString> names;
    names.Add(name);
    set->SetLanguages(names);
    return set;
}

} // namespace

// Binds once: a null argument or a second call is an internal error and leaves the existing
// binding as it was. Both references are set before Refresh, which checks them.
void CLanguageMRUListSupport::Init(IBatchOptions* newOptions, ILanguageDatabase* newDatabase) {
    if (newOptions == nullptr || newDatabase == nullptr || !options.IsNull() || !database.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    options = CPtr<IBatchOptions>(newOptions);
    database = CPtr<ILanguageDatabase>(newDatabase);
    Refresh();
}

void CLanguageMRUListSupport::CheckBound() const {
    if (options.IsNull() || database.IsNull()) {
        OX_INTERNAL_ERROR();
    }
}

// Order of the result: the last used set, the other recent sets, then an automatic set if none is
// there yet. With recent sets A, B, C and last used B, out becomes B, A, C and the automatic set.
void CLanguageMRUListSupport::BuildCandidates(CSets& out) {
    CShellSettings& settings = GetShellSettings();
    CPtr<IBatchSupport> support = OxObj::CreateObject<IBatchSupport>(batchSupportName);
    CSets recentSets;
    for (const CUnicodeString& text : settings.MRURecognitionLanguages) {
        recentSets.push_back(Decoded(text));
    }
    // Runs before the test for empty, so a stored list with nothing valid left falls back, like a
    // missing one, to one set for each engine language.
    Validate(recentSets, false);
    if (recentSets.empty()) {
        OxObj::CArray<CUnicodeString> names;
        support->GetLanguageNames(names);
        for (const CUnicodeString& name : names) {
            recentSets.push_back(SetOfOneName(name));
        }
    }
    CSets last;
    if (!settings.LastRecognitionLanguageID.IsEmpty()) {
        last.push_back(Decoded(settings.LastRecognitionLanguageID));
        Validate(last, false);
    }
    // Reached when no last set was stored and also when Validate dropped it. The engine's default
    // set comes first, then a set of the first language name; with neither, the recent sets stand
    // alone.
    if (last.empty()) {
        CPtr<IBatchOptionsLanguage> defaults = support->GetDefaultLanguages();
        if (!defaults.IsNull()) {
            last.push_back(defaults);
        } else {
            OxObj::CArray<CUnicodeString> names;
            support->GetLanguageNames(names);
            if (!names.IsEmpty()) {
                last.push_back(SetOfOneName(names[0]));
            }
        }
    }
    if (!last.empty()) {
        // Walks backwards so that an erase does not shift the indexes still to be visited. The
        // test comes before the decrement, so the unsigned index ends cleanly: size 3 visits 2, 1,
        // 0.
        for (size_t i = recentSets.size(); i-- > 0;) {
            if (recentSets[i]->IsEqual(last[0].Get())) {
                recentSets.erase(recentSets.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        out.push_back(last[0]);
    }
    out.insert(out.end(), recentSets.begin(), recentSets.end());
    // The earlier passes saw the two lists apart, so each may still hold an automatic set. This
    // pass over the joined list keeps just the first, and also checks the fallback sets added
    // since.
    Validate(out, true);
}

// Removes sets the database rejects and each automatic set after the first valid one: A,
// automatic, invalid, automatic becomes A, automatic. The order of the others is kept.
void CLanguageMRUListSupport::Validate(CSets& sets, bool addAutomatic) {
    CheckBound();
    bool automaticKept = false;
    for (size_t i = 0; i < sets.size();) {
        const bool valid = sets[i]->IsValid(database.Get());
        const bool automatic = (sets[i]->GetAttributes() & LSA_Alternative) != 0;
        if (!valid || (automatic && automaticKept)) {
            sets.erase(sets.begin() + static_cast<std::ptrdiff_t>(i));
            // The next set has moved into index i, so i must not advance here.
            continue;
        }
        automaticKept = automaticKept || automatic;
        i++;
    }
    if (addAutomatic && !automaticKept) {
        CPtr<IBatchOptionsLanguage> automatic = MakeAutomaticSet();
        // Null means there were too few candidate languages; the list then goes without an
        // automatic set.
        if (!automatic.IsNull()) {
            sets.push_back(automatic);
        }
    }
}

CPtr<IBatchOptionsLanguage> CLanguageMRUListSupport::MakeAutomaticSet() {
    CPtr<IBatchSupport> support = OxObj::CreateObject<IBatchSupport>(batchSupportName);
    OxObj::CArray<CUnicodeString> preferred;
    OxObj::CArray<CUnicodeString> candidates;
    // Just candidates is used below; preferred is there because the call takes both arrays.
    support->GetAutomaticLanguages(preferred, candidates);
    // A choice needs at least two languages to choose from.
    if (candidates.Size() < 2) {
        return CPtr<IBatchOptionsLanguage>();
    }
    CPtr<IBatchOptionsLanguage> set = OxObj::CreateObject<IBatchOptionsLanguage>(languageSetName);
    // Validate and ShowCurrentText recognise an automatic set by this attribute.
    set->ModifyAttributes(0, LSA_Alternative);
    set->SetLanguages(candidates);
    return set;
}

void CLanguageMRUListSupport::Refresh() {
    CheckBound();
    CSets candidates;
    BuildCandidates(candidates);
    // With no candidates the options keep the languages they had, while the recent list is still
    // replaced by an empty one.
    if (!candidates.empty()) {
        options->SetLanguages(candidates[0].Get());
    }
    recent.SetList(candidates);
    recent.SetSources(options.Get(), database.Get());
}

// Appends to items without clearing them, always a text and a key together so that one index fits
// both arrays. An automatic set and two others give six entries: automatic, separator, set, set,
// separator, more languages.
void CLanguageMRUListSupport::GetComboItems(CLanguageComboItems& items) {
    OxObj::CArray<CUnicodeString> texts;
    OxObj::CArray<CUnicodeString> keys;
    recent.GetItems(texts, keys, true, maxAutomaticItems);
    if (!keys.IsEmpty()) {
        items.Texts.Add(MSG_CV_AUTOMATIC.UnicodeStr());
        items.Keys.Add(keys[0]);
    }
    // Both arrays are reused, so they are emptied to keep the automatic entry out of the second
    // group.
    texts.Empty();
    keys.Empty();
    recent.GetItems(texts, keys, false, maxSetItems);
    // Added only between two groups that both have entries; otherwise the separator before the
    // last entry is enough.
    if (!keys.IsEmpty() && !items.Keys.IsEmpty()) {
        items.Texts.Add(CUnicodeString());
        items.Keys.Add(LanguageSeparatorKey);
    }
    for (int i = 0; i < keys.Size(); i++) {
        items.Texts.Add(texts[i]);
        items.Keys.Add(keys[i]);
    }
    if (!items.Keys.IsEmpty()) {
        items.Texts.Add(CUnicodeString());
        items.Keys.Add(LanguageSeparatorKey);
    }
    items.Texts.Add(MSG_CV_MORE_LANGUAGES.UnicodeStr());
    items.Keys.Add(MoreLanguagesKey);
}

void CLanguageMRUListSupport::ShowCurrentText(ILanguageTextControl* control) {
    if (options.IsNull() || control == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    control->SetReadOnly(true);
    const CUnicodeString& display = recent.GetCurrentDisplayText();
    // An empty display text is shown as the invalid language message, before the attributes are
    // looked at.
    if (display.IsEmpty()) {
        control->SetText(MSG_CV_INVALID_LANGUAGE.UnicodeStr());
    } else if ((options->GetLanguages()->GetAttributes() & LSA_Alternative) != 0) {
        control->SetText(MSG_CV_AUTOMATIC.UnicodeStr() + u" : " + display);
    } else {
        control->SetText(display);
    }
}

void CLanguageMRUListSupport::OnItemSelected(const CUnicodeString* key, HWND parent) {
    if (key == nullptr || options.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (*key == MoreLanguagesKey) {
        ShowLanguageDialog(parent);
        return;
    }
    // Picking a separator changes nothing; the return keeps its key, or an empty one, away from
    // the decoder.
    if (key->IsEmpty() || *key == LanguageSeparatorKey) {
        return;
    }
    options->SetLanguages(CBatchOptionsLanguagesMRU::DecodeLanguageSet(*key).Get());
}

void CLanguageMRUListSupport::ShowLanguageDialog(HWND parent) {
    CheckBound();
    CSets sets;
    recent.GetCurrentAndAlternative(sets);
    CPtr<ILanguageUI> dialog = OxObj::CreateObject<ILanguageUI>(languageUIName);
    dialog->ShowDialog(database.Get(), sets, parent, MSG_CV_LANGUAGES_CAPTION.UnicodeStr());
    // The dialog gets sets by reference, so the list is read again after it returns: its first set
    // is applied, and an empty list leaves the options alone.
    if (!sets.empty()) {
        options->SetLanguages(sets[0].Get());
    }
}

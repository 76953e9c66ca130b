/*
 * Maintains a list of language sets ordered by recent use and caches the current set in display
 * and encoded form. SetSources subscribes to the batch options and the language database; a change
 * notice from either runs PromoteCurrent and then RefreshTexts. GetItems reads the list, while
 * GetCurrentAndAlternative rebuilds the current set from the cached encoded text, so sources must
 * have been bound before it is called. Sets are cloned on entering the list, which keeps the
 * stored ones apart from the engine's live set.
 */
#include "TaskProcessor/Source/LanguageComboDataManager.h"

#include "OxObj/Exception.h"
#include "Base/Support/TextHelpers.h"

namespace {

const WCHAR* const languageSetName = u"Engine:BatchOptionsLanguage";
constexpr WCHAR escapeCharacter = u'%';
const WCHAR* const separator = u";";

// Reaches the notification interface by a run-time cast, since the engine interfaces are held here
// under other types; an object without it is an internal error.
IGenericNotifySource* SourceOf(OxObj::IObject* object) {
    auto* source = dynamic_cast<IGenericNotifySource*>(object);
    if (!source) {
        OX_INTERNAL_ERROR();
    }
    return source;
}

// Signs, spaces and empty text fail, so DecodeLanguageSet passes only digits to std::stoul.
bool IsDecimal(const std::u16string& text) {
    return !text.empty() && text.find_first_not_of(u"0123456789") == std::u16string::npos;
}

} // namespace

CBatchOptionsLanguagesMRU::~CBatchOptionsLanguagesMRU() {
    try {
        // Ends the subscriptions so that the sources do not keep notifying a destroyed sink. The
        // exception is reported here because one leaving a destructor would end the program.
        SetSources(nullptr, nullptr);
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
}

void CBatchOptionsLanguagesMRU::SetSources(IBatchOptions* newOptions, ILanguageDatabase* newDatabase) {
    if ((newOptions == nullptr) != (newDatabase == nullptr)) {
        OX_INTERNAL_ERROR();
        return;
    }
    // The old sources are unsubscribed while their pointers are still held; after the reassignment
    // below they could not be reached. Unbinding leaves the list and the cached texts as they
    // were.
    if (!database.IsNull()) {
        SourceOf(database.Get())->Unsubscribe(this);
    }
    if (!options.IsNull()) {
        SourceOf(options.Get())->Unsubscribe(this);
    }
    options = OxObj::CPtr<IBatchOptions>(newOptions);
    database = OxObj::CPtr<ILanguageDatabase>(newDatabase);
    if (!database.IsNull()) {
        SourceOf(database.Get())->Subscribe(this, 0);
    }
    if (!options.IsNull()) {
        SourceOf(options.Get())->Subscribe(this, 0);
        // Subscribing is not relied on to deliver the present state, so it is read at once. Both
        // pointers are set by now, as RefreshTexts requires.
        PromoteCurrent();
        RefreshTexts();
    }
}

// The source is ignored because both matter: the options supply the current set, the database its
// display names.
void CBatchOptionsLanguagesMRU::OnChanged(OxObj::IObject*) {
    PromoteCurrent();
    RefreshTexts();
}

// Moves the current set to the front without duplicating it: with A, B, C listed, current C gives
// C, A, B, and a new D gives D, A, B, C.
void CBatchOptionsLanguagesMRU::PromoteCurrent() {
    if (options.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    OxObj::CPtr<IBatchOptionsLanguage> current = options->GetLanguages()->Clone();
    auto found = std::find_if(list.begin(), list.end(), [&](const OxObj::CPtr<IBatchOptionsLanguage>& set) {
        return set->IsEqual(current.Get());
    });
    // The second test covers an empty list, where begin equals end; without it the first set would
    // never be added.
    if (found == list.begin() && found != list.end()) {
        return;
    }
    if (found != list.end()) {
        list.erase(found);
    }
    list.insert(list.begin(), current);
}

void CBatchOptionsLanguagesMRU::RefreshTexts() {
    if (options.IsNull() || database.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    OxObj::CPtr<IBatchOptionsLanguage> current = options->GetLanguages()->Clone();
    currentDisplay = GetDisplayText(current.Get(), database.Get());
    currentEncoded = EncodeLanguageSet(current.Get());
}

void CBatchOptionsLanguagesMRU::GetItems(OxObj::CArray<OxObj::CUnicodeString>& displayTexts,
                                         OxObj::CArray<OxObj::CUnicodeString>& encoded, bool alternative,
                                         int maxCount) const {
    if (database.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Counts accepted sets, not visited ones: with maxCount 2 and a valid list of ordinary,
    // alternative, ordinary, a request for ordinary sets yields the first and third. Both arrays
    // grow together, so their new entries correspond.
    int added = 0;
    for (const OxObj::CPtr<IBatchOptionsLanguage>& set : list) {
        if (added >= maxCount) {
            break;
        }
        const bool isAlternative = (set->GetAttributes() & LSA_Alternative) != 0;
        if (isAlternative == alternative && set->IsValid(database.Get())) {
            displayTexts.Add(GetDisplayText(set.Get(), database.Get()));
            encoded.Add(EncodeLanguageSet(set.Get()));
            added++;
        }
    }
}

void CBatchOptionsLanguagesMRU::GetCurrentAndAlternative(std::vector<OxObj::CPtr<IBatchOptionsLanguage>>& sets) const {
    OxObj::CPtr<IBatchOptionsLanguage> current = DecodeLanguageSet(currentEncoded);
    sets.push_back(current);
    const DWORD currentKind = current->GetAttributes() & LSA_Alternative;
    // Remembers the nearest set of the other kind as a fallback for when no database is bound or
    // none of that kind is valid. The list owns it, so it is cloned before being handed out.
    const IBatchOptionsLanguage* firstOther = nullptr;
    for (const OxObj::CPtr<IBatchOptionsLanguage>& set : list) {
        if ((set->GetAttributes() & LSA_Alternative) == currentKind) {
            continue;
        }
        if (!firstOther) {
            firstOther = set.Get();
        }
        if (!database.IsNull() && set->IsValid(database.Get())) {
            sets.push_back(set->Clone());
            return;
        }
    }
    if (firstOther) {
        sets.push_back(firstOther->Clone());
    }
}

// Takes the order as given and leaves the cached current texts alone. The argument must not be the
// list returned by GetList, which is cleared before the copying starts.
void CBatchOptionsLanguagesMRU::SetList(const std::vector<OxObj::CPtr<IBatchOptionsLanguage>>& sets) {
    list.clear();
    for (const OxObj::CPtr<IBatchOptionsLanguage>& set : sets) {
        list.push_back(set->Clone());
    }
}

OxObj::CUnicodeString CBatchOptionsLanguagesMRU::EncodeLanguageSet(const IBatchOptionsLanguage* set) {
    OxObj::CArray<OxObj::CUnicodeString> names;
    set->GetLanguages(names);
    // The attribute word goes last, so it can be found after any number of names: English and
    // German with attributes 1 become "English;German;1".
    names.Add(OxObj::CUnicodeString::Format(u"%u", static_cast<unsigned>(set->GetAttributes())));
    OxObj::CArray<OxObj::CUnicodeString> escaped;
    for (const OxObj::CUnicodeString& name : names) {
        escaped.Add(EscapeText(name, OxObj::CUnicodeString(separator), escapeCharacter));
    }
    return JoinStrings(escaped, OxObj::CUnicodeString(separator));
}

OxObj::CPtr<IBatchOptionsLanguage> CBatchOptionsLanguagesMRU::DecodeLanguageSet(const OxObj::CUnicodeString& text) {
    OxObj::CArray<OxObj::CUnicodeString> parts;
    // Splitting comes before unescaping, so a separator that belongs to a name is still escaped
    // and does not cut it in two.
    SplitString(parts, text, OxObj::CUnicodeString(separator), false);
    OxObj::CArray<OxObj::CUnicodeString> names;
    for (const OxObj::CUnicodeString& part : parts) {
        names.Add(UnescapeText(part, escapeCharacter));
    }
    if (names.IsEmpty() || !IsDecimal(std::u16string(names[names.Size() - 1].Ptr()))) {
        OX_INTERNAL_ERROR();
        return OxObj::CPtr<IBatchOptionsLanguage>();
    }
    const DWORD word = static_cast<DWORD>(std::stoul(names[names.Size() - 1].ToUtf8()));
    OxObj::CArray<OxObj::CUnicodeString> languages;
    // Stops before the last part, the attribute word: "English;German;1" gives two languages.
    for (int i = 0; i + 1 < names.Size(); i++) {
        languages.Add(names[i]);
    }
    OxObj::CPtr<IBatchOptionsLanguage> set = OxObj::CreateObject<IBatchOptionsLanguage>(languageSetName);
    set->ModifyAttributes(0, word);
    set->SetLanguages(languages);
    return set;
}

OxObj::CUnicodeString CBatchOptionsLanguagesMRU::GetDisplayText(const IBatchOptionsLanguage* set,
                                                                ILanguageDatabase* database) {
    OxObj::CArray<OxObj::CUnicodeString> names;
    set->GetLanguages(names);
    IDatabaseLanguageList* languages = database->GetLanguages();
    OxObj::CArray<OxObj::CUnicodeString> shown;
    for (const OxObj::CUnicodeString& name : names) {
        const int index = languages->Find(name);
        if (index < 0) {
            return OxObj::CUnicodeString();
        }
        shown.Add(languages->GetAt(index)->GetDisplayName());
    }
    // Nothing is escaped and no attributes are included, so this text is for reading only and
    // cannot be given to DecodeLanguageSet.
    return JoinStrings(shown, OxObj::CUnicodeString(u"; "));
}

// Appends one text per set in the same order, without clearing what the array already holds.
void CBatchOptionsLanguagesMRU::EncodeAll(const std::vector<OxObj::CPtr<IBatchOptionsLanguage>>& sets,
                                          OxObj::CArray<OxObj::CUnicodeString>& texts) {
    for (const OxObj::CPtr<IBatchOptionsLanguage>& set : sets) {
        texts.Add(EncodeLanguageSet(set.Get()));
    }
}

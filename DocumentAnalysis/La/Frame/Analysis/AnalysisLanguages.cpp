/*
 * Answers whether a page's recognition languages include one of a given group. The tests for CJK
 * and right-to-left pick a language set, the Thai or Japanese test compares ids, and both ways end
 * in one shared loop that stops at the first match.
 */
#include "Frame/Analysis/AnalysisLanguages.h"

#include <functional>

#include "Core/Session/LAStartup.h"

namespace {

bool HasLanguage(IRecognizerParams* params, const std::function<bool(WORD)>& test) {
    if (params == nullptr) {
        return false;
    }
    ILanguageList* languages = params->GetLanguages();
    if (languages == nullptr) {
        return false;
    }
    const int count = languages->GetCount();
    for (int i = 0; i < count; i++) {
        if (test(languages->GetItem(i)->GetLanguageId())) {
            return true;
        }
    }
    return false;
}

} // namespace

bool HasLanguageFromSet(IRecognizerParams* params, const CLanguageIdSet& set) {
    // The lambda holds the set by reference, which is sound because the loop ends before this call
    // returns.
    return HasLanguage(params, [&](WORD id) { return set.Has(id); });
}

bool HasCJKLanguage(IRecognizerParams* params) { return HasLanguageFromSet(params, GetCJKLanguages()); }

bool HasRightToLeftLanguage(IRecognizerParams* params) { return HasLanguageFromSet(params, GetRightToLeftLanguages()); }

bool HasThaiOrJapaneseLanguage(IRecognizerParams* params) {
    return HasLanguage(params, [](WORD id) { return id == GetThaiLanguageId() || id == GetJapaneseLanguageId(); });
}

/*
 * Starts the options with English alone, and swaps the language set and tells the sinks only when
 * the new set differs.
 */
#include "BatchOptions.h"

#include "OxObj/Exception.h"

namespace Engine {

CBatchOptions::CBatchOptions() {
    for (auto& group : groups) {
        group = OxObj::CPtr<COptionGroup>(new COptionGroup);
    }
    OxObj::CPtr<CBatchOptionsLanguage> english(new CBatchOptionsLanguage);
    OxObj::CArray<OxObj::CUnicodeString> names;
    names.Add(OxObj::CUnicodeString(u"eng"));
    english->SetLanguages(names);
    languages = OxObj::CPtr<IBatchOptionsLanguage>(english.Get());
}

void CBatchOptions::SetLanguages(const IBatchOptionsLanguage* set) {
    if (!set) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (set->IsEqual(languages.Get())) {
        return;
    }
    // Cloned so that later edits to the caller's set don't reach the options, and stored before
    // notifying so that sinks read the new languages.
    languages = set->Clone();
    sinks.Notify(static_cast<IBatchOptions*>(this));
}

void CBatchOptions::Subscribe(IGenericNotifySink* sink, DWORD) {
    sinks.Subscribe(static_cast<IBatchOptions*>(this), sink);
}

} // namespace Engine

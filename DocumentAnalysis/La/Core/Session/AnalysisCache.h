// The caches of one analysis pass, one set per thread, (the table analyzer's, the
// table-properties detector's, the drop-cap expert's and the line extractor's): switched on when a
// pass starts and cleared when it ends, normally or by an exception. A pass
// runs on one thread, so passes on several threads at once share no entry.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Object.h"

class CAnalysisCache {
public:
    // Switching on a cache that is on is an internal error.
    void Enable();
    // Empties the cache and switches it off; a cache that is off is an internal error.
    void Clear();
    bool IsEnabled() const { return enabled; }
    // Appends an entry, with the default memory manager switched in so that the entry
    // outlives the call's heap. Internal error on a cache that is off.
    void Add(OxObj::CFastObject* entry);
    int GetEntryCount() const { return entries.Size(); }
    OxObj::CFastObject* GetEntry(int index) const { return entries[index].Get(); }

private:
    bool enabled = false;
    OxObj::CArray<OxObj::CPtr<OxObj::CFastObject>> entries;
};

CAnalysisCache& GetTableAnalyzerCache();
CAnalysisCache& GetTablePropertiesCache();
CAnalysisCache& GetDropCapCache();
CAnalysisCache& GetLineExtractionCache();

// Switches the four caches on, in that order.
void EnableAnalysisCaches();
// Clears all four caches, in that order, even when one fails; then each
// failure is reported to the caller as a warning (code 16) and deleted.
// Safe to call while an exception unwinds.
void ClearAnalysisCaches();

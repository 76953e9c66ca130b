#include "Core/Session/AnalysisCache.h"

#include "OxObj/Memory.h"
#include "Core/Session/LAProgressMonitor.h"

void CAnalysisCache::Enable() {
    if (enabled) {
        OX_INTERNAL_ERROR();
        return;
    }
    enabled = true;
}

void CAnalysisCache::Clear() {
    if (!enabled) {
        OX_INTERNAL_ERROR();
        return;
    }
    entries.Empty();
    enabled = false;
}

void CAnalysisCache::Add(OxObj::CFastObject* entry) {
    if (!enabled) {
        OX_INTERNAL_ERROR();
        return;
    }
    OxObj::CMemoryManagerSwitcher defaultManager(nullptr);
    entries.Add(OxObj::CPtr<OxObj::CFastObject>(entry));
}

// The caches of one analysis call, which runs on one thread: each thread has
// its own, so calls on several threads at once never share an entry.
CAnalysisCache& GetTableAnalyzerCache() {
    thread_local CAnalysisCache cache;
    return cache;
}

CAnalysisCache& GetTablePropertiesCache() {
    thread_local CAnalysisCache cache;
    return cache;
}

CAnalysisCache& GetDropCapCache() {
    thread_local CAnalysisCache cache;
    return cache;
}

CAnalysisCache& GetLineExtractionCache() {
    thread_local CAnalysisCache cache;
    return cache;
}

void EnableAnalysisCaches() {
    GetTableAnalyzerCache().Enable();
    GetTablePropertiesCache().Enable();
    GetDropCapCache().Enable();
    GetLineExtractionCache().Enable();
}

void ClearAnalysisCaches() {
    CAnalysisCache* caches[] = {&GetTableAnalyzerCache(), &GetTablePropertiesCache(), &GetDropCapCache(),
                                &GetLineExtractionCache()};
    constexpr int count = sizeof(caches) / sizeof(caches[0]);
    OxObj::CException* failures[count] = {};
    for (int i = 0; i < count; i++) {
        try {
            caches[i]->Clear();
        } catch (OxObj::CException* exception) {
            // Keep going: a cache left filled would make the next pass fail.
            failures[i] = exception;
        }
    }
    for (OxObj::CException* failure : failures) {
        if (failure == nullptr) {
            continue;
        }
        ReportWarning(failure->GetErrorText(), 16);
        failure->Delete();
    }
}

/*
 * Puts the state checks of the search around the hooks of the derived generators. InitOnce copies
 * the context and runs Initialize; from then on GetNextInstance passes a request to
 * GenerateNextInstance only while the generator is not stopped and its bound exceeds the
 * threshold. Stopping is final, since nothing here clears the flag.
 */
#include "Models/Search/DocumentModelGenerator.h"

#include "Models/Search/OrDocumentModelGenerator.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {
thread_local CUniqueIdGenerator generatorIds;
}

CDocumentModelGenerator::CDocumentModelGenerator() : id(generatorIds.GetNextId()) {}

void CDocumentModelGenerator::InitOnce(const CDocumentModelContext& newContext, COrDocumentModelGenerator* newParent) {
    if (initialized || stopped) {
        return;
    }
    context = newContext;
    parent = newParent;
    // The flag is set only after the hook, so GetNextInstance called from within Initialize raises
    // the internal error. A hook that calls Stop still leaves the generator initialised, and later
    // requests answer null.
    Initialize();
    initialized = true;
}

CQuality CDocumentModelGenerator::CurrentUpperBound() const {
    if (stopped) {
        return CQuality::Minimum;
    }
    if (!initialized) {
        return CQuality::Maximum;
    }
    return GetQualityUpperBound();
}

bool CDocumentModelGenerator::CanGenerate() const {
    if (!initialized) {
        OX_INTERNAL_ERROR_AT("DocumentModelGenerator", 38);
        return false;
    }
    if (stopped) {
        return false;
    }
    return GetQualityUpperBound() > threshold;
}

CDocumentModelInstancePtr CDocumentModelGenerator::GetNextInstance() {
    if (!initialized) {
        OX_INTERNAL_ERROR_AT("DocumentModelGenerator", 50);
        return CDocumentModelInstancePtr();
    }
    if (callCount >= MaxRequests) {
        OX_INTERNAL_ERROR_AT("DocumentModelGenerator", 54);
        return CDocumentModelInstancePtr();
    }
    // Counted before the bound is tested, so refused requests use up the guard too.
    callCount++;
    if (!CanGenerate()) {
        return CDocumentModelInstancePtr();
    }
    return GenerateNextInstance();
}

bool CDocumentModelGenerator::Stop() {
    const bool wasStopped = stopped;
    stopped = true;
    return wasStopped;
}

void CDocumentModelGenerator::StopSiblings() {
    if (parent) {
        parent->StopOthers(this);
    }
}

int CDocumentModelGenerator::GetResolution() const {
    if (!context.Store || context.Store->ExtractedObjects.IsNull()) {
        OX_INTERNAL_ERROR_AT("DocumentModelGenerator", 75);
        return -1;
    }
    return context.Store->ExtractedObjects->ExtractionResolution();
}

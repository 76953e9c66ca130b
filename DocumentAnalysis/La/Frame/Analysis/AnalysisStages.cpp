/*
 * Holds one process-wide set of stage connections and a scope that swaps it and restores the saved
 * copy on leaving.
 */
#include "Frame/Analysis/AnalysisStages.h"

CAnalysisStages& AnalysisStages() {
    static CAnalysisStages stages;
    return stages;
}

CAnalysisStagesScope::CAnalysisStagesScope(const CAnalysisStages& stages) : saved(AnalysisStages()) {
    AnalysisStages() = stages;
}

CAnalysisStagesScope::~CAnalysisStagesScope() { AnalysisStages() = saved; }

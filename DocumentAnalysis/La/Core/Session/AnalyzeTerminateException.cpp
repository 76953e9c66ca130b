/*
 * Throws the restart signals as heap-allocated exceptions travelling by pointer, so whoever
 * finally handles one has to delete it; only the turned-page signal carries an orientation, while
 * the other two pass 0.
 */
#include "Core/Session/AnalyzeTerminateException.h"

OxObj::CUnicodeString CAnalyzeTerminateException::GetErrorText() const {
    OX_INTERNAL_ERROR();
    return OxObj::CUnicodeString();
}

void CAnalyzeTerminateException::Report() { OX_INTERNAL_ERROR(); }

void ThrowPageInverted() { throw new CAnalyzeTerminateException(CAnalyzeTerminateException::K_PageInverted, 0); }

void ThrowPageTurned(int orientation) {
    throw new CAnalyzeTerminateException(CAnalyzeTerminateException::K_PageTurned, orientation);
}

void ThrowAnalyzeTerminateWithoutPageObjects() {
    throw new CAnalyzeTerminateException(CAnalyzeTerminateException::K_WithoutPageObjects, 0);
}

// The restart signal: a pass that finds its input wrong (the page inverted or
// turned, or the page's own objects unusable) raises it, and the restart loop
// changes the transformation and runs a fresh pass. It never reaches the host.
#pragma once

#include "OxObj/Exception.h"

class CAnalyzeTerminateException : public OxObj::CException {
public:
    enum TKind { K_PageInverted = 0, K_PageTurned = 1, K_WithoutPageObjects = 2 };

    CAnalyzeTerminateException(int kind, int orientation) : kind(kind), orientation(orientation) {}
    ~CAnalyzeTerminateException() override = default;

    // The signal is never shown: both are internal errors.
    OxObj::CUnicodeString GetErrorText() const override;
    void Report() override;

    int GetKind() const { return kind; }
    // The detected orientation (1, 2 or 3) for a turned page, else 0.
    int GetOrientation() const { return orientation; }

private:
    int kind;
    int orientation;
};

[[noreturn]] void ThrowPageInverted();
[[noreturn]] void ThrowPageTurned(int orientation);
[[noreturn]] void ThrowAnalyzeTerminateWithoutPageObjects();

// The quiet callback of a recognition without a progress dialog: it never
// stops the engine, and shows warnings and errors in message boxes.
#pragma once

#include "Engine/Callbacks.h"

class CBatchProcessCallbackStub : public IBatchProcessCallback, public OxObj::CObject {
public:
    void Pump() override {}
    bool Continue() override { return true; }
    void Reserved() override {}
    void Wake() override {}
    void OnPageCounts(int, int) override {}
    int ShowMessageBox(int, const OxObj::CUnicodeString&, const OxObj::CUnicodeString&, UINT) override { return 1; }
    // Severity 1 a warning box, 2-3 an error box; other severities nothing.
    void OnPageMessage(IBatchPage* page, const OxObj::CUnicodeString& text, int severity, int kind) override;
    void OnPageStarted(IBatchPage*) override {}
    bool OnPageFinished(IBatchPage*) override { return false; }
    void OnPageAreaChanged(IBatchPage*, int, int) override {}
    void OnPagePercent(IBatchPage*, int) override {}
    bool RotateSourcePage(IBatchPage*, const OxObj::CUnicodeString&, const OxObj::CString&, bool) override {
        return false;
    }
};

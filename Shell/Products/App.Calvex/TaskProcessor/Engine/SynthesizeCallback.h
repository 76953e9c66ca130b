// The callback of the synthesis stage: progress and messages without a page.
#pragma once

#include "TaskProcessor/Engine/CallbackBase.h"
#include "Engine/Callbacks.h"

class CSynthesizeCallback : public CCallbackBase, public IDocumentSynthesizerCallback, public OxObj::CObject {
public:
    explicit CSynthesizeCallback(IProcessContext* context) : CCallbackBase(context) {}

    OxObj::CUnicodeString GetStageTitle() const override;
    int GetStageIcon() const override { return 5; }

    void Pump() override { CommonPump(); }
    bool Continue() override { return CommonContinue(); }
    void Reserved() override {}
    void Wake() override { CommonWake(); }
    void OnProgress(int percent) override { ReportProgress(percent); }
    // Severity 0-1 a warning line, 2-3 an error line (3 stops); above: internal error.
    void OnMessage(const OxObj::CUnicodeString& text, int severity) override;
};

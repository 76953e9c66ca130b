// The callback of the export stages: its title and icon by export kind
// (0 save document, 1 send to a document, 2 save images).
#pragma once

#include "TaskProcessor/Engine/CallbackBase.h"
#include "Engine/Callbacks.h"

enum TExportKind { EK_SaveDocument = 0, EK_SendTo = 1, EK_SaveImages = 2 };

class CExportCallback : public CCallbackBase, public IBatchExportCallback, public OxObj::CObject {
public:
    // A kind outside TExportKind is an internal error.
    CExportCallback(IProcessContext* context, int kind);

    OxObj::CUnicodeString GetStageTitle() const override;
    int GetStageIcon() const override;

    int Query() override { return 0; }
    bool PumpAndContinue() override;
    void Reserved2() override {}
    void OnProgress(int percent) override { ReportProgress(percent); }
    void Reserved4() override {}
    void OnMessage(const OxObj::CUnicodeString& text, bool isError) override;
    bool MayOverwrite() override { return true; }
    void Reserved7() override {}
    void Reserved8() override {}

private:
    int kind;
};

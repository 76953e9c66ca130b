// The frame of one long operation of the task processor: it owns the
// operation's progress and log dialog, carries its state bits, turns Cancel
// into a stop request, keeps the parent disabled while the operation runs,
// pumps window messages for the engine callbacks and at the end closes the
// dialog or leaves it open in its finished state so that the log can be read.
#pragma once

#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"
#include "TaskProcessor/Source/ProcessCancelCallback.h"
#include "TaskProcessor/Source/ProcessContext.h"
#include "TaskProcessor/Source/ProcessDialogImpl.h"
#include "Tesk/ModalState.h"

class CProcessContext : public IProcessContext, public IProcessCancelCallback {
public:
    // callback: the task processor's part (not owned; may be null, then
    // GetProcessCallback is an internal error).
    CProcessContext(IProcessCallback* callback, const OxObj::CUnicodeString& name,
                    const OxObj::CUnicodeString& description);
    ~CProcessContext();
    CProcessContext(const CProcessContext&) = delete;
    CProcessContext& operator=(const CProcessContext&) = delete;

    // Shows the dialog over parent and disables the parent.
    void Start(HWND parent);
    // Closes nothing when the log is empty or the operation was stopped by
    // the user or the program; otherwise completes the bar, enables the
    // parent and keeps the dialog open (finished) until the user closes it.
    void Finish();

    bool HasDialogWindow() const override;
    IProcessDialog* GetDialog() override;
    HWND GetDialogWindow() const override;
    IProcessCallback* GetProcessCallback() override;
    IBinaryAttributes* GetAttributes() override;
    void PumpMessages() override;

    void Cancel() override;
    void EndModal() override;

    CProcessDialog& GetDialogObject() { return dialog; }

private:
    CProcessDialog dialog;
    Tesk::CModalState modalState;
    IProcessCallback* processCallback;
    OxObj::CPtr<IBinaryAttributes> attributes;
    OxObj::CUnicodeString name;
    OxObj::CUnicodeString description;
};

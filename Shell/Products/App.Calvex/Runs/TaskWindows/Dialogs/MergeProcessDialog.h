// The small progress dialog over the Merge window while its files are
// joined: it names the file in progress, counts the files left in its
// caption and moves its bar. It is modeless (the merge run keeps control and
// lets messages run between files) but disables its owner while it lives.
// Its Cancel raises the print stop flag, which ends the virtual printer's
// wait for the job in progress.
#pragma once

#include "Base/Controls/Layout/DynamicLayoutDialog.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/ModalState.h"

class CMergeProcessDialog : public CDynamicLayoutDialog {
public:
    static constexpr int StatusId = 1005;
    static constexpr int ProgressId = 1006;
    static constexpr int CancelId = 1007;
    static constexpr int LogTreeId = 1008;

    explicit CMergeProcessDialog(int fileCount);
    ~CMergeProcessDialog() override;

    // Creates and shows the dialog over the owner, which it disables.
    void Show(HWND owner);
    // Before each file; on a cancelled dialog an internal error.
    void StepFile(const OxObj::CUnicodeString& path);
    // After the last file of a run that was not cancelled (internal error otherwise).
    void Complete();
    bool IsCancelled() const { return started < 0; }
    int GetStartedCount() const { return started; }

    bool OnInitDialog(HWND focus) override;
    void OnCancel() override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;
    void OnDestroy() override;

private:
    Tesk::CModalState modalState;
    int total;
    int started = 0;
};

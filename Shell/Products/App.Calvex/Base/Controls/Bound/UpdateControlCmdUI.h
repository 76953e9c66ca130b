// The command-state update of a bound control: the handler's update routine
// for the control's identifier enables, shows and names the control.
#pragma once

#include "Tesk/CmdTarget.h"
#include "Tesk/Window.h"

class CUpdateControlCmdUI : public Tesk::CCmdUI {
public:
    // A null control is an internal error.
    explicit CUpdateControlCmdUI(Tesk::CWindow* control);

    // Enables or disables the control, touching it only when the state differs.
    void Enable(bool enable = true) override;
    void Show(bool show = true) override;
    void SetText(const std::u16string& text) override;
    // Controls carry no check mark.
    void SetCheck(int check = 1) override {}
    void SetRadio(bool on = true) override {}
    Tesk::CWindow* GetControl() const override { return control; }

private:
    Tesk::CWindow* control;
};

// Runs the handler's update routine for the control (DoUpdate with true);
// nothing without a handler.
void UpdateControlFromHandler(Tesk::CWindow& control, Tesk::CCmdTarget* handler);

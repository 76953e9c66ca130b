// The base of the program's resizable windows: a dialog that keeps its
// anchored controls (Controls) in place as it is resized, limits its
// tracking size and shows a size grip in its bottom-right corner.
//
// A derived dialog sets MinTrackSize (and MaxTrackSize) before it calls the
// base OnInitDialog and adds its controls to Controls while the dialog still
// has its designed size: each control is measured when it is added.
#pragma once

#include "Base/Controls/Layout/DynamicControlSet.h"
#include "OxObj/Geometry.h"
#include "Tesk/Dialog.h"

class CDynamicLayoutDialog : public Tesk::CDialog {
public:
    explicit CDynamicLayoutDialog(const std::u16string& templateName);
    explicit CDynamicLayoutDialog(const Tesk::CDialogTemplate& dialogTemplate);

    // Shows or hides the size grip; returns the previous state.
    bool SetGripperVisible(bool visible);
    bool IsGripperVisible() const { return gripperVisible; }
    const OxObj::CRect& GetGripperBox() const { return gripperBox; }

    // Lays out Controls; returns the client rectangle left for the dialog's
    // own layout.
    virtual RECT DoRecalcLayout();
    SIZE GetMinSize() const override;
    // A zero MinTrackSize becomes the window's designed size; the grip shows
    // for a top-level dialog only.
    bool OnInitDialog(HWND focus) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Sets the smallest size and applies it to the window at once.
    void ChangeMinTrackSize(SIZE size);

    SIZE MaxTrackSize{0, 0};
    SIZE MinTrackSize{0, 0};
    CDynamicControlSet Controls;

private:
    void UpdateGripperBox();
    void ApplyTrackSizes();

    OxObj::CRect gripperBox;
    bool gripperVisible = true;
};

// The Create window: one file, or one office document handed over by the
// office add-in, becomes a PDF file. The user picks the source, sets the
// output, size, passwords and Bates numbering in the print pane and presses
// "Create PDF"; the window hides while the print processor works, adds the
// Bates numbers when they are on, opens the finished PDF and closes. A
// failure shows the window again with the reason; no partial output is left.
#pragma once

#include "SourceFrame.h"

class CCreateFrame : public CSourceFrame {
public:
    CCreateFrame();

    // More than one name is an internal error.
    void CreateTaskWindow(int kind, const OxObj::CArray<OxObj::CUnicodeString>& names) override;
    // Asks for the source when there is none.
    void StartTask() override;
    void OnOK() override;

    // The output proposed from the source and the texts of the window.
    void UpdateFromSource();
    // The run of OK: true when the window may close.
    bool RunCreate();

protected:
    void OnOpenIcon() override;
};

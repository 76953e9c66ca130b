// The Create window: one file, or one office document handed over by the
// office add-in, becomes a PDF file. The user picks the source, sets the
// output, size, passwords and Bates numbering in the print pane and presses
// "Create PDF"; the window hides while the print processor works, adds the
// Bates numbers when they are on, opens the finished PDF and closes. A
// failure shows the window again with the reason; no partial output is left.
#pragma once

#include "Runs/TaskWindows/SourceFrame.h"

class CCreateFrame : public CSourceFrame {
public:
    CCreateFrame();

    void OnOK() override;

    // The output proposed from the source and the texts of the window.
    void UpdateTexts() override;
    // The run of OK: true when the window may close.
    bool RunCreate();
};

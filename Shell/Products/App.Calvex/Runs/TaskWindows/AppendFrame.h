// The Append window: one source file, a PDF or any printable document, is
// added at the end of an existing PDF. Its start asks for the PDF to
// append to; OK hands an append request to the print processor, which
// prints a non-PDF source and joins its pages into the target.
#pragma once

#include "Runs/TaskWindows/SourceFrame.h"

class CAppendFrame : public CSourceFrame {
public:
    CAppendFrame();

    // Exactly one name (an internal error otherwise).
    void CreateTaskWindow(int kind, const OxObj::CArray<OxObj::CUnicodeString>& names) override;
    // The append dialog: the target PDF.
    void StartTask() override { ChooseTarget(); }
    void OnOK() override;

    void ChooseTarget();
    // The caption names the source.
    void UpdateTexts() override { ShowSourceInCaption(source); }
    // True when the window may close.
    bool RunAppend();
};

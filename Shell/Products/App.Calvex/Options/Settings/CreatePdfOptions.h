// The PDF-creation options of the quick-task windows and their panes, kept
// in the user part under the section "CreatePDF".
#pragma once

#include "Win/Types.h"

class CCreatePDFOptions {
public:
    // Size 1 (not compressed), no restrictions, request kind 0.
    CCreatePDFOptions() = default;

    // "Size" ("compression" 0, "noncompression" 1, "pdfadocument" 2; default
    // 1) and "Flags" (default 0) from the section.
    void Load();
    void Store() const;
    // Size 1 and Flags 0; the request kind stays and nothing is written.
    void Reset();

    int Size = 1;
    // The restrictions of the permissions password (0x1 editing, 0x2
    // commenting and forms, 0x4 printing, 0x8 extracting).
    int Flags = 0;
    // The kind of the pending PDF-creation request that the window put in; never stored.
    int RequestKind = 0;
};

extern const WCHAR* const CreatePdfSection;

// The "PDF Saving Options" section of the print pane: a container that shows
// either the size choice (compressed, not compressed, PDF/A) or, when every
// source is a PDF already, the note that these options do not apply.
#pragma once

#include "Base/Controls/Layout/DialogPane.h"

// The size choice; in append mode without PDF/A.
class CPDFSizeOptionsPane : public CLocateDialogPane {
public:
    static constexpr int CompressedId = 1206;
    static constexpr int NotCompressedId = 1207;
    static constexpr int PdfAId = 1208;

    CPDFSizeOptionsPane(int* size, bool appendMode);

    bool CreatePane(HWND parent) override { return Create(parent); }
    // False in append mode; the window must exist (internal error otherwise).
    bool IsPdfASelected() const;
    // An internal error in append mode. Forbidding PDF/A while it is chosen
    // chooses the compressed size.
    void SetPdfAAllowed(bool allowed);

    bool OnInitDialog(HWND focus) override;
    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    void DoUpdateUI() override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    int* size;
    bool appendMode;
    bool pdfAAllowed = true;
};

// The note shown in place of the size choice.
class CPDFNoOptionsPane : public CLocateDialogPane {
public:
    CPDFNoOptionsPane() : CLocateDialogPane(u"IDD_CV_PRINT_OPTIONS_NO") {}
    bool CreatePane(HWND parent) override { return Create(parent); }
};

class CPrintOptionsPane : public CLocateDialogPane {
public:
    CPrintOptionsPane(int* size, bool appendMode);

    bool CreatePane(HWND parent) override;
    // True shows the size choice, false the note; the pane shown is loaded,
    // the one hidden saved first (a failed save keeps it).
    void ShowSizeOptions(bool show);
    bool IsShowingSizeOptions() const { return shown == &sizePane; }
    void SetPdfAAllowed(bool allowed) { sizePane.SetPdfAAllowed(allowed); }
    bool IsPdfASelected() const { return sizePane.IsWindow() && sizePane.IsPdfASelected(); }
    CPDFSizeOptionsPane& GetSizePane() { return sizePane; }

    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    void DoUpdateUI() override;

private:
    CPDFNoOptionsPane notePane;
    CPDFSizeOptionsPane sizePane;
    CLocateDialogPane* shown = nullptr;
    bool appendMode;
};

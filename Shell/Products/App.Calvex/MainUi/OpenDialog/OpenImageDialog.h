// The main window's open dialog: PDF files only, with a preview pane at the
// right of the file list that shows the first page of the file under the
// cursor, or why it cannot. The pane's check box switches the preview on and
// off (a user setting); the dialog starts in the folder a file was last
// opened from.
#pragma once

#include "Base/Controls/Layout/DialogPane.h"
#include "Base/Controls/Layout/DynamicControlSet.h"
#include "Base/Support/FileDialogExt.h"
#include "MainUi/OpenDialog/ImagePreviewCtrl.h"

class CImagePreviewPane : public CDialogPane {
public:
    CImagePreviewPane();
    ~CImagePreviewPane() override;

    bool CreatePane(HWND parent) override;
    // Remembers the file; with the preview on, shows it (true when it could).
    bool SetFile(const OxObj::CUnicodeString& path);
    // Shows the text in place of a page and forgets the file.
    void ShowError(const OxObj::CUnicodeString& text);
    CImagePreviewCtrl& GetPreview() { return preview; }

    bool OnInitDialog(HWND focus) override;
    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    void OnShowPreview();

    CDynamicControlSet controls;
    CImagePreviewCtrl preview;
    OxObj::CUnicodeString rememberedPath;
};

class COpenImageDialog : public CFileDialogExt {
public:
    explicit COpenImageDialog(HWND parent);
    ~COpenImageDialog() override;

    CImagePreviewPane& GetPreviewPane() { return pane; }
    const OxObj::CUnicodeString& GetPreviewedPath() const { return previewedPath; }

protected:
    void OnInitDone() override;
    void OnFileNameChange() override;
    void OnFolderChange() override;
    bool OnFileNameOK() override;
    void OnIdleUpdate() override;

private:
    void UpdatePreviewFromName();
    void PreviewFile(const OxObj::CUnicodeString& path);
    void ClearPreview();
    // Grows the dialog once so that the preview gets the proportions of an A4 page.
    void FirstLayout();

    OxObj::CUnicodeString previewedPath;
    OxObj::CUnicodeString examinedPath;
    CImagePreviewPane pane;
    bool firstLayout = true;
    bool inFileNameChange = false;
};

// The open dialog's one file type, PDF; the selected type and the starting
// folder are set again at every use.
Tesk::CFileDialogContext& GetOpenFormats();

// File open/save dialogs and the folder dialog.
#pragma once

#include "Tesk/Dialog.h"

#include <string>
#include <vector>

namespace Tesk {

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// One file type of a file dialog: its code, description, filter patterns
// separated by ';' ("*.pdf;*.xps") and default extension without the dot.
struct CFileDialogFormat {
    int Code = 0;
    std::u16string Description;
    std::u16string Filter;
    std::u16string DefaultExtension;
};

struct CFileDialogContext {
    std::vector<CFileDialogFormat> Formats;
    int SelectedIndex = 0;
    std::u16string InitialFolder;
    std::u16string InitialName;
};

class CFileDialog {
public:
    // The context is read at DoModal and receives the chosen type's index,
    // folder and name; it may be null. The child template, when given, is
    // placed below the dialog's own controls.
    CFileDialog(bool open, HWND parent, DWORD flags, CFileDialogContext* context, const std::u16string& title,
                const CDialogTemplate* childTemplate = nullptr);
    virtual ~CFileDialog();

    // IDOK when the user chose a file (or files), IDCANCEL otherwise.
    int DoModal();
    // The chosen path (the first with multiple selection), UTF-16.
    std::u16string GetPathName() const;
    const std::vector<std::u16string>& GetPathNames() const { return m_paths; }
    // The index of the chosen type in the context's formats.
    int GetSelectedFormatIndex() const { return m_selectedFormat; }
    DWORD GetFlags() const { return m_flags; }
    bool IsOpenDialog() const { return m_open; }

    // The child pane made from the child template while the dialog is up.
    CDialog* GetChildPane() const { return m_childPane; }

    // Whether the dialog is up; while it is, the text of its file name box
    // and the index of the file type chosen in its type box (-1 when none
    // is). Empty or -1 otherwise.
    bool IsUp() const { return m_shown != nullptr; }
    std::u16string GetFileNameText() const;
    void SetFileNameText(const std::u16string& text);
    int GetCurrentFormatIndex() const;
    // While the dialog is up: the folder it shows, its own window (for panes
    // made as its children; null otherwise), and the placing of such a pane
    // at the right of the file list over the dialog's whole height, the
    // dialog widened by the pane's width (false when the pane is no child of
    // the dialog).
    std::u16string GetFolderPath() const;
    HWND GetDialogWindow() const;
    bool PlaceSidePane(HWND pane);

protected:
    virtual void OnInitDone();
    // The current file of the list or the text of the name box changed.
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    // Return false to keep the dialog open (the name is refused).
    virtual bool OnFileNameOK();
    virtual void OnTypeChange();
    // The idle pass of the dialog's loop (when no message waits).
    virtual void OnIdleUpdate();

private:
    bool m_open;
    HWND m_parent;
    DWORD m_flags;
    CFileDialogContext* m_context;
    std::u16string m_title;
    const CDialogTemplate* m_childTemplate;
    CDialog* m_childPane = nullptr;
    void* m_shown = nullptr; // the dialog's widget while it is up
    std::vector<std::u16string> m_paths;
    int m_selectedFormat = 0;
};

class CBrowseForFolderDialog {
public:
    CBrowseForFolderDialog(HWND parent, const std::u16string& title, const std::u16string& initialFolder);
    virtual ~CBrowseForFolderDialog();
    // IDOK when a folder was chosen.
    int DoModal();
    const std::u16string& GetFolderPath() const { return m_folder; }
    // The dialog's smallest size while it is up.
    void SetMinTrackSize(SIZE size) { m_minSize = size; }

private:
    HWND m_parent;
    std::u16string m_title;
    std::u16string m_folder;
    SIZE m_minSize = {0, 0};
};

} // namespace Tesk

// Panes: dialog templates created as child windows of a frame, a dialog or
// another pane. A pane never closes itself (Enter and Escape do nothing) and
// offers bold and underlined variants of its font. Free helpers show or
// hide a pane in place, put a pane where a placeholder control is, pass a
// data exchange down to a nested pane and enable a window's children together.
#pragma once

#include "Tesk/Dialog.h"
#include "Tesk/Font.h"

#include <memory>

class CDialogPane : public Tesk::CDialog {
public:
    using CDialog::CDialog;

    // Enter and Escape never close a pane.
    void OnOK() override {}
    void OnCancel() override {}
    // Creates the pane's window from its template as a child of the parent.
    virtual bool CreatePane(HWND parent) = 0;

    // The pane's font made bold (weight raised by 300) or underlined, made on
    // the first call and kept until the window goes; the window must exist
    // (internal error otherwise).
    const Tesk::CFont& GetBoldFont();
    const Tesk::CFont& GetUnderlineFont();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<Tesk::CFont> boldFont;
    std::unique_ptr<Tesk::CFont> underlineFont;
};

// A pane whose direct children are enabled exactly when the pane and all its
// parents are, after every update pass.
class CLocateDialogPane : public CDialogPane {
public:
    using CDialogPane::CDialogPane;
    void DoUpdateUI() override;
};

// Shows or hides a pane that lies in its shown place on the parent, moving
// the parent's controls below the pane's top by the pane's height. A hidden
// pane gives the focus to the next tab stop outside it (else the focus
// root, the parent when null). The pane must be a window of that parent
// (internal error).
void LocateDialogPane(HWND parent, Tesk::CWindow* pane, bool show, HWND focusRoot = nullptr);
// Moves the pane to the placeholder control, as wide as it, keeping its own
// height, right after it in the z-order and tab order.
void PlacePaneAtControl(Tesk::CDialog& dialog, Tesk::CWindow* pane, int placeholderId);
// Passes the parent's exchange to a nested pane by its status; a pane that
// refuses validation or saving throws the user exception.
void ExchangePaneData(const Tesk::CDataExchange& exchange, Tesk::CDialog* pane);
// Enables or disables every direct child but the excepted one as the window
// is enabled with all its parents; returns that state.
bool EnableChildWindows(Tesk::CWindow& window, HWND except = nullptr);

// The common base of the main window's option panes, and the pictures the
// pictured option panes show: the source page and the four kinds of result
// (kept layout or text flow, with or without pictures), each in an enabled
// and a disabled look. The pictures are one set shared by every pane; it is
// made on first use and released with the last pane.
#pragma once

#include "Base/Controls/Layout/DialogPane.h"
#include "Base/Controls/Layout/DynamicControlSet.h"
#include "Tesk/Controls.h"
#include "Tesk/ImageList.h"
#include "Tesk/Paint.h"

// One picture of the shared set: the picture of its list, drawn on the
// button face; a disabled picture is blended half into the button face.
struct CPaneBitmap {
    HIMAGELIST List = nullptr;
    int Width = 0;
    int Height = 0;
    bool Disabled = false;
};

class CTransDialogPane : public CLocateDialogPane {
public:
    explicit CTransDialogPane(const std::u16string& templateName);
    ~CTransDialogPane() override;
    CTransDialogPane(const CTransDialogPane&) = delete;
    CTransDialogPane& operator=(const CTransDialogPane&) = delete;

    bool CreatePane(HWND parent) override { return Create(parent); }
    // Every idle pass of the program brings what the pane shows up to date.
    void OnIdleUpdateCmdUI() override { DoUpdateUI(); }

    // The picture of a result as text flow or kept layout, with or without
    // pictures, enabled or disabled.
    static const CPaneBitmap& GetResultBitmap(bool flow, bool pictures, bool disabled);
    // The picture of the source page.
    static const CPaneBitmap& GetSourceBitmap(bool disabled);
    // Entry 0-9 of the set (0-4 enabled, 5-9 their disabled looks); another
    // index, or a call while no pane lives, is an internal error.
    static const CPaneBitmap& GetPreviewBitmap(int index);

    // Lays the pane's controls out again when its size changed.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The controls that follow the pane's edges (the others stay in place).
    CDynamicControlSet controls;
};

// The window that takes a pane's commands: the top of its parents.
HWND GetPaneCommandWindow(HWND pane);
// Posts the command to the window that takes the pane's commands.
void PostPaneCommand(HWND pane, WORD command);

// A notifying static that draws one picture of the set, and nothing while
// it has none.
class CPaneBitmapStatic : public Tesk::CStatic {
public:
    CPaneBitmapStatic() = default;
    ~CPaneBitmapStatic() override;

    // Makes the control at the point with the identifier, sized to the picture.
    bool Create(HWND parent, int x, int y, int id, const CPaneBitmap& bitmap);
    const CPaneBitmap* GetBitmap() const { return shown; }
    // Shows the picture (repainted when it changed).
    void SetBitmap(const CPaneBitmap& bitmap);
    // A click reaches the parent as the static's click (STN_CLICKED).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(Tesk::CPainter& painter) const;

    const CPaneBitmap* shown = nullptr;
};

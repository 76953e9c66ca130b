// Command targets of the page image view. The view is the UI library's; the
// program routes commands, their state updates and notifications to it:
// this class the zoom and scale commands and the zoom box's list.
#pragma once

#include "OxObj/Object.h"
#include "OxbelUI/OverView.h"
#include "Tesk/CmdTarget.h"

class CImageViewCmdTarget : public Tesk::CCmdTarget {
public:
    // One row of the zoom table: the command that applies it (0: a list
    // entry only), the scale kind and its value.
    struct CZoomRow {
        int CommandId;
        int Kind;
        int Value;
    };
    static const CZoomRow ZoomTable[10];

    // The attached view; without one the user exception ends the command.
    OxbelUI::IImageView* GetImageView() const;
    bool HasView() const { return imageView != nullptr; }

    // Attaching a view twice, or a null one, is an internal error; a newly
    // attached view starts at fit to page.
    virtual void Attach(OxObj::IObject* view);
    virtual void Detach();

    // A new scale of the zoom-table row of the command; an unknown command
    // is an internal error (and the scale {0, -1}).
    static OxObj::CPtr<OxbelUI::IScale> ScaleForCommand(int commandId);

    DECLARE_MESSAGE_MAP()

protected:
    void OnSetScale(NMHDR* header, LRESULT* result);
    void OnGetScales(NMHDR* header, LRESULT* result);
    void OnNextFit(NMHDR* header, LRESULT* result);
    void OnZoomOutNotify(NMHDR* header, LRESULT* result);
    void OnUpdateScaleControl(Tesk::CCmdUI* cmdUI);

private:
    OxbelUI::IImageView* imageView = nullptr;
};

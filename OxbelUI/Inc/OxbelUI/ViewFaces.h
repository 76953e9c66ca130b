// The faces of the page views that the task processor drives: the page view
// as the page switcher shows pages in it and as the recognition follows it,
// and the batch view (the thumbnail strip) that follows the current page.
#pragma once

#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/WinUser.h"

class IAnalysisPage;
class IBatchPageImage;
class IUndoStack;

namespace Tesk {
class CCmdTarget;
}

// The view that shows the current page's image and areas.
class IOverViewBase : public virtual OxObj::IObject {
public:
    // 0: makes the view's window, a child of parent; commands and
    // notifications of the view go to target. False when it has a window.
    virtual bool Create(Tesk::CCmdTarget* target, HWND parent, int reserved, DWORD style) = 0;
    virtual HWND GetWindow() const = 0; // 1: null before Create
    virtual void Reserved2() = 0;
    virtual void ShowError(const OxObj::CUnicodeString& text) = 0; // 3: in place of a page
    // 4: the page's layout page, image and the undo stack its edits go to.
    virtual void ShowPage(IAnalysisPage* layout, IBatchPageImage* image, IUndoStack* undo) = 0;
    virtual void Clear() = 0;           // 5: lets the page go
    virtual bool IsShowing() const = 0; // 6: a page is shown
};

// The same view as the recognition follows it.
class IOverView : public virtual OxObj::IObject {
public:
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void OnPageAreaChanged(int first, int second) = 0; // 2: the layout's areas changed
    virtual bool OnPageFinished() = 0;                         // 3: true when the view showed the change
};

// The view attached to the batch that follows the current page.
class IBatchView : public virtual OxObj::IObject {
public:
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void Reserved3() = 0;
    // 4: lists the batch's pages (null lets the batch go); the answer goes
    // back to the caller.
    virtual OxObj::IObject* AttachBatch(OxObj::IObject* batch) = 0;
    virtual void Reserved5() = 0;
    virtual void Reserved6() = 0;
    virtual void Reserved7() = 0;
    virtual void Reserved8() = 0;
    virtual void Reserved9() = 0;
    virtual void Update() = 0; // 10: reads the batch's pages again
    virtual void Reserved11() = 0;
    virtual void Reserved12() = 0;
    virtual void Reserved13() = 0;
    virtual void Reserved14() = 0;
    virtual void Reserved15() = 0;
    virtual void Reserved16() = 0;
    virtual void Reserved17() = 0;
    virtual void Reserved18() = 0;
    virtual void Reserved19() = 0;
    virtual void Reserved20() = 0;
    virtual void SetPage(OxObj::IObject* page) = 0; // 21: the current page (null: none)
};

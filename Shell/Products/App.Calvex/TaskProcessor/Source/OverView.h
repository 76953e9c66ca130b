// The main window's page views as the task processor drives them.
#pragma once

#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"

class IAnalysisPage;
class IBatchPageImage;
class IUndoStack;

// The view that shows the current page's image and areas.
class IOverViewBase : public virtual OxObj::IObject {
public:
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void ShowError(const OxObj::CUnicodeString& text) = 0; // 3
    // 4: the page's layout page, image and the undo stack its edits go to.
    virtual void ShowPage(IAnalysisPage* layout, IBatchPageImage* image, IUndoStack* undo) = 0;
    virtual void Clear() = 0;           // 5
    virtual bool IsShowing() const = 0; // 6
};

// The same view as the recognition follows it.
class IOverView : public virtual OxObj::IObject {
public:
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void OnPageAreaChanged(int first, int second) = 0; // 2
    virtual bool OnPageFinished() = 0;                         // 3
};

// The view attached to the batch that follows the current page.
class IBatchView : public virtual OxObj::IObject {
public:
    virtual void Reserved0() = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void Reserved3() = 0;
    virtual OxObj::IObject* AttachBatch(OxObj::IObject* batch) = 0; // 4: the answer goes back to the caller
    virtual void Reserved5() = 0;
    virtual void Reserved6() = 0;
    virtual void Reserved7() = 0;
    virtual void Reserved8() = 0;
    virtual void Reserved9() = 0;
    virtual void Update() = 0; // 10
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
    virtual void SetPage(OxObj::IObject* page) = 0; // 21
};

// The main window's listener of page changes.
class IPagesChangesNotificationCallback {
public:
    virtual void PagesAdded() = 0;
    virtual void DocumentReplaced() = 0;
    virtual void BeforePageChange() = 0;
    virtual void AfterPageChange() = 0;

protected:
    ~IPagesChangesNotificationCallback() = default;
};

// The main window's page view as the page switcher drives it.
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

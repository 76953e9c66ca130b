// The progress and log dialog of one task-processor operation, as the engine
// callbacks and the task processor write to it.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Tesk/Controls.h"

class IProcessDialog {
public:
    virtual void SetCaption(const OxObj::CUnicodeString& text) = 0;  // 0
    virtual void SetStepText(const OxObj::CUnicodeString& text) = 0; // 1
    // 2: the button reads Close and a message loop runs until the window goes.
    virtual void SetFinished() = 0;
    // 3: 0 <= low <= high <= 100 (internal error otherwise); progress restarts at low.
    virtual void SetSubRange(int low, int high) = 0;
    // 4: percent 0..100 of the sub-range; internal error outside or in marquee mode.
    virtual void SetProgress(int percent) = 0;
    virtual void Complete() = 0;          // 5: the bar full; internal error in marquee mode
    virtual void SetMarquee(bool on) = 0; // 6
    virtual bool IsMarquee() const = 0;   // 7
    // 8: a line as the last child of parent (null: top level); image -1: none.
    virtual HTREEITEM AddLogLine(HTREEITEM parent, const OxObj::CUnicodeString& text, int image) = 0;
    virtual void BindItemToFile(HTREEITEM item, const OxObj::CUnicodeString& path) = 0; // 9
    virtual void BindItemToPage(HTREEITEM item, int page) = 0;                          // 10: 0-based index
    virtual HTREEITEM GetCurrentGroup() const = 0;                                      // 11: null at first
    // 12: AddLogLine, and the line becomes the current group.
    virtual HTREEITEM AddGroupLine(HTREEITEM parent, const OxObj::CUnicodeString& text, int image) = 0;

protected:
    ~IProcessDialog() = default;
};

// The task processor's part that the engine callbacks use to follow the page
// being processed.
#pragma once

class IBatchPage;
class IOverView;

class IProcessCallback {
public:
    // 0: the page view as the overview interface, or null when no view is set.
    virtual IOverView* GetOverview() = 0;
    // 1: makes the page current; null releases the current page.
    virtual void ShowPage(IBatchPage* page) = 0;
    // 2: whether the page is the current page.
    virtual bool IsCurrentPage(IBatchPage* page) = 0;

protected:
    ~IProcessCallback() = default;
};

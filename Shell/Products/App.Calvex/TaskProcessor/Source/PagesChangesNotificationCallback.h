// The main window's listener of page changes.
#pragma once

class IPagesChangesNotificationCallback {
public:
    virtual void PagesAdded() = 0;
    virtual void DocumentReplaced() = 0;
    virtual void BeforePageChange() = 0;
    virtual void AfterPageChange() = 0;

protected:
    ~IPagesChangesNotificationCallback() = default;
};

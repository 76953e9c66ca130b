// What the process dialog asks of the context that owns it.
#pragma once

class IProcessCancelCallback {
public:
    virtual void Cancel() = 0;   // sets PA_Cancelled
    virtual void EndModal() = 0; // ends the context's modal state when it is current

protected:
    ~IProcessCancelCallback() = default;
};

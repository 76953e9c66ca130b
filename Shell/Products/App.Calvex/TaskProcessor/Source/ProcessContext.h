// The context of one long operation of the task processor: its progress and
// log dialog, its state bits and its message pump, as the engine wrapper and
// its callbacks see it.
#pragma once

#include "Host/BinaryAttributes.h"
#include "Tesk/WinUser.h"

class IProcessDialog;
class IProcessCallback;

// Bits of the context's attribute word.
enum TProcessAttributes : DWORD {
    PA_Cancelled = 0x1,       // cancelled by the user
    PA_Failed = 0x2,          // the operation failed and must stop
    PA_StopRequested = 0x10,  // stop requested by the program
    PA_Quit = 0x20,           // the quit message arrived
    PA_ErrorLogged = 0x100,   // an error line was logged
    PA_WarningLogged = 0x200, // a warning or a result worth reading was logged

    PA_Stop = 0x33,          // every stage stops on any of these
    PA_StoppedByUser = 0x31, // cancelled, stopped by the program or quitting
    PA_LogHasLines = 0x300   // the log holds lines worth reading
};

class IProcessContext {
public:
    virtual bool HasDialogWindow() const = 0; // 0
    // 1: the dialog; internal error when its window does not exist.
    virtual IProcessDialog* GetDialog() = 0;
    virtual HWND GetDialogWindow() const = 0;           // 2: null without a window
    virtual IProcessCallback* GetProcessCallback() = 0; // 3: null is an internal error
    virtual IBinaryAttributes* GetAttributes() = 0;     // 4: never null
    // 5: processes pending window messages (painting only without a dialog);
    // the quit message sets PA_Quit.
    virtual void PumpMessages() = 0;

    bool IsStopped() { return (GetAttributes()->GetAttributes() & PA_Stop) != 0; }

protected:
    ~IProcessContext() = default;
};

#include "Tesk/Foreground.h"

#include <signal.h>

#include <cerrno>

#include "Win/Errors.h"

extern "C" BOOL AllowSetForegroundWindow(DWORD processId) {
    if (processId == ASFW_ANY) {
        return TRUE;
    }
    const pid_t process = static_cast<pid_t>(processId);
    // Signal 0 only asks whether the process exists; EPERM means it does.
    if (process <= 0 || (kill(process, 0) != 0 && errno != EPERM)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

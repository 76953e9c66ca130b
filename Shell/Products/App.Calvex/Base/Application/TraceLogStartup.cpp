// Opening the main program's trace log at start-up.
#include "Base/Application/TraceLogStartup.h"

#include "SharedToolset/FileLog.h"
#include "Base/Application/StartupSettings.h"

bool OpenTraceLogAtStartUp() {
    if (!StartupSettings::WriteLog.Get()) {
        return false;
    }
    if (!IsTraceLogOpen()) {
        OpenTraceLog(GetTraceLogPath(nullptr, true));
    }
    return IsTraceLogOpen();
}

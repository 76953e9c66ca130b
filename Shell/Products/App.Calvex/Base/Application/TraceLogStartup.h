// Opening and closing the main program's trace log around a run.
#pragma once

// Opens the trace log at its path when the user setting "WriteLog" is on;
// returns whether the log is open. The log stays closed otherwise, and every
// write to it is dropped.
bool OpenTraceLogAtStartUp();

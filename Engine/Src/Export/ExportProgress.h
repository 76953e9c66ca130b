// The export's side of its callback: progress over a number of steps and the
// caller's stop.
#pragma once

#include "Engine/Callbacks.h"

namespace Engine::Export {

class CExportProgress {
public:
    // steps: the number of Step calls the export will make (at least 1).
    CExportProgress(IBatchExportCallback* callback, int steps);

    // One step done; false when the caller asked to stop.
    bool Step();
    // Whether the caller lets the export go on (pumping its messages).
    bool Continue();

private:
    IBatchExportCallback* callback;
    int steps;
    int done = 0;
};

} // namespace Engine::Export

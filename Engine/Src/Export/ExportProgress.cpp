/*
 * Counts finished export steps, turns them into a whole percentage for the callback and passes on
 * its wish to stop; without a callback the export runs on.
 */
#include "ExportProgress.h"

#include <algorithm>

namespace Engine::Export {

CExportProgress::CExportProgress(IBatchExportCallback* callback_, int steps_)
    : callback(callback_), steps(std::max(1, steps_)) {}

bool CExportProgress::Step() {
    // Held at the total, so extra calls still report 100; of three steps, the first reports 33.
    done = std::min(done + 1, steps);
    if (callback != nullptr) {
        callback->OnProgress(done * 100 / steps);
    }
    return Continue();
}

bool CExportProgress::Continue() { return callback == nullptr || callback->PumpAndContinue(); }

} // namespace Engine::Export

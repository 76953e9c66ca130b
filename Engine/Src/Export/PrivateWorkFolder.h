// The work folder of one office conversion (its source, the converter's
// output, profile and temporary files), in the user's private folder rather
// than beside the user's files, so that a run that is killed leaves nothing
// in the user's folder. The folder is locked while its run lives; a later
// run removes the folders of runs that ended without removing theirs (their
// lock is free). A stop by signal removes it too.
#pragma once

#include <string>

#include "Win/TerminationCleanup.h"

namespace Engine::Export {

class CPrivateWorkFolder {
public:
    // Makes the folder; one that cannot be made is the check error
    // ERR_ENGINE_EXPORT_WRITE_FAILED naming shownTarget.
    explicit CPrivateWorkFolder(const std::string& shownTarget);
    // Removes the folder with everything in it, then its lock.
    ~CPrivateWorkFolder();
    CPrivateWorkFolder(const CPrivateWorkFolder&) = delete;
    CPrivateWorkFolder& operator=(const CPrivateWorkFolder&) = delete;

    const std::string& Path() const { return path; }

    // Removes the work folders in root whose run has ended; for the
    // constructor and tests.
    static void RemoveStaleFolders(const std::string& root);

private:
    std::string path;
    int lockDescriptor = -1;
    Win::CTerminationCleanup removeOnStop;
    Win::CTerminationCleanup removeLockOnStop;
};

} // namespace Engine::Export

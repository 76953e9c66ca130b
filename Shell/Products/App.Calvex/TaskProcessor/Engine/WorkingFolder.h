// The engine wrapper's working folder: a numbered folder in the user's
// private folder "Calvex" (under the runtime folder, else made in /tmp at a
// name another user cannot take first), reserved against other processes by
// an exclusively opened lock file beside it. A folder left by a process that
// ended without cleaning up is emptied and used again when its index is
// taken; the others left so (their locks free, as after runs killed at the
// same moment) are removed with their locks when a folder is reserved.
//
// The user's folder is made with mode 0700 and used only when it is a real
// folder of the user that nobody else can open; folders are emptied without
// following symbolic links, so nothing outside them is touched.
#pragma once

#include <string>

#include "OxObj/File.h"
#include "OxObj/Messages.h"
#include "OxObj/UnicodeString.h"
#include "Win/TerminationCleanup.h"

class CWorkingFolder {
public:
    CWorkingFolder() = default;
    // Deletes the folder with what is left in it, then closes and deletes
    // the lock file (errors ignored).
    ~CWorkingFolder();
    CWorkingFolder(const CWorkingFolder&) = delete;
    CWorkingFolder& operator=(const CWorkingFolder&) = delete;

    // Takes the first free index. The user's folder that cannot be made or
    // is not safe is the check error ERR_CV_UNSAFE_WORKING_FOLDER; no free
    // index is an internal error; a file error other than another process's
    // hold on a lock file is raised.
    void Reserve();
    bool IsReserved() const { return lockFile.IsOpen(); }
    // The folder (it may not exist yet) and its index.
    const OxObj::CUnicodeString& GetPath() const { return path; }
    int GetIndex() const { return index; }

    // The folder every working folder of the user sits in; one that cannot
    // be made safely is the check error ERR_CV_UNSAFE_WORKING_FOLDER.
    static std::string GetUserFolder();
    // Removes the working folders in userFolder whose lock is free (their
    // process has ended), with their lock files, except keptIndex's; for
    // Reserve and tests.
    static void RemoveStaleFolders(const std::string& userFolder, int keptIndex);
    // Deletes what is inside folder; links are removed, never followed.
    // False when something could not be deleted. A missing folder is empty.
    static bool EmptyFolder(const std::string& folder);

    // Prefix of the working folders' names; the same in every process.
    static constexpr const char* Prefix = "CVB";
    static constexpr int IndexCount = 99999;

private:
    OxObj::CFile lockFile;
    OxObj::CUnicodeString lockPath;
    // A stop by signal removes the folder and its lock too.
    Win::CTerminationCleanup removeOnStop;
    Win::CTerminationCleanup removeLockOnStop;
    OxObj::CUnicodeString path;
    int index = -1;
};

// The user's folder for working folders could not be used (%0 folder, %1 reason).
extern const OxObj::CError ERR_CV_UNSAFE_WORKING_FOLDER;

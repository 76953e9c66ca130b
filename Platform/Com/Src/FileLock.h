// An exclusive lock on a file in the user's private socket folder, taken
// with a time limit and held for the object's lifetime. Processes and
// threads alike wait for one another: each object opens the file itself.
#pragma once

#include <chrono>
#include <string>

namespace Com {

class CFileLock {
public:
    // Opens (creating it 0600) the lock file; the lock is not taken yet.
    explicit CFileLock(const std::string& path);
    // Releases the lock.
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Waits until the lock is taken (true) or the time passed (false, also
    // when the file cannot be opened, errno telling why).
    bool Take(std::chrono::milliseconds timeLimit);

private:
    int fd = -1;
    int openError = 0;
};

} // namespace Com

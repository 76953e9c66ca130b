#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace Com {

namespace {

// How often a waiting process looks again: well below the time a server
// takes to start, so that a waiting client follows at once.
constexpr auto RetryPause = std::chrono::milliseconds(10);

} // namespace

CFileLock::CFileLock(const std::string& path) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    openError = fd < 0 ? errno : 0;
}

CFileLock::~CFileLock() {
    if (fd >= 0) {
        close(fd); // releases the lock
    }
}

bool CFileLock::Take(std::chrono::milliseconds timeLimit) {
    if (fd < 0) {
        errno = openError;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = ETIMEDOUT;
            return false;
        }
        std::this_thread::sleep_for(RetryPause);
    }
    return true;
}

} // namespace Com

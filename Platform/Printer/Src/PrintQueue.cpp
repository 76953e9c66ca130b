/*
 * Hands one PDF over the user's Unix socket to a listening process and turns the outcome into a
 * result code. Each call opens its own connection, sends one job and waits for one answer byte.
 * Without a completed exchange the caller gets a reason; a plain refusal sets none.
 */
#include "Printer/PrintQueue.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "QueueFrame.h"
#include "QueueListener.h"

namespace Printer {

const char* const PrintedJobsFolderName = "calvex-printed";

TQueueHandOver HandToWaitingPrinter(const std::string& title, const std::string& pdf, std::string& failure) {
    const std::string path = Detail::CQueueListener::SocketPath(failure);
    if (path.empty()) {
        return QH_NotListening;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // Built before close, which could change errno.
        failure = std::string("no program listens on ") + path + ": " + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return QH_NotListening;
    }
    char answer = 0;
    // The peer's user is checked before the job is sent. A listener that closes without answering
    // makes read return 0.
    const bool talked =
            Detail::PeerIsSameUser(fd) && Detail::WriteQueueJob(fd, title, pdf) && read(fd, &answer, 1) == 1;
    close(fd);
    if (!talked) {
        failure = "the program on " + path + " did not take the job";
        return QH_NotListening;
    }
    return answer == Detail::QueueAnswerTaken ? QH_Taken : QH_NoneWaiting;
}

} // namespace Printer

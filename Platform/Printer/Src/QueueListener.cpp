#include "QueueListener.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "QueueFrame.h"
#include "Win/PrivateFolder.h"

namespace Printer::Detail {

namespace {

// The channel's folder and the socket's name in it.
const char* const channelFolder = "calvex-printer";
const char* const socketName = "/queue";
// How long a connected job program may take to hand its job over.
constexpr int receiveSeconds = 30;
// Connections that wait while one job is taken.
constexpr int backlog = 8;

// The job files handed to printers; they go when the process ends.
std::mutex handedLock;
std::vector<std::string> handed;

void RemoveHandedFiles() {
    std::lock_guard<std::mutex> guard(handedLock);
    for (const std::string& file : handed) {
        std::remove(file.c_str());
    }
}

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// A listening socket on the path; -1 when another process of the user
// listens there already or the socket cannot be made. A socket file that
// no process listens on is left from an ended program and replaced.
int Listen(const std::string& path) {
    const sockaddr_un address = AddressOf(path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const auto* generic = reinterpret_cast<const sockaddr*>(&address);
    if (bind(fd, generic, sizeof(address)) != 0) {
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool alive = probe >= 0 && connect(probe, generic, sizeof(address)) == 0;
        if (probe >= 0) {
            close(probe);
        }
        if (alive || errno != ECONNREFUSED || unlink(path.c_str()) != 0 || bind(fd, generic, sizeof(address)) != 0) {
            close(fd);
            return -1;
        }
    }
    if (listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Takes one job from the connection and answers whether a printer took it.
void Serve(int connection, const CQueueListener::TOffer& offer, const std::string& folder, int number) {
    timeval limit{receiveSeconds, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    std::string title;
    std::string pdf;
    if (!PeerIsSameUser(connection) || !ReadQueueJob(connection, title, pdf)) {
        return;
    }
    const std::string file = folder + "/job-" + std::to_string(getpid()) + "-" + std::to_string(number) + ".pdf";
    bool taken = false;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
        taken = static_cast<bool>(out.flush());
    }
    taken = taken && offer(file);
    if (taken) {
        std::lock_guard<std::mutex> guard(handedLock);
        handed.push_back(file);
    } else {
        std::remove(file.c_str());
    }
    const char answer = taken ? QueueAnswerTaken : QueueAnswerNoneWaiting;
    (void)!write(connection, &answer, 1);
}

} // namespace

std::string CQueueListener::SocketPath(std::string& failure) {
    const size_t room = sizeof(sockaddr_un::sun_path) - 1 - std::strlen(socketName);
    const std::string folder = Win::PrivateFolder(channelFolder, room, failure);
    return folder.empty() ? std::string() : folder + socketName;
}

void CQueueListener::Start(TOffer offer) {
    static std::once_flag started;
    std::call_once(started, [&offer] {
        std::string failure;
        const std::string path = SocketPath(failure);
        const int fd = path.empty() ? -1 : Listen(path);
        if (fd < 0) {
            return; // another program of the user serves the queue, or none can
        }
        std::atexit(RemoveHandedFiles);
        const std::string folder = path.substr(0, path.size() - std::strlen(socketName));
        std::thread([fd, offer = std::move(offer), folder] {
            for (int number = 1;; number++) {
                const int connection = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0) {
                    if (errno == EINTR || errno == ECONNABORTED) {
                        continue;
                    }
                    return;
                }
                Serve(connection, offer, folder, number);
                close(connection);
            }
        }).detach();
    });
}

bool PeerIsSameUser(int socket) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

} // namespace Printer::Detail

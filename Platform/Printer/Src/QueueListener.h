// The listening end of the printer queue's channel (see Printer/PrintQueue.h):
// one per process, started when a printer first waits for a job. Each job
// handed over is written into a private folder and offered to the newest
// waiting printer; the answer tells the queue whether it was taken.
#pragma once

#include <functional>
#include <string>

namespace Printer::Detail {

class CQueueListener {
public:
    // Offers a job file to a waiting printer; true when one took it.
    using TOffer = std::function<bool(const std::string& file)>;

    // Starts the process's listener once; later calls do nothing.
    static void Start(TOffer offer);

    // The socket of the user's channel; empty with the reason when the
    // private folder cannot be used.
    static std::string SocketPath(std::string& failure);
};

// Whether the process at the other end of the socket runs under this
// process's user.
bool PeerIsSameUser(int socket);

} // namespace Printer::Detail

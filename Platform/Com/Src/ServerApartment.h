// The serving side of one thread: its listening sockets (one per class object
// registered for local-server use), the connections of its clients and the
// objects they created. Everything runs on the owning thread.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Com/Dispatch.h"

namespace Com {

class CServerApartment {
public:
    // The calling thread's apartment; created when asked to.
    static CServerApartment* Current(bool create);
    // Drops the calling thread's apartment: closes its sockets, releases the
    // objects its clients still hold.
    static void DestroyCurrent();

    ~CServerApartment();

    // Listens for clsid; the apartment holds a reference to the class object
    // until StopListening.
    HRESULT Listen(REFCLSID clsid, IUnknown* classObject, bool singleUse, int& listenerId);
    void StopListening(int listenerId);

    int Descriptor() const { return pollFd; }
    // Handles what is ready, waiting up to timeoutMs for the first event (not
    // at all while whole frames wait in a connection's input): accepts, sends
    // queued replies, reads, then handles one frame of every connection that
    // has one, so that no client's calls wait behind another's. Returns the
    // number of things done.
    int Process(int timeoutMs);

private:
    struct CListener {
        int fd;
        CLSID clsid;
        IUnknown* classObject;
        bool singleUse;
        std::string path;
        dev_t device;
        ino_t inode;
    };
    struct CConnection {
        int id;
        int fd;
        CLSID clsid;
        std::vector<BYTE> input; // read bytes; those before consumed are handled
        size_t consumed = 0;
        // Replies not yet taken by the socket: the first one from sent on.
        std::deque<std::vector<BYTE>> output;
        size_t sent = 0;
        size_t queuedBytes = 0;
        std::uint32_t watched = 0; // the epoll events asked for
        IDispatch* object = nullptr;
        bool busy = false;       // in a call further up the stack
        bool inputEnded = false; // the client sends no more
        bool closing = false;    // to be closed when not busy
    };

    CServerApartment();
    void Accept(int listenerId);
    // Reads what the socket holds while no whole frame waits in the input.
    void Receive(CConnection& connection);
    // Whether the input starts with a whole frame (a bad header marks the
    // connection closing after its error reply).
    bool HasWholeFrame(CConnection& connection);
    // Handles the first frame of the input.
    void HandleFrame(CConnection& connection);
    bool Handle(CConnection& connection, BYTE kind, const BYTE* payload, size_t length);
    bool HandleCreateInstance(CConnection& connection, const BYTE* payload, size_t length);
    bool HandleGetIDsOfNames(CConnection& connection, const BYTE* payload, size_t length);
    bool HandleInvoke(CConnection& connection, const BYTE* payload, size_t length);
    bool HandleRelease(CConnection& connection);
    void Close(int connectionId);
    void ReleaseObject(CConnection& connection, bool notify);
    // Queues a reply and sends what the socket takes at once; a connection
    // whose queue would pass its bound is marked closing.
    void SendReply(CConnection& connection, const std::vector<BYTE>& frame);
    void SendError(CConnection& connection, HRESULT hr, const std::u16string& description);
    // Sends queued replies until the socket takes no more.
    void Flush(CConnection& connection);
    // Asks epoll for input unless it ended, and for output while replies wait.
    void Watch(CConnection& connection);

    int pollFd = -1;
    int nextId = 1;
    std::map<int, std::unique_ptr<CListener>> listeners;
    std::map<int, std::unique_ptr<CConnection>> connections;
    std::unique_ptr<BYTE[]> receiveChunk; // what one read takes from a socket
};

} // namespace Com

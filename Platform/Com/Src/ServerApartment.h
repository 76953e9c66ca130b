// The serving side of one thread: its listening sockets (one per class object
// registered for local-server use), the connections of its clients and the
// objects they created. Everything runs on the owning thread.
#pragma once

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
    // Handles what is ready, waiting up to timeoutMs for the first event.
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
        int fd;
        CLSID clsid;
        std::vector<BYTE> input;
        IDispatch* object = nullptr;
        bool busy = false;
    };

    CServerApartment();
    void Accept(int listenerId);
    // False when the connection is to be closed.
    bool Read(CConnection& connection);
    bool HandleFrames(CConnection& connection);
    bool Handle(CConnection& connection, BYTE kind, const BYTE* payload, size_t length);
    bool HandleCreateInstance(CConnection& connection, const BYTE* payload, size_t length);
    bool HandleGetIDsOfNames(CConnection& connection, const BYTE* payload, size_t length);
    bool HandleInvoke(CConnection& connection, const BYTE* payload, size_t length);
    bool HandleRelease(CConnection& connection);
    void Close(int connectionId);
    void ReleaseObject(CConnection& connection, bool notify);
    static void SendError(int fd, HRESULT hr, const std::u16string& description);

    int pollFd = -1;
    int nextId = 1;
    std::map<int, std::unique_ptr<CListener>> listeners;
    std::map<int, std::unique_ptr<CConnection>> connections;
};

} // namespace Com

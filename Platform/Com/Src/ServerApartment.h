// The connections of one thread to other processes: its listening sockets
// (one per class object registered for local-server use), the connections its
// clients opened and those it opened to local servers itself. Each connection
// keeps the table of this thread's objects the other side holds references
// to, and counts the proxies this thread holds of the other side's objects.
// Everything runs on the owning thread.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Com/Dispatch.h"
#include "Wire.h"

namespace Com {

// The references of a connection as one message is written: notes those of
// this side's objects it gives out, so that a message that is not sent can
// give them back.
class CNotedReferences final : public Wire::IReferences {
public:
    explicit CNotedReferences(Wire::IReferences* references) : references(references) {}
    bool Export(IDispatch* object, BYTE& owner, DWORD& id) override;
    IDispatch* Import(BYTE owner, DWORD id) override { return references->Import(owner, id); }
    const std::vector<DWORD>& Given() const { return given; }

private:
    Wire::IReferences* references;
    std::vector<DWORD> given;
};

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
    // Tells this apartment from a later one of the same thread.
    std::uint64_t Serial() const { return serial; }

    // Takes a connected socket to a local server as a connection of this
    // thread; its id, or 0 when it cannot be watched (the socket is closed).
    int AddClientConnection(int fd);
    // Closes a connection of this thread: the objects it held are released,
    // proxies of the other side's objects are disconnected.
    void Close(int connectionId);

    // Sends a request on the connection and waits for its reply, serving the
    // requests the other side sends first. The reply's payload on success; a
    // failure with error information. timeoutMs < 0 waits for ever.
    HRESULT Call(int connectionId, Wire::CWriter& request, BYTE replyKind, std::vector<BYTE>& payload,
                 int timeoutMs = -1);
    // The references of a connection, valid until it closes; null when it
    // is closed.
    Wire::IReferences* References(int connectionId);
    // Gives back the references handed out for a message that is not sent
    // after all (an argument or a result that could not be written).
    void TakeBack(int connectionId, const std::vector<DWORD>& ids);
    // A proxy of the other side's object id has had its final release.
    void ReleaseProxy(int connectionId, DWORD id);
    // Whether a client of another process is connected to this thread's classes.
    bool HasClients() const;
    // Whether another process holds a reference to an object of this thread.
    bool HasObjectsHeldElsewhere() const;
    // The call from another process whose Invoke runs on this thread, while
    // it runs; taken when its reply is to be sent later.
    struct CCurrentInvoke {
        std::uint64_t apartmentSerial;
        int connectionId;
        bool wantResult;
        bool taken = false;
    };
    // The innermost such call of the thread; null when none runs.
    static CCurrentInvoke* CurrentInvoke();
    // Whether the connection is open and its peer has not closed its side.
    bool IsConnected(int connectionId) const;
    // Sends the reply of an Invoke taken over: hr, an empty result when one
    // was asked for, the description as error information of a failure.
    void SendDeferredReply(int connectionId, HRESULT hr, bool wantResult, const std::u16string& description);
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
    struct CConnection;
    // A connection's side of the reference protocol.
    class CReferences final : public Wire::IReferences {
    public:
        CReferences(CServerApartment& apartment, CConnection& connection)
            : apartment(apartment), connection(connection) {}
        bool Export(IDispatch* object, BYTE& owner, DWORD& id) override;
        IDispatch* Import(BYTE owner, DWORD id) override;
        // Whether a read met an id that the connection does not hold.
        bool unknownId = false;

    private:
        CServerApartment& apartment;
        CConnection& connection;
    };
    struct CExport {
        IDispatch* object;
        ULONG count; // references the other side holds
    };
    struct CConnection {
        int id;
        int fd;
        CLSID clsid;
        bool isClient = false; // this thread opened it to a local server
        // This thread's objects the other side holds, by id.
        std::map<DWORD, CExport> exports;
        DWORD nextExportId = Wire::CreatedObjectId;
        size_t proxies = 0; // proxies of the other side's objects here
        std::unique_ptr<CReferences> references;
        std::vector<BYTE> input; // read bytes; those before consumed are handled
        size_t consumed = 0;
        // Replies not yet taken by the socket: the first one from sent on.
        std::deque<std::vector<BYTE>> output;
        size_t sent = 0;
        size_t queuedBytes = 0;
        std::uint32_t watched = 0; // the epoll events asked for
        bool busy = false;         // in a call further up the stack
        bool inputEnded = false;   // the client sends no more
        bool closing = false;      // to be closed when not busy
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
    bool HandleGetIDsOfNames(CConnection& connection, IDispatch* object, Wire::CReader& reader);
    bool HandleInvoke(CConnection& connection, IDispatch* object, Wire::CReader& reader);
    bool HandleQueryInterface(CConnection& connection, IDispatch* object, Wire::CReader& reader);
    // Drops one reference the other side held; the last one releases the
    // object.
    void ReleaseExport(CConnection& connection, DWORD id);
    void ReleaseExports(CConnection& connection, bool notify);
    // A connection this thread opened that holds nothing either way.
    static bool IsIdleClient(const CConnection& connection);
    // Closes an idle client connection unless a call on it runs (the loop
    // closes it after the call).
    void CloseWhenIdle(CConnection& connection);
    // Waits up to timeoutMs for the connection a call waits on, serving the
    // other connections and the listeners meanwhile; true when the
    // connection has something to read.
    bool WaitDuringCall(CConnection& connection, int timeoutMs);
    // Sends what is queued, waiting for the socket; false when the
    // connection broke or the time ran out.
    bool FlushAll(CConnection& connection, int timeoutMs);
    // Queues a reply and sends what the socket takes at once; a connection
    // whose queue would pass its bound is marked closing.
    void SendReply(CConnection& connection, const std::vector<BYTE>& frame);
    void SendError(CConnection& connection, HRESULT hr, const std::u16string& description);
    // The reply frame of an Invoke; releases info.
    std::vector<BYTE> InvokeReply(CConnection& connection, HRESULT hr, bool wantResult, const VARIANT& result,
                                  UINT argumentError, const EXCEPINFO* exception, IErrorInfo* info);
    // Sends queued replies until the socket takes no more.
    void Flush(CConnection& connection);
    // Asks epoll for input unless it ended, and for output while replies wait.
    void Watch(CConnection& connection);

    int pollFd = -1;
    std::uint64_t serial;
    int nextId = 1;
    std::map<int, std::unique_ptr<CListener>> listeners;
    std::map<int, std::unique_ptr<CConnection>> connections;
    std::unique_ptr<BYTE[]> receiveChunk; // what one read takes from a socket
};

} // namespace Com

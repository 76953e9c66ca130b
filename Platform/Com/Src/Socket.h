// Unix-domain stream sockets of the local servers: the per-user folder, the
// peer check and whole-frame input and output.
#pragma once

#include <string>
#include <vector>

#include "Com/Guid.h"
#include "Com/HResults.h"

namespace Com {

// The checked per-user socket folder (Win::PrivateFolder "calvex-com",
// short enough for a socket name of nameLength bytes); empty with an
// HRESULT (and error information) when it is not safe to use.
std::string SocketFolder(HRESULT& hr, size_t nameLength = 0);

// The longest socket path an address holds.
size_t SocketPathLimit();

// Whether the process at the other end runs under this process's user id.
bool PeerIsSameUser(int socket);

// Connects to a listening socket; -1 with errno set on failure.
int ConnectSocket(const std::string& path);

// Writes all bytes; false when the peer is gone.
bool SendAll(int socket, const std::vector<BYTE>& bytes);

// Reads one whole frame (blocking): its kind and payload. RPC_E_SERVER_DIED
// when the connection closes, RPC_E_INVALID_DATAPACKET for a frame that is too
// long or of another version.
HRESULT ReceiveFrame(int socket, BYTE& kind, std::vector<BYTE>& payload);

// Closes a descriptor when it goes out of scope.
class CDescriptor {
public:
    explicit CDescriptor(int fd = -1) : fd(fd) {}
    ~CDescriptor();
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return fd; }
    int Release() {
        int result = fd;
        fd = -1;
        return result;
    }

private:
    int fd;
};

} // namespace Com

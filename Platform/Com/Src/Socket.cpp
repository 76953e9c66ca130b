/*
 * Connects Unix-domain stream sockets, checks who is at the other end and moves whole frames
 * across them. A stream keeps no message boundaries, so sending and reading loop until the full
 * count is through, and a fixed-size header is read first to learn how much payload follows. The
 * functions share no state: each works on the descriptor it is given and leaves closing it to the
 * caller or to a CDescriptor.
 */
#include "Socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "Com/ErrorInfo.h"
#include "Win/CodePages.h"
#include "Win/PrivateFolder.h"
#include "Wire.h"

namespace Com {

namespace {

HRESULT Refuse(const std::string& why) {
    SetErrorText(Win::Utf8ToUtf16(why), u"COM");
    return E_ACCESSDENIED;
}

bool ReadAll(int socket, BYTE* into, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = recv(socket, into + done, count - done, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the peer closed its side; bytes already read are then dropped with the frame.
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace

CDescriptor::~CDescriptor() {
    if (fd >= 0) {
        close(fd);
    }
}

// One byte of sun_path is kept for the terminating null.
size_t SocketPathLimit() { return sizeof(sockaddr_un::sun_path) - 1; }

std::string SocketFolder(HRESULT& hr, size_t nameLength) {
    hr = S_OK;
    std::string failure;
    // The extra 1 is for the separator between folder and name: with a limit of 107, a 40-byte
    // name leaves 66. The comparison keeps the unsigned subtraction from wrapping when the name is
    // too long.
    const size_t room = SocketPathLimit() > nameLength + 1 ? SocketPathLimit() - nameLength - 1 : 1;
    std::string folder = Win::PrivateFolder("calvex-com", room, failure);
    if (folder.empty()) {
        hr = Refuse(failure);
    }
    return folder;
}

bool PeerIsSameUser(int socket) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    // The kernel supplies these credentials, not the peer; a failed query counts as another user.
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == geteuid();
}

int ConnectSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    while (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno == EINTR) {
            continue;
        }
        // close may change errno, which the caller reads for the reason connect failed.
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool SendAll(int socket, const std::vector<BYTE>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which ends the
        // process by default.
        ssize_t sent = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}

HRESULT ReceiveFrame(int socket, BYTE& kind, std::vector<BYTE>& payload) {
    BYTE header[Wire::HeaderSize];
    if (!ReadAll(socket, header, sizeof(header))) {
        return RPC_E_SERVER_DIED;
    }
    size_t length = 0;
    // Checked before the resize, so a rejected length never sizes the buffer.
    if (!Wire::FrameLength(header, length) || header[4] != Wire::WireVersion) {
        return RPC_E_INVALID_DATAPACKET;
    }
    kind = header[5];
    payload.resize(length);
    if (length > 0 && !ReadAll(socket, payload.data(), length)) {
        return RPC_E_SERVER_DIED;
    }
    return S_OK;
}

} // namespace Com

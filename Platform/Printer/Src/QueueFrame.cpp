/*
 * Moves one queue job across a stream socket as a length-prefixed message. Writer and reader go
 * through the same fields in the same order, on top of helpers that repeat partial transfers until
 * a field is complete. The first failure ends the message, and nothing resynchronises the stream
 * afterwards.
 */
#include "QueueFrame.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace Printer::Detail {

namespace {

// No terminating zero, so sizeof gives the 4 bytes sent.
const char magic[4] = {'C', 'V', 'Q', '1'};
// A job's title is a file name; its PDF file at most this large.
constexpr std::uint32_t titleLimit = 4096;
// 4294967296 bytes, one more than 32 bits can hold, hence the 8-byte length.
constexpr std::uint64_t pdfLimit = std::uint64_t(4) << 30;

// With MSG_NOSIGNAL a closed peer gives an error here instead of a SIGPIPE that would end the
// process.
bool SendBytes(int socket, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = send(socket, at, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        at += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// A recv of 0 means the peer closed early, so the field is cut short. Size 0 succeeds without
// reading.
bool ReceiveBytes(int socket, void* data, size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = recv(socket, at, size, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace

bool WriteQueueJob(int socket, const std::string& title, const std::string& pdf) {
    const auto titleSize = static_cast<std::uint32_t>(title.size());
    const std::uint64_t pdfSize = pdf.size();
    // Both limits are tested before the first byte goes out. A 5-byte title with a 1000-byte PDF
    // makes 4+4+5+8+1000 = 1021 bytes.
    return title.size() <= titleLimit && pdfSize <= pdfLimit && SendBytes(socket, magic, sizeof(magic)) &&
           SendBytes(socket, &titleSize, sizeof(titleSize)) && SendBytes(socket, title.data(), title.size()) &&
           SendBytes(socket, &pdfSize, sizeof(pdfSize)) && SendBytes(socket, pdf.data(), pdf.size());
}

// Each length is checked against its limit before the string is resized to it. On false, title and
// pdf may hold partial data.
bool ReadQueueJob(int socket, std::string& title, std::string& pdf) {
    char kind[4] = {};
    std::uint32_t titleSize = 0;
    std::uint64_t pdfSize = 0;
    if (!ReceiveBytes(socket, kind, sizeof(kind)) || std::memcmp(kind, magic, sizeof(magic)) != 0 ||
        !ReceiveBytes(socket, &titleSize, sizeof(titleSize)) || titleSize > titleLimit) {
        return false;
    }
    title.resize(titleSize);
    if (!ReceiveBytes(socket, title.data(), titleSize) || !ReceiveBytes(socket, &pdfSize, sizeof(pdfSize)) ||
        pdfSize > pdfLimit) {
        return false;
    }
    pdf.resize(static_cast<size_t>(pdfSize));
    return ReceiveBytes(socket, pdf.data(), pdf.size());
}

} // namespace Printer::Detail

// Reading a PDF file into a qpdf document from memory where it is small enough.
// qpdf's smart pointers are the standard ones.
#define POINTERHOLDER_TRANSITION 4
#include "PdfToolkit/QpdfFile.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace PdfToolkit {

namespace {

// The whole file's bytes; null when it is not a regular file within the
// limit or cannot be read (qpdf's own reader then opens it and names the
// error as it always does).
std::unique_ptr<Buffer> WholeFile(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    std::unique_ptr<Buffer> bytes;
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= wholeFileReadLimit) {
        bytes = std::make_unique<Buffer>(static_cast<size_t>(status.st_size));
        size_t done = 0;
        while (done < bytes->getSize()) {
            const ssize_t got = read(descriptor, bytes->getBuffer() + done, bytes->getSize() - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                bytes.reset();
                break;
            }
            if (got == 0) {
                // The file was cut while it was read: what it holds now is the file.
                auto kept = std::make_unique<Buffer>(done);
                std::memcpy(kept->getBuffer(), bytes->getBuffer(), done);
                bytes = std::move(kept);
                break;
            }
            done += static_cast<size_t>(got);
        }
    }
    close(descriptor);
    return bytes;
}

} // namespace

void ProcessPdfFile(QPDF& pdf, const std::string& path, const char* password) {
    std::unique_ptr<Buffer> bytes = WholeFile(path);
    if (!bytes) {
        pdf.processFile(path.c_str(), password);
        return;
    }
    // The source owns the bytes from here on; errors name the file as qpdf's own reader does.
    auto source = std::make_shared<BufferInputSource>(path, bytes.get(), true);
    bytes.release();
    pdf.processInputSource(source, password);
}

} // namespace PdfToolkit

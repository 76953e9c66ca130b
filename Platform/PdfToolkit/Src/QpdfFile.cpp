// Reading a PDF file into a qpdf document from memory where it is small
// enough, and writing one that reads back.
// qpdf's smart pointers are the standard ones.
#define POINTERHOLDER_TRANSITION 4
#include "PdfToolkit/QpdfFile.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "Win/ReplacementFile.h"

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

namespace {

// Why the written file at path is not a sound PDF file; empty when it is.
// Only its cross references and trailer are read (objects are read when
// used), so the check costs little beside the write; the file is read in one
// piece as every other file is, not in qpdf's many small reads. A file
// written with an open password is sound when qpdf asks for the password:
// that comes after the cross references and trailer were read whole.
std::string WrittenFileFault(const std::string& path) {
    try {
        QPDF written;
        written.setSuppressWarnings(true);
        written.setAttemptRecovery(false);
        ProcessPdfFile(written, path, nullptr);
        if (!written.getRoot().isDictionary()) {
            return "the written PDF file has no catalogue";
        }
        return {};
    } catch (const QPDFExc& failure) {
        if (failure.getErrorCode() == qpdf_e_password) {
            return {};
        }
        return std::string("the written PDF file does not read back (") + failure.getMessageDetail() + ")";
    } catch (const std::exception& failure) {
        return std::string("the written PDF file does not read back (") + failure.what() + ")";
    }
}

} // namespace

bool WritePdfFile(QPDF& pdf, Win::CReplacementFile& file, const std::string& target,
                  const std::function<void(QPDFWriter&)>& configure) {
    QPDFObjectHandle trailer = pdf.getTrailer();
    if (trailer.isDictionary() && !trailer.hasKey("/Size")) {
        trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(0)); // the writer puts in its own count
    }
    QPDFWriter writer(pdf);
    writer.setOutputFile(target.c_str(), file.Stream(), false);
    if (configure) {
        configure(writer);
    }
    writer.write();
    return file.Commit(WrittenFileFault);
}

} // namespace PdfToolkit

/*
 * Opens PDF files through poppler and hands out their pages as boxes, pixel sizes and RGB24
 * pixels. Opening runs in a fixed order: the path and its first bytes are checked, poppler parses
 * the file, and a locked document then goes through the password questions. The document object
 * and the pages made from it share ownership of the poppler document, so a page outlives the
 * object that made it. Failures go through GenerateCheck, which can return where errors cannot be
 * thrown, so callers also test for false, null or an invalid page.
 */
#include "PdfReaderImpl.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page-renderer.h>

#include "EngineErrors.h"
#include "OxObj/Exception.h"

namespace Engine {

namespace {

// More wrong answers than this end the questions of one open.
const int maxPasswordAttempts = 20;

// Poppler's own complaints about damaged files are not the user's: the
// engine reports its own error instead.
void QuietPoppler(const std::string&, void*) {}

// The constructor of this static object installs the silent handler while the program or library
// loads. The handler is process-wide in poppler, so it also silences poppler code outside this
// file.
struct CQuietPoppler {
    CQuietPoppler() { poppler::set_debug_error_function(&QuietPoppler, nullptr); }
} quietPoppler;

OxObj::CUnicodeString Wide(const std::string& text) { return OxObj::CUnicodeString::FromUtf8(text); }

bool StartsAsPdf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char head[1024] = {};
    file.read(head, sizeof(head));
    // A file shorter than the buffer makes read fail, yet gcount still gives the bytes that
    // arrived; it is 0 when the file did not open, and the loop then does not run.
    const std::streamsize length = file.gcount();
    // The marker may follow leading junk, so each offset with five bytes left is tried: a full
    // buffer ends at offset 1019, and a file of four bytes is not compared at all.
    for (std::streamsize i = 0; i + 5 <= length; i++) {
        if (std::memcmp(head + i, "%PDF-", 5) == 0) {
            return true;
        }
    }
    return false;
}

// The cast comes before the division, so a fraction such as 145/2 gives 72.5, not 72.
double ToDouble(OxObj::rational value) { return static_cast<double>(value.numerator) / value.denominator; }

OxObj::rational PointsOf(double value) {
    // Page boxes are kept to 1/100 point.
    return OxObj::rational(static_cast<int>(std::lround(value * 100)), 100);
}

} // namespace

bool CheckPdfPath(const std::string& path) {
    const OxObj::CUnicodeString name = FileNameOf(Wide(path));
    struct stat info {};
    // Tested before the content, so that a missing path or a folder is reported as inaccessible
    // and not as a file of the wrong kind.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        OxObj::GenerateCheck(ERR_ENGINE_CANT_ACCESS_PDF_FILE, name);
        return false;
    }
    if (!StartsAsPdf(path)) {
        OxObj::GenerateCheck(ERR_ENGINE_NOT_PDF_FILE, name);
        return false;
    }
    return true;
}

bool UnlockWithQuestions(const OxObj::CUnicodeString& name, TPasswordQuestion ask, void* context,
                         const std::function<bool(const std::string&)>& unlock, std::string* opened) {
    for (int attempt = 0;; attempt++) {
        // Attempts 0 to 19 are asked and tried; after the twentieth wrong answer this ends the
        // loop before another question.
        if (attempt >= maxPasswordAttempts) {
            OxObj::GenerateCheck(ERR_ENGINE_PDF_WRONG_PASSWORD, name);
            return false;
        }
        std::string password;
        // A null ask counts as giving up at once, which is how callers without a user to ask are
        // refused a locked file.
        if (!ask || !ask(context, attempt, password)) {
            OxObj::GenerateCheck(ERR_ENGINE_PDF_PASSWORD_REQUIRED, name);
            return false;
        }
        // Either password opens the file: the owner's or the user's. A wrong
        // one leaves it locked and the loop asks again.
        if (unlock(password)) {
            if (opened) {
                *opened = password;
            }
            return true;
        }
    }
}

std::shared_ptr<poppler::document> OpenPopplerDocument(const std::string& path, TPasswordQuestion ask, void* context,
                                                       bool& encrypted, std::string* opened) {
    const OxObj::CUnicodeString name = FileNameOf(Wide(path));
    if (!CheckPdfPath(path)) {
        return nullptr;
    }
    std::shared_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document) {
        OxObj::GenerateCheck(ERR_ENGINE_NOT_PDF_FILE, name);
        return nullptr;
    }
    // Read before unlocking, since a successful unlock clears the locked state. A file that
    // poppler opens without a password therefore counts as not encrypted, even if its content is.
    encrypted = document->is_locked();
    // Poppler's unlock returns whether the document is still locked, hence the negation. The one
    // answer is offered as both owner and user password.
    const auto unlock = [&document](const std::string& password) { return !document->unlock(password, password); };
    if (encrypted && !UnlockWithQuestions(name, ask, context, unlock, opened)) {
        return nullptr;
    }
    return document;
}

bool IsReadablePdf(const std::string& path) {
    if (!StartsAsPdf(path)) {
        return false;
    }
    // A locked file still yields a document here, so no password is asked for, and a failure gives
    // false without raising a check error.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    return document != nullptr;
}

OxObj::CSize PagePixelSize(const poppler::page& page, double resolution) {
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    // A point is 1/72 inch: a box 595 by 842 points at 300 dpi gives 2479 by 3508 pixels. The box
    // is measured unrotated, so a page on its side has the two swapped below.
    int width = static_cast<int>(std::lround(box.width() * resolution / 72));
    int height = static_cast<int>(std::lround(box.height() * resolution / 72));
    const poppler::page::orientation_enum turn = page.orientation();
    if (turn == poppler::page::landscape || turn == poppler::page::seascape) {
        std::swap(width, height);
    }
    return OxObj::CSize(width, height);
}

CPdfDocument::CPdfDocument(const OxObj::CUnicodeString& path_, std::shared_ptr<poppler::document> document_,
                           bool encrypted_)
    : path(path_), document(std::move(document_)), encrypted(encrypted_) {}

int CPdfDocument::GetPageCount() const { return document->pages(); }

void CPdfDocument::GetPage(int index, OxObj::CPtr<Image::IPDFPage>& out) {
    // Emptied first, so that a bad index or a failed page leaves the caller with null and not with
    // an earlier page.
    out.Release();
    if (index < 0 || index >= GetPageCount()) {
        OX_INTERNAL_ERROR();
        return;
    }
    OxObj::CPtr<CPdfPage> page(new CPdfPage(path, document, index));
    if (!page->IsValid()) {
        return; // the error was shown where it could not be thrown: no page
    }
    out = OxObj::CPtr<Image::IPDFPage>(page.Get());
}

// The page is created from the member document, because the parameter has already been moved from;
// this relies on document being declared before page in the class.
CPdfPage::CPdfPage(const OxObj::CUnicodeString& path_, std::shared_ptr<poppler::document> document_, int index_)
    : path(path_), document(std::move(document_)), page(document->create_page(index_)), index(index_) {
    if (!page) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_FAILED, FileNameOf(path),
                             OxObj::CUnicodeString::FromUtf8(std::to_string(index + 1)));
    }
}

void CPdfPage::GetBox(OxObj::rational box[4]) const {
    const poppler::rectf rect = page->page_rect(poppler::crop_box);
    box[0] = PointsOf(rect.left());
    box[1] = PointsOf(rect.top());
    box[2] = PointsOf(rect.right());
    box[3] = PointsOf(rect.bottom());
}

// The rectangle starts at 0,0 wherever the crop box lies, unlike GetBox, which keeps the box's own
// coordinates in points.
OxObj::CRect CPdfPage::GetPixelRect(OxObj::rational resolution) const {
    const OxObj::CSize size = PagePixelSize(*page, ToDouble(resolution));
    return OxObj::CRect(0, 0, size.cx, size.cy);
}

size_t CPdfPage::GetBufferSize(OxObj::rational, const OxObj::CRect& rect, int, int format) const {
    if (format != Image::PPF_RGB24 || rect.Width() < 0 || rect.Height() < 0) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16,
    // while 4 pixels take exactly 12. Render must use the same formula.
    const size_t stride = (static_cast<size_t>(rect.Width()) * 3 + 3) & ~size_t(3);
    return stride * static_cast<size_t>(rect.Height());
}

size_t CPdfPage::Render(OxObj::rational resolution, int reserved, const OxObj::CRect& rect, BYTE* buffer, size_t size,
                        int format) {
    const size_t needed = GetBufferSize(resolution, rect, reserved, format);
    // A null or too small buffer makes the call a size query: nothing is rendered or written.
    if (size < needed || !buffer) {
        return needed;
    }
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_rgb24);
    const double dpi = ToDouble(resolution);
    poppler::image image = renderer.render_page(page.get(), dpi, dpi, rect.left, rect.top, rect.Width(), rect.Height());
    if (!image.is_valid() || image.width() < rect.Width() || image.height() < rect.Height()) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_FAILED, FileNameOf(path),
                             OxObj::CUnicodeString::FromUtf8(std::to_string(index + 1)));
        return needed;
    }
    // Poppler's rows may have another length than the caller's, so they are copied one by one,
    // each side advancing by its own stride, and the padding bytes are zeroed.
    const size_t stride = (static_cast<size_t>(rect.Width()) * 3 + 3) & ~size_t(3);
    for (int y = 0; y < rect.Height(); y++) {
        const char* source = image.const_data() + static_cast<size_t>(y) * image.bytes_per_row();
        BYTE* target = buffer + static_cast<size_t>(y) * stride;
        std::memcpy(target, source, static_cast<size_t>(rect.Width()) * 3);
        std::memset(target + rect.Width() * 3, 0, stride - rect.Width() * 3);
    }
    return needed;
}

bool CPdfReader::IsFilePDF(const OxObj::CUnicodeString& path) { return IsReadablePdf(path.ToUtf8()); }

int CPdfReader::GetPageCount(const OxObj::CUnicodeString& path) {
    bool encrypted = false;
    // No question function is passed, so a file that needs a password raises the password-required
    // error here.
    std::shared_ptr<poppler::document> document = OpenPopplerDocument(path.ToUtf8(), nullptr, nullptr, encrypted);
    return document ? document->pages() : 0; // 0: the error was shown where it could not be thrown
}

bool CPdfReader::Prepare() {
    return true; // poppler needs no set-up
}

namespace {

// Adapts the callback object to the plain function pointer that the opening code takes; the object
// travels as context, so it must not be null here.
bool AskCallback(void* context, int attempt, std::string& password) {
    auto* callback = static_cast<Image::IPDFPasswordCallback*>(context);
    OxObj::CUnicodeString answer;
    if (!callback->GetPassword(answer, false, attempt)) {
        return false;
    }
    password = answer.ToUtf8();
    return true;
}

} // namespace

void CPdfReader::Open(OxObj::CPtr<Image::IPDFDocument>& out, const OxObj::CUnicodeString& path,
                      Image::IPDFPasswordCallback* callback) {
    out.Release();
    bool encrypted = false;
    // AskCallback is passed only along with a real callback; without one, a locked file fails as
    // it does in GetPageCount.
    std::shared_ptr<poppler::document> document =
            OpenPopplerDocument(path.ToUtf8(), callback ? &AskCallback : nullptr, callback, encrypted);
    if (!document) {
        return; // the error was shown where it could not be thrown: no document
    }
    out = OxObj::CPtr<Image::IPDFDocument>(new CPdfDocument(path, std::move(document), encrypted));
}

} // namespace Engine

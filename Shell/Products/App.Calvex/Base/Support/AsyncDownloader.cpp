/*
 * Drives a libcurl transfer from a timer on the calling thread, so no worker thread or lock is
 * involved. Start sets the transfer up and arms the timer; each tick lets libcurl do what it can
 * without blocking, then either arms the next tick or ends the download. The body gathers in
 * memory, and the wanted element is cut out of it once the transfer is complete. Every ending
 * except Cancel goes through Finish, which frees the transfer before it posts the outcome.
 */
#include "Base/Support/AsyncDownloader.h"

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "OxObj/Exception.h"
#include "SharedToolset/FileLog.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/RegisteredNames.h"
#include "Win/SystemTime.h"

namespace {

// How often the transfer is driven while it runs.
constexpr int pollMilliseconds = 100;

size_t Collect(char* data, size_t size, size_t count, void* user);

// One path for the whole process, read when a download starts, so a change affects later downloads
// and not a running one.
std::string& TrustedCertificates() {
    static std::string path;
    return path;
}

// Searches depth first in document order: a node is tested before its children, and its children
// before its next sibling. For tag b, <r><a><b>1</b></a><b>2</b></r> gives the b holding 1. Names
// must match exactly, including case.
const xmlNode* FindElement(const xmlNode* node, const std::string& tag) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && tag == reinterpret_cast<const char*>(node->name)) {
            return node;
        }
        if (const xmlNode* inner = FindElement(node->children, tag)) {
            return inner;
        }
    }
    return nullptr;
}

} // namespace

// Owns the libcurl handles and the body; its existence is what IsRunning reports.
struct CAsyncDownloader::CTransfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;

    ~CTransfer() {
        if (easy != nullptr) {
            // libcurl wants this order: detach the easy handle, free it, then free the multi
            // handle.
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
    }
};

namespace {

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the body never exceeds the limit. Returning less than was
    // offered makes libcurl abort with a write error.
    if (transfer->size() + bytes > CAsyncDownloader::MaxDownloadSize) {
        return 0; // ends the transfer with an error
    }
    transfer->append(data, bytes);
    return bytes;
}

} // namespace

void CAsyncDownloader::SetTrustedCertificates(const std::string& pemPath) { TrustedCertificates() = pemPath; }

CAsyncDownloader::CAsyncDownloader() = default;

// Defined here because CTransfer must be a complete type where the unique_ptr deletes it. An
// object destroyed during a download posts nothing.
CAsyncDownloader::~CAsyncDownloader() { Cancel(); }

bool CAsyncDownloader::IsRunning() const { return transfer != nullptr; }

void CAsyncDownloader::Start(HWND notify_, const OxObj::CUnicodeString& address_, const OxObj::CUnicodeString& tag,
                             int timeoutMilliseconds) {
    if (tag.IsEmpty() || address_.IsEmpty() || IsRunning() || IsScheduled()) {
        OX_INTERNAL_ERROR();
        return;
    }
    address = address_;
    GetTraceLog() << u"Start " << address << u" downloading." << u"\r\n";
    // Clears the old result, so after a failure GetResult cannot return the text of an earlier
    // download.
    result = OxObj::CUnicodeString();
    tagName = tag.ToUtf8();
    notify = notify_;
    const std::string url = address.ToUtf8();
    if (url.rfind("https://", 0) != 0) {
        Finish(false);
        return;
    }
    transfer = std::make_unique<CTransfer>();
    transfer->multi = curl_multi_init();
    transfer->easy = curl_easy_init();
    if (transfer->multi == nullptr || transfer->easy == nullptr) {
        Finish(false);
        return;
    }
    CURL* easy = transfer->easy;
    // libcurl copies its string options, so the local url may go away when Start returns.
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are limited to HTTPS as well, or a server could lead the download to plain HTTP.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!TrustedCertificates().empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, TrustedCertificates().c_str());
    }
    // Turns down a size the server announces; Collect enforces the limit on the bytes that really
    // arrive.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxDownloadSize));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    // Must stay a std::string pointer, because Collect casts it back to one.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->body);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_multi_add_handle(transfer->multi, easy);
    deadline = timeoutMilliseconds > 0 ? GetTickCount() + static_cast<DWORD>(timeoutMilliseconds) : 0;
    SetTimeout(pollMilliseconds);
}

void CAsyncDownloader::OnTimer() {
    if (!IsRunning()) {
        OX_INTERNAL_ERROR();
        return;
    }
    int running = 0;
    curl_multi_perform(transfer->multi, &running);
    if (running == 0) {
        int left = 0;
        bool success = false;
        while (CURLMsg* message = curl_multi_info_read(transfer->multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            long status = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
            // CURLE_OK only means that the exchange worked: a 404 page arrives with it too, so the
            // status is checked as well. Without any response the status is 0.
            if (message->data.result != CURLE_OK || status != 200) {
                GetTraceLog() << u"Navigation error occured. URL: " << address << u", error: "
                              << OxObj::CUnicodeString::Format(u"%ld", status) << u"\r\n";
            } else {
                const std::string inner = ExtractElement(transfer->body, tagName);
                result = OxObj::CUnicodeString::FromUtf8(inner);
                // A missing element and an empty one both count as failure.
                success = !result.IsEmpty();
            }
        }
        Finish(success);
        return;
    }
    // The signed difference survives the wrap of GetTickCount: with a deadline of 0x10 and a count
    // of 0xFFFFFFF0 it is -32, so not yet due. A transfer that completes in this tick has already
    // been handled above.
    if (deadline != 0 && static_cast<int>(GetTickCount() - deadline) >= 0) {
        Finish(false);
        return;
    }
    SetTimeout(pollMilliseconds);
}

void CAsyncDownloader::Finish(bool success) {
    // Freed first, so IsRunning is false when the window handles the message and it can start
    // another download.
    transfer.reset();
    SetTimeout(0);
    if (notify != nullptr) {
        PostMessageW(notify, RegisterWindowMessageW(DownloadFinishedMessageName), success ? 1 : 0, 0);
    }
    GetTraceLog() << u"The download finished " << (success ? u"successful" : u"unsuccessful") << u"\r\n";
}

void CAsyncDownloader::Cancel() {
    SetTimeout(0);
    transfer.reset();
}

const OxObj::CUnicodeString& CAsyncDownloader::GetResult() const {
    if (result.IsEmpty()) {
        OX_INTERNAL_ERROR();
    }
    return result;
}

// Writes out the children only, so the element's own tags are left out: <t>a<b>c</b></t> gives
// a<b>c</b> for t. The text remains XML, with characters such as & still escaped.
std::string CAsyncDownloader::ExtractElement(const std::string& xml, const std::string& tag) {
    // No entity expansion, no external subset, no network: a page cannot
    // make the parser read files or other addresses.
    constexpr int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDoc* document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, options);
    if (document == nullptr) {
        return {};
    }
    std::string inner;
    if (const xmlNode* element = FindElement(xmlDocGetRootElement(document), tag)) {
        xmlBuffer* buffer = xmlBufferCreate();
        for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
            xmlNodeDump(buffer, document, const_cast<xmlNode*>(child), 0, 0);
        }
        inner.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
        xmlBufferFree(buffer);
    }
    xmlFreeDoc(document);
    return inner;
}

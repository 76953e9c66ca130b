/*
 * Builds a complete mail message in memory from a Simple MAPI record. BuildMessageFile writes the
 * headers first, then the note as the first part of a multipart body, then the attachments, and
 * the small helpers encode whatever goes into each place. Failure is reported through the result
 * argument together with an empty string, so a caller has to look at result before using the text.
 * No state is kept between calls, but the output also depends on the environment, the clock, the
 * local time zone and the attachment files.
 */
#include "Mapi/MessageFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace Mapi {

namespace {

const char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Lines of base64 and quoted-printable text stay below the 78 characters of a mail line.
constexpr size_t base64LineLength = 76;
// Leaves room for the "=" of a soft line break: 73 characters and the sign make a line of 74.
constexpr size_t quotedLineLength = 73;

// Takes three bytes at a time as a 24-bit word and writes it as four 6-bit digits; missing bytes
// count as zero and show as "=". "Hi" is 0x48 0x69, the word 0x486900, the digits 18, 6 and 36, so
// "SGk=". A lineLength of 0 gives one unbroken line, as a header needs; otherwise the output ends
// with CR LF unless it is empty.
std::string Base64(const std::string& bytes, size_t lineLength) {
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned a = static_cast<unsigned char>(bytes[i]);
        const unsigned b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        const unsigned word = (a << 16) | (b << 8) | c;
        out += base64Digits[(word >> 18) & 63];
        out += base64Digits[(word >> 12) & 63];
        out += i + 1 < bytes.size() ? base64Digits[(word >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? base64Digits[word & 63] : '=';
        column += 4;
        // Columns grow in steps of four, so a limit of 76 breaks after exactly 19 groups, or 57
        // input bytes.
        if (lineLength > 0 && column >= lineLength) {
            out += "\r\n";
            column = 0;
        }
    }
    if (lineLength > 0 && column > 0) {
        out += "\r\n";
    }
    return out;
}

// Control characters count as not plain, line breaks and tabs included. Empty text is plain.
bool IsPlainAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// Quoted-printable UTF-8 text with CR LF line ends.
std::string QuotedPrintable(const std::string& text) {
    std::string out;
    size_t column = 0;
    // A piece is placed whole, so a soft break never falls inside an escape such as "=3D". The "="
    // before the CR LF tells the reader to join the lines again.
    auto put = [&](const std::string& piece) {
        if (column + piece.size() > quotedLineLength) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\r\n";
            column = 0;
        } else if (c == '\r') {
            // A CR is dropped because the LF branch writes the full CR LF; text with either LF or
            // CR LF line ends gives the same result.
            continue;
        } else if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && i + 1 < text.size() && text[i + 1] != '\n')) {
            put(std::string(1, static_cast<char>(c)));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "=%02X", c);
            put(escaped);
        }
    }
    return out;
}

// An RFC 2231 parameter value: percent-escaped UTF-8.
std::string ExtendedParameter(const std::string& text) {
    // The two quotes enclose an empty language tag. "é.pdf" becomes UTF-8''%C3%A9.pdf, one escape
    // for each byte.
    std::string out = "UTF-8''";
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
            c == '_') {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

// Absent record fields read as empty text; a std::string must not be built from a null pointer.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// "Name <address>" with the name encoded when needed.
std::string Mailbox(const MapiRecipDesc& recipient) {
    const std::string name = Text(recipient.lpszName);
    std::string address = Text(recipient.lpszAddress);
    // Simple MAPI addresses may carry their type in front; a mail header takes the bare address.
    // The comparison is case-sensitive.
    if (address.rfind("SMTP:", 0) == 0) {
        address = address.substr(5);
    }
    return name.empty() ? address : EncodeHeaderWord(name) + " <" + address + ">";
}

// An address goes into a header as it stands: it must not be empty nor end the header line.
bool IsHeaderSafeAddress(const char* address) {
    const std::string text = Text(address);
    return !text.empty() && text.find_first_of("\r\n") == std::string::npos;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The date of a message as mail headers write it: "Thu, 17 Dec 2026 16:20:00 +0100".
std::string MailDate(std::time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // tm_gmtoff is in seconds, the header wants hours and minutes. The sign is written separately
    // and the digits come from the absolute value: -12600 seconds are -210 minutes and give
    // "-0330".
    const long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday], local.tm_mday,
                  months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

} // namespace

std::string DefaultSender() {
    const char* configured = std::getenv("EMAIL");
    if (configured != nullptr && *configured != 0) {
        return configured;
    }
    const passwd* user = getpwuid(getuid());
    char host[256] = {};
    // One byte less than the buffer is offered, so the zero it was initialised with still ends a
    // name that was cut off.
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0) {
        std::snprintf(host, sizeof host, "localhost");
    }
    return std::string(user != nullptr && user->pw_name != nullptr ? user->pw_name : "user") + "@" + host;
}

std::string EncodeHeaderWord(const std::string& text) {
    // A line break in the text makes it not plain, so it ends up inside the base64 and cannot end
    // the header line. "é" gives "=?UTF-8?B?w6k=?=".
    return IsPlainAscii(text) ? text : "=?UTF-8?B?" + Base64(text, 0) + "?=";
}

std::string BuildMessageFile(const MapiMessage& message, const std::string& boundary, unsigned long& result) {
    result = SUCCESS_SUCCESS;
    // A null array is accepted as long as its count is zero.
    if ((message.nRecipCount > 0 && message.lpRecips == nullptr) ||
        (message.nFileCount > 0 && message.lpFiles == nullptr)) {
        result = MAPI_E_INVALID_MESSAGE;
        return {};
    }
    std::ostringstream out;
    out << "MIME-Version: 1.0\r\n";
    // A message without its sender's address and date is not one a mail server takes.
    const bool withOriginator = message.lpOriginator != nullptr && !Text(message.lpOriginator->lpszAddress).empty();
    // An originator with an empty address counts as absent and DefaultSender steps in, so what is
    // refused here is an address with a line break.
    if (withOriginator && !IsHeaderSafeAddress(message.lpOriginator->lpszAddress)) {
        result = MAPI_E_INVALID_RECIPS;
        return {};
    }
    out << "From: " << (withOriginator ? Mailbox(*message.lpOriginator) : DefaultSender()) << "\r\n";
    out << "Date: " << MailDate(std::time(nullptr)) << "\r\n";
    std::string recipients;
    for (unsigned long i = 0; i < message.nRecipCount; i++) {
        if (!IsHeaderSafeAddress(message.lpRecips[i].lpszAddress)) {
            result = MAPI_E_INVALID_RECIPS;
            return {};
        }
        recipients += (recipients.empty() ? "" : ", ") + Mailbox(message.lpRecips[i]);
    }
    // Without recipients the To: header is left out altogether instead of being written empty.
    if (!recipients.empty()) {
        out << "To: " << recipients << "\r\n";
    }
    out << "Subject: " << EncodeHeaderWord(Text(message.lpszSubject)) << "\r\n";
    out << "X-Unsent: 1\r\n";
    out << "Content-Type: multipart/mixed; boundary=\"" << boundary << "\"\r\n\r\n";
    // A part opens with "--" and the boundary on a line of its own, and an empty line ends its
    // headers. The CR LF after the note puts the next boundary at the start of a line.
    out << "--" << boundary << "\r\n"
        << "Content-Type: text/plain; charset=UTF-8\r\n"
        << "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
        << QuotedPrintable(Text(message.lpszNoteText)) << "\r\n";
    for (unsigned long i = 0; i < message.nFileCount; i++) {
        const MapiFileDesc& file = message.lpFiles[i];
        std::ifstream in(Text(file.lpszPathName), std::ios::binary);
        if (!in) {
            result = MAPI_E_ATTACHMENT_NOT_FOUND;
            return {};
        }
        // The file is read into memory whole before it is encoded, so a large attachment is held
        // several times over.
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string shown = file.lpszFileName != nullptr && *file.lpszFileName != 0
                                          ? Text(file.lpszFileName)
                                          : BaseName(Text(file.lpszPathName));
        out << "--" << boundary << "\r\n"
            << "Content-Type: application/octet-stream; name=\"" << EncodeHeaderWord(shown) << "\"\r\n"
            << "Content-Transfer-Encoding: base64\r\n"
            << "Content-Disposition: attachment; filename*=" << ExtendedParameter(shown) << "\r\n\r\n"
            << Base64(bytes.str(), base64LineLength);
    }
    // The trailing "--" marks the end of the last part. Base64 output ends its own last line, so
    // no extra line break is needed before it.
    out << "--" << boundary << "--\r\n";
    return out.str();
}

} // namespace Mapi

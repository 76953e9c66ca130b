/*
 * Reads a stored mail message into memory and offers it as an automation object with a subject and
 * attachments. OpenMailMessage checks the size, loads the text and hands it to ReadPart, which
 * calls ReadParts for a multipart body, which in turn calls ReadPart for the parts inside.
 * Headers, parameters and encodings are decoded on the way, and named parts end up in one flat
 * list of attachments. CMessage owns that list; the collection and attachment objects are made on
 * request and hold a reference to the message, so it lives as long as they do.
 */
#include "Office/MailMessage.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <string_view>
#include <vector>

#include "Office/OfficeInterfaces.h"
#include "Office/OfficeObject.h"
#include "Win/CodePages.h"

namespace Office {

namespace {

// Mail programs nest a message's parts a few levels deep (an alternative
// inside a mixed part inside a forwarded message); a hundred levels are far
// beyond any of them, and keep the parse's recursion on a small stack.
constexpr int maximumNesting = 100;
// Mail servers refuse messages of a few tens of megabytes; a stored message
// many times larger is no mail, and its attachments decoded beside it would
// take as much memory again.
constexpr std::uintmax_t maximumMessageBytes = std::uintmax_t{256} << 20;

// How an attachment is attached, as the mail program's object model numbers it.
enum TAttachmentType : LONG { AT_ByValue = 1, AT_ByReference = 4 };

// Bytes holds the decoded content and stays empty for AT_ByReference, so Type must be looked at
// before the content is used.
struct CAttachmentData {
    std::u16string Name;
    std::string Bytes;
    // A part of the type message/external-body only points at its file.
    TAttachmentType Type = AT_ByValue;
};

std::string Lower(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes above 0x7F would be where char is signed. The text keeps its length, which
        // Parameter relies on.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Collects six bits per character and gives out a byte whenever eight are there. "TWFu" starts
// with T = 19 and W = 22: 19 * 64 + 22 = 1238 with 12 bits held, and 1238 >> 4 = 77 is "M"; the
// four bits left over go into the next byte.
std::string DecodeBase64(std::string_view text) {
    std::string out;
    // Four characters make three bytes; the extra three cover a last group that is not full.
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned word = 0;
    int bits = 0;
    for (char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            value = 63;
        }
        // Skipped characters leave the bit count alone, so a line break may fall in the middle of
        // a group of four.
        if (value < 0) {
            continue; // line ends, padding
        }
        // Old bits run out at the top of the unsigned word, which is harmless: at most 12 low bits
        // are still wanted at this point.
        word = (word << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((word >> bits) & 0xFF);
        }
    }
    return out;
}

// Gives -1 for a character that is no hexadecimal digit; DecodeEscapes tests for that before it
// combines two digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "%41" escapes (parameter values) or "=41" escapes with soft line breaks (quoted-printable).
std::string DecodeEscapes(std::string_view text, char escape) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == escape && escape == '=' && i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
            // Together with the loop's own step this passes "=", CR and LF, or "=" and a single
            // line-end character, so the two halves of the line are joined with nothing between
            // them.
            i += text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n' ? 2 : 1;
            continue;
        }
        // An escape that is cut short or has a wrong digit falls through and is kept as plain
        // text, so "100%" stays "100%". A good one is combined: "=41" gives 4 * 16 + 1 = 65, the
        // letter "A".
        if (text[i] == escape && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// A header word "=?charset?B?...?=" (base64 only); other text as it is.
std::string DecodeHeaderWord(const std::string& text) {
    if (text.rfind("=?", 0) == 0 && text.size() > 4 && text.compare(text.size() - 2, 2, "?=") == 0) {
        const size_t kind = text.find('?', 2);
        // The bounds test comes first, so that the two characters after the charset can be read
        // without running past the end.
        if (kind != std::string::npos && kind + 3 < text.size() && std::toupper(text[kind + 1]) == 'B' &&
            text[kind + 2] == '?') {
            // Cuts out what lies between "?B?" and "?=". In "=?utf-8?B?SGk=?=" the text has 16
            // characters and kind is 7, so 16 - 7 - 5 = 4 characters from position 10 are decoded:
            // "SGk=" gives "Hi".
            return DecodeBase64(text.substr(kind + 3, text.size() - kind - 5));
        }
    }
    return text;
}

using CHeaders = std::map<std::string, std::string>;

// The headers up to the first empty line (folded lines joined); the rest is
// the body, a view into the same text.
CHeaders ReadHeaders(std::string_view part, std::string_view& body) {
    CHeaders headers;
    std::string name;
    size_t at = 0;
    while (at < part.size()) {
        const size_t lineEnd = part.find('\n', at);
        const size_t next = lineEnd == std::string_view::npos ? part.size() : lineEnd + 1;
        std::string line(part.substr(at, next - at));
        // Moved on before the line is looked at, so that the empty line which ends the loop is
        // already behind the position where the body starts.
        at = next;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        if (line.empty()) {
            break;
        }
        // A line that starts with a blank continues the header before it. Without a header before
        // it, it is treated as a line of its own.
        if ((line[0] == ' ' || line[0] == '\t') && !name.empty()) {
            headers[name] += " " + Trim(line);
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        name = Lower(Trim(line.substr(0, colon)));
        // Names are stored in lower case, so lookups must use lower case too. When a header comes
        // twice, the later value replaces the earlier one.
        headers[name] = Trim(line.substr(colon + 1));
    }
    // Without an empty line the loop has used up the whole part, and the body is an empty view.
    body = part.substr(at);
    return headers;
}

// A parameter of a header value: name="value", name=value or the extended name*=charset''value.
std::string Parameter(const std::string& value, const std::string& name) {
    // The search runs in the lower-case copy and the value is cut from the original. The positions
    // fit both because Lower changes bytes in place.
    const std::string lower = Lower(value);
    // The extended form is tried first over the whole header, so it wins even when the plain form
    // stands before it.
    for (const bool extended : {true, false}) {
        const std::string key = name + (extended ? "*=" : "=");
        for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
            // Keeps a name from matching the end of a longer one: "name=" is also found inside
            // "filename=", where the character before it is "e", and that match is passed over.
            if (at > 0 && lower[at - 1] != ';' && lower[at - 1] != ' ' && lower[at - 1] != '\t') {
                continue;
            }
            std::string text = value.substr(at + key.size());
            if (!text.empty() && text[0] == '"') {
                // A quoted value may contain semicolons, so it runs to the closing quote, or to
                // the end of the header if there is none. For "a.txt" in quotes the closing quote
                // is at 6, which gives 5 characters.
                text = text.substr(1,
                                   text.find('"', 1) == std::string::npos ? std::string::npos : text.find('"', 1) - 1);
            } else {
                text = Trim(text.substr(0, text.find(';')));
            }
            if (extended) {
                // Drops the charset before the two quotes: utf-8''a%20b gives "a b". A value
                // without the quotes is decoded whole.
                const size_t quote = text.find("''");
                return DecodeEscapes(quote == std::string::npos ? text : text.substr(quote + 2), '%');
            }
            return DecodeHeaderWord(text);
        }
    }
    return {};
}

// Reads a part at the given nesting depth into the attachments; false when
// its parts nest deeper than maximumNesting.
bool ReadPart(std::string_view part, int depth, std::vector<CAttachmentData>& attachments);

// The parts of a multipart body between its boundary lines.

bool ReadParts(std::string_view body, const std::string& boundary, int depth,
               std::vector<CAttachmentData>& attachments) {
    // Text before the first boundary line is passed over, since mail programs put a note for old
    // readers there.
    size_t start = body.find(boundary);
    while (start != std::string_view::npos) {
        start = body.find('\n', start);
        if (start == std::string_view::npos) {
            break;
        }
        // The boundary starts with "--" and start stands on a line feed, so a match lies at least
        // one character further on and the length computed below cannot go under zero.
        const size_t end = body.find(boundary, start);
        if (end == std::string_view::npos) {
            break;
        }
        // The line end before a boundary line belongs to the boundary.
        std::string_view part = body.substr(start + 1, end - start - 1);
        if (part.ends_with('\n')) {
            part.remove_suffix(part.ends_with("\r\n") ? 2 : 1);
        }
        // One part that nests too deeply fails the whole message; the false goes up through the
        // levels to OpenMailMessage.
        if (!ReadPart(part, depth + 1, attachments)) {
            return false;
        }
        // Two dashes after the boundary mark the last one; what follows it is not read. Otherwise
        // this boundary also opens the next part.
        if (body.substr(end + boundary.size(), 2) == "--") {
            break;
        }
        start = end;
    }
    return true;
}

bool ReadPart(std::string_view part, int depth, std::vector<CAttachmentData>& attachments) {
    // The message itself has depth 0, so a part at depth 100 is still read and one at 101 is
    // refused.
    if (depth > maximumNesting) {
        return false;
    }
    std::string_view body;
    const CHeaders headers = ReadHeaders(part, body);
    const auto header = [&headers](const char* name) {
        const auto found = headers.find(name);
        return found != headers.end() ? found->second : std::string();
    };
    const std::string type = header("content-type");
    if (Lower(type).rfind("multipart/", 0) == 0) {
        return ReadParts(body, "--" + Parameter(type, "boundary"), depth, attachments);
    }
    std::string name = Parameter(header("content-disposition"), "filename");
    // The name in the disposition goes first; the one in the content type is the fallback. Whether
    // a part counts as an attachment rests on the name alone.
    if (name.empty()) {
        name = Parameter(type, "name");
    }
    if (name.empty()) {
        return true; // the text of the message, no attachment
    }
    if (Lower(type).rfind("message/external-body", 0) == 0) {
        attachments.push_back({Win::Utf8ToUtf16(name), std::string(), AT_ByReference});
        return true;
    }
    const std::string encoding = Lower(header("content-transfer-encoding"));
    // Decoded straight from the message's text: an attachment of a large
    // message is held once encoded (the message) and once decoded.
    std::string bytes = encoding == "base64"             ? DecodeBase64(body)
                        : encoding == "quoted-printable" ? DecodeEscapes(body, '=')
                                                         : std::string(body);
    attachments.push_back({Win::Utf8ToUtf16(name), std::move(bytes), AT_ByValue});
    return true;
}

class CMailProgram final : public COfficeObject {
public:
    CMailProgram() {
        AddProperty(u"Name", [](VARIANT* result) { return ReturnText(result, u"Microsoft Outlook"); });
    }
};

class CMessage;

// Has its own copy of the attachment's data, so it can still be saved after the entry has been
// removed from the message. Its index is the one it had when it was handed out.
class CAttachment final : public COfficeObject {
public:
    CAttachment(CMessage* message, LONG index, CAttachmentData data);

private:
    Com::CComPtr<CMessage> message;
    CAttachmentData data;
};

class CAttachments final : public COfficeObject {
public:
    explicit CAttachments(CMessage* message);

private:
    Com::CComPtr<CMessage> message;
};

// The list of attachments lives here and not in CAttachments, which is made anew for each read of
// the property; a removal through one collection is thus seen through the next. The message keeps
// no pointer to those objects, so no reference circle arises.
class CMessage final : public COfficeObject {
public:
    CMessage(std::u16string path, std::string subject, std::vector<CAttachmentData> attachments)
        : path(std::move(path)), attachments(std::move(attachments)) {
        // The subject is converted once and stored in the lambda, so reading it does not touch the
        // file.
        AddProperty(u"Subject",
                    [subject = Win::Utf8ToUtf16(subject)](VARIANT* result) { return ReturnText(result, subject); });
        AddProperty(u"Attachments", [this](VARIANT* result) {
            const HRESULT hr = CheckThere();
            return FAILED(hr) ? hr : ReturnObject(result, Make<CAttachments>(this).Get());
        });
        AddMethod(u"Send", [](const CArguments&, VARIANT*) {
            return Fail(E_NOTIMPL, u"This mail program only reads messages; it cannot send them.");
        });
    }
    // A message whose file has gone answers nothing more.
    HRESULT CheckThere() const {
        std::error_code error;
        // The overload with an error code is used so that a folder which cannot be reached counts
        // as a missing file and does not throw into a COM call.
        if (!std::filesystem::is_regular_file(std::filesystem::path(Win::Utf16ToUtf8(path)), error)) {
            return Fail(E_FAIL, u"The message has been moved or deleted.");
        }
        return S_OK;
    }

    std::u16string path;
    std::vector<CAttachmentData> attachments;
    Com::CComPtr<CMailProgram> program = Make<CMailProgram>();
};

CAttachment::CAttachment(CMessage* message, LONG index, CAttachmentData data)
    : message(message), data(std::move(data)) {
    AddProperty(u"FileName", [this](VARIANT* result) { return ReturnText(result, this->data.Name); });
    AddProperty(u"DisplayName", [this](VARIANT* result) { return ReturnText(result, this->data.Name); });
    AddProperty(u"Index", [index](VARIANT* result) { return ReturnLong(result, index); });
    AddProperty(u"Type", [this](VARIANT* result) { return ReturnLong(result, this->data.Type); });
    AddMethod(u"SaveAsFile", [this](const CArguments& arguments, VARIANT*) {
        const HRESULT there = this->message->CheckThere();
        if (FAILED(there)) {
            return there;
        }
        // The checks run from the message to the argument to the kind of attachment, and the
        // target file is opened after the last of them, so a refused call does not empty an
        // existing file.
        if (arguments.empty() || TextOf(arguments[0]).empty()) {
            return Fail(DISP_E_PARAMNOTOPTIONAL, u"The file name is missing.");
        }
        if (this->data.Type != AT_ByValue) {
            return Fail(E_FAIL, u"The attachment is only a link; the message does not hold its file.");
        }
        std::ofstream out(Win::Utf16ToUtf8(TextOf(arguments[0])), std::ios::binary | std::ios::trunc);
        out.write(this->data.Bytes.data(), static_cast<std::streamsize>(this->data.Bytes.size()));
        // Closed before the test, because buffered bytes are written at this point and a full disk
        // may show up here first.
        out.close();
        return out ? S_OK : Fail(E_FAIL, u"The attachment could not be saved: " + TextOf(arguments[0]));
    });
}

CAttachments::CAttachments(CMessage* message) : message(message) {
    AddInterface(IID_OutlookAttachments);
    AddProperty(u"Application", [this](VARIANT* result) {
        const HRESULT hr = this->message->CheckThere();
        return FAILED(hr) ? hr : ReturnObject(result, this->message->program.Get());
    });
    AddProperty(u"Count", [this](VARIANT* result) {
        return ReturnLong(result, static_cast<LONG>(this->message->attachments.size()));
    });
    // Shared by Item and Remove, which store copies of it since this local ends with the
    // constructor. It turns the caller's index, counted from 1, into a position counted from 0.
    const auto index = [this](const CArguments& arguments, size_t& at) {
        const HRESULT there = this->message->CheckThere();
        if (FAILED(there)) {
            return there;
        }
        // A missing argument becomes 0, which the range check below refuses.
        const LONG wanted = arguments.empty() ? 0 : LongOf(arguments[0]);
        if (wanted < 1 || static_cast<size_t>(wanted) > this->message->attachments.size()) {
            return Fail(E_INVALIDARG, u"There is no attachment at that index.");
        }
        at = static_cast<size_t>(wanted - 1);
        return S_OK;
    };
    AddMethod(u"Item", [this, index](const CArguments& arguments, VARIANT* result) {
        size_t at = 0;
        const HRESULT hr = index(arguments, at);
        return FAILED(hr) ? hr
                          : ReturnObject(result, Make<CAttachment>(this->message.Get(), static_cast<LONG>(at + 1),
                                                                   this->message->attachments[at])
                                                         .Get());
    });
    // Takes the attachment out of the message in memory; the file on disk is not written. Later
    // attachments move down by one, so a caller that removes several by index should go from the
    // last to the first.
    AddMethod(u"Remove", [this, index](const CArguments& arguments, VARIANT*) {
        size_t at = 0;
        const HRESULT hr = index(arguments, at);
        if (SUCCEEDED(hr)) {
            this->message->attachments.erase(this->message->attachments.begin() + static_cast<long>(at));
        }
        return hr;
    });
}

} // namespace

HRESULT OpenMailMessage(const std::u16string& path, Com::CComPtr<IDispatch>& message) {
    const std::string file = Win::Utf16ToUtf8(path);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // An error while asking for the size is passed over here; opening the file below then gives
    // the message about an unreadable file.
    if (!error && size > maximumMessageBytes) {
        return Fail(E_INVALIDARG, u"The message file is larger than " +
                                          Win::Utf8ToUtf16(std::to_string(maximumMessageBytes >> 20)) +
                                          u" MB, more than a mail message holds: " + path);
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Fail(E_FAIL, u"The message file could not be read: " + path);
    }
    // The whole file is held in memory and the parts are views into this string, so it must
    // outlive the parse. What goes into the attachments is copied.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string_view body;
    const CHeaders headers = ReadHeaders(text, body);
    // A plain text file can be parsed as well, so at least one of three usual headers is demanded
    // before the file is taken for mail. ReadPart then reads the same headers again for itself.
    if (headers.find("from") == headers.end() && headers.find("subject") == headers.end() &&
        headers.find("content-type") == headers.end()) {
        return Fail(E_INVALIDARG, u"The file is no mail message: " + path);
    }
    std::vector<CAttachmentData> attachments;
    if (!ReadPart(text, 0, attachments)) {
        return Fail(E_INVALIDARG, u"The message nests its parts more than " +
                                          Win::Utf8ToUtf16(std::to_string(maximumNesting)) +
                                          u" levels deep; no mail program writes such a message: " + path);
    }
    const auto subject = headers.find("subject");
    message = Make<CMessage>(path, subject != headers.end() ? DecodeHeaderWord(subject->second) : std::string(),
                             std::move(attachments))
                      .Get();
    return S_OK;
}

} // namespace Office

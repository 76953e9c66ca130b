/*
 * Parses a web page with libxml2, edits its tree and saves it as a UTF-8 copy for printing.
 * CPageCleaner walks the elements from the top, drops scripts, puts local style sheets into the
 * page, and hands style text to CleanStyle() and loading attributes to OfflineReference(). Both
 * rely on KeepReference(), which resolves a reference against a base folder and keeps data URLs,
 * remote URLs where allowed, and files below the page's folder. Between these functions an empty
 * string means that the reference is to be removed.
 */
#include "OfflineWebPage.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Win/ChildProcess.h"

namespace Printer::Detail {

namespace {

// A linked style sheet larger than this is left out rather than read whole.
constexpr std::uintmax_t maximumStyleSheetBytes = 4u << 20;
// What a removed reference in a style becomes: an empty picture, loaded from nowhere.
constexpr const char* removedStyleUrl = "data:,";

// Works byte by byte and so keeps the length, which lets CleanStyle() use one offset in both
// texts. The cast is needed because tolower() is undefined for negative values.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Searching backwards from position 0 tries only the start and does not scan the whole text.
bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

std::string PercentDecoded(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign without two hexadecimal digits after it stays as it is. Decoding is done
        // once: "%2541" becomes "%41" and not "A".
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0 &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) != 0) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The URL's scheme in lower case; empty for a relative reference.
std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || std::isalpha(static_cast<unsigned char>(url[0])) == 0) {
        return {};
    }
    // A character no scheme may contain before the colon means a relative reference, as in
    // "a/b:c". A drive letter as in "C:/x" reads as scheme "c", which KeepReference() refuses.
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') {
            return {};
        }
    }
    return Lower(url.substr(0, colon));
}

// The file a local reference names, when it lies in the folder or below.
std::string FileInFolder(const std::string& path, const std::string& pageFolder) {
    std::error_code error;
    // Only the existing part of a path is resolved against the disk, so a missing file is no error
    // here.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(pageFolder, error);
    if (error) {
        return {};
    }
    // Symbolic links are followed, so that a link in the folder cannot name a file outside it.
    const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return {};
    }
    // Compared by path components and not as text: for the folder /p/site, /p/site/img/a.png gives
    // img/a.png and is kept, /p/site2/a.png gives ../site2/a.png and is refused, and the folder
    // itself gives "." and is refused.
    const std::filesystem::path inside = file.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == ".." || inside == ".") {
        return {};
    }
    return file.string();
}

bool IsElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

// xmlGetProp() allocates its result, which is therefore copied and freed. A missing attribute
// reads the same as an empty one.
std::string AttributeText(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string text = value == nullptr ? std::string() : reinterpret_cast<const char*>(value);
    xmlFree(value);
    return text;
}

// A reference as the copy keeps it, resolved against `baseFolder` and kept
// only inside `limitFolder`: `Kept` is empty when it is removed, `File` the
// local file it names (empty for a remote or data URL).
struct CKeptReference {
    std::string Kept;
    std::string File;
};

CKeptReference KeepReference(const std::string& reference, const std::string& baseFolder,
                             const std::string& limitFolder, bool allowRemote) {
    std::string url;
    for (const char c : reference) {
        // Browsers drop tabs and line breaks inside a URL and its outer spaces.
        if (c != '\t' && c != '\n' && c != '\r') {
            url += c;
        }
    }
    // When the text is only spaces, npos clears it here, and npos + 1 wraps to 0 on the next line.
    url.erase(0, url.find_first_not_of(" \f"));
    url.erase(url.find_last_not_of(" \f") + 1);
    // Browsers treat backslashes as slashes, so \\host\a has to become //host/a before the test
    // for remote URLs.
    std::replace(url.begin(), url.end(), '\\', '/');
    if (url.empty()) {
        return {};
    }
    const std::string scheme = SchemeOf(url);
    if (scheme == "data") {
        return {url, {}};
    }
    // A reference that starts with // takes over the page's scheme and names a host, so it counts
    // as remote.
    if (scheme == "http" || scheme == "https" || (scheme.empty() && StartsWith(url, "//"))) {
        return {allowRemote ? url : std::string(), {}};
    }
    std::string path;
    if (scheme == "file") {
        path = url.substr(5);
        if (StartsWith(path, "//")) {
            // file://host/... names a share on another computer; only the local host is read.
            const size_t slash = path.find('/', 2);
            const std::string host = Lower(path.substr(2, slash == std::string::npos ? slash : slash - 2));
            if (!host.empty() && host != "localhost") {
                return {};
            }
            path = slash == std::string::npos ? std::string() : path.substr(slash);
        }
    } else if (scheme.empty()) {
        path = url;
    } else {
        return {}; // another scheme (javascript:, ftp:, ...) is never loaded
    }
    // The query and fragment are cut off before decoding, because %3F and %23 stand for characters
    // of the file name. The fragment is put back at the end, so that pic.svg#icon still selects
    // its part; a query is dropped with whatever follows it.
    const size_t end = path.find_first_of("?#");
    const std::string fragment = end != std::string::npos && path[end] == '#' ? path.substr(end) : std::string();
    path = PercentDecoded(path.substr(0, end));
    if (path.empty()) {
        return {};
    }
    if (path.front() != '/') {
        // The folder limit is checked after joining, so a sheet in css may name ../img/a.png as
        // long as the result stays within limitFolder.
        path = baseFolder + "/" + path;
    }
    const std::string file = FileInFolder(path, limitFolder);
    if (file.empty()) {
        return {};
    }
    return {Win::FileUrl(file) + fragment, file};
}

// Rewrites the references of style sheet text; false when the text holds what
// cannot be checked safely (escapes, image-set(), an end tag), so that it is left out whole.
bool CleanStyle(std::string& style, const std::string& baseFolder, const std::string& pageFolder, bool allowRemote) {
    const std::string lower = Lower(style);
    if (style.find('\\') != std::string::npos || lower.find("image-set") != std::string::npos ||
        lower.find("</") != std::string::npos) {
        return false;
    }
    std::string cleaned;
    size_t at = 0;
    while (at < style.size()) {
        // Keywords are looked up in the lower-case text, while what is kept is copied from the
        // original with its case.
        if (lower.compare(at, 4, "url(") == 0) {
            size_t open = style.find_first_not_of(" \t\r\n\f", at + 4);
            if (open == std::string::npos) {
                return false;
            }
            std::string reference;
            size_t close = 0;
            if (style[open] == '"' || style[open] == '\'') {
                // The closing parenthesis is sought only after the closing quote, as a quoted name
                // may contain one: url("a(1).png").
                const size_t quote = style.find(style[open], open + 1);
                if (quote == std::string::npos) {
                    return false;
                }
                reference = style.substr(open + 1, quote - open - 1);
                close = style.find(')', quote);
            } else {
                close = style.find(')', open);
                // Trailing spaces may remain in an unquoted reference; KeepReference() trims them.
                reference = style.substr(open, close == std::string::npos ? close : close - open);
            }
            if (close == std::string::npos) {
                return false;
            }
            const std::string kept = KeepReference(reference, baseFolder, pageFolder, allowRemote).Kept;
            // A removed reference is replaced rather than cut out, so the declaration around it
            // stays well formed.
            cleaned += "url(\"" + (kept.empty() ? std::string(removedStyleUrl) : kept) + "\")";
            at = close + 1;
        } else if (lower.compare(at, 7, "@import") == 0) {
            // An imported sheet would be read unchecked: it is left out, unless remote loads are allowed.
            size_t end = style.find(';', at);
            // The import reaches to its semicolon, or to the end of the text when there is none.
            end = end == std::string::npos ? style.size() : end + 1;
            if (allowRemote) {
                cleaned += style.substr(at, end - at);
            }
            at = end;
        } else {
            cleaned += style[at];
            ++at;
        }
    }
    // The caller's text changes only here. After a false return it still holds the unchecked
    // style, which the caller must discard.
    style = cleaned;
    return true;
}

std::string CleanSourceSet(const std::string& set, const std::string& pageFolder, bool allowRemote) {
    std::string cleaned;
    size_t at = 0;
    while (at < set.size()) {
        size_t end = set.find(',', at);
        end = end == std::string::npos ? set.size() : end;
        std::string candidate = set.substr(at, end - at);
        candidate.erase(0, candidate.find_first_not_of(" \t\r\n\f"));
        const size_t space = candidate.find_first_of(" \t\r\n\f");
        const std::string reference = candidate.substr(0, space);
        const std::string kept = OfflineReference(reference, pageFolder, allowRemote);
        if (!reference.empty() && !kept.empty()) {
            cleaned += (cleaned.empty() ? "" : ", ") + kept +
                       (space == std::string::npos ? std::string() : candidate.substr(space));
        }
        at = end + 1;
    }
    return cleaned;
}

bool ReadFile(const std::string& path, std::string& text) {
    std::error_code error;
    // The size is asked first, so an oversized file is never loaded; a missing one is reported
    // through error instead of an exception.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > maximumStyleSheetBytes) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set and gives false; an empty one gives
    // true with empty text.
    return static_cast<bool>(file) || file.eof();
}

// Edits the tree in place. The page's folder is both the base of its references and the limit they
// must stay in.
class CPageCleaner {
public:
    CPageCleaner(std::string folder, bool allowRemote) : folder(std::move(folder)), allowRemote(allowRemote) {}

    void Clean(xmlNode* node) {
        for (xmlNode* child = node->children; child != nullptr;) {
            // CleanElement() may free or replace the child, so its successor is read beforehand.
            xmlNode* next = child->next;
            if (child->type == XML_ELEMENT_NODE) {
                CleanElement(child);
            }
            child = next;
        }
    }

private:
    void Remove(xmlNode* node) {
        // xmlFreeNode() does not detach the node, and without this the tree would keep pointers to
        // freed memory.
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }

    void CleanElement(xmlNode* node) {
        // The copy is written in UTF-8: the page's own declaration of its code page goes.
        const bool meta = IsElement(node, "meta");
        const std::string equivalent = meta ? Lower(AttributeText(node, "http-equiv")) : std::string();
        // A base element would change the meaning of relative references, which are resolved here
        // against the page's folder; a refresh would load another page.
        if (IsElement(node, "script") || IsElement(node, "base") ||
            (meta && (equivalent == "refresh" || equivalent == "content-type" ||
                      xmlHasProp(node, BAD_CAST "charset") != nullptr))) {
            Remove(node);
            return;
        }
        // A local style sheet is put into the page (a remote one, where allowed, stays a link).
        if (IsElement(node, "link") && Lower(AttributeText(node, "rel")).find("stylesheet") != std::string::npos &&
            (!allowRemote || !KeepReference(AttributeText(node, "href"), folder, folder, false).File.empty())) {
            InlineStyleSheet(node);
            return;
        }
        if (IsElement(node, "style")) {
            xmlChar* content = xmlNodeGetContent(node);
            std::string style = content == nullptr ? std::string() : reinterpret_cast<const char*>(content);
            xmlFree(content);
            if (!CleanStyle(style, folder, folder, allowRemote)) {
                style.clear();
            }
            // Emptied first and then filled with xmlNodeAddContent(), which takes raw text;
            // xmlNodeSetContent() would read an ampersand in the style as the start of an entity.
            xmlNodeSetContent(node, nullptr);
            xmlNodeAddContent(node, BAD_CAST style.c_str());
            return;
        }
        CleanAttributes(node);
        Clean(node);
    }

    // A local style sheet is read, cleaned and put in the page in place of its link.
    void InlineStyleSheet(xmlNode* node) {
        const CKeptReference sheet = KeepReference(AttributeText(node, "href"), folder, folder, false);
        std::string style;
        // References in a sheet are relative to the sheet's own folder and become full file URLs,
        // so they still work once the text is in the page. The limit remains the page's folder.
        if (sheet.File.empty() || !ReadFile(sheet.File, style) ||
            !CleanStyle(style, std::filesystem::path(sheet.File).parent_path().string(), folder, allowRemote)) {
            Remove(node);
            return;
        }
        xmlNode* inlined = xmlNewNode(nullptr, BAD_CAST "style");
        xmlNodeAddContent(inlined, BAD_CAST style.c_str());
        // The old node is only detached by this, hence the separate free. Clean() goes on with the
        // sibling it had already noted, so the new element is not cleaned a second time.
        xmlReplaceNode(node, inlined);
        xmlFreeNode(node);
    }

    void CleanAttributes(xmlNode* node) {
        // The href of these elements only says where a click leads and loads nothing when the page
        // is shown, so it is left alone.
        const bool link = IsElement(node, "a") || IsElement(node, "area");
        const bool frame = IsElement(node, "iframe") || IsElement(node, "frame") || IsElement(node, "object") ||
                           IsElement(node, "embed") || IsElement(node, "applet") || IsElement(node, "portal");
        for (xmlAttr* attribute = node->properties; attribute != nullptr;) {
            // xmlRemoveProp() frees the attribute, so the next one is read first.
            xmlAttr* next = attribute->next;
            const std::string name = Lower(reinterpret_cast<const char*>(attribute->name));
            // The prefix may be split off as a namespace or be part of the name itself. Both
            // spellings of xlink:href are covered, here and in IsLoadingAttribute().
            const std::string qualified =
                    attribute->ns != nullptr && attribute->ns->prefix != nullptr
                            ? Lower(reinterpret_cast<const char*>(attribute->ns->prefix)) + ":" + name
                            : name;
            xmlChar* raw = xmlNodeListGetString(node->doc, attribute->children, 1);
            const std::string value = raw == nullptr ? std::string() : reinterpret_cast<const char*>(raw);
            xmlFree(raw);
            std::string kept = value;
            bool loads = true;
            // Event handlers run script, srcdoc holds a whole page of its own, and ping sends
            // requests when a link is followed.
            if (StartsWith(name, "on") || name == "srcdoc" || name == "ping") {
                kept.clear();
            } else if (name == "style") {
                if (!CleanStyle(kept, folder, folder, allowRemote)) {
                    kept.clear();
                }
            } else if (name == "srcset" || name == "imagesrcset") {
                kept = CleanSourceSet(value, folder, allowRemote);
            } else if (IsLoadingAttribute(name) || ((name == "href" || qualified.ends_with(":href")) && !link)) {
                // A frame or object shows a page that would itself load unchecked.
                kept = frame && !allowRemote ? std::string() : OfflineReference(value, folder, allowRemote);
            } else {
                // Keeps other attributes out of the test below, where an empty value means
                // removal; alt="" would otherwise be lost.
                loads = false;
            }
            if (loads) {
                if (kept.empty()) {
                    xmlRemoveProp(attribute);
                } else if (kept != value) {
                    xmlSetProp(node, attribute->name, BAD_CAST kept.c_str());
                }
            }
            attribute = next;
        }
    }

    static bool IsLoadingAttribute(const std::string& name) {
        static const char* const names[] = {"src",      "background", "poster", "data",      "codebase",
                                            "archive",  "code",       "lowsrc", "dynsrc",    "manifest",
                                            "longdesc", "profile",    "icon",   "xlink:href"};
        return std::any_of(std::begin(names), std::end(names), [&](const char* known) { return name == known; });
    }

    std::string folder;
    bool allowRemote;
};

} // namespace

std::string OfflineReference(const std::string& reference, const std::string& pageFolder, bool allowRemote) {
    // The page's folder is base and limit at once, unlike for references inside a linked style
    // sheet.
    return KeepReference(reference, pageFolder, pageFolder, allowRemote).Kept;
}

bool WriteOfflineWebPage(const std::string& source, const std::string& copy, bool allowRemote, std::string& failure) {
    // The parser itself never reads the network; errors of a sloppy page are the page's own.
    std::ifstream file(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // htmlReadMemory() takes the length as an int, so a larger text is refused instead of being
    // cut. A file that cannot be opened ends in the same null document.
    htmlDocPtr document =
            !file || text.size() > static_cast<size_t>(std::numeric_limits<int>::max())
                    ? nullptr
                    : htmlReadMemory(text.data(), static_cast<int>(text.size()), source.c_str(), nullptr,
                                     HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER);
    if (document == nullptr) {
        failure = "The web page " + source + " cannot be read.";
        return false;
    }
    CPageCleaner cleaner(std::filesystem::path(source).parent_path().string(), allowRemote);
    // A libxml2 document begins with the same fields as a node, its children among them, so the
    // walk can start at the document itself.
    cleaner.Clean(reinterpret_cast<xmlNode*>(document));
    // Puts in the declaration that matches the encoding of the save below, after the cleaner has
    // removed the page's own.
    htmlSetMetaEncoding(document, BAD_CAST "UTF-8");
    // Format 0 adds no indentation, since extra white space could change how the page looks.
    const int written = htmlSaveFileFormat(copy.c_str(), document, "UTF-8", 0);
    // Freed before the result is tested, so that both ways out release the tree.
    xmlFreeDoc(document);
    if (written < 0) {
        failure = "The web page's copy for printing cannot be written to " + copy + ".";
        return false;
    }
    return true;
}

} // namespace Printer::Detail

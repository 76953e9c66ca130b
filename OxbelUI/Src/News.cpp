/*
 * Reads and writes a store of news messages as XML, and picks the unread ones out of a list. Load
 * gathers the file's bytes up to a size limit and has them parsed by libxml2; Save writes the same
 * elements and attributes back. Input that breaks the format ends in Refuse, which throws, so the
 * caller's store is assigned only once the whole document has been accepted. The finder works
 * apart from this, on its own copy of a list, and remembers the ids it handed out so that none
 * comes twice before a Reset.
 */
#include "OxbelUI/News.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "Win/Errors.h"

namespace OxbelUI {

const WCHAR* const XMLAdvertisementProcessorClassName = u"OxbelUI.XMLAdvertisementProcessor";
const WCHAR* const NewAdvertisementMessageFinderClassName = u"OxbelUI.NewAdvertisementMessageFinder";

namespace {

using CDocument = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Does not return, so the callers go on without a branch for the refused case.
[[noreturn]] void Refuse() {
    OxObj::GenerateCheck(OxObj::ERR_BAD_TEXT_FILE);
    throw OxObj::CUserException(); // where the check could not be thrown
}

// The type is tested first, because the whitespace between elements is a node in the child list
// too.
bool Named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(node->name)) == name;
}

// Looks at direct children and takes the first of that name; a later duplicate is ignored.
const xmlNode* Child(const xmlNode* parent, const char* name) {
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (Named(node, name)) {
            return node;
        }
    }
    return nullptr;
}

// xmlGetProp hands out a copy that has to be freed here. A missing and an empty attribute both
// give an empty string, and so both lead to the fallback in Number.
std::string Attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// A decimal attribute; a missing one gives the fallback, a malformed one refuses the file.
std::int64_t Number(const xmlNode* node, const char* name, std::int64_t fallback) {
    const std::string text = Attribute(node, name);
    if (text.empty()) {
        return fallback;
    }
    char* end = nullptr;
    // strtoll stops at the first character that is no digit, so "12a" leaves end at the "a" and
    // the file is refused. A number beyond 64 bits comes back as the nearest limit, which Int then
    // refuses.
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0') {
        Refuse();
    }
    return value;
}

// Checks the range before narrowing: 3000000000 refuses the file and does not wrap to a negative
// id.
int Int(const xmlNode* node, const char* name, int fallback) {
    const std::int64_t value = Number(node, name, fallback);
    if (value < INT32_MIN || value > INT32_MAX) {
        Refuse();
    }
    return static_cast<int>(value);
}

// A missing element gives an empty text, which makes heading, link and body optional. The content
// is a copy made by libxml2 and is freed once converted.
OxObj::CUnicodeString Text(const xmlNode* parent, const char* name) {
    const xmlNode* node = Child(parent, name);
    if (node == nullptr) {
        return {};
    }
    xmlChar* content = xmlNodeGetContent(node);
    OxObj::CUnicodeString text =
            OxObj::CUnicodeString::FromUtf8(content != nullptr ? reinterpret_cast<const char*>(content) : "");
    xmlFree(content);
    return text;
}

CAdvertisementStore Parse(const std::string& bytes) {
    // No network, no entity substitution, no external subset: a document can
    // make the parser read nothing but itself; one with a DTD is refused.
    constexpr int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The unique_ptr frees the tree when Refuse throws halfway. Load has applied its size limit
    // before the size is cast to int here.
    CDocument document(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options),
                       &xmlFreeDoc);
    if (document == nullptr || document->intSubset != nullptr || document->extSubset != nullptr) {
        Refuse();
    }
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || !Named(root, "advertisement")) {
        Refuse();
    }
    const xmlNode* messages = Child(root, "messages");
    const xmlNode* deleted = Child(root, "messages_to_delete");
    // Both lists must be there, even if empty. Inside them, elements of other names are skipped.
    if (messages == nullptr || deleted == nullptr) {
        Refuse();
    }
    CAdvertisementStore store;
    store.LastMessageId = Int(messages, "id", 0);
    for (const xmlNode* node = messages->children; node != nullptr; node = node->next) {
        if (!Named(node, "message")) {
            continue;
        }
        CAdvertisementMessage message;
        // The fallback of -1 lets a missing id fail the same test as a negative one.
        message.Id = Int(node, "id", -1);
        if (message.Id < 0) {
            Refuse();
        }
        message.Read = Int(node, "read", 0);
        // Any number but 0 counts as set; Save writes it back as 1.
        message.Once = Int(node, "once", 0) != 0;
        message.Shown = Number(node, "shown", 0);
        message.Expires = Number(node, "expires", 0);
        message.Heading = Text(node, "heading");
        message.Link = Text(node, "link");
        message.Body = Text(node, "body");
        store.Messages.push_back(message);
    }
    store.LastDeletedId = Int(deleted, "id", 0);
    for (const xmlNode* node = deleted->children; node != nullptr; node = node->next) {
        if (Named(node, "message")) {
            const int id = Int(node, "id", -1);
            if (id < 0) {
                Refuse();
            }
            store.IdsToDelete.push_back(id);
        }
    }
    return store;
}

// The new element belongs to its parent and is freed with the document.
xmlNode* AddElement(xmlNode* parent, const char* name) {
    return xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
}

void SetNumber(xmlNode* node, const char* name, std::int64_t value) {
    xmlSetProp(node, reinterpret_cast<const xmlChar*>(name),
               reinterpret_cast<const xmlChar*>(std::to_string(value).c_str()));
}

// The text goes in by a separate call because xmlNewChild reads its content as markup with entity
// references, while xmlNodeAddContent takes raw text; a link with an "&" is escaped on saving and
// comes back whole.
void AddText(xmlNode* parent, const char* name, const OxObj::CUnicodeString& text) {
    xmlNode* node = AddElement(parent, name);
    xmlNodeAddContent(node, reinterpret_cast<const xmlChar*>(text.ToUtf8().c_str()));
}

class CXMLAdvertisementProcessor : public IXMLAdvertisementProcessor, public OxObj::CObject {
public:
    void Load(const OxObj::CUnicodeString& path, CAdvertisementStore& store) override {
        std::ifstream file(path.ToUtf8(), std::ios::binary);
        if (!file) {
            Refuse();
        }
        std::string bytes;
        char buffer[65536];
        // The last, short block makes read fail but still reports its bytes in gcount. A file of
        // 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
        while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0) {
            bytes.append(buffer, static_cast<size_t>(file.gcount()));
            // Tested per block, so an oversized file is given up after at most one buffer past the
            // limit.
            if (bytes.size() > MaxNewsFileSize) {
                Refuse();
            }
        }
        store = Parse(bytes);
    }

    void Save(const OxObj::CUnicodeString& path, const CAdvertisementStore& store) override {
        CDocument document(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")), &xmlFreeDoc);
        xmlNode* root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("advertisement"));
        xmlDocSetRootElement(document.get(), root);
        xmlNode* messages = AddElement(root, "messages");
        SetNumber(messages, "id", store.LastMessageId);
        for (const CAdvertisementMessage& message : store.Messages) {
            xmlNode* node = AddElement(messages, "message");
            SetNumber(node, "id", message.Id);
            SetNumber(node, "read", message.Read);
            SetNumber(node, "once", message.Once ? 1 : 0);
            SetNumber(node, "shown", message.Shown);
            SetNumber(node, "expires", message.Expires);
            AddText(node, "heading", message.Heading);
            AddText(node, "link", message.Link);
            AddText(node, "body", message.Body);
        }
        xmlNode* deleted = AddElement(root, "messages_to_delete");
        SetNumber(deleted, "id", store.LastDeletedId);
        for (int id : store.IdsToDelete) {
            SetNumber(AddElement(deleted, "message"), "id", id);
        }
        // The final 1 asks for indented output; the whitespace this adds is skipped by Named on
        // loading. Each failure is reported as a write fault, whatever its cause.
        if (xmlSaveFormatFileEnc(path.ToUtf8().c_str(), document.get(), "UTF-8", 1) < 0) {
            OxObj::ThrowFileException(ERROR_WRITE_FAULT, path);
        }
    }
};

class CNewAdvertisementMessageFinder : public INewAdvertisementMessageFinder, public OxObj::CObject {
public:
    // Searches the new list from its start but keeps the shown ids, so a message handed out from
    // an earlier list is not offered again.
    void SetMessages(const std::vector<CAdvertisementMessage>& list) override {
        messages = list;
        next = 0;
    }
    // Forgets what was shown but keeps the messages, so the unread ones can be handed out afresh.
    void Reset() override {
        shown.clear();
        next = 0;
    }
    std::vector<int> GetShownIds() const override { return shown; }
    bool HasNewMessage() const override { return FindNext() >= 0; }
    int GetMessageCount() const override { return static_cast<int>(messages.size()); }
    // Callers ask HasNewMessage first; with nothing left this is an internal error. For unread ids
    // 7, 7, 9 it gives 7 and then 9, as the second 7 counts as shown.
    CAdvertisementMessage GetNextMessage() override {
        const int index = FindNext();
        if (index < 0) {
            OX_INTERNAL_ERROR();
            return {};
        }
        next = static_cast<size_t>(index) + 1;
        shown.push_back(messages[static_cast<size_t>(index)].Id);
        return messages[static_cast<size_t>(index)];
    }

private:
    bool WasShown(int id) const {
        for (int shownId : shown) {
            if (shownId == id) {
                return true;
            }
        }
        return false;
    }
    // The first unread message not handed out, from the place after the last one on.
    int FindNext() const {
        // Changes nothing, so HasNewMessage can be asked any number of times without moving on.
        for (size_t i = next; i < messages.size(); ++i) {
            if (messages[i].Read == 0 && !WasShown(messages[i].Id)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::vector<CAdvertisementMessage> messages;
    std::vector<int> shown;
    // Index from which the next search starts; equal to the list's size after its last message was
    // handed out.
    size_t next = 0;
};

const OxObj::CRegisterCreateObject<CXMLAdvertisementProcessor> registerProcessor(XMLAdvertisementProcessorClassName);
const OxObj::CRegisterCreateObject<CNewAdvertisementMessageFinder>
        registerFinder(NewAdvertisementMessageFinderClassName);

} // namespace

} // namespace OxbelUI

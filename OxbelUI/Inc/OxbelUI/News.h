// The news messages of the maker: their records and store, the object that
// reads and writes a store as an XML file, and the object that chooses the
// next message to offer. Created by their registered names.
#pragma once

#include <cstdint>
#include <vector>

#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"

namespace OxbelUI {

struct CAdvertisementMessage {
    int Id = -1;
    OxObj::CUnicodeString Heading;
    OxObj::CUnicodeString Link; // opened when the message is clicked; may be empty
    int Read = 0;               // set once the banner has shown the message
    OxObj::CUnicodeString Body;
    std::int64_t Shown = 0;   // seconds since 1970; 0 when not set
    std::int64_t Expires = 0; // the same
    bool Once = false;        // offered only until the user has clicked it
};

struct CAdvertisementStore {
    int LastMessageId = 0;
    std::vector<CAdvertisementMessage> Messages;
    int LastDeletedId = 0;
    std::vector<int> IdsToDelete;
};

// The largest news file read: anything longer is refused unread.
constexpr size_t MaxNewsFileSize = 1024 * 1024;

class IXMLAdvertisementProcessor : public virtual OxObj::IObject {
public:
    // slot 0: the store of the file. A missing or unreadable file, one above
    // MaxNewsFileSize, one that is no well-formed news document or that
    // carries a document type (no DTD, no entity is ever read) raises the
    // check error ERR_BAD_TEXT_FILE; the store is then left as it was.
    virtual void Load(const OxObj::CUnicodeString& path, CAdvertisementStore& store) = 0;
    // slot 1: writes the store as UTF-8 XML; a failure raises the file exception.
    virtual void Save(const OxObj::CUnicodeString& path, const CAdvertisementStore& store) = 0;
};

class INewAdvertisementMessageFinder : public virtual OxObj::IObject {
public:
    // slot 0: the messages that may be offered, in the order to offer them.
    virtual void SetMessages(const std::vector<CAdvertisementMessage>& messages) = 0;
    // slot 1: forgets which messages were shown (before the list is replaced).
    virtual void Reset() = 0;
    // slot 2: the ids of the messages handed out since the last reset.
    virtual std::vector<int> GetShownIds() const = 0;
    // slot 3: whether a message not yet read nor handed out is left.
    virtual bool HasNewMessage() const = 0;
    // slot 4: the number of messages of the list.
    virtual int GetMessageCount() const = 0;
    // slot 5: the next such message (internal error when none is left).
    virtual CAdvertisementMessage GetNextMessage() = 0;
};

extern const WCHAR* const XMLAdvertisementProcessorClassName;
extern const WCHAR* const NewAdvertisementMessageFinderClassName;

} // namespace OxbelUI

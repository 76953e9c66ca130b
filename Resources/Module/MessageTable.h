// The data of a resource module, made at build time from the message catalogue.
#pragma once

namespace Res {

// One message: its string id and its name.
struct TMessageEntry {
    int id;
    const char16_t* name;
};

// The string id of the first message; message i has the id firstMessageId + i.
constexpr int firstMessageId = 4096;

// The messages sorted by name as unsigned 16-bit code units.
extern const TMessageEntry messageTable[];
extern const int messageCount;

// The text of each message, in table order.
extern const char16_t* const messageTexts[];

} // namespace Res

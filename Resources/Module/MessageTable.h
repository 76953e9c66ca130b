// The data of a resource module, made at build time from the catalogue.
#pragma once

#include "Tesk/DialogTemplate.h"

namespace Res {

// One message: its string id and its name.
struct TMessageEntry {
    int id;
    const char16_t* name;
};

// The string id of the first message. The ids run without a gap from it:
// the catalogue's messages in name order, then the messages numbered after
// the catalogue (the language name).
constexpr int firstMessageId = 4096;

// The messages sorted by name as unsigned 16-bit code units.
extern const TMessageEntry messageTable[];
extern const int messageCount;

// The text of each message in id order: the text of id firstMessageId + i
// is messageTexts[i].
extern const char16_t* const messageTexts[];

// One string of the string table outside the messages: its id and text.
struct TStringEntry {
    int id;
    const char16_t* text;
};

// The command strings sorted by id (null when the module has none).
extern const TStringEntry* const commandStrings;
extern const int commandStringCount;

// The dialogs, menus and accelerator tables of the module.
extern const Tesk::CTemplateSet templateSet;

// One binary resource of the language-neutral module: its type and name,
// each a number (its text null) or a text (its number 0), and its bytes.
struct TResourceEntry {
    int typeNumber;
    const char16_t* typeName;
    int nameNumber;
    const char16_t* name;
    const unsigned char* data;
    unsigned size;
};

// Defined only in the modules that carry binary resources.
extern const TResourceEntry* const resourceTable;
extern const int resourceCount;

} // namespace Res

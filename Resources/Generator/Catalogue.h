// The message catalogue of the resource modules: names with their texts.
#pragma once

#include <string>
#include <vector>

namespace ResGen {

struct TMessage {
    std::string name;
    std::u16string text;
    int line = 0; // where the catalogue file states it
    // Stated after the line "[after the catalogue]": the message takes an id
    // after those of the catalogue, so that adding it moves no catalogued id.
    bool afterCatalogue = false;
};

// The line that starts the messages numbered after the catalogue.
constexpr const char* afterCatalogueHeading = "[after the catalogue]";

// Reads a catalogue file: lines `NAME "text"`, blank lines, "#" comments and
// at most one heading "[after the catalogue]" (the messages below it are
// marked afterCatalogue).
// Names are letters, digits and "_"; texts are UTF-8 with the escapes \n \r
// \t \" \\ and \uXXXX and must not be empty. False with a message
// "file:line: reason" for the first fault (a duplicate name among them).
bool ReadCatalogue(const std::string& path, std::vector<TMessage>& messages, std::string& error);

// Parses the double-quoted text at line[pos] with the escapes above (an empty
// text is allowed here); pos then stands after the closing quote. False with
// the reason of the first fault.
bool ParseQuoted(const std::string& line, size_t& pos, std::u16string& text, std::string& reason);

// Sorts the messages by name as unsigned 16-bit code units.
void SortMessages(std::vector<TMessage>& messages);

// The string ids of the sorted messages, in their order: the catalogued
// messages are numbered from firstId in name order, then the messages marked
// afterCatalogue take the next ids, also in name order. The ids run without a
// gap from firstId.
std::vector<int> NumberMessages(const std::vector<TMessage>& messages, int firstId);

// Replaces the texts of the sorted messages with those of a language's file,
// which must name every message of the catalogue once and no other.
bool ApplyTranslation(std::vector<TMessage>& messages, const std::vector<TMessage>& translated, const std::string& path,
                      std::string& error);

// The text as the body of a C++ u"" literal.
std::string CxxLiteralBody(const std::u16string& text);

} // namespace ResGen

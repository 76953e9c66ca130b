// ResGen: writes the C++ source of a resource module from the catalogue: its
// message table and texts, dialogs, menus, accelerator tables, command
// strings, binary resources and version block.
//
//   ResGen --messages Messages.txt [--texts Messages.<n>.txt] --module Res.Calvex<n>
//          --language-id 0x0409 --version 9.0.102.46 --output <file.cpp>
//          [--dialogs Dialogs.txt] [--menus Menus.txt] [--commands Commands.txt]
//          [--accelerators Accelerators.txt] [--resources Resources.txt]
//          [--internal-name NAME] [--original-filename NAME]
//
// The names are sorted by unsigned 16-bit code units and numbered from 4096
// in that order; the messages under the catalogue's heading "[after the
// catalogue]" take the ids after the others, so that they move no catalogued
// id. The text of a name is the catalogue's (English) or that of the --texts
// file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Catalogue.h"
#include "Resources.h"
#include "Templates.h"

namespace {

// NumberMessages counts from this id, GenerateSource subtracts it to turn an id into an index of
// the text array, and ReadTemplates takes it as the lower end of the range closed to command
// strings. All three must use the same value.
const int firstMessageId = 4096;

// The option values stay the strings of the command line, and an empty string means that the
// option was not given. Only languageId starts with a value, so it is empty only when the caller
// passes an empty one, which ParseOptions refuses.
struct TOptions {
    std::string messages;
    std::string texts;
    std::string module;
    std::string languageId = "0x0409";
    std::string version;
    std::string output;
    std::string dialogs;
    std::string menus;
    std::string commands;
    std::string accelerators;
    std::string resources;
    std::string internalName;
    std::string originalFilename;
    // A program's own binary resources: only the resource table is written.
    std::string programResources;
};

// What the catalogue's other files give besides the messages.
struct TTemplates {
    std::vector<ResGen::TDialog> dialogs;
    std::vector<ResGen::TMenu> menus;
    std::vector<ResGen::TCommandString> commands;
    std::vector<ResGen::TAcceleratorTable> accelerators;
    std::vector<ResGen::TResource> resources;
};

// Fills options from pairs of option and value, then checks the set as a whole. On failure error
// holds the whole message and options may be partly filled, so a caller must look at the result
// before using them.
bool ParseOptions(int argc, char** argv, TOptions& options, std::string& error) {
    // Each option name maps to the address of its field, so a new option needs one field and one
    // row here and the loop stays as it is.
    std::map<std::string, std::string*> known = {
            {"--messages", &options.messages},
            {"--texts", &options.texts},
            {"--module", &options.module},
            {"--language-id", &options.languageId},
            {"--version", &options.version},
            {"--output", &options.output},
            {"--dialogs", &options.dialogs},
            {"--menus", &options.menus},
            {"--commands", &options.commands},
            {"--accelerators", &options.accelerators},
            {"--resources", &options.resources},
            {"--internal-name", &options.internalName},
            {"--original-filename", &options.originalFilename},
            {"--program-resources", &options.programResources},
    };
    // Steps by two because each option takes exactly one value. When an option is given twice, the
    // later value replaces the earlier one. The name is looked up first, and i + 1 is checked
    // before argv[i + 1] is read.
    for (int i = 1; i < argc; i += 2) {
        auto option = known.find(argv[i]);
        if (option == known.end() || i + 1 >= argc) {
            error = std::string("unknown option or missing value: ") + argv[i];
            return false;
        }
        *option->second = argv[i + 1];
    }
    // With --program-resources the run makes nothing but the resource table, so the output path is
    // the only other option asked for and the checks for a message module are skipped.
    if (!options.programResources.empty()) {
        if (options.output.empty()) {
            error = "usage: ResGen --program-resources <resource file> --output <file.cpp>";
            return false;
        }
        return true;
    }
    if (options.messages.empty() || options.module.empty() || options.version.empty() || options.output.empty()) {
        error = "usage: ResGen --messages <catalogue> [--texts <language texts>] --module <name> "
                "[--language-id <id>] --version <a.b.c.d> --output <file.cpp> [--dialogs <file>] "
                "[--menus <file>] [--commands <file>] [--accelerators <file>] [--resources <file>] "
                "[--internal-name <name>] [--original-filename <name>]";
        return false;
    }
    // The language id becomes part of the version block's translation.
    char* end = nullptr;
    // Base 0 lets strtoul take the prefix into account: 0x0409 and 1033 give the same id. The end
    // pointer must stand on the terminating zero, so a value such as 0409x is refused.
    unsigned long id = std::strtoul(options.languageId.c_str(), &end, 0);
    if (options.languageId.empty() || *end != 0 || id > 0xFFFF) {
        error = "bad --language-id: " + options.languageId;
        return false;
    }
    return true;
}

// Makes one C++ string literal of the form "key=value", indented, without comma or line break,
// which the caller adds. Quotes and backslashes in the value get a backslash: the value a"b under
// the key K is written as "K=a\"b". The key is written as it stands.
std::string VersionPair(const std::string& key, const std::string& value) {
    std::string out = "    \"" + key + "=";
    for (char c : value) {
        out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    }
    return out + "\"";
}

// Builds the whole source text in memory, so that main touches the output file only after
// everything has been made. The language id is converted here without a check, since ParseOptions
// has already refused values that are not numbers or exceed 0xFFFF.
std::string GenerateSource(const std::vector<ResGen::TMessage>& messages, const TTemplates& templates,
                           const TOptions& options) {
    unsigned long languageId = std::strtoul(options.languageId.c_str(), nullptr, 0);
    char translation[16];
    // Four hexadecimal digits with leading zeros, then the fixed second half: 0x0409 becomes
    // 040904b0. Ids up to 0xFFFF give eight characters, well within the buffer.
    std::snprintf(translation, sizeof translation, "%04lx04b0", languageId);
    std::string internalName = options.module;
    // rfind with position 0 can match only at the start, so this is a test for the prefix. A
    // module Res.X gets the internal name X, while its original filename keeps the prefix and
    // becomes Res.X.so. Both options, when given, win over these derived names.
    if (internalName.rfind("Res.", 0) == 0) {
        internalName = internalName.substr(4);
    }
    if (!options.internalName.empty()) {
        internalName = options.internalName;
    }
    std::string originalFilename = options.originalFilename.empty() ? options.module + ".so" : options.originalFilename;

    std::ostringstream out;
    out << "// Message table, texts and version block of " << options.module << ".\n"
        << "// Made by ResGen from the message catalogue: edit the catalogue, not this file.\n"
        << "#include \"MessageTable.h\"\n"
        << "#include \"Win/Version.h\"\n\n"
        << "namespace Res {\n\n"
        << "const TMessageEntry messageTable[] = {\n";
    const std::vector<int> ids = ResGen::NumberMessages(messages, firstMessageId);
    // The message table is written in the order of the messages vector, but the texts must stand
    // in the order of their ids, so that text number k belongs to id 4096 + k. This holds only if
    // the ids are distinct and leave no gap: with three messages they must be 4096 to 4098, in
    // whatever order.
    std::vector<const ResGen::TMessage*> byId(messages.size());
    for (size_t i = 0; i < messages.size(); i++) {
        out << "    {" << ids[i] << ", u\""
            << ResGen::CxxLiteralBody(std::u16string(messages[i].name.begin(), messages[i].name.end())) << "\"},\n";
        byId[ids[i] - firstMessageId] = &messages[i];
    }
    out << "};\n\n"
        << "const int messageCount = " << messages.size() << ";\n\n"
        << "const char16_t* const messageTexts[] = {\n";
    for (const ResGen::TMessage* message : byId) {
        out << "    u\"" << ResGen::CxxLiteralBody(message->text) << "\", // " << message->name << "\n";
    }
    out << "};\n\n"
        << "} // namespace Res\n\n"
        << ResGen::TemplateSource(templates.dialogs, templates.menus, templates.accelerators, templates.commands)
        << "\n";
    // The resource table is left out when no --resources file was named. A named file that yields
    // no resource still gets its table, which ResourceSource then writes as empty.
    if (!options.resources.empty()) {
        out << ResGen::ResourceSource(templates.resources) << "\n";
    }
    out << "CALVEX_VERSION_INFO(\n"
        << VersionPair("FileDescription", "Resource DLL") << ",\n"
        << VersionPair("FileVersion", options.version) << ",\n"
        << VersionPair("ProductVersion", options.version) << ",\n"
        << VersionPair("InternalName", internalName) << ",\n"
        << VersionPair("OriginalFilename", originalFilename) << ",\n"
        << VersionPair("CompanyName", "Zentu") << ",\n"
        << VersionPair("ProductName", "Zentu PDF Calvex 3.0") << ",\n"
        << VersionPair("Translation", translation) << ")\n";
    return out.str();
}

// Reads only the files that were named; the chain of conditions stops at the first reader that
// fails, so error keeps that reader's message. It runs after the catalogue has been read, because
// the check below needs the number of messages.
bool ReadTemplates(const TOptions& options, int messageCount, TTemplates& templates, std::string& error) {
    if ((!options.dialogs.empty() && !ResGen::ReadDialogs(options.dialogs, templates.dialogs, error)) ||
        (!options.menus.empty() && !ResGen::ReadMenus(options.menus, templates.menus, error)) ||
        (!options.commands.empty() && !ResGen::ReadCommandStrings(options.commands, templates.commands, error)) ||
        (!options.accelerators.empty() &&
         !ResGen::ReadAccelerators(options.accelerators, templates.accelerators, error)) ||
        (!options.resources.empty() && !ResGen::ReadResources(options.resources, templates.resources, error))) {
        return false;
    }
    // A command string must not take the id of a message.
    for (const ResGen::TCommandString& entry : templates.commands) {
        // The upper end is exclusive: with 10 messages the ids 4096 to 4105 are taken and 4106 is
        // free again. The error text therefore subtracts one for the last id.
        if (entry.id >= firstMessageId && entry.id < firstMessageId + messageCount) {
            error = options.commands + ":" + std::to_string(entry.line) + ": the string id " +
                    std::to_string(entry.id) + " is taken by a message (messages have " +
                    std::to_string(firstMessageId) + " to " + std::to_string(firstMessageId + messageCount - 1) + ")";
            return false;
        }
    }
    return true;
}

// Writes beside the target and renames, so a failed run leaves no half file.
bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and the old target remains in place until the new text is complete.
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Buffered text may reach the disk only on closing, so the stream is closed before its
        // state is tested. Testing first could miss a full disk.
        out.close();
        if (!out) {
            error = temporary + ": cannot be written";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

// The resource table of a program, which carries its own pictures (its icon).
bool WriteProgramResources(const TOptions& options, std::string& error) {
    std::vector<ResGen::TResource> resources;
    if (!ResGen::ReadResources(options.programResources, resources, error)) {
        return false;
    }
    const std::string source = "// The program's own binary resources.\n"
                               "// Made by ResGen from its resource file: edit that file, not this one.\n"
                               "#include \"MessageTable.h\"\n\n" +
                               ResGen::ResourceSource(resources);
    return WriteFile(options.output, source, error);
}

// Runs the steps in order, and ok carries the first failure past the remaining ones down to the
// single place that reports it. The result is 0 on success and 1 on error, with the message on
// stderr.
int main(int argc, char** argv) {
    TOptions options;
    std::string error;
    // If parsing fails here, control falls through to the second ParseOptions call below, which
    // fails on the same arguments with the same message and so reaches the common error output.
    if (ParseOptions(argc, argv, options, error) && !options.programResources.empty()) {
        if (!WriteProgramResources(options, error)) {
            std::fprintf(stderr, "ResGen: error: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::vector<ResGen::TMessage> messages;
    bool ok = ParseOptions(argc, argv, options, error) && ResGen::ReadCatalogue(options.messages, messages, error);
    if (ok && messages.empty()) {
        error = options.messages + ": the catalogue holds no message";
        ok = false;
    }
    if (ok) {
        // The ids follow the sorted order, so the sorting must come before GenerateSource numbers
        // the messages. It also comes before the translation, which is then applied to the list in
        // its final order.
        ResGen::SortMessages(messages);
    }
    if (ok && !options.texts.empty()) {
        std::vector<ResGen::TMessage> translated;
        ok = ResGen::ReadCatalogue(options.texts, translated, error) &&
             ResGen::ApplyTranslation(messages, translated, options.texts, error);
    }
    TTemplates templates;
    if (ok) {
        ok = ReadTemplates(options, static_cast<int>(messages.size()), templates, error);
    }
    if (ok) {
        ok = WriteFile(options.output, GenerateSource(messages, templates, options), error);
    }
    if (!ok) {
        std::fprintf(stderr, "ResGen: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

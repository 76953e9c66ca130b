// Dialog templates, menus, command strings and accelerator tables of the
// resource modules, read from the catalogue's text files and written as the
// constant tables of the window library's template structures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ResGen {

// One item of a line: a bare word or a double-quoted text.
struct TToken {
    std::string word;
    std::u16string text;
    bool quoted = false;
};

// Splits a line into tokens; outside a text, "#" starts a comment at the
// start of a line or when a blank follows it.
bool Tokenize(const std::string& line, std::vector<TToken>& tokens, std::string& reason);

// Calls handle(tokens, line number) for every line of the file that is not
// blank or a comment; a false answer (reason set) stops with "file:line: reason".
using TLineHandler = std::function<bool(const std::vector<TToken>& tokens, int line, std::string& reason)>;
bool ForEachLine(const std::string& path, const TLineHandler& handle, std::string& error);

struct TControl {
    std::string kind;
    int id = -1;
    bool hasText = false;
    std::u16string text;
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int line = 0;
};

struct TDialog {
    std::string name;
    bool popup = false;
    bool hasCaption = false;
    std::u16string caption;
    int width = 0, height = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::vector<TControl> controls;
    int line = 0;
};

struct TMenuItem {
    std::uint32_t flags = 0;
    int id = 0;
    std::u16string text;
    std::vector<TMenuItem> subItems;
};

struct TMenu {
    int number = 0;
    std::vector<TMenuItem> items;
};

struct TCommandString {
    int id = 0;
    std::u16string text;
    int line = 0;
};

struct TAccelerator {
    std::uint8_t flags = 0;
    std::uint16_t key = 0;
    std::uint16_t command = 0;
};

struct TAcceleratorTable {
    std::string name;
    std::vector<TAccelerator> entries;
};

// Dialogs file: blocks "dialog NAME popup|pane WxH ["caption"] flags..." of
// control lines "KIND ID|- ["text"] X,Y WxH flags..." ended by "end".
bool ReadDialogs(const std::string& path, std::vector<TDialog>& dialogs, std::string& error);
// Menus file: "menu NUMBER", then "item ID "text"", "separator" and
// "popup "text"" ... "end" lines, ended by "end".
bool ReadMenus(const std::string& path, std::vector<TMenu>& menus, std::string& error);
// Command strings file: lines "ID "text"".
bool ReadCommandStrings(const std::string& path, std::vector<TCommandString>& strings, std::string& error);
// Accelerators file: "accelerators NAME", lines "[Ctrl+][Shift+][Alt+]KEY COMMAND", "end".
bool ReadAccelerators(const std::string& path, std::vector<TAcceleratorTable>& tables, std::string& error);

// The C++ definitions of the template set Res::templateSet and of the command
// strings Res::commandStrings (sorted by id) / Res::commandStringCount.
std::string TemplateSource(const std::vector<TDialog>& dialogs, const std::vector<TMenu>& menus,
                           const std::vector<TAcceleratorTable>& accelerators,
                           std::vector<TCommandString> commandStrings);

} // namespace ResGen

// Reading the dialogs, menus, command strings and accelerator tables of the
// catalogue, and writing them as the window library's template structures.
#include "Templates.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "Catalogue.h"

namespace ResGen {

namespace {

// Styles of the window system (the values the window library reads).
constexpr std::uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                        WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
                        WS_VSCROLL = 0x00200000, WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000,
                        WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000,
                        WS_MAXIMIZEBOX = 0x00010000, WS_EX_CONTROLPARENT = 0x00010000;
// WS_CAPTION above already holds WS_BORDER and WS_DLGFRAME (0x00800000 + 0x00400000 = 0x00C00000),
// and DS_SHELLFONT is likewise two bits, 0x40 and 0x08. Test such values against the whole mask,
// since a plain non-zero test also succeeds when just one of the bits is set.
constexpr std::uint32_t DS_MODALFRAME = 0x80, DS_CONTROL = 0x0400, DS_CENTER = 0x0800, DS_SHELLFONT = 0x48;

// Ties a word of the dialog file to a window class and its starting style. The class is kept as
// text because it is pasted behind "Tesk::" in the generated source; inside the generator it
// serves only for comparison with TFlag::className.
struct TKind {
    const char* name;
    const char* className; // the window library's class constant
    std::uint32_t style;
};

// The names must stay unique, because FindKind returns the first match. The styles here leave out
// the child and visible bits, which ReadDialogs adds to every control. A new row needs a class
// name that exists in the Tesk namespace, or the generated source will not compile.
const TKind kinds[] = {
        {"text", "StaticClass", 0x00},
        {"icon", "StaticClass", 0x03},
        {"frame", "StaticClass", 0x07},
        {"etched", "StaticClass", 0x10}, // vertical (0x11) when taller than wide
        {"button", "ButtonClass", 0x00 | WS_TABSTOP},
        {"defbutton", "ButtonClass", 0x01 | WS_TABSTOP},
        {"ownerdraw", "ButtonClass", 0x0B | WS_TABSTOP},
        {"checkbox", "ButtonClass", 0x03 | WS_TABSTOP},
        {"radio", "ButtonClass", 0x09 | WS_TABSTOP},
        {"groupbox", "ButtonClass", 0x07},
        {"edit", "EditClass", 0x0080 | WS_BORDER | WS_TABSTOP},
        {"dropdownlist", "ComboBoxClass", 0x0003 | WS_VSCROLL | WS_TABSTOP},
        {"dropdowncombo", "ComboBoxClass", 0x0002 | WS_VSCROLL | WS_TABSTOP},
        {"listbox", "ListBoxClass", WS_BORDER | WS_VSCROLL | WS_TABSTOP},
        {"listview", "ListViewClass", WS_BORDER | WS_TABSTOP},
        {"treeview", "TreeViewClass", WS_BORDER | WS_TABSTOP},
        {"progress", "ProgressClass", WS_BORDER},
        {"updown", "UpDownClass", 0x0004 | 0x0010 | 0x0020},
        {"richedit", "RichEditClass", 0x0004 | WS_BORDER | WS_TABSTOP},
};

// A word that may follow a control's rectangle. Its bits are only ever ORed into the style, so a
// flag of this kind cannot take anything away; "hidden", which clears a bit, is therefore handled
// separately in ReadDialogs.
struct TFlag {
    const char* className; // null: every class
    const char* name;
    std::uint32_t style;
};

// The same word may stand for different bits in different classes: "notify" is 0x0100 for a
// static, 0x4000 for a button and 0x0001 for a list box. A word must not occur twice for one
// class, nor both there and under null, since the search in ReadDialogs keeps the last match.
const TFlag controlFlags[] = {
        {nullptr, "disabled", WS_DISABLED},         {nullptr, "border", WS_BORDER},
        {nullptr, "dialogframe", WS_DLGFRAME},      {nullptr, "group", WS_GROUP},
        {"StaticClass", "notify", 0x0100},          {"StaticClass", "wordellipsis", 0xC000},
        {"StaticClass", "endellipsis", 0x4000},     {"ButtonClass", "notify", 0x4000},
        {"ButtonClass", "multiline", 0x2000},       {"ButtonClass", "icon", 0x40},
        {"EditClass", "multiline", 0x0004},         {"EditClass", "wantreturn", 0x1000},
        {"EditClass", "autovscroll", 0x0040},       {"EditClass", "password", 0x0020},
        {"ComboBoxClass", "sorted", 0x0100},        {"ComboBoxClass", "ownerdrawfixed", 0x0010},
        {"ListBoxClass", "sorted", 0x0002},         {"ListBoxClass", "notify", 0x0001},
        {"ListViewClass", "list", 0x0003},          {"ListViewClass", "report", 0x0001},
        {"ListViewClass", "singlesel", 0x0004},     {"ListViewClass", "showselalways", 0x0008},
        {"ListViewClass", "sortascending", 0x0010}, {"TreeViewClass", "buttons", 0x0001},
        {"TreeViewClass", "lines", 0x0002},
};

// The minimize and maximize boxes share their bits with WS_GROUP and WS_TABSTOP (0x00020000 and
// 0x00010000). The system reads them as boxes on a dialog and as group or tab stop on a control,
// which is why dialog flags and control flags are kept in separate tables.
const std::map<std::string, std::uint32_t> dialogFlags = {
        {"center", DS_CENTER},        {"modalframe", DS_MODALFRAME},   {"sysmenu", WS_SYSMENU},
        {"resizable", WS_THICKFRAME}, {"minimizebox", WS_MINIMIZEBOX}, {"maximizebox", WS_MAXIMIZEBOX},
};

// Joins the kind names with single blanks for the error message about an unknown kind, so that the
// message follows the table when rows are added.
std::string KnownKinds() {
    std::string out;
    for (const TKind& kind : kinds) {
        out += (out.empty() ? "" : " ") + std::string(kind.name);
    }
    return out;
}

// Returns a pointer into the static table, valid for the whole run, or null for an unknown word.
// The comparison is exact and case-sensitive.
const TKind* FindKind(const std::string& name) {
    for (const TKind& kind : kinds) {
        if (name == kind.name) {
            return &kind;
        }
    }
    return nullptr;
}

// Accepts a decimal number only when the whole word is used up and the value lies within low and
// high, both included. On failure value is left untouched, so a caller's default survives.
bool ParseInteger(const std::string& word, long low, long high, int& value) {
    if (word.empty()) {
        return false;
    }
    // An empty word had to be refused first, because strtol would leave end on the terminator and
    // the result would pass as 0. A word such as "12a" or "-" leaves end on a character and fails
    // here; a number too large for long is clamped by strtol and then fails the range test.
    char* end = nullptr;
    long parsed = std::strtol(word.c_str(), &end, 10);
    if (*end != 0 || parsed < low || parsed > high) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// "X,Y" or "WxH".
bool ParsePair(const std::string& word, char separator, long low, int& a, int& b) {
    // Splits at the first separator, so "320x200" gives 320 and 200, and a second separator fails
    // as part of the second number. The parts are parsed in turn, so a may already be set when b
    // turns out bad; callers must drop both on false.
    size_t at = word.find(separator);
    return at != std::string::npos && ParseInteger(word.substr(0, at), low, 32767, a) &&
           ParseInteger(word.substr(at + 1), low, 32767, b);
}

// Widens byte by byte without decoding UTF-8, so it suits ASCII only. It is used for dialog and
// accelerator table names, which also become part of C++ identifiers; captions and item texts are
// already UTF-16 and do not pass through here.
std::u16string Units(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Literal(const std::u16string& text) { return "u\"" + CxxLiteralBody(text) + "\""; }

// The prefix is written by hand because std::showbase would give "0" for zero and, with
// std::uppercase, "0X". The 32-bit parameter also widens smaller flag types, so a byte prints as a
// number and not as a character.
std::string Hex(std::uint32_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

} // namespace

// Splits one line into blank-separated words and quoted texts. A quote opens a text only at the
// start of a token; in the middle of a word it is an ordinary character. A blank or comment line
// succeeds with no tokens, and after a failure tokens may hold the part read so far.
bool Tokenize(const std::string& line, std::vector<TToken>& tokens, std::string& reason) {
    tokens.clear();
    size_t i = 0;
    while (true) {
        // At the end of the line i equals line.size(), for which the search returns npos; this is
        // the normal way out of the loop.
        i = line.find_first_not_of(" \t", i);
        // "#" starts a comment at the start of a line or before a blank;
        // elsewhere it begins a word such as the colour "#C0C0C0".
        if (i == std::string::npos ||
            (line[i] == '#' && (tokens.empty() || i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t'))) {
            return true;
        }
        TToken token;
        if (line[i] == '"') {
            token.quoted = true;
            if (!ParseQuoted(line, i, token.text, reason)) {
                return false;
            }
            // ParseQuoted has to move i behind the closing quote. Without this test, text directly
            // after the quote would silently become a token of its own, as in "Open"disabled.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                reason = "a blank must follow the closing double quote";
                return false;
            }
        } else {
            size_t end = line.find_first_of(" \t", i);
            token.word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? line.size() : end;
        }
        tokens.push_back(std::move(token));
    }
}

// Feeds a file to the handler line by line and stops at the first failure, reported as "path:line:
// reason". The handler gets at least one token, so it may read t[0] unchecked, and it must fill
// reason when it returns false.
bool ForEachLine(const std::string& path, const TLineHandler& handle, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::string line;
    int number = 0;
    std::vector<TToken> tokens;
    while (std::getline(in, line)) {
        // Counted before anything is skipped, so that blank and comment lines keep the reported
        // number equal to the one an editor shows.
        number++;
        // The file is opened in binary mode, so the carriage return of a CRLF line end stays in
        // the line and would otherwise stick to the last word, turning "end" into an unknown one.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string reason;
        if (!Tokenize(line, tokens, reason) || (!tokens.empty() && !handle(tokens, number, reason))) {
            error = path + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

// Works as a two-state reader: outside a dialog only a heading line is accepted, inside only
// controls and "end". The open dialog is dialogs.back(). On false the vector may hold dialogs read
// before the error, the last of them perhaps incomplete.
bool ReadDialogs(const std::string& path, std::vector<TDialog>& dialogs, std::string& error) {
    dialogs.clear();
    bool inside = false;
    std::map<std::string, int> names;
    std::map<int, int> ids;
    auto handle = [&](const std::vector<TToken>& t, int line, std::string& reason) {
        if (!inside) {
            // The size test must stand before the look at t[1] to t[3], as the tokens are not
            // otherwise known to exist.
            if (t[0].quoted || t[0].word != "dialog" || t.size() < 4 || t[1].quoted || t[2].quoted || t[3].quoted) {
                reason = "\"dialog NAME popup|pane WIDTHxHEIGHT [\\\"caption\\\"] flags...\" expected";
                return false;
            }
            TDialog dialog;
            dialog.name = t[1].word;
            dialog.line = line;
            if (t[2].word != "popup" && t[2].word != "pane") {
                reason = "a dialog is \"popup\" or \"pane\", not '" + t[2].word + "'";
                return false;
            }
            dialog.popup = t[2].word == "popup";
            if (!ParsePair(t[3].word, 'x', 0, dialog.width, dialog.height)) {
                reason = "bad dialog size '" + t[3].word + "' (WIDTHxHEIGHT expected)";
                return false;
            }
            // A popup starts as 0x80C00048 and a pane as 0x40000448, before the flags are added.
            // The pane is a child of another dialog, and WS_EX_CONTROLPARENT lets the tab key move
            // into its controls.
            dialog.style = DS_SHELLFONT | (dialog.popup ? WS_POPUP | WS_CAPTION : WS_CHILD | DS_CONTROL);
            dialog.exStyle = dialog.popup ? 0 : WS_EX_CONTROLPARENT;
            size_t next = 4;
            if (next < t.size() && t[next].quoted) {
                dialog.hasCaption = true;
                dialog.caption = t[next++].text;
            }
            for (; next < t.size(); next++) {
                auto flag = dialogFlags.find(t[next].word);
                if (t[next].quoted || flag == dialogFlags.end()) {
                    reason = "unknown dialog flag '" + t[next].word + "'";
                    return false;
                }
                dialog.style |= flag->second;
            }
            // emplace leaves an existing entry alone, so place->second is still the line of the
            // first dialog of that name. Names must be unique because TemplateSource builds the
            // array name controls_NAME from them.
            auto [place, added] = names.emplace(dialog.name, line);
            if (!added) {
                reason = "duplicate dialog name '" + dialog.name + "' (first stated on line " +
                         std::to_string(place->second) + ")";
                return false;
            }
            dialogs.push_back(std::move(dialog));
            // Control ids need to be unique only within one dialog, so each heading starts with an
            // empty map.
            ids.clear();
            inside = true;
            return true;
        }
        // The reference holds for this call, since dialogs grows only in the branch for headings.
        // A new heading before "end" does not open a dialog: it arrives here and is refused as an
        // unknown control kind.
        TDialog& dialog = dialogs.back();
        if (!t[0].quoted && t[0].word == "end" && t.size() == 1) {
            inside = false;
            return true;
        }
        const TKind* kind = t[0].quoted ? nullptr : FindKind(t[0].word);
        if (!kind) {
            reason = "unknown control kind '" + (t[0].quoted ? std::string("\"...\"") : t[0].word) +
                     "' (known: " + KnownKinds() + ")";
            return false;
        }
        TControl control;
        control.kind = kind->name;
        control.line = line;
        if (t.size() < 2 || t[1].quoted) {
            reason = "\"KIND ID|- [\\\"text\\\"] X,Y WIDTHxHEIGHT flags...\" expected";
            return false;
        }
        // With "-" the id keeps the default of TControl. Zero is a valid id and takes part in the
        // duplicate check below.
        if (t[1].word != "-" && !ParseInteger(t[1].word, 0, 65535, control.id)) {
            reason = "bad control id '" + t[1].word + "' (0 to 65535, or - for none)";
            return false;
        }
        size_t next = 2;
        if (next < t.size() && t[next].quoted) {
            control.hasText = true;
            control.text = t[next++].text;
        }
        // Two more tokens must exist before either is read. The position may be negative, down to
        // -32768, while the size starts at 0.
        if (next + 1 >= t.size() || t[next].quoted || t[next + 1].quoted ||
            !ParsePair(t[next].word, ',', -32768, control.x, control.y) ||
            !ParsePair(t[next + 1].word, 'x', 0, control.width, control.height)) {
            reason = "the control's rectangle \"X,Y WIDTHxHEIGHT\" is missing or bad";
            return false;
        }
        next += 2;
        // The literal is the value of WS_CHILD. A button thus starts as 0x50010000: child, visible
        // and tab stop; with "disabled" it becomes 0x58010000.
        control.style = 0x40000000 | WS_VISIBLE | kind->style;
        // The low five bits hold the static control's type, so they are cleared before the new
        // type goes in; 0x11 replaces 0x10. An etched line of 2x50 gets 0x50000011, while a square
        // one stays horizontal.
        if (control.kind == "etched" && control.height > control.width) {
            control.style = (control.style & ~0x1Fu) | 0x11;
        }
        for (; next < t.size(); next++) {
            const std::string& word = t[next].word;
            // Clears the visible bit set above. No entry of controlFlags contains that bit, so
            // "hidden" has the same effect wherever it stands among the flags.
            if (!t[next].quoted && word == "hidden") {
                control.style &= ~WS_VISIBLE;
                continue;
            }
            const TFlag* found = nullptr;
            for (const TFlag& flag : controlFlags) {
                // className is compared as a string, because comparing the two char pointers would
                // test addresses and depend on whether equal literals are merged.
                if (word == flag.name && (!flag.className || std::string(flag.className) == kind->className)) {
                    found = &flag;
                }
            }
            if (t[next].quoted || !found) {
                reason = "flag '" + word + "' does not apply to a control of kind " + control.kind;
                return false;
            }
            control.style |= found->style;
        }
        // Negative ids are left out of the check, so they may repeat within a dialog.
        if (control.id >= 0) {
            auto [place, added] = ids.emplace(control.id, line);
            if (!added) {
                reason = "duplicate control id " + std::to_string(control.id) + " in " + dialog.name +
                         " (first on line " + std::to_string(place->second) + ")";
                return false;
            }
        }
        dialog.controls.push_back(std::move(control));
        return true;
    };
    if (!ForEachLine(path, handle, error)) {
        return false;
    }
    // A missing "end" shows only once the file is used up, so this error names the line of the
    // heading instead of a current line.
    if (inside) {
        error = path + ": the dialog " + dialogs.back().name + " (line " + std::to_string(dialogs.back().line) +
                ") has no \"end\"";
        return false;
    }
    return true;
}

// Nesting is kept as a stack of pointers to the lists being filled: a menu or popup pushes its
// list, "end" pops the innermost, and an empty stack means the reader is between menus. Popups may
// therefore nest to any depth without recursion.
bool ReadMenus(const std::string& path, std::vector<TMenu>& menus, std::string& error) {
    menus.clear();
    std::vector<std::vector<TMenuItem>*> open; // the item lists being filled, innermost last
    std::map<int, int> numbers;
    auto handle = [&](const std::vector<TToken>& t, int line, std::string& reason) {
        // A quoted first token gives an empty word, which matches no keyword and so ends in the
        // error branch. The conditional makes a temporary, and the reference keeps it alive until
        // the handler returns.
        const std::string& word = t[0].quoted ? std::string() : t[0].word;
        if (open.empty()) {
            TMenu menu;
            if (word != "menu" || t.size() != 2 || t[1].quoted || !ParseInteger(t[1].word, 1, 65535, menu.number)) {
                reason = "\"menu NUMBER\" expected";
                return false;
            }
            auto [place, added] = numbers.emplace(menu.number, line);
            if (!added) {
                reason = "duplicate menu number " + t[1].word + " (first stated on line " +
                         std::to_string(place->second) + ")";
                return false;
            }
            // menus grows only while the stack is empty, so moving its elements to new storage
            // cannot leave a pointer in open dangling.
            menus.push_back(std::move(menu));
            open.push_back(&menus.back().items);
            return true;
        }
        TMenuItem item;
        if (word == "end" && t.size() == 1) {
            open.pop_back();
            return true;
        }
        if (word == "separator" && t.size() == 1) {
            item.flags = 0x0800;
        } else if (word == "item" && t.size() == 3 && !t[1].quoted && t[2].quoted &&
                   ParseInteger(t[1].word, 1, 65535, item.id)) {
            item.text = t[2].text;
        } else if (word == "popup" && t.size() == 2 && t[1].quoted) {
            item.flags = 0x0010;
            item.text = t[1].text;
        } else {
            reason = "\"item ID \\\"text\\\"\", \"separator\", \"popup \\\"text\\\"\" or \"end\" expected";
            return false;
        }
        open.back()->push_back(std::move(item));
        // The address is taken from the stored element, not from the local item, which has been
        // moved from and ends with this call. From here on lines go into the popup's own list
        // until its "end".
        if (open.back()->back().flags == 0x0010) {
            open.push_back(&open.back()->back().subItems);
        }
        return true;
    };
    // Pointers into the item vectors stay valid: a list only grows while it is innermost.
    if (!ForEachLine(path, handle, error)) {
        return false;
    }
    if (!open.empty()) {
        error = path + ": the menu " + std::to_string(menus.back().number) + " is not closed by \"end\"";
        return false;
    }
    return true;
}

// One flat list without blocks, so ids must be unique across the whole file. The entries keep the
// order of the file; TemplateSource does the sorting.
bool ReadCommandStrings(const std::string& path, std::vector<TCommandString>& strings, std::string& error) {
    strings.clear();
    std::map<int, int> ids;
    auto handle = [&](const std::vector<TToken>& t, int line, std::string& reason) {
        TCommandString entry;
        entry.line = line;
        if (t.size() != 2 || t[0].quoted || !t[1].quoted || !ParseInteger(t[0].word, 1, 65535, entry.id)) {
            reason = "\"ID \\\"text\\\"\" expected (an id from 1 to 65535)";
            return false;
        }
        if (t[1].text.empty()) {
            reason = "the text is empty";
            return false;
        }
        auto [place, added] = ids.emplace(entry.id, line);
        if (!added) {
            reason = "duplicate string id " + t[0].word + " (first stated on line " + std::to_string(place->second) +
                     ")";
            return false;
        }
        entry.text = t[1].text;
        strings.push_back(std::move(entry));
        return true;
    };
    return ForEachLine(path, handle, error);
}

namespace {

// A key name of the accelerator files as a virtual key.
bool VirtualKey(const std::string& name, std::uint16_t& key) {
    static const std::map<std::string, std::uint16_t> named = {
            {"Backspace", 0x08}, {"Tab", 0x09},      {"Enter", 0x0D}, {"Escape", 0x1B}, {"Space", 0x20},
            {"PageUp", 0x21},    {"PageDown", 0x22}, {"End", 0x23},   {"Home", 0x24},   {"Left", 0x25},
            {"Up", 0x26},        {"Right", 0x27},    {"Down", 0x28},  {"Insert", 0x2D}, {"Delete", 0x2E},
            {"Num*", 0x6A},      {"Num+", 0x6B},     {"Num-", 0x6D},  {"Num/", 0x6F},
    };
    auto found = named.find(name);
    if (found != named.end()) {
        key = found->second;
        return true;
    }
    // Capital letters and digits have virtual keys equal to their character codes, for example 'A'
    // is 0x41. Small letters are refused. A lone "F" is taken here as the letter, before the
    // function keys are tried.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        key = static_cast<std::uint16_t>(name[0]);
        return true;
    }
    int number = 0;
    // Function keys follow one another from 0x70, so "F1" gives 0x70 and "F12" gives 0x70 + 12 - 1
    // = 0x7B.
    if (name.size() >= 2 && name[0] == 'F' && ParseInteger(name.substr(1), 1, 24, number)) {
        key = static_cast<std::uint16_t>(0x70 + number - 1);
        return true;
    }
    return false;
}

} // namespace

// Uses the same inside/outside scheme as ReadDialogs, with tables.back() as the open table. Table
// names must be unique because each becomes part of an array name in the generated source.
bool ReadAccelerators(const std::string& path, std::vector<TAcceleratorTable>& tables, std::string& error) {
    tables.clear();
    bool inside = false;
    std::map<std::string, int> names;
    auto handle = [&](const std::vector<TToken>& t, int line, std::string& reason) {
        const std::string& word = t[0].quoted ? std::string() : t[0].word;
        if (!inside) {
            if (word != "accelerators" || t.size() != 2 || t[1].quoted) {
                reason = "\"accelerators NAME\" expected";
                return false;
            }
            auto [place, added] = names.emplace(t[1].word, line);
            if (!added) {
                reason = "duplicate accelerator table '" + t[1].word + "' (first stated on line " +
                         std::to_string(place->second) + ")";
                return false;
            }
            tables.push_back({t[1].word, {}});
            inside = true;
            return true;
        }
        if (word == "end" && t.size() == 1) {
            inside = false;
            return true;
        }
        int command = 0;
        if (t.size() != 2 || t[0].quoted || t[1].quoted || !ParseInteger(t[1].word, 1, 65535, command)) {
            reason = "\"[Ctrl+][Shift+][Alt+]KEY COMMAND\" expected";
            return false;
        }
        TAccelerator entry;
        entry.flags = 0x01 | 0x02; // a virtual key, no menu highlighting
        entry.command = static_cast<std::uint16_t>(command);
        std::string key = word;
        // Passes are repeated until one strips nothing, so the modifiers may come in any order.
        // "Alt+Ctrl+X" loses "Alt+" in the first pass and "Ctrl+" in the second, leaving "X" with
        // the flags 0x03 | 0x10 | 0x08 = 0x1B.
        for (bool more = true; more;) {
            more = false;
            for (auto [prefix, flag] :
                 {std::pair<const char*, std::uint8_t>{"Ctrl+", 0x08}, {"Shift+", 0x04}, {"Alt+", 0x10}}) {
                // The key must be longer than the prefix, so a bare "Ctrl+" is not cut to nothing
                // and is reported in full as unknown. rfind with position 0 tests only the start,
                // which leaves the plus sign of "Num+" alone.
                if (key.size() > std::string(prefix).size() && key.rfind(prefix, 0) == 0) {
                    entry.flags |= flag;
                    key = key.substr(std::string(prefix).size());
                    more = true;
                }
            }
        }
        if (!VirtualKey(key, entry.key)) {
            reason = "unknown key '" + key + "'";
            return false;
        }
        tables.back().entries.push_back(entry);
        return true;
    };
    if (!ForEachLine(path, handle, error)) {
        return false;
    }
    if (inside) {
        error = path + ": the accelerator table " + tables.back().name + " has no \"end\"";
        return false;
    }
    return true;
}

namespace {

// Writes the arrays of nested popups before the array that refers to them, as C++ needs a name
// declared before its use. serial is shared by all menus and raised before the descent: a popup in
// menu 5 becomes menu_5_0, a popup inside it menu_5_0_1, and the first one in menu 6 then
// menu_6_2.
void WriteMenuItems(std::ostringstream& out, const std::vector<TMenuItem>& items, const std::string& name,
                    int& serial) {
    std::vector<std::string> subNames(items.size());
    for (size_t i = 0; i < items.size(); i++) {
        if (!items[i].subItems.empty()) {
            subNames[i] = name + "_" + std::to_string(serial++);
            WriteMenuItems(out, items[i].subItems, subNames[i], serial);
        }
    }
    out << "const Tesk::CMenuItemTemplate " << name << "[] = {\n";
    for (size_t i = 0; i < items.size(); i++) {
        const TMenuItem& item = items[i];
        // A separator has no text and gets nullptr. A popup without items was given no array, so
        // it gets nullptr and the count 0 but keeps its popup flag.
        out << "    {" << Hex(item.flags) << ", " << item.id << ", "
            << (item.flags == 0x0800 ? std::string("nullptr") : Literal(item.text)) << ", "
            << (subNames[i].empty() ? "nullptr" : subNames[i]) << ", " << item.subItems.size() << "},\n";
    }
    out << "};\n\n";
}

} // namespace

// Builds the source text bottom up, each element array ahead of the table pointing to it. The text
// starts directly with the namespace, so the caller has to put the declarations of the Tesk types
// and of TStringEntry in front of it.
std::string TemplateSource(const std::vector<TDialog>& dialogs, const std::vector<TMenu>& menus,
                           const std::vector<TAcceleratorTable>& accelerators,
                           std::vector<TCommandString> commandStrings) {
    std::ostringstream out;
    out << "namespace Res {\n\nnamespace {\n\n";
    for (const TDialog& dialog : dialogs) {
        // C++ has no arrays of length zero, so a dialog without controls gets none; its entry in
        // dialogs[] states nullptr and 0 instead.
        if (dialog.controls.empty()) {
            continue;
        }
        out << "const Tesk::CDialogControl controls_" << dialog.name << "[] = {\n";
        for (const TControl& control : dialog.controls) {
            // FindKind is used without a null test, which relies on control.kind being a name from
            // the kinds table, as ReadDialogs stores it. Dialogs built in another way must keep to
            // that.
            out << "    {Tesk::" << FindKind(control.kind)->className << ", " << control.id << ", "
                << (control.hasText ? Literal(control.text) : std::string("nullptr")) << ", " << control.x << ", "
                << control.y << ", " << control.width << ", " << control.height << ", " << Hex(control.style) << ", "
                << Hex(control.exStyle) << "},\n";
        }
        out << "};\n\n";
    }
    if (!dialogs.empty()) {
        out << "const Tesk::CDialogTemplate dialogs[] = {\n";
        for (const TDialog& dialog : dialogs) {
            // A missing caption becomes an empty string, unlike a control's missing text, which
            // becomes nullptr.
            out << "    {" << Literal(Units(dialog.name)) << ", "
                << (dialog.hasCaption ? Literal(dialog.caption) : std::string("u\"\""))
                << ", u\"MS Shell Dlg\", 8, 0, 0, " << dialog.width << ", " << dialog.height << ", "
                << Hex(dialog.style) << ", " << Hex(dialog.exStyle) << ", "
                << (dialog.controls.empty() ? std::string("nullptr") : "controls_" + dialog.name) << ", "
                << dialog.controls.size() << "},\n";
        }
        out << "};\n\n";
    }
    int serial = 0;
    for (const TMenu& menu : menus) {
        WriteMenuItems(out, menu.items, "menu_" + std::to_string(menu.number), serial);
    }
    if (!menus.empty()) {
        out << "const Tesk::CMenuTemplate menus[] = {\n";
        for (const TMenu& menu : menus) {
            out << "    {" << menu.number << ", menu_" << menu.number << ", " << menu.items.size() << "},\n";
        }
        out << "};\n\n";
    }
    for (const TAcceleratorTable& table : accelerators) {
        out << "const Tesk::ACCEL accelerators_" << table.name << "[] = {\n";
        for (const TAccelerator& entry : table.entries) {
            out << "    {" << Hex(entry.flags) << ", " << Hex(entry.key) << ", " << entry.command << "},\n";
        }
        out << "};\n\n";
    }
    if (!accelerators.empty()) {
        out << "const Tesk::CAcceleratorTemplate accelerators[] = {\n";
        for (const TAcceleratorTable& table : accelerators) {
            out << "    {" << Literal(Units(table.name)) << ", accelerators_" << table.name << ", "
                << table.entries.size() << "},\n";
        }
        out << "};\n\n";
    }
    // The vector was passed by value, so the caller's order is not disturbed. The generated table
    // is in ascending id order whatever the order in the file; with ids unique, as
    // ReadCommandStrings ensures, the result is fully determined.
    std::sort(commandStrings.begin(), commandStrings.end(),
              [](const TCommandString& a, const TCommandString& b) { return a.id < b.id; });
    if (!commandStrings.empty()) {
        out << "const TStringEntry commandStringTable[] = {\n";
        for (const TCommandString& entry : commandStrings) {
            out << "    {" << entry.id << ", " << Literal(entry.text) << "},\n";
        }
        out << "};\n\n";
    }
    // The tables above sit in an unnamed namespace and are reached from outside only through these
    // constants. Each empty list must give nullptr here, because its table was not written and its
    // name would not exist in the generated source.
    out << "} // namespace\n\n"
        << "const Tesk::CTemplateSet templateSet = {" << (dialogs.empty() ? "nullptr" : "dialogs") << ", "
        << dialogs.size() << ", " << (menus.empty() ? "nullptr" : "menus") << ", " << menus.size() << ", "
        << (accelerators.empty() ? "nullptr" : "accelerators") << ", " << accelerators.size() << "};\n\n"
        << "const TStringEntry* const commandStrings = " << (commandStrings.empty() ? "nullptr" : "commandStringTable")
        << ";\n"
        << "const int commandStringCount = " << commandStrings.size() << ";\n\n"
        << "} // namespace Res\n";
    return out.str();
}

} // namespace ResGen

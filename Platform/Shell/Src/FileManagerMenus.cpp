// The file managers' menus of a program's commands.
#include "Shell/FileManagerMenus.h"

#include "Shell/DesktopCaches.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Win/SpecialFolders.h"

namespace fs = std::filesystem;

namespace {

// Kinds of the record file's lines.
const std::string recordFile = "file ";
// The blank at the end belongs to the kind: RemoveRecorded matches the whole prefix and takes the
// rest of the line as the path.
const std::string recordFolder = "folder ";
const std::string recordThunarCreated = "thunar-created ";
const std::string recordThunarMerged = "thunar-merged ";

// An XDG base folder of the user: the variable when it holds an absolute path, else the default.
std::string UserFolder(const char* variable, const char* belowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') {
        return value;
    }
    std::string home;
    Win::GetSpecialFolderPath(CSIDL_PROFILE, false, home);
    return home + "/" + belowHome;
}

// The first absolute folder of an XDG folder list, else the default.
std::string FirstSystemFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    std::stringstream list(value ? value : "");
    std::string folder;
    while (std::getline(list, folder, ':')) {
        if (!folder.empty() && folder[0] == '/') {
            // Paths are built by appending "/...", so "/usr/share/" is cut to "/usr/share". The
            // size test keeps the root folder "/" from becoming empty.
            while (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            return folder;
        }
    }
    return fallback;
}

std::string Join(const std::vector<std::string>& parts, const std::string& between) {
    std::string text;
    for (size_t i = 0; i < parts.size(); i++) {
        text += (i ? between : std::string()) + parts[i];
    }
    return text;
}

// The title of a command below the top submenu ("Apply Bates Stamping: Profile").
std::string InnerTitle(const Shell::CFileManagerCommand& command) {
    // A command with a single title keeps it, as skipping it would leave the entry without a name.
    return Join(std::vector<std::string>(command.Titles.begin() + (command.Titles.size() > 1 ? 1 : 0),
                                         command.Titles.end()),
                ": ");
}

// An argument of a desktop entry's Exec key: quoted when it holds a reserved
// character, with the quoting's escapes, then the string value's escapes.
std::string ExecArgument(const std::string& argument) {
    // Two layers of escaping are applied in the order opposite to their reading: the quoting
    // first, then the escapes of the string value. The argument $5 becomes "\$5" in quotes and
    // then "\\$5"; 50% needs no quotes and becomes 50%%. An empty argument must be written as ""
    // or it would vanish from the command line.
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string text;
    if (!argument.empty() && argument.find_first_of(reserved) == std::string::npos) {
        text = argument;
    } else {
        text = "\"";
        for (char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                text += '\\';
            }
            text += c;
        }
        text += "\"";
    }
    std::string escaped;
    for (char c : text) {
        escaped += c == '\\' ? std::string("\\\\") : c == '%' ? std::string("%%") : std::string(1, c);
    }
    return escaped;
}

std::string DesktopExec(const std::vector<std::string>& command) {
    std::string line;
    for (const std::string& argument : command) {
        line += ExecArgument(argument) + " ";
    }
    // The field code is added after the arguments were escaped, so its percent sign stays single
    // and the file manager puts the selected files there.
    return line + "%F";
}

// A value of a desktop entry's string key on one line.
std::string DesktopValue(const std::string& text) {
    std::string value;
    for (char c : text) {
        value += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return value;
}

// A word for the POSIX shell, in single quotes.
std::string ShellWord(const std::string& word) {
    // Nothing is special between single quotes except the quote itself, which is written by
    // closing the text, adding an escaped quote and opening it again: it's becomes 'it'\''s'.
    std::string text = "'";
    for (char c : word) {
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

std::string ShellLine(const std::vector<std::string>& command) {
    std::vector<std::string> words;
    for (const std::string& argument : command) {
        std::string word = ShellWord(argument);
        // The file managers replace their own %-codes in the line first.
        std::string escaped;
        for (char c : word) {
            escaped += c == '%' ? std::string("%%") : std::string(1, c);
        }
        words.push_back(escaped);
    }
    return Join(words, " ");
}

std::string XmlText(const std::string& text) {
    std::string xml;
    for (char c : text) {
        switch (c) {
        case '&':
            xml += "&amp;";
            break;
        case '<':
            xml += "&lt;";
            break;
        case '>':
            xml += "&gt;";
            break;
        case '"':
            xml += "&quot;";
            break;
        default:
            xml += c;
        }
    }
    return xml;
}

// A title as one name of a file: no folder separator in it.
std::string FileNameOf(std::string title) {
    // WriteNautilus joins the titles with "/", so "PDF/A" becomes "PDF-A" instead of a folder and
    // a file. An empty title, "." or ".." would name an existing folder and is replaced by "-".
    std::replace(title.begin(), title.end(), '/', '-');
    return title.empty() || title == "." || title == ".." ? std::string("-") : title;
}

bool ReadText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Writes the text into a temporary file beside the path and renames it into place.
bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode) {
    // The temporary file stands in the target's folder, hence normally on the same file system,
    // where the rename replaces the target in one step: a reader sees the old text or the new one,
    // not a half-written file. The inner block closes the stream before the mode is set and the
    // file renamed.
    const std::string temporary = path + ".calvex-new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    chmod(temporary.c_str(), mode);
    std::error_code error;
    fs::rename(temporary, path, error);
    return !error;
}

// The Thunar actions of the text without those whose unique id begins with
// the prefix; false when the text is no list of actions.
bool WithoutOwnActions(const std::string& text, const std::string& idPrefix, std::string& kept) {
    // The text is searched as plain text, not parsed as XML. The search for "<action>" does not
    // hit the outer "<actions>" because of the closing bracket. On false, kept may be partly
    // filled and must not be used.
    const size_t end = text.rfind("</actions>");
    if (end == std::string::npos || text.find("<actions") == std::string::npos) {
        return false;
    }
    kept.clear();
    size_t at = 0;
    while (true) {
        const size_t open = text.find("<action>", at);
        if (open == std::string::npos || open > end) {
            break;
        }
        // An action without its end tag before the end of the list makes the text unusable, since
        // the extent of the block cannot be told.
        const size_t close = text.find("</action>", open);
        if (close == std::string::npos || close > end) {
            return false;
        }
        size_t blockEnd = close + std::string("</action>").size();
        const std::string block = text.substr(open, blockEnd - open);
        if (block.find("<unique-id>" + idPrefix) != std::string::npos) {
            // The own action goes with the line it stood on.
            size_t lineStart = open;
            // The walk back over the indentation stops at the text already handled. Together with
            // the line break skipped below, this removes the whole line, so repeated installs do
            // not pile up blank lines.
            while (lineStart > at && (text[lineStart - 1] == ' ' || text[lineStart - 1] == '\t')) {
                lineStart--;
            }
            if (blockEnd < text.size() && text[blockEnd] == '\n') {
                blockEnd++;
            }
            kept += text.substr(at, lineStart - at);
        } else {
            kept += text.substr(at, blockEnd - at);
        }
        at = blockEnd;
    }
    // The rest holds at least the closing "</actions>", which MergeThunar relies on to find the
    // place for new actions.
    kept += text.substr(at);
    return true;
}

// Builds the XML block of one command; Titles must hold at least one title. The unique id starts
// with the prefix by which WithoutOwnActions finds the block again, so both must be given the same
// prefix.
std::string ThunarAction(const Shell::CFileManagerCommand& command, const std::string& idPrefix) {
    std::string patterns;
    for (const std::string& extension : command.Extensions) {
        std::string upper = extension;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        // Both spellings of an extension are listed: pdf and xps give "*.pdf;*.PDF;*.xps;*.XPS".
        patterns += (patterns.empty() ? "" : ";") + ("*." + extension) + ";*." + upper;
    }
    std::string xml = "\t<action>\n";
    xml += "\t\t<icon>" + XmlText(command.Icon) + "</icon>\n";
    xml += "\t\t<name>" + XmlText(InnerTitle(command)) + "</name>\n";
    xml += "\t\t<submenu>" + XmlText(command.Titles.front()) + "</submenu>\n";
    xml += "\t\t<unique-id>" + XmlText(idPrefix + command.Id) + "</unique-id>\n";
    // The command passes through three layers: shell quotes, doubled percent signs, then XML
    // escapes. The %F is added after the first two so that it stays a code of the file manager,
    // outside the quotes.
    xml += "\t\t<command>" + XmlText(ShellLine(command.Command) + " %F") + "</command>\n";
    xml += "\t\t<description>" + XmlText(command.Description) + "</description>\n";
    if (command.SingleFileOnly) {
        xml += "\t\t<range>1</range>\n";
    }
    xml += "\t\t<patterns>" + XmlText(patterns) + "</patterns>\n";
    xml += "\t\t<other-files/>\n\t\t<text-files/>\n";
    xml += "\t</action>\n";
    return xml;
}

} // namespace

namespace Shell {

// The folders are worked out once, from the environment at this moment. Remove finds the record of
// an earlier Install only if the name, the choice of users and the XDG variables lead to the same
// folders.
CFileManagerMenus::CFileManagerMenus(std::string name, bool allUsers)
    : name(std::move(name)), allUsers(allUsers),
      dataFolder(allUsers ? FirstSystemFolder("XDG_DATA_DIRS", "/usr/local/share")
                          : UserFolder("XDG_DATA_HOME", ".local/share")),
      configFolder(allUsers ? FirstSystemFolder("XDG_CONFIG_DIRS", "/etc/xdg")
                            : UserFolder("XDG_CONFIG_HOME", ".config")) {}

bool CFileManagerMenus::Install(const std::vector<CFileManagerCommand>& commands, std::string& error) {
    std::string ignored;
    // The old menus go first, because new commands may give other file names or fewer files, and
    // the new record replaces the old one: what was left over would no longer be listed anywhere.
    RemoveRecorded(ignored);
    written.clear();
    if (commands.empty()) {
        RefreshDesktopCaches(dataFolder);
        return true;
    }
    // The first writer that fails stops the chain and its reason is returned; what was made up to
    // then is already in the list of written items.
    bool done = WriteKde(commands, error) && WriteNautilus(commands, error) && WriteNemo(commands, error);
    done = done && MergeThunar(commands, true, error);
    std::string recordError;
    // SaveRecord stands before done in the condition so that it also runs after a failed writer,
    // which lets a later Remove clear the partial result. Its own error is reported when nothing
    // failed before it.
    if (!SaveRecord(recordError) && done) {
        error = recordError;
        done = false;
    }
    RefreshDesktopCaches(dataFolder);
    return done;
}

bool CFileManagerMenus::WriteKde(const std::vector<CFileManagerCommand>& commands, std::string& error) {
    // One service menu per kind of selection: its files' types and whether
    // it takes one file only.
    std::map<std::string, std::vector<const CFileManagerCommand*>> kinds;
    // The key joins the MIME types and the selection mark. Two commands for application/pdf, one
    // of them for a single file, give "application/pdf|*" and "application/pdf|1"; the map sorts
    // "*" before "1", so they become files 1 and 2. The pointers stay valid because commands
    // outlives the map.
    for (const CFileManagerCommand& command : commands) {
        kinds[Join(command.MimeTypes, ";") + (command.SingleFileOnly ? "|1" : "|*")].push_back(&command);
    }
    int number = 0;
    for (const auto& [kind, members] : kinds) {
        // The key makes the MIME types and the selection rule equal within a kind, so any member
        // could supply them. The submenu title and its icon are taken from the first, so the
        // commands of a kind are expected to share their top title.
        const CFileManagerCommand& first = *members.front();
        std::string text = "[Desktop Entry]\nType=Service\n";
        text += "Name=" + DesktopValue(first.Titles.front()) + "\n";
        text += "Icon=" + first.Icon + "\n";
        text += "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n";
        text += "MimeType=" + Join(first.MimeTypes, ";") + ";\n";
        text += "X-KDE-Submenu=" + DesktopValue(first.Titles.front()) + "\n";
        if (first.SingleFileOnly) {
            text += "X-KDE-MaxNumberOfUrls=1\n";
        }
        std::string actions;
        std::string groups;
        for (const CFileManagerCommand* command : members) {
            // The id in the Actions list must match the name of its group exactly, as that is how
            // the entry is tied to its command.
            actions += command->Id + ";";
            groups += "\n[Desktop Action " + command->Id + "]\n";
            groups += "Name=" + DesktopValue(InnerTitle(*command)) + "\n";
            groups += "Icon=" + command->Icon + "\n";
            groups += "Exec=" + DesktopExec(command->Command) + "\n";
        }
        text += "Actions=" + actions + "\n" + groups;
        // KDE runs a user's service menu only when it is executable.
        if (!WriteFile(KdeFolder() + "/" + name + "-" + std::to_string(++number) + ".desktop", text, true, error)) {
            return false;
        }
    }
    return true;
}

bool CFileManagerMenus::WriteNautilus(const std::vector<CFileManagerCommand>& commands, std::string& error) {
    // For all users there is no scripts folder, which counts as done so that Install goes on to
    // the next writer.
    if (NautilusFolder().empty()) {
        return true;
    }
    for (const CFileManagerCommand& command : commands) {
        std::string path = NautilusFolder();
        // The last title names the script and those before it become folders, which serve as the
        // submenus: "Tools", "Convert", "PDF/A" give Tools/Convert/PDF-A. WriteFile makes the
        // folders.
        for (const std::string& title : command.Titles) {
            path += "/" + FileNameOf(title);
        }
        // The selected files arrive as the script's arguments; the quoted "$@" hands them on one
        // by one, so names with blanks stay whole. With exec the program takes the place of the
        // shell.
        const std::string text = "#!/bin/sh\n# " + InnerTitle(command) + ": " + command.Description + "\nexec " +
                                 ShellLine(command.Command) + " \"$@\"\n";
        if (!WriteFile(path, text, true, error)) {
            return false;
        }
    }
    return true;
}

bool CFileManagerMenus::WriteNemo(const std::vector<CFileManagerCommand>& commands, std::string& error) {
    for (const CFileManagerCommand& command : commands) {
        std::string text = "[Nemo Action]\nActive=true\n";
        // The titles are put on one line, top title first: "Tools", "Stamp", "Profile" give
        // "Tools: Stamp: Profile".
        text += "Name=" + DesktopValue(command.Titles.front() + ": " + InnerTitle(command)) + "\n";
        text += "Comment=" + DesktopValue(command.Description) + "\n";
        text += "Exec=" + ShellLine(command.Command) + " %F\n";
        text += "Icon-Name=" + command.Icon + "\n";
        text += std::string("Selection=") + (command.SingleFileOnly ? "s" : "notnone") + "\n";
        text += "Extensions=" + Join(command.Extensions, ";") + ";\n";
        text += "Quote=double\n";
        if (!WriteFile(NemoFolder() + "/" + name + "-" + command.Id + ".nemo_action", text, false, error)) {
            return false;
        }
    }
    return true;
}

// Serves both directions: with keep the program's old actions are replaced by those of the
// commands, without it they are just taken out. Other actions in the file are carried over as they
// stand. Removing does not touch the list of written items.
bool CFileManagerMenus::MergeThunar(const std::vector<CFileManagerCommand>& commands, bool keep, std::string& error) {
    const std::string path = ThunarFile();
    const std::string idPrefix = name + "-";
    std::string text;
    const bool existed = ReadText(path, text);
    std::string kept;
    // A text that cannot be understood as a list is not written back, since the user's own actions
    // in it might be lost.
    if (existed && !WithoutOwnActions(text, idPrefix, kept)) {
        error = path + " is no list of Thunar actions; it was left as it is";
        return false;
    }
    if (!existed) {
        if (!keep) {
            return true;
        }
        kept = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";
    }
    if (keep) {
        std::string own;
        for (const CFileManagerCommand& command : commands) {
            own += ThunarAction(command, idPrefix);
        }
        // The closing tag is certain to be there, either from WithoutOwnActions or from the empty
        // list above; insert would throw if it were missing. New actions thus follow the user's.
        kept.insert(kept.rfind("</actions>"), own);
        std::error_code ignored;
        const fs::path folder = fs::path(path).parent_path();
        if (!fs::exists(folder, ignored)) {
            fs::create_directories(folder, ignored);
            written.push_back(recordFolder + folder.string());
        }
        // Recorded before the write, so an attempt that fails midway is still known to Remove, for
        // which a file that does not exist is no error. The two kinds differ because a file that
        // was there before must not be deleted later.
        written.push_back((existed ? recordThunarMerged : recordThunarCreated) + path);
    }
    if (!ReplaceFile(path, kept, 0644)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool CFileManagerMenus::WriteFile(const std::string& path, const std::string& text, bool executable,
                                  std::string& error) {
    // The folders that are made are recorded, outermost first, so that
    // Remove can take away those left empty.
    std::vector<fs::path> missing;
    std::error_code failure;
    // Climbs from the file's folder to the first one that exists, putting each missing folder in
    // front. If .local/share exists but nemo does not, the list is nemo, then nemo/actions, which
    // is also the order they must be made in.
    for (fs::path folder = fs::path(path).parent_path(); !folder.empty() && !fs::exists(folder, failure);
         folder = folder.parent_path()) {
        missing.insert(missing.begin(), folder);
    }
    for (const fs::path& folder : missing) {
        if (!fs::create_directory(folder, failure) && !fs::is_directory(folder)) {
            error = "cannot make the folder " + folder.string();
            return false;
        }
        written.push_back(recordFolder + folder.string());
    }
    if (!ReplaceFile(path, text, executable ? 0755 : 0644)) {
        error = "cannot write " + path;
        return false;
    }
    // The file is recorded once it is in place, while its folders were recorded as they were made,
    // so a failed write still leaves them listed for removal.
    written.push_back(recordFile + path);
    return true;
}

bool CFileManagerMenus::SaveRecord(std::string& error) const {
    // Without entries no record file is made, and RemoveRecorded takes a record it cannot read as
    // nothing to remove.
    if (written.empty()) {
        return true;
    }
    std::error_code failure;
    // A failure here is not looked at, because the write below then fails too and gives the
    // reason. This folder is not among the recorded ones; RemoveRecorded handles it separately.
    fs::create_directories(fs::path(RecordFile()).parent_path(), failure);
    std::string text;
    for (const std::string& line : written) {
        text += line + "\n";
    }
    if (!ReplaceFile(RecordFile(), text, 0644)) {
        error = "cannot write " + RecordFile();
        return false;
    }
    return true;
}

// The caches are refreshed after the files are gone, as the tools read the folder in the state
// they find it.
bool CFileManagerMenus::Remove(std::string& error) {
    const bool clean = RemoveRecorded(error);
    RefreshDesktopCaches(dataFolder);
    return clean;
}

bool CFileManagerMenus::RemoveRecorded(std::string& error) {
    std::string text;
    if (!ReadText(RecordFile(), text)) {
        return true;
    }
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    bool clean = true;
    std::error_code failure;
    auto starts = [](const std::string& line, const std::string& kind) { return line.rfind(kind, 0) == 0; };
    // Read backwards, the record gives files before their folders and inner folders before outer
    // ones, so a folder can already be empty when its turn comes.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (starts(*line, recordFile)) {
            // With the error code passed, nothing is thrown, and a file the user has already
            // deleted is no error.
            fs::remove(line->substr(recordFile.size()), failure);
        } else if (starts(*line, recordThunarCreated) || starts(*line, recordThunarMerged)) {
            const bool created = starts(*line, recordThunarCreated);
            std::string thunarError;
            // The call stands before clean so that it runs even when an earlier line failed; the
            // other way round it would be skipped.
            clean = MergeThunar({}, false, thunarError) && clean;
            std::string left;
            // A file that Install created is deleted once it holds no action. If the user has
            // added some since, it stays, and the next Install finds it and records it as merged,
            // which keeps it from then on.
            if (created && ReadText(ThunarFile(), left) && left.find("<action>") == std::string::npos) {
                fs::remove(ThunarFile(), failure);
            }
            if (!thunarError.empty()) {
                error = thunarError;
            }
        } else if (starts(*line, recordFolder)) {
            const std::string folder = line->substr(recordFolder.size());
            // Folders that hold something else by now, such as the user's own scripts, are left in
            // place.
            if (fs::is_directory(folder, failure) && fs::is_empty(folder, failure)) {
                fs::remove(folder, failure);
            }
        }
    }
    fs::remove(RecordFile(), failure);
    // The record's own folder is not listed in the record, so it is taken away here, after the
    // record file, if nothing else is in it.
    const fs::path recordFolderPath = fs::path(RecordFile()).parent_path();
    if (fs::is_directory(recordFolderPath, failure) && fs::is_empty(recordFolderPath, failure)) {
        fs::remove(recordFolderPath, failure);
    }
    written.clear();
    return clean;
}

} // namespace Shell

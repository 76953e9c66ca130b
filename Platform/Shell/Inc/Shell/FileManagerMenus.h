// The context-menu commands of a program in the menus of the desktop's file
// managers: a KDE service menu (kio/servicemenus), Nautilus scripts, Nemo
// actions and Thunar custom actions (uca.xml, merged with the user's own).
// Each command runs a command line with the selected files appended.
//
// For one user the files go below $XDG_DATA_HOME (~/.local/share) and
// $XDG_CONFIG_HOME (~/.config); for all users below the first folder of
// $XDG_DATA_DIRS (/usr/local/share) and of $XDG_CONFIG_DIRS (/etc/xdg), where
// Nautilus has no scripts folder. What was written is listed in a record
// file, so that Remove takes away exactly that, and the folders it made
// that were left empty.
#pragma once

#include <string>
#include <vector>

namespace Shell {

// One command of the menus.
struct CFileManagerCommand {
    // A short name, unique among the commands, of letters, digits and '-'.
    std::string Id;
    // The titles from the top of the menu down to the command: the submenu,
    // the command's own title and, between them, any inner submenu.
    std::vector<std::string> Titles;
    std::string Description;
    // The extensions (without the dot, lower case) of the files it is for.
    std::vector<std::string> Extensions;
    // The MIME types of those files, for the menus that select by type.
    std::vector<std::string> MimeTypes;
    // Offered only when a single file is selected.
    bool SingleFileOnly = false;
    // The program and its first arguments; the selected files follow.
    std::vector<std::string> Command;
    // The icon name of the menus' entries.
    std::string Icon;
};

class CFileManagerMenus {
public:
    // The menus of the user, or of all users; Name names the record file and
    // the files of the menus ("calvex").
    CFileManagerMenus(std::string name, bool allUsers);

    // Writes the menus of the commands, replacing those written before;
    // false with the reason when a file could not be written (what was
    // written stays recorded, so Remove still takes it away).
    bool Install(const std::vector<CFileManagerCommand>& commands, std::string& error);

    // Removes what Install wrote; true when nothing of it is left. Both
    // refresh the desktop caches of the data folder afterwards.
    bool Remove(std::string& error);

    // The folders the menus go to.
    std::string KdeFolder() const { return dataFolder + "/kio/servicemenus"; }
    std::string NautilusFolder() const { return allUsers ? std::string() : dataFolder + "/nautilus/scripts"; }
    std::string NemoFolder() const { return dataFolder + "/nemo/actions"; }
    std::string ThunarFile() const { return configFolder + "/Thunar/uca.xml"; }
    std::string RecordFile() const { return dataFolder + "/" + name + "/file-manager-menus.txt"; }

private:
    bool WriteKde(const std::vector<CFileManagerCommand>& commands, std::string& error);
    bool WriteNautilus(const std::vector<CFileManagerCommand>& commands, std::string& error);
    bool WriteNemo(const std::vector<CFileManagerCommand>& commands, std::string& error);
    bool MergeThunar(const std::vector<CFileManagerCommand>& commands, bool keep, std::string& error);
    // Writes the file (and the folders to it), records it, and makes it executable when asked.
    bool WriteFile(const std::string& path, const std::string& text, bool executable, std::string& error);
    bool SaveRecord(std::string& error) const;
    bool RemoveRecorded(std::string& error);

    std::string name;
    bool allUsers;
    std::string dataFolder;
    std::string configFolder;
    // The files and folders written, in the order they were made.
    std::vector<std::string> written;
};

} // namespace Shell

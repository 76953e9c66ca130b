// The folders of a tree as layers: a folder includes its own layer and the layers
// listed before it, never one listed after it. Three tables are checked this way:
// the layout library's folders, the main program's folders and the top-level
// folders of the whole tree; each table's list is the one its build links in.
#pragma once

#include <filesystem>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace Layers {

// One table of layers below a source root.
struct CLayerTable {
    // The folder the layers, include roots and skipped folders are named from.
    std::filesystem::path sourceRoot;
    // The layers, lowest first; "A|A/B" is one layer of several folders.
    std::vector<std::string> layers;
    // The folders includes name their headers from ("La", "Shared"; "." for the
    // source root). Empty: includes are found by the end of their path anywhere in
    // the tree, and a layer holds its sub-folders (the top-level table).
    std::vector<std::string> includeRoots;
    // Folders (with their sub-folders) that may include any layer and that no layer
    // may include: tests, their helpers, other modules kept in the same folder.
    std::vector<std::string> skippedFolders;
    // A folder name that makes every folder of that name (and below) a skipped one
    // too ("Tests").
    std::vector<std::string> skippedFolderNames;
    // The top folder below which each top-level folder must be listed in one block
    // ("La": Core, Legacy, Page, ... each read bottom up as one run); empty for none.
    std::string groupedRoot;
};

// "name: path path" for every header file name found more than once below `root`
// (hidden and build folders left out): a name that means two headers makes the one
// meant hard to find, and a folder-less include a trap.
std::vector<std::string> SharedHeaderNames(const std::filesystem::path& root);

// Checks a table against the files under its source root.
class CIncludeLayerCheck {
public:
    explicit CIncludeLayerCheck(CLayerTable table);

    // Every fault, sorted: "file:line: includes X from a layer above its own",
    // "file:line: includes X by a name that is not its path from an include root",
    // "folder: not a layer" for a folder with code in no layer and not skipped, and
    // "layer: <group> again after <other group>" for a layer of a grouped folder
    // listed apart from its group's other layers.
    std::vector<std::string> Faults() const;

    // The faults of one file (below the source root) if it held `text`: how a
    // planted include is shown to be found without writing into the tree.
    std::vector<std::string> FaultsOfText(const std::string& file, const std::string& text) const;

private:
    static constexpr int externalRank = -1;

    bool IsSkipped(const std::string& folder) const;
    std::vector<std::string> GroupOrderFaults() const;
    // The rank of a folder (below the source root), or externalRank for none.
    int RankOfFolder(const std::string& folder) const;
    // The file below the source root an include of `file` means, "" for a file
    // outside the table.
    std::string Resolve(const std::string& file, const std::string& included, bool& qualified) const;
    void CheckText(const std::string& file, std::istream& text, int ownRank, std::vector<std::string>& faults) const;

    CLayerTable table;
    std::map<std::string, int> rankOf;
    // Every code file below the source root, by the end of its path (top-level table).
    std::multimap<std::string, std::string> filesByName;
    std::vector<std::string> codeFiles;
};

} // namespace Layers

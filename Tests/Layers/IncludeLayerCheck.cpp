/*
 * Turns a layer table into folder ranks, indexes the code files of the source root, and checks the
 * quoted includes of each file line by line as plain text. The constructor does the scan; the
 * const methods then work from its ranks and file lists, so a file created afterwards does not
 * resolve. A checked file goes through CheckText, which takes the name from QuotedInclude, finds
 * the file meant with Resolve and compares the two ranks. The order of the table itself is checked
 * without reading files, and SharedHeaderNames makes a walk of its own that needs no table.
 */
#include "IncludeLayerCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace Layers {

namespace {

// The comparison is exact and case-sensitive. A file with another ending, such as "A.hpp", is not
// indexed, so an include of it resolves to nothing and is passed over.
bool IsCode(const fs::path& file) {
    const std::string ext = file.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".inc";
}

// The added slash makes whole folder names match: "La/Mid" holds "La/Mid/Part" but not
// "La/Middle". The folder "." holds every path, the empty one included.
bool IsBelow(const std::string& path, const std::string& folder) {
    return folder == "." || path == folder || path.rfind(folder + "/", 0) == 0;
}

// The name of a quoted include on the line ("#  include "A/B.h""), "" for any other line.
std::string QuotedInclude(const std::string& line) {
    // For #include "A/B.h" the position moves from 0 to 1 to 9, the closing quote is at 15, and
    // the five characters from 10 on are returned. A line starting with "//" fails the first test,
    // but block comments and #if branches are not tracked.
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return {};
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
        return {};
    }
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"') {
        return {};
    }
    const size_t end = line.find('"', at + 1);
    return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
}

// Works on the text alone, so "La/Mid/../Low/L.h" becomes "La/Low/L.h" and "./Base/B.h" becomes
// "Base/B.h", the spelling used in codeFiles.
std::string Normal(const fs::path& path) {
    const std::string text = path.lexically_normal().generic_string();
    return text.empty() ? "." : text;
}

} // namespace

CIncludeLayerCheck::CIncludeLayerCheck(CLayerTable layerTable) : table(std::move(layerTable)) {
    for (size_t rank = 0; rank < table.layers.size(); rank++) {
        size_t start = 0;
        while (start <= table.layers[rank].size()) {
            // Without the min, a missing bar would give npos, and adding 1 would wrap start to 0
            // and loop for ever. "A|A/B" gives "A" with bar 1, then "A/B" with bar 5, and start 6
            // ends the loop.
            const size_t bar = std::min(table.layers[rank].find('|', start), table.layers[rank].size());
            rankOf[table.layers[rank].substr(start, bar - start)] = static_cast<int>(rank);
            start = bar + 1;
        }
    }
    // The directory iterator would throw on a missing root. The ranks are already filled here, so
    // the order of the table can be checked with no tree on disk.
    if (!fs::exists(table.sourceRoot)) {
        return;
    }
    for (auto entry = fs::recursive_directory_iterator(table.sourceRoot); entry != fs::recursive_directory_iterator();
         ++entry) {
        const std::string name = entry->path().filename().string();
        // Hidden folders and build trees inside the source tree hold no code of its own.
        if (entry->is_directory() && (name.rfind('.', 0) == 0 || name.rfind("build", 0) == 0)) {
            // Must come before the loop's increment, which would otherwise step into the folder.
            entry.disable_recursion_pending();
            continue;
        }
        if (!entry->is_regular_file() || !IsCode(entry->path())) {
            continue;
        }
        const std::string file = fs::relative(entry->path(), table.sourceRoot).generic_string();
        codeFiles.push_back(file);
        // Every end of the path, for includes found by name across the tree.
        for (size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
            // "Middle/Inc/Middle/M.h" is entered as "Inc/Middle/M.h", "Middle/M.h" and "M.h".
            // Several files can share an end, hence the multimap.
            filesByName.emplace(file.substr(slash + 1), file);
        }
        filesByName.emplace(file, file);
    }
    // Resolve looks paths up by binary search, which needs this order.
    std::sort(codeFiles.begin(), codeFiles.end());
}

bool CIncludeLayerCheck::IsSkipped(const std::string& folder) const {
    if (std::any_of(table.skippedFolders.begin(), table.skippedFolders.end(),
                    [&](const std::string& skipped) { return IsBelow(folder, skipped); })) {
        return true;
    }
    // Compares whole path parts, so "Tests" matches "Middle/Tests/Sub" but not "Middle/MyTests".
    for (const fs::path& part : fs::path(folder)) {
        if (std::find(table.skippedFolderNames.begin(), table.skippedFolderNames.end(), part.string()) !=
            table.skippedFolderNames.end()) {
            return true;
        }
    }
    return false;
}

int CIncludeLayerCheck::RankOfFolder(const std::string& folder) const {
    // With include roots a folder must be listed itself; a sub-folder does not inherit the rank of
    // its parent.
    if (!table.includeRoots.empty()) {
        const auto found = rankOf.find(folder);
        return found == rankOf.end() ? externalRank : found->second;
    }
    // The top-level table: the longest layer the folder lies in.
    int rank = externalRank;
    size_t longest = 0;
    for (const auto& [layer, layerRank] : rankOf) {
        // With "A" at rank 0 and "A/B" at rank 3, the folder "A/B/C" gets 3 whichever of the two
        // comes first in the map.
        if (IsBelow(folder, layer) && layer.size() >= longest) {
            longest = layer.size();
            rank = layerRank;
        }
    }
    return rank;
}

std::string CIncludeLayerCheck::Resolve(const std::string& file, const std::string& included, bool& qualified) const {
    const auto exists = [&](const std::string& path) {
        return std::binary_search(codeFiles.begin(), codeFiles.end(), path);
    };
    qualified = true;
    // The roots are tried before the file's own folder, so a name that works both ways counts as
    // qualified. This matters for a root of ".", where a file directly in the root has its
    // neighbours on both paths.
    for (const std::string& root : table.includeRoots) {
        const std::string candidate = Normal(fs::path(root) / included);
        if (exists(candidate)) {
            return candidate;
        }
    }
    const std::string beside = Normal(fs::path(file).parent_path() / included);
    if (exists(beside)) {
        qualified = table.includeRoots.empty();
        return beside;
    }
    if (!table.includeRoots.empty()) {
        return {};
    }
    // Found by the end of its path: the lowest of the files that could be meant.
    std::string best;
    int bestRank = 0;
    const auto [first, last] = filesByName.equal_range(Normal(included));
    for (auto found = first; found != last; ++found) {
        const std::string folder = fs::path(found->second).parent_path().generic_string();
        if (IsSkipped(folder)) {
            continue;
        }
        // A file in no layer has rank -1 and so wins over a layered one. Files of equal rank keep
        // the first found, which does not change the outcome of the rank comparison.
        const int rank = RankOfFolder(folder);
        if (best.empty() || rank < bestRank) {
            best = found->second;
            bestRank = rank;
        }
    }
    return best;
}

void CIncludeLayerCheck::CheckText(const std::string& file, std::istream& text, int ownRank,
                                   std::vector<std::string>& faults) const {
    std::string line;
    for (int number = 1; std::getline(text, line); number++) {
        const std::string included = QuotedInclude(line);
        if (included.empty()) {
            continue;
        }
        bool qualified = true;
        const std::string target = Resolve(file, included, qualified);
        if (target.empty()) {
            continue;
        }
        const std::string where = file + ":" + std::to_string(number) + ": includes " + included;
        const std::string folder = fs::path(target).parent_path().generic_string();
        // A skipped target ranks one past the highest layer: with four layers, ranks 0 to 3, it
        // gets 4 and is a fault from any of them.
        const int rank = IsSkipped(folder) ? static_cast<int>(table.layers.size()) : RankOfFolder(folder);
        // externalRank is -1 and can't exceed ownRank, so a target in no layer needs the second
        // test. An include gives at most one fault, and the layer fault goes before the name
        // fault.
        if (rank > ownRank || (rank == externalRank && !table.includeRoots.empty())) {
            faults.push_back(where + " from a layer above its own");
        } else if (!qualified) {
            faults.push_back(where + " by a name that is not its path from an include root");
        }
    }
}

// The group of a layer below the grouped folder: "La/Page/Images|La/Page/Images/X"
// -> "Page"; empty for a layer outside it.
std::string GroupOf(const std::string& layer, const std::string& groupedRoot) {
    const std::string prefix = groupedRoot + "/";
    if (groupedRoot.empty() || layer.rfind(prefix, 0) != 0) {
        return {};
    }
    // In "La/Mid/A|La/Mid/A/Part" with "La" the search starts at 3 and stops at 6, giving "Mid".
    // The bar ends the name when the first folder has no sub-folder.
    const size_t end = layer.find_first_of("/|", prefix.size());
    return layer.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
}

std::vector<std::string> CIncludeLayerCheck::GroupOrderFaults() const {
    std::vector<std::string> faults;
    std::vector<std::string> groupsSeen;
    for (const std::string& layer : table.layers) {
        const std::string group = GroupOf(layer, table.groupedRoot);
        if (group.empty() || (!groupsSeen.empty() && groupsSeen.back() == group)) {
            continue;
        }
        // A returning group is not added again, so back() still names the group begun last, and a
        // second layer of the returning group right after is reported as well.
        if (std::find(groupsSeen.begin(), groupsSeen.end(), group) != groupsSeen.end()) {
            faults.push_back(layer + ": " + group + " again after " + groupsSeen.back());
            continue;
        }
        groupsSeen.push_back(group);
    }
    return faults;
}

std::vector<std::string> CIncludeLayerCheck::Faults() const {
    std::vector<std::string> faults = GroupOrderFaults();
    std::set<std::string> strayFolders;
    for (const std::string& file : codeFiles) {
        const std::string folder = fs::path(file).parent_path().generic_string();
        // Code outside the include roots is left alone, not reported as stray.
        if (!table.includeRoots.empty() &&
            std::none_of(table.includeRoots.begin(), table.includeRoots.end(),
                         [&](const std::string& root) { return IsBelow(folder, root); })) {
            continue;
        }
        if (IsSkipped(folder)) {
            continue;
        }
        const int own = RankOfFolder(folder);
        if (own == externalRank) {
            // The set leaves one line for a folder however many files it holds.
            strayFolders.insert((folder.empty() ? "." : folder) + ": not a layer");
            continue;
        }
        std::ifstream in(table.sourceRoot / file);
        CheckText(file, in, own, faults);
    }
    faults.insert(faults.end(), strayFolders.begin(), strayFolders.end());
    std::sort(faults.begin(), faults.end());
    return faults;
}

std::vector<std::string> CIncludeLayerCheck::FaultsOfText(const std::string& file, const std::string& text) const {
    std::vector<std::string> faults;
    std::istringstream in(text);
    // The file need not exist, and its folder is not tested for being skipped. Its includes are
    // still resolved against the scanned tree.
    CheckText(file, in, RankOfFolder(fs::path(file).parent_path().generic_string()), faults);
    return faults;
}

std::vector<std::string> SharedHeaderNames(const fs::path& root) {
    std::map<std::string, std::vector<std::string>> pathsOf;
    // The root must exist, as the iterator throws otherwise.
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
        const std::string name = entry->path().filename().string();
        if (entry->is_directory() && (name.rfind('.', 0) == 0 || name.rfind("build", 0) == 0)) {
            entry.disable_recursion_pending();
        } else if (entry->is_regular_file() && entry->path().extension() == ".h") {
            pathsOf[name].push_back(fs::relative(entry->path(), root).generic_string());
        }
    }
    std::vector<std::string> shared;
    for (auto& [name, paths] : pathsOf) {
        if (paths.size() > 1) {
            // Directory order is unspecified, so the paths are sorted to give the same line on
            // each run; the map already orders the names.
            std::sort(paths.begin(), paths.end());
            std::string line = name + ":";
            for (const std::string& path : paths) {
                line += " " + path;
            }
            shared.push_back(line);
        }
    }
    return shared;
}

} // namespace Layers

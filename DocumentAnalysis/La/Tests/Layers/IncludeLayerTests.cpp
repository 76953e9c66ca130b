// The library's folders are layers: a folder includes its own layer and the layers
// linked before it, never one linked after it. The layer list is the one the build
// links the libraries in (written by DocumentAnalysis/CMakeLists.txt), so a file that
// reaches up, or a new folder left out of the list, fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> buildLayers = {
#include "LaLayers.inc"
};

// The folders that hold tests and their helpers: they may include any layer.
const std::vector<std::string> testFolders = {"La/Tests",     "La/ModelTests",   "La/FrameTests",
                                              "La/LineTests", "La/PictureTests", "La/TestSupport"};

// Layers as the build lists them ("A|A/B" is one layer of several folders), below the
// include roots La/ and Shared/ of `sourceRoot`.
class CIncludeLayerCheck {
public:
    CIncludeLayerCheck(fs::path root, const std::vector<std::string>& layers)
        : sourceRoot(std::move(root)), layerList(layers) {
        for (size_t rank = 0; rank < layers.size(); rank++) {
            size_t start = 0;
            while (start <= layers[rank].size()) {
                const size_t bar = std::min(layers[rank].find('|', start), layers[rank].size());
                rankOf[layers[rank].substr(start, bar - start)] = static_cast<int>(rank);
                start = bar + 1;
            }
        }
    }

    // "file:line: includes <path> from a layer above its own" for every include that
    // runs up, "folder: not a layer" for a folder with code that is neither in the list
    // nor a test folder, and "layer: <group> again after <other group>" for a layer of
    // the library's top-level folder listed apart from that folder's other layers.
    std::vector<std::string> Faults() const {
        std::vector<std::string> faults = GroupOrderFaults();
        for (const char* includeRoot : {"La", "Shared"}) {
            const fs::path top = sourceRoot / includeRoot;
            if (!fs::exists(top)) {
                continue;
            }
            for (const auto& entry : fs::recursive_directory_iterator(top)) {
                if (!entry.is_regular_file() || !IsCode(entry.path())) {
                    continue;
                }
                const std::string folder = fs::relative(entry.path().parent_path(), sourceRoot).generic_string();
                if (IsTestFolder(folder)) {
                    continue;
                }
                const auto own = rankOf.find(folder);
                if (own == rankOf.end()) {
                    if (std::find(faults.begin(), faults.end(), folder + ": not a layer") == faults.end()) {
                        faults.push_back(folder + ": not a layer");
                    }
                    continue;
                }
                CheckFile(entry.path(), own->second, faults);
            }
        }
        std::sort(faults.begin(), faults.end());
        return faults;
    }

private:
    // The top-level folders of La/ (Core, Legacy, Page, ...) are read bottom up in one
    // block each, so that a folder's place in the list says which of them it may call:
    // a group that comes back after another one is a fault. The shared folders below
    // Shared/ sit where their users need them and belong to no group.
    std::vector<std::string> GroupOrderFaults() const {
        std::vector<std::string> faults;
        std::vector<std::string> groupsSeen;
        for (const std::string& layer : layerList) {
            const std::string group = GroupOf(layer);
            if (group.empty() || (!groupsSeen.empty() && groupsSeen.back() == group)) {
                continue;
            }
            if (std::find(groupsSeen.begin(), groupsSeen.end(), group) != groupsSeen.end()) {
                faults.push_back(layer + ": " + group + " again after " + groupsSeen.back());
                continue;
            }
            groupsSeen.push_back(group);
        }
        return faults;
    }

    // "La/Page/Images|La/Page/Images/X" -> "Page"; empty for a layer outside La/.
    static std::string GroupOf(const std::string& layer) {
        const std::string libraryRoot = "La/";
        if (layer.rfind(libraryRoot, 0) != 0) {
            return {};
        }
        const size_t end = layer.find_first_of("/|", libraryRoot.size());
        return layer.substr(libraryRoot.size(),
                            end == std::string::npos ? std::string::npos : end - libraryRoot.size());
    }

    static bool IsCode(const fs::path& file) {
        const std::string ext = file.extension().string();
        return ext == ".h" || ext == ".cpp" || ext == ".c";
    }

    static bool IsTestFolder(const std::string& folder) {
        return std::any_of(testFolders.begin(), testFolders.end(),
                           [&](const std::string& test) { return folder == test || folder.rfind(test + "/", 0) == 0; });
    }

    // The layer of an included header's folder, -1 for a folder outside the library
    // (the base library, the host), INT_MAX for a library folder that is no layer.
    int RankOfInclude(const std::string& included) const {
        const size_t slash = included.rfind('/');
        if (slash == std::string::npos) {
            return -1;
        }
        const std::string folder = included.substr(0, slash);
        for (const char* includeRoot : {"La/", "Shared/"}) {
            const auto found = rankOf.find(includeRoot + folder);
            if (found != rankOf.end()) {
                return found->second;
            }
            if (fs::is_directory(sourceRoot / (includeRoot + folder))) {
                return std::numeric_limits<int>::max();
            }
        }
        return -1;
    }

    void CheckFile(const fs::path& file, int ownRank, std::vector<std::string>& faults) const {
        static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); number++) {
            std::smatch match;
            if (!std::regex_search(line, match, includeLine)) {
                continue;
            }
            const int rank = RankOfInclude(match[1]);
            if (rank > ownRank) {
                faults.push_back(fs::relative(file, sourceRoot).generic_string() + ":" + std::to_string(number) +
                                 ": includes " + match[1].str() + " from a layer above its own");
            }
        }
    }

    fs::path sourceRoot;
    std::vector<std::string> layerList;
    std::map<std::string, int> rankOf;
};

// "name: path path" for every header file name of the library roots found more than
// once below them and the other roots: a name that means two headers makes the one
// meant hard to find and a folder-less include a trap. Paths are relative to each
// root's parent.
std::vector<std::string> SharedHeaderNames(const std::vector<fs::path>& libraryRoots,
                                           const std::vector<fs::path>& otherRoots = {}) {
    std::map<std::string, std::vector<std::string>> pathsOf;
    std::map<std::string, bool> inLibrary;
    const auto collect = [&](const fs::path& root, bool library) {
        if (!fs::exists(root)) {
            return;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && entry.path().extension() == ".h") {
                const std::string name = entry.path().filename().string();
                pathsOf[name].push_back(fs::relative(entry.path(), root.parent_path()).generic_string());
                inLibrary[name] = inLibrary[name] || library;
            }
        }
    };
    for (const fs::path& root : libraryRoots) {
        collect(root, true);
    }
    for (const fs::path& root : otherRoots) {
        collect(root, false);
    }
    std::vector<std::string> shared;
    for (auto& [name, paths] : pathsOf) {
        if (paths.size() > 1 && inLibrary[name]) {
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

// A small tree: Low, then the one layer Mid|Mid/Part, then High.
class IncludeLayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("la-layers-" + std::to_string(::getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    }

    std::vector<std::string> Faults(const std::vector<std::string>& layers = {"Shared/Base", "La/Low",
                                                                              "La/Mid|La/Mid/Part", "La/High"}) const {
        return CIncludeLayerCheck(root, layers).Faults();
    }

    fs::path root;
};

} // namespace

TEST(IncludeLayers, NoFolderOfTheLibraryIncludesALayerAboveItsOwn) {
    std::vector<std::string> layers = buildLayers;
    layers.push_back("La/Frame/Module");
    const std::vector<std::string> faults = CIncludeLayerCheck(LA_SOURCE_ROOT, layers).Faults();
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(IncludeLayers, EveryHeaderOfTheLibraryHasANameOfItsOwn) {
    // The library's two include roots and the engine host's headers it includes.
    const fs::path sourceRoot = LA_SOURCE_ROOT;
    const std::vector<std::string> shared = SharedHeaderNames(
            {sourceRoot / "La", sourceRoot / "Shared"}, {sourceRoot / ".." / "Platform" / "Engine" / "Host" / "Inc"});
    EXPECT_TRUE(shared.empty()) << ::testing::PrintToString(shared);
}

TEST_F(IncludeLayerFixture, HeadersOfOneNameInTwoFoldersAreFound) {
    Write("La/Low/Builder.h", "#pragma once\n");
    Write("La/High/Builder.h", "#pragma once\n");
    Write("La/High/Builder.cpp", "#include \"High/Builder.h\"\n");
    Write("Shared/Base/Builder.cpp", "\n");
    Write("Shared/Base/Other.h", "#pragma once\n");
    // Of the neighbour's headers only those named like one of the library count.
    Write("Host/Inc/Host/Other.h", "#pragma once\n");
    Write("Host/Inc/Host/Twice.h", "#pragma once\n");
    Write("Host/Inc/Engine/Twice.h", "#pragma once\n");
    EXPECT_EQ(SharedHeaderNames({root / "La", root / "Shared"}, {root / "Host" / "Inc"}),
              (std::vector<std::string>{"Builder.h: La/High/Builder.h La/Low/Builder.h",
                                        "Other.h: Inc/Host/Other.h Shared/Base/Other.h"}));
}

TEST_F(IncludeLayerFixture, IncludesDownAndWithinALayerAreAccepted) {
    Write("Shared/Base/B.h", "#pragma once\n");
    Write("La/Low/L.h", "#include \"Base/B.h\"\n#include <vector>\n#include \"OxObj/Array.h\"\n");
    Write("La/Mid/M.cpp", "#include \"Mid/Part/P.h\"\n#include \"Low/L.h\"\n");
    Write("La/Mid/Part/P.h", "#include \"Mid/M.h\"\n");
    Write("La/High/H.cpp", "#include \"Mid/Part/P.h\"\n");
    Write("La/Tests/T.cpp", "#include \"High/H.h\"\n");
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

TEST_F(IncludeLayerFixture, IncludesThatRunUpAndFoldersOutsideTheListAreFaults) {
    Write("La/Low/L.cpp", "// one\n  #  include \"High/H.h\"\n");
    Write("Shared/Base/B.h", "#include \"Low/L.h\"\n");
    Write("La/Mid/M.h", "#include \"Tests/T.h\"\n");
    Write("La/High/H.h", "#pragma once\n");
    Write("La/Tests/T.h", "#pragma once\n");
    Write("La/Extra/E.cpp", "#include \"Low/L.h\"\n");
    EXPECT_EQ(Faults(), (std::vector<std::string>{
                                "La/Extra: not a layer",
                                "La/Low/L.cpp:2: includes High/H.h from a layer above its own",
                                "La/Mid/M.h:1: includes Tests/T.h from a layer above its own",
                                "Shared/Base/B.h:1: includes Low/L.h from a layer above its own",
                        }));
}

TEST_F(IncludeLayerFixture, ATopLevelFolderListedAgainAfterAnotherIsAFault) {
    // Shared layers and the root of a group may sit anywhere in their group's run.
    EXPECT_EQ(Faults({"La/Low/A", "Shared/Base", "La/Low/B", "La/Mid/A|La/Mid/A/Part", "La/Mid", "La/High/A"}),
              std::vector<std::string>{});
    EXPECT_EQ(Faults({"La/Low/A", "La/Mid/A", "La/Low/B", "La/High/A", "La/Mid/B"}),
              (std::vector<std::string>{
                      "La/Low/B: Low again after Mid",
                      "La/Mid/B: Mid again after High",
              }));
}
